#pragma once
// The pen's ink as vertical runs: in each column of the straightened sheet,
// the stretches of pixels dark enough to be pen. A trace crosses a column as
// one run (a dot where it runs flat, a bar where it runs steep); the tracer,
// the pulse finder and the layout all read the sheet through these runs.

#include "UPlane.h"

#include <cstdint>
#include <span>
#include <vector>

struct TColumnRun {
    int32_t Top = 0;    // first inked row
    int32_t Bottom = 0; // one past the last
    // Rows of faint ink (a quarter of the pen's darkness or more) that go on
    // from the run's ends in its column: where a thin stroke crosses from
    // one column to the next, each holds only part of its ink, and the
    // stroke's run in the one column ends before its run in the other begins.
    uint16_t FaintAbove = 0;
    uint16_t FaintBelow = 0;
    // The same at an eighth of the pen's darkness: the thinnest strokes
    // (a pixel wide in a photo or a small JPEG) leave no more than that
    // in the columns they cross, and only so much ink says where they went.
    uint16_t DimAbove = 0;
    uint16_t DimBelow = 0;
    int32_t Length() const { return Bottom - Top; }
    int32_t ReachTop() const { return Top - FaintAbove; }
    int32_t ReachBottom() const { return Bottom + FaintBelow; }
    int32_t DimTop() const { return Top - DimAbove; }
    int32_t DimBottom() const { return Bottom + DimBelow; }
};

struct TInkRuns {
    int Width = 0;
    int Height = 0;
    // The darkness of the pen's core (what most of the trace's middle shows)
    // and the least darkness counted as pen: half of it, as an edge is;
    // a quarter of it for a run's faint reach, an eighth for its dim one.
    double PenLevel = 255;
    uint8_t Threshold = 128;
    uint8_t FaintThreshold = 64;
    uint8_t DimThreshold = 32;
    // The middle run's length: a flat stroke's height, the pen's in rows.
    double PenRows = 1;
    // Runs of column x are Runs[ColumnStart[x] .. ColumnStart[x + 1]), top down.
    std::vector<int32_t> ColumnStart;
    std::vector<TColumnRun> Runs;

    std::span<const TColumnRun> Column(int x) const
    {
        return {Runs.data() + ColumnStart[size_t(x)], Runs.data() + ColumnStart[size_t(x) + 1]};
    }
    // Index of a run of column x in Runs.
    int32_t First(int x) const { return ColumnStart[size_t(x)]; }
};

// The pen's core darkness on an ink plane (see TInkRuns::PenLevel), at the
// least twice what counts as printed, as on a plane with nothing printed.
double PenLevelOf(const TPlane& ink);

TInkRuns FindInkRuns(const TPlane& ink);
// With the pen's core darkness given, as for a piece of a sheet whose
// pen was measured on the whole.
TInkRuns FindInkRuns(const TPlane& ink, double penLevel);
