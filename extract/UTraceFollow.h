#pragma once
// One row's trace followed column by column as one curve: in each column the
// run of ink the pen left there, chosen for continuity with its neighbours
// (the pen never lifts), so that another row's tall wave reaching into this
// row is passed by, and short breaks in a faint line are bridged.

#include "UInkRuns.h"

#include <cmath>
#include <cstdint>
#include <vector>

// Where printed text stands on the sheet (a lead name), in pixels; Right
// and Bottom exclusive.
struct TTextBox {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

struct TFollowBand {
    double Y = 0;      // the row's baseline, roughly
    double Top = 0;    // runs must reach into [Top, Bottom)
    double Bottom = 0;
    int Left = 0;      // columns to follow, Right exclusive
    int Right = 0;
    // The row's own part of the sheet, halfway to its neighbours' baselines
    // (without a neighbour, all of it): a stroke reaching beyond it may be
    // a neighbouring row's.
    double OwnTop = -INFINITY;
    double OwnBottom = INFINITY;
    // A run wholly inside one of these is a letter's stroke, unless the
    // trace has no other way through.
    std::vector<TTextBox> Text;
};

// Per column of [band.Left, band.Right): the index in runs.Runs of the run
// the trace takes there, or -1 where it takes none (a break, or no trace).
std::vector<int32_t> FollowTrace(const TInkRuns& runs, const TFollowBand& band, double pxPerMmX, double pxPerMmY);
