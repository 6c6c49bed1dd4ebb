#pragma once
// Text drawn with a Debian font through FreeType onto an ink plane (0 paper,
// 255 pen), as a printer's rasteriser would: for tests of what reads printed
// characters.

#include "UPlane.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>

class TFontText {
public:
    // Null face when the font is not installed.
    explicit TFontText(const std::filesystem::path& font)
    {
        if (FT_Init_FreeType(&FLibrary) != 0)
            return;
        if (!std::filesystem::exists(font) || FT_New_Face(FLibrary, font.c_str(), 0, &FFace) != 0)
            FFace = nullptr;
    }
    ~TFontText()
    {
        if (FFace)
            FT_Done_Face(FFace);
        if (FLibrary)
            FT_Done_FreeType(FLibrary);
    }
    TFontText(const TFontText&) = delete;
    TFontText& operator=(const TFontText&) = delete;

    bool Loaded() const { return FFace != nullptr; }

    // `text` with its baseline starting at (x, y), its capitals `capHeight`
    // pixels tall, turned `degrees` anticlockwise about that point. Returns
    // the ink box drawn: left, top, right, bottom (exclusive).
    std::array<int, 4> Draw(TPlane& plane, std::string_view text, double x, double y, double capHeight,
                            double degrees)
    {
        FT_Set_Pixel_Sizes(FFace, 0, FT_UInt(std::lround(capHeight / CapShare())));
        const double a = degrees * 3.14159265358979323846 / 180;
        FT_Matrix m{FT_Fixed(std::cos(a) * 65536), FT_Fixed(-std::sin(a) * 65536), FT_Fixed(std::sin(a) * 65536),
                    FT_Fixed(std::cos(a) * 65536)};
        FT_Vector pen{0, 0}; // 26.6, y up
        std::array<int, 4> box{plane.Width, plane.Height, 0, 0};
        for (const char c : text) {
            FT_Set_Transform(FFace, &m, &pen);
            if (FT_Load_Char(FFace, FT_ULong(c), FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot g = FFace->glyph;
            const int left = int(std::lround(x)) + g->bitmap_left, top = int(std::lround(y)) - g->bitmap_top;
            for (unsigned r = 0; r < g->bitmap.rows; ++r)
                for (unsigned k = 0; k < g->bitmap.width; ++k) {
                    const uint8_t v = g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + k];
                    const int px = left + int(k), py = top + int(r);
                    if (v == 0 || px < 0 || py < 0 || px >= plane.Width || py >= plane.Height)
                        continue;
                    uint8_t& ink = plane.Row(py)[px];
                    ink = std::max(ink, v);
                    box = {std::min(box[0], px), std::min(box[1], py), std::max(box[2], px + 1),
                           std::max(box[3], py + 1)};
                }
            pen.x += g->advance.x;
            pen.y += g->advance.y;
        }
        return box;
    }

private:
    // The height of "H" over the em square.
    double CapShare()
    {
        FT_Set_Pixel_Sizes(FFace, 0, 1000);
        FT_Set_Transform(FFace, nullptr, nullptr);
        if (FT_Load_Char(FFace, 'H', FT_LOAD_NO_HINTING) != 0)
            return 0.72;
        return double(FFace->glyph->metrics.height) / 64 / 1000;
    }

    FT_Library FLibrary = nullptr;
    FT_Face FFace = nullptr;
};
