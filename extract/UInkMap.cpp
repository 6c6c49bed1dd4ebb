#include "UInkMap.h"

#include "UVectorClones.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The widest pen stroke (a thick trace, a bold letter) in millimetres: what
// is darker than the paper around it and broader than this is the paper's
// shade (a crease's shadow, a hole, the border of a scan), never ink.
constexpr double WidestStrokeMm = 1.5;
// The share by which the shade under a pixel may differ from the light of
// the tiles around it and still be the same paper.
constexpr float ShadeAgreement = 0.06f;

// `light` is the ink's gain over the paper's level at each pixel.
VECTOR_CLONES void InkRow(const uint8_t* lo, const uint8_t* hi, const float* light, int width, float base, float chroma,
                          float grey, uint8_t* out)
{
    for (int x = 0; x < width; ++x) {
        const float b = hi[x], d = lo[x];
        const float v = std::max(base - (b + chroma * (b - d)) * light[x], base - b * grey * light[x]);
        out[x] = uint8_t(std::min(std::max(v, 0.f), 255.f));
    }
}

// The tiles' light where the paper's shade at the pixel agrees with it; the
// shade where it changes faster than tiles follow (a fold's edge, a blot,
// the black beyond a scanned sheet: 0, no ink).
VECTOR_CLONES void TakeLight(const float* tiles, const float* tileLight, const float* near, int width, float gain,
                             float* light)
{
    // The shade's light first, for every pixel (never divided by less than
    // one), then the choice, each pass on its own: a division the compiler
    // may leave to a branch keeps the loop from running on whole vectors.
    for (int x = 0; x < width; ++x)
        light[x] = std::max(near[x], 1.f);
    for (int x = 0; x < width; ++x)
        light[x] = gain / light[x];
    for (int x = 0; x < width; ++x) {
        const float t = tiles[x], l = near[x], fromTiles = tileLight[x], fromShade = light[x];
        const bool agree = std::abs(l - t) <= ShadeAgreement * t;
        light[x] = agree ? fromTiles : l > 0 ? fromShade : 0.f;
    }
}

} // namespace

TInkRule InkRuleFor(bool gridFound, TColor gridColour)
{
    TInkRule rule;
    if (!gridFound)
        return rule;
    const double r = RedOf(gridColour), g = GreenOf(gridColour), b = BlueOf(gridColour);
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double dark = 1 - hi / 255, colour = (hi - lo) / 255;
    // A coloured grid is cancelled by its colourfulness; a grey one can only
    // be told from the pen by being lighter.
    if (colour > 0.08)
        rule.Chroma = std::min(4.0, 1.2 * dark / colour);
    rule.Floor = std::clamp(dark - rule.Chroma * colour, 0.0, 0.85) + 0.1;
    // A photo's or a compressed picture's colour runs into the pen beside
    // a coloured line, and taking the grid's colour out would take the pen
    // with it; dark in every channel, it is still darker than the grid.
    if (rule.Chroma > 0)
        rule.GreyFloor = std::min(dark + 0.1, 0.95);
    return rule;
}

TInkRule GridKeptRuleFor(TColor gridColour, TColor smallLines)
{
    TInkRule rule = InkRuleFor(true, gridColour);
    if (rule.Chroma > 0)
        return rule;
    // A floor above the grid would take the pen too, so the lines stay ink
    // and are taken out by their pattern instead. Small squares' lines
    // clearly lighter than the large ones' stay under the floor, and the
    // pen keeps its soft edges above their darkness; else the floor lies
    // halfway to the lines' darkness.
    auto darkness = [](TColor c) { return 1 - std::max({RedOf(c), GreenOf(c), BlueOf(c)}) / 255.0; };
    const double dark = darkness(gridColour), small = darkness(smallLines);
    rule.Floor = small + 0.1 < dark ? small + 0.1 : 0.1 + dark / 2;
    return rule;
}

TPaperShade PaperShadeOf(const TChartMaps& maps, double pxPerMm)
{
    return TPaperShade(maps.Brightest, WidestStrokeMm * pxPerMm);
}

float PaperLightAt(const TChartMaps& maps, const TPaperShade& shade, double x, double y)
{
    const float t = maps.LightMax.At(x, y), l = shade.At(x, y);
    return std::abs(l - t) <= ShadeAgreement * t ? t : l;
}

