#pragma once
// The ink of a sheet as runs of pen pixels and the connected pieces they
// form: what printed characters are found among, apart from the traces'
// long strokes.

#include "UPlane.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Pen pixels of one row, X0 to X1 exclusive.
struct TInkRun {
    int Y = 0;
    int X0 = 0;
    int X1 = 0;
};

struct TInkBox {
    int Left = 0;
    int Top = 0;
    int Right = 0;  // exclusive
    int Bottom = 0; // exclusive
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// The smallest box holding both.
inline TInkBox Union(const TInkBox& a, const TInkBox& b)
{
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// Pen pixels joined through their eight neighbours.
struct TInkPiece {
    TInkBox Box;
    int Pixels = 0;
    int FirstRun = 0; // its runs, in row order, in the owner's Runs
    int RunCount = 0;
};

struct TInkPieces {
    std::vector<TInkRun> Runs; // grouped by piece
    std::vector<TInkPiece> Pieces;
};

// Half the pen's darkness as the sheet shows it: faint prints and photos
// keep their strokes, the paper's noise stays below.
uint8_t PenThreshold(const TPlane& ink);

// The runs of pixels at or above `threshold`, rows top-down, each row left to right.
std::vector<TInkRun> PenRuns(const TPlane& ink, uint8_t threshold);

// Runs in row order (as PenRuns gives them) grouped into pieces.
TInkPieces GroupRuns(const std::vector<TInkRun>& runs);
