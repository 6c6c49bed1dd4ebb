/*
 * Draws by visiting the pixels around a shape and mixing the pen's colour into each by a share
 * from 0 to 1. Line takes the share from the distance between the pixel's centre and the segment,
 * Polyline is a chain of such lines, and Fill uses one share for a whole rectangle. All pixels are
 * written by Blend, which does no clipping: its callers keep x and y inside the bitmap.
 */
#include "UPen.h"

#include <algorithm>
#include <cmath>

namespace {

// Distance from p to the segment a-b.
double SegmentDistance(TPointD p, TPointD a, TPointD b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    // f is where p falls along the segment, 0 at a and 1 at b. The clamp makes points beyond an
    // end measure to that end, which gives lines round caps. A segment of no length takes f = 0
    // and so becomes a dot.
    double f = length2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2 : 0;
    f = std::clamp(f, 0.0, 1.0);
    return std::hypot(p.X - (a.X + f * dx), p.Y - (a.Y + f * dy));
}

} // namespace

TPen::TPen(TBitmap& target, TColor colour, double width) : FTarget(target), FColour(colour), FRadius(width / 2) {}

void TPen::Blend(int32_t x, int32_t y, double share)
{
    uint8_t* p = FTarget.ScanLine(y) + 3 * size_t(x);
    // The bytes of a 24-bit pixel lie in the order blue, green, red.
    const uint8_t colour[3] = {BlueOf(FColour), GreenOf(FColour), RedOf(FColour)};
    for (int k = 0; k < 3; ++k)
        p[k] = uint8_t(std::lround(p[k] + (colour[k] - p[k]) * share));
}

void TPen::Line(TPointD a, TPointD b)
{
    // A NaN or infinite coordinate has no pixel range to convert to integers, so such a segment is
    // left out, and the rest of a polyline is still drawn.
    if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y))
        return;
    // Half a pixel of smoothing beyond the pen's radius.
    const double reach = FRadius + 0.5;
    const double left = std::max(0.0, std::floor(std::min(a.X, b.X) - reach));
    const double right = std::min(double(FTarget.Width()), std::ceil(std::max(a.X, b.X) + reach));
    const double top = std::max(0.0, std::floor(std::min(a.Y, b.Y) - reach));
    const double bottom = std::min(double(FTarget.Height()), std::ceil(std::max(a.Y, b.Y) + reach));
    for (int32_t y = int32_t(top); y < int32_t(bottom); ++y)
        for (int32_t x = int32_t(left); x < int32_t(right); ++x) {
            // Full colour up to half a pixel inside the pen's edge, then fading to nothing half a
            // pixel outside. For width 2 the reach is 1.5: a centre 0.5 away gets share 1, one 1
            // away gets 0.5, one 1.5 away none.
            const double share = std::min(1.0, reach - SegmentDistance({x + 0.5, y + 0.5}, a, b));
            if (share > 0)
                Blend(x, y, share);
        }
}

void TPen::Polyline(std::span<const TPointD> points, bool closed)
{
    for (size_t i = 1; i < points.size(); ++i)
        Line(points[i - 1], points[i]);
    // With two points the closing line would only retrace the first and blend its soft edges
    // twice.
    if (closed && points.size() > 2)
        Line(points.back(), points.front());
    // A lone point has no segment, so it is drawn as a dot.
    if (points.size() == 1)
        Line(points[0], points[0]);
}

void TPen::Fill(double left, double top, double right, double bottom, double opacity)
{
    // Rounded outwards, without soft edges: 10.2 to 12.5 fills columns 10, 11 and 12 alike.
    // Clamping before the conversion keeps far-off edges within the range of int32_t.
    const int32_t x0 = int32_t(std::clamp(std::floor(left), 0.0, double(FTarget.Width())));
    const int32_t x1 = int32_t(std::clamp(std::ceil(right), 0.0, double(FTarget.Width())));
    const int32_t y0 = int32_t(std::clamp(std::floor(top), 0.0, double(FTarget.Height())));
    const int32_t y1 = int32_t(std::clamp(std::ceil(bottom), 0.0, double(FTarget.Height())));
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            Blend(x, y, opacity);
}
