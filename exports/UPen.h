#pragma once
// Lines of any width drawn over a 24-bit bitmap, their edges smoothed by the
// share of each pixel they cover, clipped to the bitmap.

#include "UBitmap.h"
#include "UColor.h"
#include "UPlane.h"

#include <span>

class TPen {
public:
    // `target` must be 24-bit; the pen keeps a reference to it.
    TPen(TBitmap& target, TColor colour, double width);

    void SetColour(TColor colour) { FColour = colour; }
    void SetWidth(double width) { FRadius = width / 2; }
    // Pixel (x, y) covers [x, x+1) x [y, y+1): point (10.5, 3.5) is the centre of pixel (10, 3).
    void Line(TPointD a, TPointD b);
    void Polyline(std::span<const TPointD> points, bool closed = false);
    // A rectangle filled with the colour laid over the pixels at `opacity` (0 .. 1).
    void Fill(double left, double top, double right, double bottom, double opacity);

private:
    void Blend(int32_t x, int32_t y, double share);

    TBitmap& FTarget;
    TColor FColour;
    double FRadius;
};
