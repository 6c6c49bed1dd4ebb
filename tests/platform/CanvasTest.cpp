/*
 * Checks how TCanvas draws on a TBitmap: block copies, single pixels, rectangle fills and lines,
 * with much of the effort on clipping and on coordinates at the int limits. ExpectBlock judges a
 * copy pixel by pixel, working out the wanted source pixel in 64-bit arithmetic instead of
 * clipping rectangles itself. Lines are drawn black on white, collected by Painted and measured
 * against the ideal line by CrossTwice. Pattern and Filled prepare pictures through SetColor, so
 * the canvas under test has no part in setting them up.
 */
#include "UCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A distinct colour for every pixel of a small picture.
TColor PatternColor(int32_t x, int32_t y) { return RGB(10 + 20 * uint32_t(x), 5 + 30 * uint32_t(y), 77); }

// The channel values stay within a byte up to x 12 and y 8, and the constant blue of 77 keeps the
// pattern apart from the clBlue backgrounds.
TBitmap Pattern(int32_t w, int32_t h, TPixelFormat f = TPixelFormat::pf24bit, bool topDown = false)
{
    TBitmap b(w, h, f, topDown);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetColor(x, y, PatternColor(x, y));
    return b;
}

TBitmap Filled(int32_t w, int32_t h, TColor c, TPixelFormat f = TPixelFormat::pf24bit)
{
    TBitmap b(w, h, f);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetColor(x, y, c);
    return b;
}

std::string At(int32_t x, int32_t y)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d)", int(x), int(y));
    return text;
}

// Every pixel of `target` is the source pixel that a copy of the block
// (sx, sy, w, h) to (dx, dy) puts there, or `background` where it puts none.
void ExpectBlock(const TBitmap& target, const TBitmap& source, int64_t dx, int64_t dy, int64_t w, int64_t h, int64_t sx,
    int64_t sy, TColor background)
{
    for (int32_t y = 0; y < target.Height(); ++y)
        for (int32_t x = 0; x < target.Width(); ++x) {
            // In 64 bits x - dx cannot overflow: with dx at INT_MIN and x at 0 it is 2^31, one
            // more than an int32_t holds. For a copy to (1, 1) from (2, 1), target (1, 1) gives u
            // = 2 and v = 1.
            const int64_t u = x - dx + sx, v = y - dy + sy;
            // A zero or negative w or h makes the range empty, so the whole target is expected to
            // keep its background. u and v are narrowed to int32_t only once they are known to lie
            // inside source.
            const bool covered = x >= dx && x < dx + w && y >= dy && y < dy + h && u >= 0 && v >= 0
                && u < source.Width() && v < source.Height();
            const TColor want = covered ? source.GetColor(int32_t(u), int32_t(v)) : background;
            ASSERT_EQ(target.GetColor(x, y), want) << At(x, y);
        }
}

struct TOffset {
    int32_t X, Y;
};

} // namespace

TEST(CanvasDraw, ClipsAtEveryOffset)
{
    const TBitmap source = Pattern(4, 3);
    // At (-4, 0) and (5, 5) the 4 by 3 source just misses the 5 by 5 target. At INT_MAX, adding
    // the width or height overflows an int.
    for (const TOffset o : std::initializer_list<TOffset>{
             {0, 0}, {-2, -1}, {3, 4}, {-3, 2}, {2, -2}, {-4, 0}, {5, 5}, {INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}}) {
        SCOPED_TRACE(At(o.X, o.Y));
        TBitmap target = Filled(5, 5, clBlue);
        TCanvas(target).Draw(o.X, o.Y, source);
        ExpectBlock(target, source, o.X, o.Y, 4, 3, 0, 0, clBlue);
    }
}

TEST(CanvasDraw, LargerPictureCoversTheTargetOnly)
{
    const TBitmap source = Pattern(9, 8);
    TBitmap target = Filled(4, 3, clBlue);
    TCanvas(target).Draw(-1, -2, source);
    ExpectBlock(target, source, -1, -2, 9, 8, 0, 0, clBlue);
}

