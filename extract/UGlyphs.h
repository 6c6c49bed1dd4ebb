#pragma once
// Which character a piece of ink is: its shape (ink box, holes, the ink's
// spread over a grid on the box) against the shapes of the glyph table.

#include "UGlyphTable.h"
#include "UInkPieces.h"

#include <array>
#include <span>
#include <string_view>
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

// The characters lead names are spelt with ("l" for a sans-serif "I").
inline constexpr std::string_view LeadLetters = "IlVvaRLF123456";

// How far a shape is from each lead letter: that of the nearest of its
// fonts, 0 for the same shape, growing with the difference; and how near
// the nearest character of the whole table is.
// FarDistance stands for anything further than the best by more than
// FarMargin, which no reading needs to tell apart, and for the characters
// of no lead name.
inline constexpr float FarDistance = 4.0f;
inline constexpr float FarMargin = 1.5f;

struct TGlyphReading {
    std::array<float, 128> Distances; // by character code
    float BestDistance = FarDistance;
    TGlyphReading() { Distances.fill(FarDistance); }
    float DistanceTo(char code) const { return code > 0 ? Distances[size_t(code)] : FarDistance; }
};

// The glyph table made ready for comparing: built once for many readings.
class TGlyphReader {
public:
    TGlyphReader();
    TGlyphReading Read(const TGlyphShape& shape) const;
    // The lead letter a shape reads as when that is its best reading of
    // all and within `within`; else 0. Cheaper than Read where most shapes
    // are no lead letter.
    char LeadLetter(const TGlyphShape& shape, float within) const;

private:
    struct TModel {
        char Code = 0;
        uint8_t Holes = 0;
        float LogAspect = 0;
        std::array<float, GlyphGrid * GlyphGrid> Grid{}; // shares over their mean
    };
    // A shape as the models are compared with it.
    struct TPrepared {
        std::array<float, GlyphGrid * GlyphGrid> Low{}, High{}; // each cell's share may lie between
        bool AnyHidden = false;
        float LogAspect = 0;
        int Holes = 0, MaxHoles = 0;
    };
    static TPrepared Prepare(const TGlyphShape& shape);
    // Distance to a model, or `bound` or more once it is sure to reach it.
    static float Distance(const TModel& m, const TPrepared& shape, float bound);
    std::vector<TModel> FModels; // those of lead letters first
    size_t FLeadModels = 0;
};
