#include "UPaperShade.h"

#include "ULevelCounts.h"
#include "UVectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// A shade below this share of the sheet's paper is no paper at all.
constexpr double NoPaperShare = 0.3;
// Dark patches up to this many times the widest stroke lie on the sheet.
constexpr double WidePatchShare = 4;

// Each pixel of the half-size plane is the brightest of its 2 x 2 block: a
// pen line one pixel wide already vanishes, and a shade loses nothing.
TPlane HalfByMax(const TPlane& plane)
{
    TPlane out((plane.Width + 1) / 2, (plane.Height + 1) / 2);
    for (int y = 0; y < out.Height; ++y) {
        const uint8_t* a = plane.Row(2 * y);
        const uint8_t* b = plane.Row(std::min(2 * y + 1, plane.Height - 1));
        uint8_t* o = out.Row(y);
        const int pairs = plane.Width / 2;
        for (int x = 0; x < pairs; ++x)
            o[x] = std::max(std::max(a[2 * x], a[2 * x + 1]), std::max(b[2 * x], b[2 * x + 1]));
        if (plane.Width % 2)
            o[pairs] = std::max(a[plane.Width - 1], b[plane.Width - 1]);
    }
    return out;
}

// The plane opened by a 2 x 2 square (the darkest of each block, then the
// brightest of the blocks over each pixel): a grain of light smaller than
// the square goes, every broader patch keeps its level and its edges.
TPlane OpenedBySquare(const TPlane& plane)
{
    const int w = plane.Width, h = plane.Height;
    if (w < 2 || h < 2)
        return plane;
    // Block (x, y) covers pixels x, x + 1 and rows y, y + 1.
    TPlane low(w - 1, h - 1);
    for (int y = 0; y + 1 < h; ++y) {
        const uint8_t* a = plane.Row(y);
        const uint8_t* b = plane.Row(y + 1);
        uint8_t* o = low.Row(y);
        for (int x = 0; x + 1 < w; ++x)
            o[x] = std::min(std::min(a[x], a[x + 1]), std::min(b[x], b[x + 1]));
    }
    TPlane out(w, h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* a = low.Row(std::max(0, y - 1));
        const uint8_t* b = low.Row(std::min(y, h - 2));
        uint8_t* o = out.Row(y);
        for (int x = 0; x < w; ++x) {
            const int l = std::max(0, x - 1), r = std::min(x, w - 2);
            o[x] = std::max(std::max(a[l], a[r]), std::max(b[l], b[r]));
        }
    }
    return out;
}

template <bool Brightest> VECTOR_CLONES void Along(const uint8_t* in, int width, int reach, uint8_t* out)
{
    std::copy_n(in, width, out);
    for (int d = 1; d <= reach && d < width; ++d) {
        for (int x = d; x < width; ++x)
            out[x] = Brightest ? std::max(out[x], in[x - d]) : std::min(out[x], in[x - d]);
        for (int x = 0; x + d < width; ++x)
            out[x] = Brightest ? std::max(out[x], in[x + d]) : std::min(out[x], in[x + d]);
    }
}

template <bool Brightest> VECTOR_CLONES void Combine(const uint8_t* in, int width, uint8_t* out)
{
    for (int x = 0; x < width; ++x)
        out[x] = Brightest ? std::max(out[x], in[x]) : std::min(out[x], in[x]);
}

// The brightest (or darkest) value within `reach` pixels along both axes.
template <bool Brightest> TPlane Spread(const TPlane& plane, int reach)
{
    TPlane across(plane.Width, plane.Height);
    for (int y = 0; y < plane.Height; ++y)
        Along<Brightest>(plane.Row(y), plane.Width, reach, across.Row(y));
    TPlane out(plane.Width, plane.Height);
    for (int y = 0; y < plane.Height; ++y) {
        const int a = std::max(0, y - reach), b = std::min(plane.Height - 1, y + reach);
        uint8_t* o = out.Row(y);
        std::copy_n(across.Row(a), plane.Width, o);
        for (int k = a + 1; k <= b; ++k)
            Combine<Brightest>(across.Row(k), plane.Width, o);
    }
    return out;
}

VECTOR_CLONES void InterpolateRows(const uint8_t* a, const uint8_t* b, int n, float f, float* out)
{
    for (int x = 0; x < n; ++x)
        out[x] = float(a[x]) + float(b[x] - a[x]) * f;
}

// Half-resolution samples onto the chart's columns.
VECTOR_CLONES void Widen(const float* half, int n, int width, float* out)
{
    const int inner = std::min(n - 1, width / 2);
    if (width > 0)
        out[0] = half[0];
    for (int i = 1; i < inner; ++i) {
        out[2 * i] = 0.75f * half[i] + 0.25f * half[i - 1];
        out[2 * i - 1] = 0.75f * half[i - 1] + 0.25f * half[i];
    }
    for (int x = std::max(1, 2 * inner - 1); x < width; ++x) {
        const int sx = std::min(x / 2, n - 1);
        const int other = x % 2 ? std::min(sx + 1, n - 1) : std::max(sx - 1, 0);
        out[x] = 0.75f * half[sx] + 0.25f * half[other];
    }
}

} // namespace

