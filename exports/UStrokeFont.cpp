/*
 * Keeps each character as a short text of pen strokes, parses it on use and draws it with a TPen.
 * Lay is the one place where glyphs are set side by side: StrokeTextWidth runs it with a callback
 * that does nothing, DrawStrokeText with one that draws, so the measured width and the drawn text
 * agree. Everything up to Lay works in glyph units; the two public functions scale by height /
 * GlyphHeight.
 */
#include "UStrokeFont.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace {

// Each glyph on a grid 4 units wide and 6 high (y down, 6 the baseline):
// strokes separated by "|", each a run of "x,y" points.
struct TGlyph {
    char Char;
    const char* Strokes;
};

// Strokes() checks nothing, so each point must be two plain numbers with a single comma and no
// space between them. A closed shape repeats its first point at the end. The order of the entries
// does not matter, but '?' must stay, as GlyphOf falls back on it.
constexpr TGlyph Glyphs[] = {
    {'0', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0|3.5,1 0.5,5"},
    {'1', "1,1 2,0 2,6|1,6 3,6"},
    {'2', "0,1 1,0 3,0 4,1 4,2 0,6 4,6"},
    {'3', "0,0 4,0 2,2.5 3,2.5 4,3.5 4,5 3,6 1,6 0,5"},
    {'4', "3,6 3,0 0,4 4,4"},
    {'5', "4,0 0,0 0,2.5 3,2.5 4,3.5 4,5 3,6 0,6"},
    {'6', "3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3.5 3,2.5 0,2.5"},
    {'7', "0,0 4,0 1.5,6"},
    {'8', "1,0 3,0 4,1 4,2 3,3 1,3 0,2 0,1 1,0|1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3"},
    {'9', "4,3.5 1,3.5 0,2.5 0,1 1,0 3,0 4,1 4,5 3,6 1,6"},
    {'A', "0,6 0,2 2,0 4,2 4,6|0,3.5 4,3.5"},
    {'B', "0,0 0,6 3,6 4,5 4,4 3,3 0,3|0,0 3,0 4,1 4,2 3,3"},
    {'C', "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5"},
    {'D', "0,0 0,6 2.5,6 4,4.5 4,1.5 2.5,0 0,0"},
    {'E', "4,0 0,0 0,6 4,6|0,3 3,3"},
    {'F', "4,0 0,0 0,6|0,3 3,3"},
    {'G', "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3.5 2,3.5"},
    {'H', "0,0 0,6|4,0 4,6|0,3 4,3"},
    {'I', "2,0 2,6|1,0 3,0|1,6 3,6"},
    {'J', "4,0 4,5 3,6 1,6 0,5"},
    {'K', "0,0 0,6|4,0 0,4|1.5,3 4,6"},
    {'L', "0,0 0,6 4,6"},
    {'M', "0,6 0,0 2,3 4,0 4,6"},
    {'N', "0,6 0,0 4,6 4,0"},
    {'O', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
    {'P', "0,6 0,0 3,0 4,1 4,2 3,3 0,3"},
    {'Q', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0|2.5,4.5 4,6"},
    {'R', "0,6 0,0 3,0 4,1 4,2 3,3 0,3|2,3 4,6"},
    {'S', "4,1 3,0 1,0 0,1 0,2 1,3 3,3 4,4 4,5 3,6 1,6 0,5"},
    {'T', "0,0 4,0|2,0 2,6"},
    {'U', "0,0 0,5 1,6 3,6 4,5 4,0"},
    {'V', "0,0 2,6 4,0"},
    {'W', "0,0 1,6 2,3 3,6 4,0"},
    {'X', "0,0 4,6|4,0 0,6"},
    {'Y', "0,0 2,3 4,0|2,3 2,6"},
    {'Z', "0,0 4,0 0,6 4,6"},
    {'a', "1,2 3,2 4,3 4,6|4,3.8 1,3.8 0,4.6 0,5.3 0.8,6 3,6 4,5"},
    {'x', "0,2 4,6|4,2 0,6"},
    {'+', "2,1.5 2,5.5|0,3.5 4,3.5"},
    {'-', "0.5,3.5 3.5,3.5"},
    {'.', "2,5.7 2,6"},
    {':', "2,1.8 2,2.2|2,5.6 2,6"},
    {'/', "0,6 4,0"},
    {'(', "3,0 2,1 1.5,3 2,5 3,6"},
    {')', "1,0 2,1 2.5,3 2,5 1,6"},
    {'?', "0,1 1,0 3,0 4,1 4,2 2,3.5 2,4.5|2,5.7 2,6"},
    {' ', ""},
};

constexpr double GlyphHeight = 6;
constexpr double Spacing = 1.5; // between the ink of two glyphs
// Stands in for the ink of a glyph without strokes, which has no extent of its own.
constexpr double SpaceWidth = 3;

const TGlyph& GlyphOf(char c)
{
    const TGlyph* unknown = nullptr;
    for (const TGlyph& g : Glyphs) {
        if (g.Char == c)
            return g;
        // Noted on the way through, so a character that is not found needs no second search.
        if (g.Char == '?')
            unknown = &g;
    }
    return *unknown;
}

// The strokes of a glyph as runs of points, in glyph units.
std::vector<std::vector<TPointD>> Strokes(const TGlyph& glyph)
{
    // Begins with one empty stroke, so that back() is valid for the first point; a space keeps
    // just that one. "0,0 4,0|2,0 2,6" gives two strokes of two points.
    std::vector<std::vector<TPointD>> strokes(1);
    const std::string_view text = glyph.Strokes;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '|') {
            strokes.emplace_back();
            ++i;
            continue;
        }
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        TPointD p;
        // from_chars reads "." as the decimal point in any locale and stops at the first character
        // outside the number, here the comma.
        auto r = std::from_chars(text.data() + i, text.data() + text.size(), p.X);
        r = std::from_chars(r.ptr + 1, text.data() + text.size(), p.Y); // past the comma
        strokes.back().push_back(p);
        // Goes on right behind the second number: at a space, a "|" or the end.
        i = size_t(r.ptr - text.data());
    }
    return strokes;
}

// The glyph's ink runs from Left to Right: narrow glyphs (I, 1, .) take
// less room than wide ones.
struct TExtent {
    double Left = 0;
    double Right = 0;
};

TExtent ExtentOf(const std::vector<std::vector<TPointD>>& strokes)
{
    // Starts inside out so that the first point sets both sides. With no points Left stays greater
    // than Right, which the return takes as the sign of a space.
    TExtent e{1e9, -1e9};
    for (const auto& stroke : strokes)
        for (const TPointD& p : stroke) {
            e.Left = std::min(e.Left, p.X);
            e.Right = std::max(e.Right, p.X);
        }
    return e.Left > e.Right ? TExtent{0, SpaceWidth} : e;
}

// Calls draw(strokes, left edge in units) for each glyph; gives the width
// of the whole text in units.
template <class Draw>
double Lay(std::string_view text, Draw&& draw)
{
    double x = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        const auto strokes = Strokes(GlyphOf(text[k]));
        const TExtent e = ExtentOf(strokes);
        if (k > 0)
            x += Spacing;
        draw(strokes, x - e.Left);
        x += e.Right - e.Left;
    }
    return x;
}

} // namespace

double StrokeTextWidth(std::string_view text, double height)
{
    // Measured between the middles of the outermost strokes, so the pen's half width reaches
    // beyond it on either side. At height 12 a unit is 2 pixels, and "I1" gives 11.
    return height / GlyphHeight * Lay(text, [](const auto&, double) {});
}

void DrawStrokeText(TPen& pen, std::string_view text, TPointD topLeft, double height)
{
    const double unit = height / GlyphHeight;
    // Strokes thicken with the letters, 4 pixels at height 30, but do not go below one pixel,
    // where small text would turn faint.
    pen.SetWidth(std::max(1.0, unit * 0.8));
    Lay(text, [&](const std::vector<std::vector<TPointD>>& strokes, double left) {
        for (const std::vector<TPointD>& stroke : strokes) {
            std::vector<TPointD> points;
            // left is in glyph units like p.X, so the two are added before scaling; topLeft is
            // already in pixels.
            for (const TPointD& p : stroke)
                points.push_back({topLeft.X + (left + p.X) * unit, topLeft.Y + p.Y * unit});
            pen.Polyline(points);
        }
    });
}
