/*
 * Draws the two overlays of the hexaxial figure onto the given canvas and keeps nothing between
 * calls. The arrow is computed in floating point as a shaft rectangle and a head triangle, both
 * filled by FillConvex; the trail uses the canvas's pen.
 */
#include "UEKGOverlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct TVec {
    double X, Y;
};

TVec operator+(TVec a, TVec b) { return {a.X + b.X, a.Y + b.Y}; }
TVec operator*(double k, TVec a) { return {k * a.X, k * a.Y}; }

// Fills the pixels whose centres lie inside the convex polygon (corners in
// either turning order), clipped to the canvas.
void FillConvex(TCanvas& canvas, std::span<const TVec> corners, TColor colour)
{
    double left = corners[0].X, right = left, top = corners[0].Y, bottom = top;
    for (const TVec& c : corners) {
        left = std::min(left, c.X);
        right = std::max(right, c.X);
        top = std::min(top, c.Y);
        bottom = std::max(bottom, c.Y);
    }
    // A polygon well outside the bitmap leaves x0 > x1 or y0 > y1, so the loops do not run.
    const TBitmap& b = canvas.Bitmap();
    const int32_t x0 = std::max(0, int32_t(std::floor(left))), x1 = std::min(b.Width() - 1, int32_t(std::ceil(right)));
    const int32_t y0 = std::max(0, int32_t(std::floor(top))), y1 = std::min(b.Height() - 1, int32_t(std::ceil(bottom)));
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            bool positive = false, negative = false;
            for (size_t i = 0; i < corners.size(); ++i) {
                const TVec& a = corners[i];
                const TVec& c = corners[(i + 1) % corners.size()];
                // The sign tells the pixel's side of edge a-c; inside, no two edges disagree,
                // whichever way the corners turn. Values within 1e-9 of zero count for neither
                // sign, so pixels on an edge are filled and shaft and head join without a gap.
                const double side = (c.X - a.X) * (y - a.Y) - (c.Y - a.Y) * (x - a.X);
                positive = positive || side > 1e-9;
                negative = negative || side < -1e-9;
            }
            if (!(positive && negative))
                canvas.SetPixel(x, y, colour);
        }
}

} // namespace

void DrawAxisArrow(TCanvas& canvas, TPoint from, int32_t length, double degrees)
{
    if (length < 1)
        return;
    // Screen y grows downwards, as hexaxial angles grow clockwise.
    const double a = degrees * std::numbers::pi / 180;
    // `across` is `along` turned a quarter clockwise on the screen: at 90 degrees they are (0, 1)
    // and (-1, 0).
    const TVec along{std::cos(a), std::sin(a)}, across{-std::sin(a), std::cos(a)};
    const TVec start{double(from.X), double(from.Y)};
    // Length 100 gives half widths of 2.5 and 10 and a head 20 long; length 20 falls to the
    // minimums 1, 3 and 6.
    const double halfShaft = std::max(1.0, length / 40.0);
    const double head = std::max(6.0, length / 5.0);
    const double halfHead = std::max(halfShaft + 2, head / 2);
    const TVec neck = start + (length - head) * along;
    const TVec tip = start + double(length) * along;

    const TVec shaft[4] = {start + halfShaft * across, neck + halfShaft * across, neck + (-halfShaft) * across,
        start + (-halfShaft) * across};
    const TVec arrowHead[3] = {neck + halfHead * across, tip, neck + (-halfHead) * across};
    FillConvex(canvas, shaft, clAxisArrow);
    FillConvex(canvas, arrowHead, clAxisArrow);
}

void DrawTrail(TCanvas& canvas, std::span<const TPoint> tips)
{
    if (tips.empty())
        return;
    const size_t segments = std::max<size_t>(1, tips.size() - 1);
    canvas.MoveTo(tips[0].X, tips[0].Y);
    for (size_t i = 1; i < tips.size(); ++i) {
        // Segment i - 1 of segments, 0 the oldest; the newest in shade 0.
        const size_t age = segments - i;
        // Five tips give shades 3, 2, 1, 0; three give only 2 and 0, so a short trail stops before
        // the palest.
        canvas.PenColor = TrailShades[std::min<size_t>(TrailShadeCount - 1, age * TrailShadeCount / segments)];
        canvas.LineTo(tips[i].X, tips[i].Y);
    }
    // A line leaves out its end: the newest tip itself.
    canvas.SetPixel(tips.back().X, tips.back().Y, TrailShades[0]);
}