TPlane ChartInk(const TChartMaps& maps, const TPaperShade& shade, const TInkRule& rule)
{
    const int w = maps.Width, h = maps.Height;
    TPlane ink(w, h);
    std::vector<float> tiles(static_cast<size_t>(w)), tileLight(static_cast<size_t>(w)), near(static_cast<size_t>(w)),
        light(static_cast<size_t>(w));
    const float chroma = float(rule.Chroma), floor = float(rule.Floor);
    const float gain = 255.f / (1.f - floor);
    const float base = (1.f - floor) * gain;
    // The grey reading's own gain against the paper, as a share of `gain`;
    // without one, a gain so high that it never says more.
    const float grey = rule.GreyFloor > 0 ? (1.f - floor) / (1.f - float(rule.GreyFloor)) : 1e6f;
    for (int y = 0; y < h; ++y) {
        // The paper's light over tiles of dozens of pixels: one row of it
        // serves four chart rows.
        if (y % 4 == 0) {
            maps.LightMax.Row(std::min(y + 2, h - 1) + 0.5, w, 1, tiles.data());
            for (int x = 0; x < w; ++x)
                tileLight[size_t(x)] = gain / tiles[size_t(x)];
        }
        const bool paperless = shade.Row(y, near.data());
        TakeLight(tiles.data(), tileLight.data(), near.data(), w, gain, light.data());
        uint8_t* out = ink.Row(y);
        InkRow(maps.Darkest.Row(y), maps.Brightest.Row(y), light.data(), w, base, chroma, grey, out);
        if (paperless)
            for (int x = 0; x < w; ++x)
                if (near[size_t(x)] == 0)
                    out[x] = 0;
    }
    return ink;
}

namespace {

// The general case: a sheet seen at a slant, each pixel's chart position
// found on its own, by the turn's projective map walked along the row.
TPlane StraightenSlant(const TPlane& plane, const TSheetTurn& turn, int width, int height)
{
    TPlane out(width, height);
    const std::array<double, 9> h = turn.ToChartMap();
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out.Row(y);
        const double cy = y + 0.5;
        for (int x = 0; x < width; ++x) {
            const double cx = x + 0.5, w = h[6] * cx + h[7] * cy + h[8];
            const double fx = (h[0] * cx + h[1] * cy + h[2]) / w - 0.5, fy = (h[3] * cx + h[4] * cy + h[5]) / w - 0.5;
            if (fx < 0 || fy < 0 || fx >= plane.Width - 1 || fy >= plane.Height - 1)
                continue;
            const int ix = int(fx), iy = int(fy);
            const double ax = fx - ix, ay = fy - iy;
            const uint8_t* r0 = plane.Row(iy) + ix;
            const uint8_t* r1 = r0 + plane.Width;
            const double top = r0[0] * (1 - ax) + r0[1] * ax, bottom = r1[0] * (1 - ax) + r1[1] * ax;
            row[x] = uint8_t(std::lround(top * (1 - ay) + bottom * ay));
        }
    }
    return out;
}

} // namespace

TPlane Straighten(const TPlane& plane, const TSheetTurn& turn, int width, int height)
{
    if (turn.P != 0 || turn.Q != 0 || turn.Shear != 0)
        return StraightenSlant(plane, turn, width, height);
    TPlane out(width, height);
    const double a = turn.Degrees * std::numbers::pi / 180;
    // Positions in 1/65536 pixel: the walk along a row is exact enough for
    // any sheet within the size limits (an error below 1e-4 px per step).
    constexpr int64_t One = 65536;
    const int64_t stepX = std::llround(std::cos(a) * One), stepY = -std::llround(std::sin(a) * One);
    const int64_t maxX = int64_t(plane.Width - 1) * One, maxY = int64_t(plane.Height - 1) * One;
    // The steps along a row over which a position stays in [0, limit).
    auto inside = [](int64_t p, int64_t step, int64_t limit, int width, int& from, int& to) {
        if (step == 0) {
            if (p < 0 || p >= limit)
                to = from;
            return;
        }
        // p + i * step in [0, limit)
        double lo = double(-p) / double(step), hi = double(limit - p) / double(step);
        if (step < 0)
            std::swap(lo, hi);
        from = std::max(from, int(std::ceil(lo)));
        to = std::min(to, int(std::ceil(hi)));
        (void)width;
    };
    for (int y = 0; y < height; ++y) {
        // Chart position of this row's first pixel centre, less half a pixel
        // so that integer positions are pixel centres.
        const TPointD start = turn.ToChart({0.5, y + 0.5});
        const int64_t px0 = std::llround((start.X - 0.5) * One), py0 = std::llround((start.Y - 0.5) * One);
        int from = 0, to = width;
        inside(px0, stepX, maxX, width, from, to);
        inside(py0, stepY, maxY, width, from, to);
        uint8_t* row = out.Row(y);
        int64_t px = px0 + from * stepX, py = py0 + from * stepY;
        for (int x = from; x < to; ++x, px += stepX, py += stepY) {
            const int ix = int(px >> 16), iy = int(py >> 16);
            const uint32_t fx = uint32_t(px & 0xFFFF) >> 8, fy = uint32_t(py & 0xFFFF) >> 8;
            const uint8_t* r0 = plane.Row(iy) + ix;
            const uint8_t* r1 = r0 + plane.Width;
            const uint32_t top = r0[0] * (256 - fx) + r0[1] * fx, bottom = r1[0] * (256 - fx) + r1[1] * fx;
            row[x] = uint8_t((top * (256 - fy) + bottom * fy + 32768) >> 16);
        }
    }
    return out;
}
