#pragma once
// Breaks of a few pixels in the pen's strokes closed: where a compressed
// picture's colour, kept at half resolution, bleeds from a coloured grid
// into the pen, the ink map loses the pen beside and across the grid's
// lines and a stroke comes apart in pieces a few pixels apart.

#include "UPlane.h"

// Rows [top, bottom) of `ink`, each break of up to `gap` pixels between
// ink along a column, then along a row, filled with the lesser ink of its
// two sides (a greyscale closing). Only columns [from, to) of `spans` are
// read; the rest is paper.
struct TColumnSpan {
    int From = 0;
    int To = 0;
};
TPlane CloseInkBreaks(const TPlane& ink, int top, int bottom, const TColumnSpan* spans, int count, int gap);
