#pragma once
// Printed characters apart from the long straight strokes they touch: a
// trace's baseline and QRS flanks, calibration pulse edges, separator bars.
// No stroke of a character is much longer than the character is tall, so
// longer ones belong to something else.

#include "UInkPieces.h"
#include "UPlane.h"

#include <cstdint>
#include <vector>

// A piece without the pixels of its rows' runs longer than `longAcross` and
// of its columns' runs longer than `longDown`, as runs in row order. Cheap:
// it sees only level and upright strokes.
std::vector<TInkRun> WithoutLongRuns(const TInkPieces& pieces, const TInkPiece& piece, int longAcross, int longDown);

// The pen pixels of a window of the sheet, told apart: those that lie on a
// straight stroke of `longStroke` pixels or more in any direction (the
// stroke running on beyond the window as it may) and the rest.
struct TStrokeMask {
    enum : uint8_t { Paper, Pen, Stroke };
    TInkBox Box; // inside the sheet
    std::vector<uint8_t> Cells; // per pixel of Box, rows top-down

    size_t Index(int x, int y) const { return size_t(y - Box.Top) * size_t(Box.Width()) + size_t(x - Box.Left); }
    // Paper outside the box.
    uint8_t At(int x, int y) const
    {
        if (x < Box.Left || y < Box.Top || x >= Box.Right || y >= Box.Bottom)
            return Paper;
        return Cells[Index(x, y)];
    }
    // The pen pixels off the long strokes, in row order.
    std::vector<TInkRun> PenRuns() const;
};

// Costs about the window's ink times the directions tried.
TStrokeMask StraightStrokes(const TPlane& ink, uint8_t threshold, const TInkBox& window, int longStroke);

// Whether pen ink (not a long stroke of `strokes`, where given) lies right
// above or below a box: a bar so continued is a piece of a broken line (a
// dashed border, a turned sheet's edge), not a letter.
bool PenContinues(const TInkBox& box, const TPlane& ink, uint8_t threshold, const TStrokeMask* strokes);