TPaperShade::TPaperShade(const TPlane& brightest, double strokePx) : FWidth(brightest.Width), FHeight(brightest.Height)
{
    if (brightest.Empty())
        return;
    // A closing: the brightest value near each pixel, then the darkest of
    // those; what is narrower than the window is gone, what is broader keeps
    // its level and its edges.
    // Single grains of light (impulse noise, a sensor's hot pixels) are no
    // paper: spread by the closing, dense ones would pass for a sheet
    // brighter than it is, and its shadows for ink.
    const TPlane half = HalfByMax(OpenedBySquare(brightest));
    const int reach = std::max(1, int(std::ceil(strokePx / 4)));
    FShade = Spread<false>(Spread<true>(half, reach), reach);
    // The closing follows the brightest grains of a noisy or compressed
    // picture; the paper's own level is what it shows most often (grid lines
    // and the pen's soft edges are rarer, each at a level of its own).
    // Each ratio's division by the shade is a multiplication by its
    // reciprocal, rounded up: exact for dividends below 2^16 and divisors
    // below 2^8 (the rounding error times the dividend stays under 2^32).
    std::array<uint64_t, 256> reciprocal{};
    for (uint64_t s = 1; s < 256; ++s)
        reciprocal[s] = ((uint64_t(1) << 32) + s - 1) / s;
    reciprocal[0] = reciprocal[1];
    std::array<size_t, 257> ratios{};
    for (int y = 0; y < brightest.Height; y += 3) {
        const uint8_t* in = brightest.Row(y);
        const uint8_t* shade = FShade.Row(y / 2);
        for (int x = 0; x < brightest.Width; x += 3)
            if (const int r = int((uint64_t(in[x]) * 256 * reciprocal[shade[x / 2]]) >> 32); r >= 160)
                ++ratios[size_t(std::min(r, 256))];
    }
    int middle = 256;
    size_t most = 0;
    for (int r = 161; r <= 256; ++r) {
        const size_t around = ratios[size_t(r - 1)] + ratios[size_t(r)] + (r < 256 ? ratios[size_t(r + 1)] : 0);
        if (around > most) {
            most = around;
            middle = r;
        }
    }
    if (middle < 256)
        for (uint8_t& v : FShade.Pixels)
            v = uint8_t(v * middle / 256);
    // The sheet's paper as most of it shows; what is darker than a third of
    // it is no paper, however the light falls on the sheet.
    TLevelCounts levels;
    levels.Add(FShade.Pixels.data(), FShade.Pixels.size());
    const std::array<size_t, 256> hist = levels.Counts();
    size_t seen = 0;
    int paper = 255;
    while (paper > 0 && (seen += hist[size_t(paper)]) < FShade.Pixels.size() / 4)
        --paper;
    const uint8_t none = uint8_t(paper * NoPaperShare);
    FPaperless.assign(size_t(FShade.Height), false);
    if (std::none_of(FShade.Pixels.begin(), FShade.Pixels.end(), [&](uint8_t v) { return v <= none; }))
        return;
    // A dark patch of a few millimetres (a blot, a hole in the print, a
    // crease's black fold) lies on the sheet: the paper around it is its
    // shade, and the pen may pass under it. Only what is broader is no paper.
    const int wideReach = std::max(reach + 1, int(std::ceil(strokePx * WidePatchShare / 4)));
    const TPlane wide = Spread<false>(Spread<true>(FShade, wideReach), wideReach);
    for (size_t i = 0; i < FShade.Pixels.size(); ++i)
        if (FShade.Pixels[i] <= none)
            FShade.Pixels[i] = wide.Pixels[i] <= none ? 0 : wide.Pixels[i];
    for (int y = 0; y < FShade.Height; ++y)
        FPaperless[size_t(y)] = std::find(FShade.Row(y), FShade.Row(y) + FShade.Width, 0) != FShade.Row(y) + FShade.Width;
}

bool TPaperShade::Row(int y, float* out) const
{
    if (FShade.Empty()) {
        std::fill(out, out + FWidth, 255.f);
        return false;
    }
    // Chart pixel centre y + 0.5 lies at (y + 0.5) / 2 - 0.5 in shade rows.
    const double fy = std::clamp((y + 0.5) / 2 - 0.5, 0.0, double(FShade.Height - 1));
    const int y0 = int(fy), y1 = std::min(y0 + 1, FShade.Height - 1);
    const int n = FShade.Width;
    std::vector<float> between(static_cast<size_t>(n));
    InterpolateRows(FShade.Row(y0), FShade.Row(y1), n, float(fy - y0), between.data());
    // Chart column x: even ones a quarter pixel left of a shade centre, odd
    // ones a quarter right.
    Widen(between.data(), n, FWidth, out);
    // Where a neighbour is no paper the pixel is none either: a blend with
    // the black beyond the sheet's edge would pass for a dark paper.
    if (!FPaperless[size_t(y0)] && !FPaperless[size_t(y1)])
        return false;
    const uint8_t* r0 = FShade.Row(y0);
    const uint8_t* r1 = FShade.Row(y1);
    for (int x = 0; x < FWidth; ++x) {
        const int sx = x / 2, other = x % 2 ? std::min(sx + 1, n - 1) : std::max(sx - 1, 0);
        if (!r0[sx] || !r1[sx] || !r0[other] || !r1[other])
            out[x] = 0;
    }
    return true;
}

float TPaperShade::At(double x, double y) const
{
    if (FShade.Empty())
        return 255.f;
    const double fx = std::clamp(x / 2 - 0.5, 0.0, double(FShade.Width - 1));
    const double fy = std::clamp(y / 2 - 0.5, 0.0, double(FShade.Height - 1));
    const int x0 = int(fx), y0 = int(fy);
    const int x1 = std::min(x0 + 1, FShade.Width - 1), y1 = std::min(y0 + 1, FShade.Height - 1);
    const double a = FShade.At(x0, y0), b = FShade.At(x1, y0), c = FShade.At(x0, y1), d = FShade.At(x1, y1);
    if (a == 0 || b == 0 || c == 0 || d == 0)
        return 0.f;
    const double ax = fx - x0, ay = fy - y0;
    return float((a * (1 - ax) + b * ax) * (1 - ay) + (c * (1 - ax) + d * ax) * ay);
}