TEST(CanvasDraw, SameFormatCopiesBytesInBothRowOrders)
{
    // The fourth byte of a 32-bit pixel is no part of its colour: only a
    // byte copy carries it over.
    for (bool sourceTopDown : {false, true}) {
        SCOPED_TRACE(sourceTopDown ? "top-down source" : "bottom-up source");
        TBitmap source(3, 2, TPixelFormat::pf32bit, sourceTopDown);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) {
                // The fourth bytes run from 0x70 to 0x75, one value per pixel, so a byte taken
                // from the wrong pixel shows.
                uint8_t* p = source.ScanLine(y) + 4 * x;
                p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 9, p[3] = uint8_t(0x70 + 3 * y + x);
            }
        // Opposite row orders rule out copying all the pixels as one block: rows have to be
        // matched by their place in the picture.
        TBitmap target(4, 3, TPixelFormat::pf32bit, !sourceTopDown);
        TCanvas(target).Draw(1, 1, source);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(0, std::memcmp(target.ScanLineRead(y + 1) + 4 * (x + 1), source.ScanLineRead(y) + 4 * x, 4))
                    << At(x, y);
    }
}

TEST(CanvasDraw, SamePaletteCopiesIndexesOtherPalettesMapColours)
{
    // Entries 0 and 2 are both black: a copy through colours would turn
    // index 2 into 0.
    const std::vector<TPaletteEntry> palette = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}, {250, 0, 0, 0}};
    TBitmap source(3, 1, TPixelFormat::pf8bit);
    source.SetPalette(palette);
    source.ScanLine(0)[0] = 2, source.ScanLine(0)[1] = 3, source.ScanLine(0)[2] = 1;

    TBitmap same(3, 1, TPixelFormat::pf8bit);
    same.SetPalette(palette);
    TCanvas(same).Draw(0, 0, source);
    EXPECT_EQ(same.ScanLineRead(0)[0], 2);
    EXPECT_EQ(same.ScanLineRead(0)[1], 3);

    TBitmap other(3, 1, TPixelFormat::pf8bit);
    other.SetPalette({{255, 255, 255, 0}, {240, 10, 10, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}});
    // Copied as an index, 3 would land on the near-black (1, 1, 1). In squared distance entry 1 is
    // 100 + 100 + 100 = 300 away from (250, 0, 0), far nearer than any other entry.
    TCanvas(other).Draw(0, 0, source);
    EXPECT_EQ(other.ScanLineRead(0)[0], 2); // black
    EXPECT_EQ(other.ScanLineRead(0)[1], 1); // 240,10,10 is the nearest to 250,0,0
    EXPECT_EQ(other.ScanLineRead(0)[2], 0); // white
}

TEST(CanvasDraw, PackedPixelsCopyAtAnyBitOffset)
{
    for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf4bit}) {
        const int32_t count = f == TPixelFormat::pf1bit ? 2 : 16;
        TBitmap source(13, 2, f);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 13; ++x)
                source.SetColor(x, y, EntryValue(source.Palette()[size_t((x * 5 + y * 3) % count)]));
        // At both depths 0 and 8 start on a byte boundary, while 1 and 3 start inside a byte. -3
        // cuts off three source pixels, so the copy starts inside a source byte.
        for (int32_t dx : {0, 1, 3, 8, -3}) {
            SCOPED_TRACE("bits " + std::to_string(source.BitsPerPixel()) + " at x " + std::to_string(dx));
            // Some background pixels share a byte with the edge of the block. Using a colour other
            // than entry 0 shows it if the copy clears them.
            const TColor background = EntryValue(source.Palette()[1]);
            TBitmap target(21, 3, f, true);
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < 21; ++x)
                    target.SetColor(x, y, background);
            TCanvas(target).Draw(dx, 1, source);
            ExpectBlock(target, source, dx, 1, 13, 2, 0, 0, background);
        }
    }
}

