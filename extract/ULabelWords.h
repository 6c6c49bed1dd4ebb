#pragma once
// Pieces of pen ink gathered into words, and each word read as the lead
// name it spells, if any. A character may come in more than one piece (a
// trace crossing it, a faint stroke broken): the reading tries the ways
// the pieces can make letters and keeps the best.

#include "UGlyphs.h"
#include "ULeadLabels.h"
#include "ULongStrokes.h"

#include <vector>

struct TTextPiece {
    TInkBox Box;
    std::vector<TInkRun> Runs; // in row order
    // Where the piece was cut from the strokes it touched: what those hide
    // of it counts as unknown. Null for a piece that stood alone.
    const TStrokeMask* Strokes = nullptr;
};

struct TWordReading {
    TLabelRead Label;
    double LetterHeight = 0; // of the word's capitals (or digits)
    std::vector<int> Pieces; // which of the pieces, left to right
};

// Words whose best reading is a lead name. `letterHeight` is the height of
// the chart's printed capitals where known, else 0; the pen is what of
// `ink` lies at or above `threshold`, where a bar's ends are looked at.
std::vector<TWordReading> ReadWords(const TGlyphReader& reader, const std::vector<TTextPiece>& pieces,
                                    double letterHeight, const TPlane& ink, uint8_t threshold);
