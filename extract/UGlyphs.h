#pragma once
// Which character a piece of ink is: its shape (ink box, holes, the ink's
// spread over a grid on the box) against the shapes of the glyph table.

#include "UGlyphTable.h"
#include "UInkPieces.h"

#include <array>
#include <span>
#include <vector>

// A character's ink, and where a stroke across it hides what it was: there
// the character may have had ink or not, and each measure is a range.
struct TGlyphShape {
    TInkBox Box;
    int Pixels = 0;
    int Holes = 0;    // of the ink seen
    int MaxHoles = 0; // with the hidden pixels as ink
    std::array<float, GlyphGrid * GlyphGrid> Grid{};   // the ink's share of each cell, 0 .. 1
    std::array<float, GlyphGrid * GlyphGrid> Hidden{}; // the hidden pixels' share
};

// The shape of ink given as runs in row order, and of pixels a stroke hides,
// all inside `box`.
TGlyphShape ShapeOf(std::span<const TInkRun> runs, std::span<const TInkRun> hidden, const TInkBox& box);

// How far a shape is from each character of the table: that of the
// nearest of its fonts, 0 for the same shape, growing with the difference.
// FarDistance stands for anything further than the best by more than
// FarMargin, which no reading needs to tell apart.
inline constexpr float FarDistance = 4.0f;
inline constexpr float FarMargin = 1.5f;

struct TGlyphReading {
    std::array<float, 128> Distances; // by character code; FarDistance for those not in the table
    char Best = 0;
    float BestDistance = FarDistance;
    TGlyphReading() { Distances.fill(FarDistance); }
    float DistanceTo(char code) const { return code > 0 ? Distances[size_t(code)] : FarDistance; }
};

// The glyph table made ready for comparing: built once for many readings.
class TGlyphReader {
public:
    TGlyphReader();
    TGlyphReading Read(const TGlyphShape& shape) const;

private:
    struct TModel {
        char Code = 0;
        uint8_t Holes = 0;
        float LogAspect = 0;
        std::array<float, GlyphGrid * GlyphGrid> Grid{}; // shares over their mean
    };
    std::vector<TModel> FModels;
};