TEST(CanvasDraw, BetweenDepthsEachPixelGoesThroughItsColour)
{
    TBitmap source(2, 1, TPixelFormat::pf24bit);
    source.SetColor(0, 0, RGB(200, 100, 50));
    source.SetColor(1, 0, RGB(200, 30, 30));

    TBitmap packed(2, 1, TPixelFormat::pf15bit);
    TCanvas(packed).Draw(0, 0, source);
    // Five bits per channel: the three low bits come back as the three top ones.
    EXPECT_EQ(packed.GetColor(0, 0), RGB(206, 99, 49));

    TBitmap indexed(2, 1, TPixelFormat::pf8bit);
    indexed.SetPalette({{0, 0, 0, 0}, {0, 0, 250, 0}, {250, 0, 0, 0}, {255, 255, 255, 0}});
    TCanvas(indexed).Draw(0, 0, source);
    // (200, 30, 30) is 2500 + 900 + 900 = 4300 from entry 2 in squared distance, against 41800
    // from black.
    EXPECT_EQ(indexed.ScanLineRead(0)[1], 2);
    EXPECT_EQ(indexed.GetColor(1, 0), RGB(250, 0, 0));

    TBitmap wide(2, 1, TPixelFormat::pf32bit);
    TCanvas(wide).Draw(0, 0, indexed);
    EXPECT_EQ(wide.GetColor(1, 0), RGB(250, 0, 0));
}

TEST(CanvasDraw, OntoItselfReadsThePictureBeforeTheCopy)
{
    TBitmap b = Pattern(6, 5);
    const TBitmap before = b;
    // A plain copy from the top left would read pixels it had already overwritten: (1, 1) takes
    // (0, 0), and then (2, 2) would take that same colour again. The 6 by 5 block is clipped to 5
    // by 4.
    TCanvas(b).CopyRect(1, 1, 6, 5, b, 0, 0);
    EXPECT_EQ(b.GetColor(0, 0), before.GetColor(0, 0));
    for (int32_t y = 1; y < 5; ++y)
        for (int32_t x = 1; x < 6; ++x)
            ASSERT_EQ(b.GetColor(x, y), before.GetColor(x - 1, y - 1)) << At(x, y);
}

TEST(CanvasCopyRect, ClipsToBothBitmaps)
{
    struct TCase {
        const char* Name;
        int32_t DX, DY, W, H, SX, SY;
    };
    const TBitmap source = Pattern(6, 4);
    // Clipping at the source has to move the target as well: with the source at (-2, -1), target
    // (0, 0) stays blue and (2, 1) is the first pixel painted, with source (0, 0).
    for (const TCase& c : std::initializer_list<TCase>{{"inside", 1, 1, 3, 2, 2, 1},
             {"source left of its bitmap", 0, 0, 4, 4, -2, -1},
             {"source past its far edges", 2, 0, 5, 5, 3, 2},
             {"target negative", -2, -1, 5, 4, 0, 0},
             {"empty", 1, 1, 0, 3, 0, 0},
             {"negative size", 1, 1, -3, 3, 0, 0},
             {"far apart", INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MIN}}) {
        SCOPED_TRACE(c.Name);
        TBitmap target = Filled(5, 5, clBlue);
        TCanvas(target).CopyRect(c.DX, c.DY, c.W, c.H, source, c.SX, c.SY);
        ExpectBlock(target, source, c.DX, c.DY, c.W, c.H, c.SX, c.SY, clBlue);
    }
}

TEST(CanvasCopyRect, BetweenFormatsGoesThroughColours)
{
    const TBitmap source = Pattern(4, 4, TPixelFormat::pf32bit);
    TBitmap target = Filled(4, 4, clBlue, TPixelFormat::pfDevice);
    TCanvas(target).CopyRect(1, 0, 2, 3, source, 2, 1);
    ExpectBlock(target, source, 1, 0, 2, 3, 2, 1, clBlue);
}

