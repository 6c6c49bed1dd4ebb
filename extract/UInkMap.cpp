#include "UInkMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    return rule;
}

TPlane ChartInk(const TBitmap& chart, const TPaperLight& lightMax, const TInkRule& rule)
{
    const int w = chart.Width(), h = chart.Height();
    TPlane ink(w, h);
    std::vector<float> light(static_cast<size_t>(w));
    const float chroma = float(rule.Chroma), floor = float(rule.Floor);
    const float gain = 255.f / (1.f - floor);
    for (int y = 0; y < h; ++y) {
        lightMax.Row(y, w, light.data());
        const uint8_t* p = chart.ScanLineRead(y);
        uint8_t* out = ink.Row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const float hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            const float inv = 1.f / light[size_t(x)];
            const float v = (1.f - hi * inv - chroma * (hi - lo) * inv - floor) * gain;
            out[x] = uint8_t(std::clamp(v, 0.f, 255.f));
        }
    }
    return ink;
}

TPlane Straighten(const TPlane& plane, const TSheetTurn& turn, int width, int height)
{
    TPlane out(width, height);
    const double a = turn.Degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    for (int y = 0; y < height; ++y) {
        // Chart position of this row's first pixel centre, less half a pixel
        // so that integer positions are pixel centres.
        const TPointD start = turn.ToChart({0.5, y + 0.5});
        double px = start.X - 0.5, py = start.Y - 0.5;
        uint8_t* row = out.Row(y);
        for (int x = 0; x < width; ++x, px += c, py -= s) {
            const int ix = int(std::floor(px)), iy = int(std::floor(py));
            if (ix < 0 || iy < 0 || ix + 1 >= plane.Width || iy + 1 >= plane.Height)
                continue;
            const double fx = px - ix, fy = py - iy;
            const uint8_t* r0 = plane.Row(iy) + ix;
            const uint8_t* r1 = r0 + plane.Width;
            const double top = r0[0] + (r0[1] - r0[0]) * fx, bottom = r1[0] + (r1[1] - r1[0]) * fx;
            row[x] = uint8_t(std::lround(top + (bottom - top) * fy));
        }
    }
    return out;
}
