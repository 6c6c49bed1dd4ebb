#pragma once
// Lines of the sheet crossing a row's trace that the ink map kept (a grid
// line as dark as the pen in a photo, a frame's side): where the trace runs
// flat, the line's columns reach far beyond it on both sides within a
// line's width. The pen never does that: a QRS takes millimetres of paper,
// and a wave's peak leaves its path on one side only. Those columns keep
// the part of the path the trace beside them spans; beside a steep stroke
// nothing is cut, as a sharp QRS's peak and trough may follow each other
// there.

#include "UInkRuns.h"
#include "UTracePoints.h"

void ClipSheetLines(TTakenTrace& trace, const TInkRuns& runs, double pxPerMmX, double pxPerMmY);