TEST(CanvasPixels, OutsideReadsNoneAndWritesNothing)
{
    TBitmap b = Filled(3, 2, clRed);
    TCanvas c(b);
    c.SetPixel(1, 1, clBlue);
    EXPECT_EQ(c.GetPixel(1, 1), clBlue);
    for (const TOffset o : std::initializer_list<TOffset>{{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT_MIN, INT_MAX}}) {
        SCOPED_TRACE(At(o.X, o.Y));
        EXPECT_EQ(c.GetPixel(o.X, o.Y), clNone);
        c.SetPixel(o.X, o.Y, clBlack);
    }
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(b.GetColor(x, y), x == 1 && y == 1 ? clBlue : clRed) << At(x, y);
}

TEST(CanvasPixels, PaletteFlagsAreNoPartOfTheColour)
{
    TBitmap b(1, 1, TPixelFormat::pf8bit);
    b.SetPalette({{1, 2, 3, 0x55}});
    // The fourth byte of the palette entry, 0x55 here, must not reach the top byte of the colour.
    EXPECT_EQ(TCanvas(b).GetPixel(0, 0), RGB(1, 2, 3));
}

TEST(CanvasFill, HalfOpenAndClippedInEveryDepth)
{
    struct TCase {
        const char* Name;
        TRect R;
    };
    for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf16bit, TPixelFormat::pf24bit,
             TPixelFormat::pfDevice}) {
        for (const TCase& c : std::initializer_list<TCase>{{"inside", {1, 2, 4, 3}},
                 {"over every edge", {-5, -5, 50, 50}},
                 {"left and top outside", {-2, -1, 2, 2}},
                 {"inverted", {4, 4, 1, 1}},
                 {"empty", {2, 2, 2, 5}},
                 {"beyond", {9, 0, 12, 4}},
                 {"extreme", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}}}) {
            SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(BitsOfFormat(f)) + " bits");
            TBitmap b = Filled(9, 5, clBlack, f);
            TCanvas canvas(b);
            canvas.BrushColor = clWhite;
            canvas.FillRect(c.R);
            // PtInRect takes in the left and top edges and leaves out right and bottom, so {1, 2,
            // 4, 3} holds three pixels of row 2 and an inverted rectangle holds none. The mask
            // drops the top byte of the colour read back.
            for (int32_t y = 0; y < 5; ++y)
                for (int32_t x = 0; x < 9; ++x)
                    ASSERT_EQ(b.GetColor(x, y) & 0xFFFFFF, PtInRect(c.R, {x, y}) ? clWhite : clBlack) << At(x, y);
        }
    }
}

TEST(CanvasFill, ClipRectIsTheWholeBitmap)
{
    TBitmap b(7, 3, TPixelFormat::pf24bit);
    EXPECT_EQ(TCanvas(b).ClipRect(), (TRect{0, 0, 7, 3}));
}

namespace {

TBitmap Blank(int32_t w, int32_t h) { return Filled(w, h, clWhite); }

// The painted pixels of a bitmap drawn on white.
std::vector<TPoint> Painted(const TBitmap& b)
{
    std::vector<TPoint> out;
    // Points come out row by row from the top, left to right, whichever way the line was drawn.
    // The expected lists in the tests follow that order.
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            if (b.GetColor(x, y) != clWhite)
                out.push_back({x, y});
    return out;
}

// The pen has to stop at the end point even though that pixel is left unpainted or lies off the
// bitmap, because the next LineTo starts there.
void Line(TBitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    TCanvas c(b);
    c.PenColor = clBlack;
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
    EXPECT_EQ(c.PenPos(), (TPoint{x1, y1}));
}

// How far a pixel is off the ideal line, in units of the major extent:
// |2 * cross product| <= major means within half a pixel across the major axis.
__extension__ using TWide = __int128;
TWide Abs(TWide v) { return v < 0 ? -v : v; }
// Differences of int coordinates reach 2^32, so the products outgrow 64 bits. For the line (0, 0)
// to (4, 2), pixel (1, 1) gives 2 * (1 * 2 - 1 * 4) = -4, which is within the major extent 4:
// exactly half a pixel off. Pixel (2, 2) gives -8 and is too far.
TWide CrossTwice(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x, int64_t y)
{
    return 2 * (TWide(x - x0) * (y1 - y0) - TWide(y - y0) * (x1 - x0));
}

} // namespace

