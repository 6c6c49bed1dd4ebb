#pragma once
// A followed trace turned into points on the sheet, in the order the pen
// drew them: one point where the pen crossed a column flat (the centre of
// its ink), the two ends where it ran steep (top then bottom, or bottom
// then top, as it went), so that a QRS keeps its peaks.

#include "UInkRuns.h"
#include "UPlane.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// What a row's trace holds in one column: a run of TInkRuns, and the part
// of it that is the row's own (another row's trace may cross in the same
// run). Run -1: nothing (a break, a column left out).
struct TTakenColumn {
    int32_t Run = -1;
    int32_t ClipTop = 0;    // the row's own part of the run: [ClipTop, ClipBottom)
    int32_t ClipBottom = 0;
};

// The rows of a taken column's run that are the row's own (Run >= 0).
inline TColumnRun OwnSpan(const TTakenColumn& c, const TInkRuns& runs)
{
    const TColumnRun& r = runs.Runs[size_t(c.Run)];
    return {std::max(r.Top, c.ClipTop), std::min(r.Bottom, c.ClipBottom)};
}

struct TTakenTrace {
    int Left = 0; // the first column of Columns
    std::vector<TTakenColumn> Columns;
};

// Where traces of several rows took the same run (they touch or cross
// there), each keeps the part it reaches from its own neighbouring columns.
void SplitSharedRuns(std::vector<TTakenTrace>& traces, const TInkRuns& runs, int reachColumns);

// The pen's width in pixels: what a trace's flat stretches show.
double PenWidth(const std::vector<TTakenTrace>& traces, const TPlane& ink, const TInkRuns& runs);

// Where the pen set down to draw the trace, in sheet columns: its ink's
// left end (to a fraction of a pixel, by how much of a pen the first columns
// hold) plus half a pen, as far as a round or square cap reaches before a
// stroke's first point. The trace's first column when the ink says nothing.
double TraceStartX(const TTakenTrace& trace, const TPlane& ink, const TInkRuns& runs, double penWidth);

// Points in straightened sheet pixels (x along, y down; pixel (x, y) covers
// [x, x + 1) x [y, y + 1)), x never decreasing.
std::vector<TPointD> TracePoints(const TTakenTrace& trace, const TPlane& ink, const TInkRuns& runs, double penWidth);
