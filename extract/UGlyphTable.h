#pragma once
// The shapes of printed characters in the fonts charts use, measured from
// their outlines (scripts/glyph_table.py): what a piece of ink is compared
// with to tell which character it is.

#include <cstdint>
#include <span>

inline constexpr int GlyphGrid = 8; // cells across and down a character's ink box

struct TGlyphModel {
    char Code = 0;
    uint8_t Font = 0;   // which of the table's fonts
    uint8_t Holes = 0;  // white regions enclosed by the ink ("a" 1, "B" 2)
    float Aspect = 0;   // the ink box's width over its height
    float Top = 0;      // the box's top over the baseline, in cap heights
    float Bottom = 0;   // the box's bottom over the baseline ("p" below 0)
    const char* Grid = nullptr; // GlyphGrid² hex digits, rows top-down: the ink's share of each cell in 15ths
};

std::span<const TGlyphModel> GlyphModels();