TEST(CanvasLine, LeavesOutItsEndPoint)
{
    TBitmap b = Blank(8, 4);
    Line(b, 1, 1, 5, 1);
    EXPECT_EQ(Painted(b), (std::vector<TPoint>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));

    TBitmap back = Blank(8, 4);
    // Drawn right to left, the line still paints its start, 5, and leaves out its end, 1, so it
    // covers other pixels than the line drawn the other way.
    Line(back, 5, 1, 1, 1);
    EXPECT_EQ(Painted(back), (std::vector<TPoint>{{2, 1}, {3, 1}, {4, 1}, {5, 1}}));

    TBitmap none = Blank(8, 4);
    // The start is also the end point here, so nothing is painted.
    Line(none, 3, 2, 3, 2);
    EXPECT_TRUE(Painted(none).empty());
}

TEST(CanvasLine, ColumnLineToTheRowAfterBottomPaintsTopToBottom)
{
    TBitmap b = Blank(4, 40);
    Line(b, 2, 7, 2, 31);
    const std::vector<TPoint> painted = Painted(b);
    ASSERT_EQ(painted.size(), 24u);
    EXPECT_EQ(painted.front(), (TPoint{2, 7}));
    EXPECT_EQ(painted.back(), (TPoint{2, 30}));
    for (const TPoint& p : painted)
        EXPECT_EQ(p.X, 2);
}

TEST(CanvasLine, ConsecutiveLinesJoinWithoutGaps)
{
    TBitmap b = Blank(10, 10);
    TCanvas c(b);
    c.MoveTo(1, 1);
    c.LineTo(8, 1);
    c.LineTo(8, 8);
    c.LineTo(1, 1);
    // A closed triangle: every corner painted once, by the line leaving it.
    EXPECT_NE(b.GetColor(1, 1), clWhite);
    EXPECT_NE(b.GetColor(8, 1), clWhite);
    EXPECT_NE(b.GetColor(8, 8), clWhite);
    // Each side has a major extent of 7 and paints seven pixels, the diagonal from (8, 8) down to
    // (2, 2). A gap, or a corner painted outside the sides, would change the sum of 21.
    EXPECT_EQ(Painted(b).size(), 7u + 7u + 7u);
}

TEST(CanvasLine, EveryPixelIsNearestToTheIdealLine)
{
    std::mt19937 random(1234);
    // Shifted by 8 the coordinates fall between 2 and 53, inside the 64 by 64 bitmap. Unshifted
    // they can pass any edge of the 40 by 30 one.
    std::uniform_int_distribution<int32_t> coord(-6, 45);
    for (int n = 0; n < 400; ++n) {
        const int32_t x0 = coord(random), y0 = coord(random), x1 = coord(random), y1 = coord(random);
        SCOPED_TRACE(At(x0, y0) + " to " + At(x1, y1));
        const int64_t major = std::max(std::llabs(x1 - x0), std::llabs(y1 - y0));
        const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
        // Drawn on a bitmap that holds the whole line, shifted in...
        TBitmap whole = Blank(64, 64);
        Line(whole, x0 + 8, y0 + 8, x1 + 8, y1 + 8);
        const std::vector<TPoint> all = Painted(whole);
        // One pixel for each step along the longer axis, without the end point. When both ends
        // coincide, major is 0 and nothing may be painted.
        ASSERT_EQ(int64_t(all.size()), major);
        for (const TPoint& p : all) {
            const int64_t along = xMajor ? (p.X - 8 - x0) * (x1 > x0 ? 1 : -1) : (p.Y - 8 - y0) * (y1 > y0 ? 1 : -1);
            ASSERT_TRUE(along >= 0 && along < major) << "past the ends at " << At(p.X, p.Y);
            ASSERT_TRUE(Abs(CrossTwice(x0, y0, x1, y1, p.X - 8, p.Y - 8)) <= major) << At(p.X, p.Y);
        }
        // ...and on a small one that clips it: the same pixels where they overlap.
        TBitmap part = Blank(40, 30);
        Line(part, x0, y0, x1, y1);
        // Clipping must not change the slope or the rounding: starting afresh from a rounded clip
        // point could move pixels to a neighbouring row or column.
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                ASSERT_EQ(part.GetColor(x, y), whole.GetColor(x + 8, y + 8)) << At(x, y);
    }
}

