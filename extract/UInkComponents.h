#pragma once
// Pieces of ink that touch (8-connected), built from the column runs: a
// trace is a piece a few seconds long, a printed letter a small one. A
// piece may be asked to bridge small gaps, as a trace broken by faint print
// or by the grid's removal is still one line.

#include "UInkRuns.h"

#include <vector>

struct TInkComponent {
    int Left = 0; // columns, Right exclusive
    int Right = 0;
    int Top = 0; // rows, Bottom exclusive
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

struct TInkComponents {
    std::vector<int32_t> OfRun; // per run of TInkRuns::Runs, its component
    std::vector<TInkComponent> Items;
};

// Runs join when at most `gapX` empty columns and `gapY` empty rows lie
// between them; 0 and 0: when they touch. With `faintReach`, runs of
// neighbouring columns are measured with their faint reach (TColumnRun):
// a thin steep stroke leaves each column only part of its ink, and its
// cores step past each other from one column to the next.
TInkComponents FindInkComponents(const TInkRuns& runs, int gapX = 0, int gapY = 0, bool faintReach = false);
