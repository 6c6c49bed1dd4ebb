#pragma once
// The calibration pulse printed at one end of a row: a 1 mV step held for
// 0.2 s, drawn as a rectangle standing on the row's baseline. Its height
// gives the gain, its width the paper speed, its foot the row's 0 mV.

#include "UInkRuns.h"

#include <cmath>

struct TPulse {
    bool Found = false;
    bool AtEnd = false; // printed after the row's trace rather than before it
    // Its rise lies beyond the picture's edge: its fall still gives the
    // row's time 0; its width and its foot (the fall ends on the record's
    // first value, not on 0 mV) are not its own. RiseX is the edge.
    bool Cut = false;
    double RiseX = 0;   // the two upright strokes' centres, sheet columns
    double FallX = 0;
    double TopY = 0;  // the top line's centre
    double FootY = 0; // where the uprights stand: the row's 0 mV
    // The columns the pulse's ink covers, Right exclusive; the falling
    // stroke's own end before any trace it runs on into.
    int Left = 0;
    int Right = 0;
    int FallRight = 0;
    // The uprights' distance measured on their grey edges, to a fraction of
    // a pixel; 0 where not measured. (The row's time still starts at FallX,
    // where its trace's columns start.)
    double FineWidth = 0;
    double HeightPx() const { return FootY - TopY; }
    double WidthPx() const { return FineWidth > 0 ? FineWidth : FallX - RiseX; }
};

// Where a row's pulse may stand, in sheet rows: its ink reaching into
// [Above, Below), its foot (the row's 0 mV) within [FootAbove, FootBelow].
struct TPulseWindow {
    double Above = 0;
    double Below = 0;
    double FootAbove = -INFINITY;
    double FootBelow = INFINITY;
    // Where the picture begins along the row, in sheet columns.
    double PictureLeft = -INFINITY;
};

// The pulse of a row whose ink spans columns [left, right), within the
// window; else a pulse cut by the picture's edge, its top line running
// from the edge to its fall. With the ink the runs come from, its strokes' places are
// measured to a fraction of a pixel.
TPulse FindPulse(const TInkRuns& runs, const TPulseWindow& window, int left, int right, double pxPerMmX,
                 double pxPerMmY, const TPlane* ink = nullptr);
