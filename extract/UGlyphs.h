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

// How far a shape is from each character: the nearest of its fonts, 0 for
// the same shape, growing with the difference.
struct TGlyphReading {
    std::vector<char> Codes;       // every character of the table, once
    std::vector<float> Distances;  // per code
    std::vector<uint8_t> Fonts;    // per code: the font of the nearest model
    float DistanceTo(char code) const;
    char Best() const;
};

TGlyphReading ReadGlyph(const TGlyphShape& shape);

// The distance between a shape and one model, for callers that weigh fonts.
float ShapeDistance(const TGlyphShape& shape, const TGlyphModel& model);
