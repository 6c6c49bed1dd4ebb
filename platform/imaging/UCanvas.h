#pragma once
// Drawing on a bitmap: whole-bitmap draws, single pixels, lines that leave
// out their end point, rectangle fills and a plain block copy.

#include "UBitmap.h"
#include "UColor.h"
#include "UTypes.h"

class TCanvas {
public:
    explicit TCanvas(TBitmap& target) : FTarget(target) {}

    TColor PenColor = clBlack;   // one pixel wide, solid, plain copy
    TColor BrushColor = clWhite;

    TBitmap& Bitmap() { return FTarget; }

    // Draws `source` with its top-left corner at (x, y), clipped to the
    // target. Between different formats each pixel goes through its colour
    // value; a palette target takes the nearest entry of its palette.
    void Draw(int32_t x, int32_t y, const TBitmap& source);

    // Colour value of a pixel; clNone outside the bitmap.
    TColor GetPixel(int32_t x, int32_t y) const;
    // Ignored outside the bitmap.
    void SetPixel(int32_t x, int32_t y, TColor c);

    TPoint PenPos() const { return FPenPos; }
    void MoveTo(int32_t x, int32_t y) { FPenPos = {x, y}; }
    // Draws from the pen position to (x, y) without the end point, then
    // moves the pen there.
    void LineTo(int32_t x, int32_t y);

    // The whole bitmap.
    TRect ClipRect() const;
    // Fills the half-open rectangle with the brush colour, clipped.
    void FillRect(const TRect& r);

    // A plain pixel copy (as BitBlt with SRCCOPY): w x h pixels of `source`
    // from (sx, sy) to (dx, dy), clipped to both bitmaps. Same formats copy
    // bytes; different ones go through colour values.
    void CopyRect(int32_t dx, int32_t dy, int32_t w, int32_t h, const TBitmap& source, int32_t sx, int32_t sy);

private:
    TBitmap& FTarget;
    TPoint FPenPos;
};
