#pragma once
// The rows of traces on a sheet: where each row's baseline lies (a trace
// spends most of its time near it, so it is the densest line of long ink)
// and the columns the row's ink spans.

#include "UInkRuns.h"

#include <vector>

struct TTraceRow {
    double Y = 0;  // the row's densest line of ink
    int Left = 0;  // the first and one past the last column of the row's ink
    int Right = 0;
};

// Top down. `pxPerMmX/Y` size what a trace is (a provisional scale will do).
std::vector<TTraceRow> FindTraceRows(const TInkRuns& runs, double pxPerMmX, double pxPerMmY);
