#pragma once
// Pieces of ink that touch (8-connected), built from the column runs: a
// trace is a piece a few seconds long, a printed letter a small one.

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

TInkComponents FindInkComponents(const TInkRuns& runs);