TEST(CanvasLine, EndsFarOutsideAreClippedExactly)
{
    struct TCase {
        const char* Name;
        int32_t X0, Y0, X1, Y1;
    };
    for (const TCase& c : std::initializer_list<TCase>{{"across a row", INT_MIN, 10, INT_MAX, 10},
             {"down a column", 25, INT_MAX, 25, INT_MIN},
             {"main diagonal", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
             {"shallow", INT_MIN, -3, INT_MAX, 47},
             {"steep", -1000000007, INT_MIN, 1000000009, INT_MAX},
             {"into the picture", INT_MIN, INT_MIN + 17, 20, 20},
             {"past a corner", INT_MIN, 60, 60, INT_MIN},
             {"far above", INT_MIN, INT_MIN, INT_MAX, INT_MIN + 5}}) {
        SCOPED_TRACE(c.Name);
        TBitmap b = Blank(50, 50);
        Line(b, c.X0, c.Y0, c.X1, c.Y1);
        // The ends are widened before subtracting, since INT_MAX - INT_MIN is 4294967295 and
        // overflows an int.
        const int64_t major = std::max(std::llabs(int64_t(c.X1) - c.X0), std::llabs(int64_t(c.Y1) - c.Y0));
        const bool xMajor = std::llabs(int64_t(c.X1) - c.X0) >= std::llabs(int64_t(c.Y1) - c.Y0);
        const int64_t start = xMajor ? c.X0 : c.Y0, step = (xMajor ? c.X1 > c.X0 : c.Y1 > c.Y0) ? 1 : -1;
        std::vector<int> perLine(50, 0);
        for (const TPoint& p : Painted(b)) {
            ASSERT_TRUE(Abs(CrossTwice(c.X0, c.Y0, c.X1, c.Y1, p.X, p.Y)) <= major) << At(p.X, p.Y);
            ++perLine[size_t(xMajor ? p.X : p.Y)];
        }
        // One pixel on every column (row) of the segment where the ideal line
        // is well inside; never two.
        for (int32_t a = 0; a < 50; ++a) {
            // Counts steps from the start in the drawing direction, so 0 is the start pixel and
            // major would be the end point that is left out.
            const int64_t along = (a - start) * step;
            // The ideal line's position across the major axis at column (row) a. For "shallow" at
            // column 0 it is -3 + 50 * 2^31 / (2^32 - 1), about 22. The divisor is the signed
            // major extent, so a case needs two different end points.
            const long double minor = (xMajor ? c.Y0 : c.X0)
                + (long double)(a - start) * (xMajor ? int64_t(c.Y1) - c.Y0 : int64_t(c.X1) - c.X0)
                    / (xMajor ? int64_t(c.X1) - c.X0 : int64_t(c.Y1) - c.Y0);
            // Near an edge, rounding can put the nearest pixel just outside the picture, so a
            // pixel is demanded only where the ideal line runs more than one pixel inside.
            const bool inside = along >= 0 && along < major && minor > 1 && minor < 48;
            EXPECT_LE(perLine[size_t(a)], 1) << "line " << a;
            if (inside) {
                EXPECT_EQ(perLine[size_t(a)], 1) << "line " << a;
            }
        }
    }
}
