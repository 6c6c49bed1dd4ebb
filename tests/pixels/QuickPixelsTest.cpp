/*
 * Tests the pixel accessor by writing raw bytes through the bitmap's scan lines and reading
 * colours back, and the other way round. Attach takes the size, depth, row layout and palette from
 * a bitmap, and GetPixel and SetPixel then work from what it took, so a bitmap that changes has to
 * be attached again. At the palette depths SetPixel looks for the nearest entry and remembers the
 * last colour with its index. The later tests cover which formats Attach accepts and what a
 * refusal leaves behind.
 */
#include "ErrorText.h"
#include "UErrors.h"
#include "UQPixels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Compared letter for letter, the bracketed part included, so the text must change together with
// the one the accessor raises.
const char* const FormatMessage = "Bitmap format is not supported (UQPIXELS, line 146)";

// The 24-bit format is only a start; SetCustomFormat replaces it with the given fields. At 6 x 4
// the pixel (5, 3) is the last one.
TBitmap Custom(TBitFields fields)
{
    TBitmap b(6, 4, TPixelFormat::pf24bit);
    b.SetCustomFormat(fields);
    return b;
}

// Empty when Attach succeeds.
std::string ErrorOfAttach(TQuickPixels& q, TBitmap& b)
{
    return ErrorOf([&] { q.Attach(b); });
}

// Low byte first: bytes 0x39, 0x67 give 0x6739.
uint32_t WordAt(TBitmap& b, int32_t x, int32_t y)
{
    const uint8_t* p = b.ScanLine(y) + 2 * x;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// Goes round SetPixel, so the read tests do not depend on the accessor's own writing.
void PutWord(TBitmap& b, int32_t x, int32_t y, uint32_t w)
{
    uint8_t* p = b.ScanLine(y) + 2 * x;
    p[0] = uint8_t(w);
    p[1] = uint8_t(w >> 8);
}

} // namespace

// ---- Stored forms of the packed-colour depths -------------------------------

struct TWordCase {
    const char* Name;
    TPixelFormat Format;
    uint32_t Word;
    TColor Colour;
};

class WordReadTest : public testing::TestWithParam<TWordCase> {};

TEST_P(WordReadTest, StoredWordReadsAsColour)
{
    const TWordCase& c = GetParam();
    TBitmap b(5, 3, c.Format);
    TQuickPixels q;
    q.Attach(b);
    PutWord(b, 3, 1, c.Word);
    EXPECT_EQ(q.GetPixel(3, 1), c.Colour);
}

// Five-bit values widen as v << 3 | v >> 2: 16 gives 128 | 4 = 132 and 30 gives 240 | 7 = 247.
// Six-bit green is expected as v << 2 | v >> 3: 8 gives 32 | 1 = 33, 32 gives 128 | 4 = 132, and
// 62 gives 248 | 7 = 255, the same as 63. Bit 15 has no effect on a 15-bit read. The names become
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Depths, WordReadTest,
    testing::Values(TWordCase{"w15_white", TPixelFormat::pf15bit, 0x7FFF, clWhite},
        TWordCase{"w15_spare_bit_only", TPixelFormat::pf15bit, 0x8000, clBlack},
        TWordCase{"w15_one_blue_step", TPixelFormat::pf15bit, 0x0001, 0x00080000},
        TWordCase{"w15_red_1", TPixelFormat::pf15bit, 1u << 10, 8},
        TWordCase{"w15_red_16", TPixelFormat::pf15bit, 16u << 10, 132},
        TWordCase{"w15_red_30", TPixelFormat::pf15bit, 30u << 10, 247},
        TWordCase{"w15_red_31", TPixelFormat::pf15bit, 31u << 10, 255},
        TWordCase{"w16_white", TPixelFormat::pf16bit, 0xFFFF, clWhite},
        TWordCase{"w16_red", TPixelFormat::pf16bit, 0xF800, 255},
        TWordCase{"w16_green", TPixelFormat::pf16bit, 0x07E0, 0x0000FF00},
        TWordCase{"w16_blue", TPixelFormat::pf16bit, 0x001F, 0x00FF0000},
        TWordCase{"w16_green_1", TPixelFormat::pf16bit, 1u << 5, 4u << 8},
        TWordCase{"w16_green_8", TPixelFormat::pf16bit, 8u << 5, 33u << 8},
        TWordCase{"w16_green_31", TPixelFormat::pf16bit, 31u << 5, 127u << 8},
        TWordCase{"w16_green_32", TPixelFormat::pf16bit, 32u << 5, 132u << 8},
        TWordCase{"w16_green_62", TPixelFormat::pf16bit, 62u << 5, 255u << 8},
        TWordCase{"w16_green_63", TPixelFormat::pf16bit, 63u << 5, 255u << 8}),
    [](const testing::TestParamInfo<TWordCase>& i) { return std::string(i.param.Name); });

TEST(QuickPixels, WordWritesStoreLittleEndianAndRoundTripThroughTheTopBits)
{
    struct TCase {
        TPixelFormat Format;
        TColor Colour;
        uint32_t Word;
        TColor ReadBack;
    };
    // 200 >> 3 is 25, and 25 << 10 | 25 << 5 | 25 is 0x6739.
    const TCase cases[] = {
        {TPixelFormat::pf15bit, clWhite, 0x7FFF, clWhite},
        {TPixelFormat::pf16bit, clWhite, 0xFFFF, clWhite},
        // 200 = 11001000b keeps its five top bits; the three low bits become
        // copies of the three top ones: 11001110b = 206.
        {TPixelFormat::pf15bit, RGB(200, 200, 200), 0x6739, RGB(206, 206, 206)},
        // The top byte of a colour value plays no part.
        {TPixelFormat::pf16bit, 0xFF0000FF, 0xF800, 255},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Colour);
        TBitmap b(4, 2, c.Format);
        b.FillBytes(0xFF); // a set bit 15 must not survive a 15-bit write
        TQuickPixels q;
        q.Attach(b);
        q.SetPixel(1, 1, c.Colour);
        EXPECT_EQ(WordAt(b, 1, 1), c.Word);
        // The neighbours on both sides must keep their filled bytes.
        EXPECT_EQ(WordAt(b, 0, 1), 0xFFFFu);
        EXPECT_EQ(WordAt(b, 2, 1), 0xFFFFu);
        EXPECT_EQ(q.GetPixel(1, 1), c.ReadBack);
    }
}

TEST(QuickPixels, WholeByteDepthsStoreBlueGreenRed)
{
    for (TPixelFormat f : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        const int size = f == TPixelFormat::pf24bit ? 3 : 4;
        SCOPED_TRACE(size);
        TBitmap b(3, 2, f);
        b.FillBytes(0xAB);
        TQuickPixels q;
        q.Attach(b);
        // Pixel 1 starts one pixel size into the row, so p[-1] is the last byte of pixel 0 and
        // p[size] the first of pixel 2.
        uint8_t* p = b.ScanLine(1) + size;
        p[0] = 0x10, p[1] = 0x20, p[2] = 0x30;
        // A colour value holds red in its lowest byte, so the stored order 10, 20, 30 reads as
        // blue 10, green 20, red 30.
        EXPECT_EQ(q.GetPixel(1, 1), 0x00102030u); // a fourth byte of $AB is ignored

        q.SetPixel(1, 1, clRed);
        EXPECT_EQ(p[0], 0x00);
        EXPECT_EQ(p[1], 0x00);
        EXPECT_EQ(p[2], 0xFF);
        // A 32-bit write clears the fourth byte instead of leaving the 0xAB there.
        if (size == 4) {
            EXPECT_EQ(p[3], 0x00);
        }
        EXPECT_EQ(p[size], 0xAB) << "next pixel";
        EXPECT_EQ(p[-1], 0xAB) << "previous pixel";
    }
}

// ---- Palette depths ---------------------------------------------------------

TEST(QuickPixels, OneBitPixelsAreBitsFromTheHighEnd)
{
    // Seventeen pixels need a third byte of which one bit is used. Pixel x lies in byte x / 8
    // under the mask 0x80 >> (x % 8), so x = 8 is 0x80 of byte 1.
    TBitmap b(17, 2, TPixelFormat::pf1bit); // black, white
    TQuickPixels q;
    q.Attach(b);
    const struct {
        int32_t X;
        int Byte;
        uint8_t Bit;
    } cases[] = {{0, 0, 0x80}, {7, 0, 0x01}, {8, 1, 0x80}, {16, 2, 0x80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.X);
        uint8_t* row = b.ScanLine(1);
        // Starting from zeros shows that a write sets just its own bit; the 0xFF start below shows
        // the same for clearing.
        row[0] = row[1] = row[2] = 0x00;
        q.SetPixel(c.X, 1, RGB(250, 240, 250)); // nearest to white, index 1
        EXPECT_EQ(row[c.Byte], c.Bit);
        EXPECT_EQ(q.GetPixel(c.X, 1), clWhite);

        row[0] = row[1] = row[2] = 0xFF;
        q.SetPixel(c.X, 1, RGB(20, 0, 10)); // nearest to black, index 0
        EXPECT_EQ(row[c.Byte], uint8_t(~c.Bit));
        EXPECT_EQ(q.GetPixel(c.X, 1), clBlack);
    }
}

TEST(QuickPixels, FourBitPixelsAreNibblesHighFirst)
{
    TBitmap b(3, 2, TPixelFormat::pf4bit); // 16 colours: 9 red, 10 green, 12 blue
    TQuickPixels q;
    q.Attach(b);
    uint8_t* row = b.ScanLine(0);
    // The high nibble A is entry 10, green, for pixel 0; the low nibble C is entry 12, blue, for
    // pixel 1. Each write below must replace one nibble and keep the other: AC, 9C, 99.
    row[0] = 0xAC;
    EXPECT_EQ(q.GetPixel(0, 0), 0x0000FF00u);
    EXPECT_EQ(q.GetPixel(1, 0), 0x00FF0000u);
    q.SetPixel(0, 0, clRed);
    EXPECT_EQ(row[0], 0x9C);
    q.SetPixel(1, 0, clRed);
    EXPECT_EQ(row[0], 0x99);
    // Pixel 2 has only the high nibble of this byte; the unused F must stay.
    row[1] = 0x3F;
    q.SetPixel(2, 0, RGB(0, 250, 0));
    EXPECT_EQ(row[1], 0xAF);
}

// The table belongs to the accessor and outlives an Attach: a shorter palette overwrites the first
// entries and leaves the others as the earlier bitmap set them.
TEST(QuickPixels, PaletteTableHoldsTheBitmapsEntriesAndKeepsTheRest)
{
    TQuickPixels q;
    EXPECT_EQ(q.PaletteTable().Version, 0);
    TBitmap full(4, 2, TPixelFormat::pf8bit);
    q.Attach(full);
    EXPECT_EQ(q.PaletteTable().Version, 0x0300);
    EXPECT_EQ(q.PaletteTable().NumEntries, 256);
    // A copy, to compare with the table after the second Attach.
    const TPaletteEntry kept = q.PaletteTable().Entries[200];

    // Three entries defined, the second one with a flags byte.
    TBitmap shortPalette(4, 2, TPixelFormat::pf8bit);
    shortPalette.SetPalette({{10, 20, 30, 0}, {0, 0, 255, 5}, {255, 255, 255, 0}});
    q.Attach(shortPalette);
    EXPECT_EQ(q.PaletteTable().NumEntries, 256);
    EXPECT_EQ(q.PaletteTable().Entries[200], kept);

    uint8_t* row = shortPalette.ScanLine(0);
    // Index 200 lies past the three entries of this bitmap, so reading it must give the colour
    // left from the first one.
    row[0] = 1;
    row[1] = 200;
    EXPECT_EQ(q.GetPixel(0, 0), 0x05FF0000u) << "flags byte on top";
    EXPECT_EQ(q.GetPixel(1, 0), EntryValue(kept));
    // Black is nearest to entry 0 of the three; the table's other entries,
    // which the bitmap does not define, are never chosen.
    q.SetPixel(2, 0, clBlack);
    EXPECT_EQ(row[2], 0);
    // The nearest entry is number 1, pure blue; its flags byte does not keep it from being chosen.
    q.SetPixel(3, 0, RGB(0, 0, 250));
    EXPECT_EQ(row[3], 1);
}

// The cache holds a single colour, and the search count runs on across attaches. Eight reds cost
// one search, the two blues a second, red again a third, and red after the new Attach a fourth.
TEST(QuickPixels, CacheSearchesOncePerRunOfOneColourAndAfterEveryAttach)
{
    TBitmap b(8, 8, TPixelFormat::pf8bit);
    TQuickPixels q;
    q.Attach(b);
    // This value is larger than a 24-bit colour, so the first ordinary colour written after an
    // Attach has to search.
    EXPECT_EQ(q.LastColor(), 0x07FFFFFFu);
    for (int32_t x = 0; x < 8; ++x)
        q.SetPixel(x, 0, clRed);
    EXPECT_EQ(q.PaletteSearches(), 1u);
    EXPECT_EQ(q.LastColor(), clRed);
    EXPECT_EQ(q.PaletteColor(q.LastIndex()), clRed);

    q.SetPixel(0, 1, clBlue);
    q.SetPixel(1, 1, clBlue);
    EXPECT_EQ(q.PaletteSearches(), 2u);
    q.SetPixel(2, 1, clRed);
    EXPECT_EQ(q.PaletteSearches(), 3u);

    // The remembered index belongs to the palette in use when it was found, so Attach at a palette
    // depth must forget it even for the same bitmap.
    q.Attach(b);
    EXPECT_EQ(q.LastColor(), 0x07FFFFFFu);
    q.SetPixel(3, 1, clRed);
    EXPECT_EQ(q.PaletteSearches(), 4u);
    EXPECT_EQ(b.ScanLine(1)[3], b.ScanLine(1)[2]);
}

TEST(QuickPixels, ReattachingToADeeperBitmapDropsThePaletteObject)
{
    TBitmap pal(4, 2, TPixelFormat::pf8bit);
    TBitmap rgb(4, 2, TPixelFormat::pf24bit);
    TQuickPixels q;
    EXPECT_FALSE(q.HasPaletteObject());
    q.Attach(pal);
    EXPECT_TRUE(q.HasPaletteObject());
    q.SetPixel(0, 0, clRed);
    q.Attach(rgb);
    EXPECT_FALSE(q.HasPaletteObject());
    EXPECT_EQ(q.LastColor(), clRed) << "deeper formats leave the cache alone";
    q.SetPixel(0, 0, clBlue);
    EXPECT_EQ(q.GetPixel(0, 0), clBlue);
    // Still the one search for red: the blue written at 24 bits needed none.
    EXPECT_EQ(q.PaletteSearches(), 1u);
}

// ---- Rows -------------------------------------------------------------------

TEST(QuickPixels, RowZeroIsTheTopInEveryDepthAndRowOrder)
{
    // 35 x 39: no depth fills its rows exactly, so padding errors show.
    const TPixelFormat formats[] = {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
        TPixelFormat::pf15bit, TPixelFormat::pf16bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit};
    // A fixed seed repeats the same colours on each run.
    std::mt19937 random(5);
    for (TPixelFormat f : formats) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << "bits " << BitsOfFormat(f) << (topDown ? " top-down" : " bottom-up"));
            TBitmap b(35, 39, f, topDown);
            TQuickPixels q;
            q.Attach(b);
            EXPECT_EQ(q.FirstRow(), b.ScanLine(0));
            // Bottom-up bitmaps store the top row last, so stepping down the picture means going
            // back in memory by one row.
            EXPECT_EQ(q.RowStride(), topDown ? int32_t(b.RowBytes()) : -int32_t(b.RowBytes()));
            for (int32_t y = 0; y < 39; ++y)
                for (int32_t x = 0; x < 35; ++x)
                    q.SetPixel(x, y, random() & 0xFFFFFF);
            // The bitmap's own reader (row 0 the top) sees what was written.
            int mismatches = 0;
            // The two readers are compared with each other and not with the colours written,
            // because the shallower depths store only an approximation.
            for (int32_t y = 0; y < 39; ++y)
                for (int32_t x = 0; x < 35; ++x)
                    mismatches += q.GetPixel(x, y) != b.GetColor(x, y);
            EXPECT_EQ(mismatches, 0);
        }
    }
}

// Copies of a bitmap share their pixels. Attach must separate them first, or drawing through the
// accessor would show in the other copy as well.
TEST(QuickPixels, AttachingGivesASharedBitmapPixelsOfItsOwn)
{
    TBitmap a(5, 4, TPixelFormat::pf24bit);
    TBitmap b = a;
    ASSERT_TRUE(a.SharesPixelsWith(b));
    TQuickPixels q;
    q.Attach(b);
    q.SetPixel(2, 3, clWhite);
    EXPECT_EQ(b.GetColor(2, 3), clWhite);
    EXPECT_EQ(a.GetColor(2, 3), clBlack);
}

// One row is refused just like none, and after the failure the accessor reports itself detached
// with a depth of 0.
TEST(QuickPixels, AttachNeedsTwoRows)
{
    for (int32_t rows : {0, 1, 2}) {
        SCOPED_TRACE(rows);
        TBitmap b(4, rows, TPixelFormat::pf24bit);
        TQuickPixels q;
        const std::string error = ErrorOfAttach(q, b);
        EXPECT_EQ(error, rows < 2 ? "Scan line index out of range" : "");
        EXPECT_EQ(q.Attached(), rows == 2);
        EXPECT_EQ(q.BitsPerPixel(), rows == 2 ? 24 : 0);
    }
}

TEST(QuickPixels, SizeIsThatOfTheLastAttach)
{
    TBitmap b(10, 5, TPixelFormat::pf24bit);
    TQuickPixels q;
    q.Attach(b);
    // The accessor does not follow the resize. Only its recorded size is read before the next
    // Attach, not pixels, since its row address is from before the resize.
    b.SetSize(20, 30);
    EXPECT_EQ(q.Width(), 10);
    EXPECT_EQ(q.Height(), 5);
    q.Attach(b);
    EXPECT_EQ(q.Width(), 20);
    EXPECT_EQ(q.Height(), 30);
}

// ---- Formats ----------------------------------------------------------------

struct TFormatCase {
    const char* Name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing;
    // each test makes its own bitmap.
    TBitmap (*Make)();
    int32_t Depth; // 0: refused
};

class FormatsTest : public testing::TestWithParam<TFormatCase> {};

TEST_P(FormatsTest, AttachChoosesTheDepthOrRefuses)
{
    const TFormatCase& c = GetParam();
    TBitmap b = c.Make();
    TQuickPixels q;
    const std::string error = ErrorOfAttach(q, b);
    EXPECT_EQ(q.BitsPerPixel(), c.Depth);
    if (c.Depth == 0) {
        EXPECT_EQ(error, FormatMessage);
        return;
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(q.HasPaletteObject(), c.Depth <= 8);
    // Black and white are exact at each accepted depth, so they must read back unchanged. Writing
    // the left neighbour second shows whether a write spills over into pixel 5.
    q.SetPixel(5, 3, clWhite);
    q.SetPixel(4, 3, clBlack);
    EXPECT_EQ(q.GetPixel(5, 3), clWhite);
    EXPECT_EQ(q.GetPixel(4, 3), clBlack);
}

// Bit count alone does not decide for custom formats. Sixteen bits without masks count as 15,
// while with masks 565 gives 16 and 555 gives 15. Thirty-two bits pass without masks or with red
// in the third byte; the other mask sets are refused.
INSTANTIATE_TEST_SUITE_P(All, FormatsTest,
    testing::Values(TFormatCase{"device", [] { return TBitmap(6, 4, TPixelFormat::pfDevice); }, 0},
        TFormatCase{"bits1", [] { return TBitmap(6, 4, TPixelFormat::pf1bit); }, 1},
        TFormatCase{"bits4", [] { return TBitmap(6, 4, TPixelFormat::pf4bit); }, 4},
        TFormatCase{"bits8", [] { return TBitmap(6, 4, TPixelFormat::pf8bit); }, 8},
        TFormatCase{"bits15", [] { return TBitmap(6, 4, TPixelFormat::pf15bit); }, 15},
        TFormatCase{"bits16", [] { return TBitmap(6, 4, TPixelFormat::pf16bit); }, 16},
        TFormatCase{"bits24", [] { return TBitmap(6, 4, TPixelFormat::pf24bit); }, 24},
        TFormatCase{"bits32", [] { return TBitmap(6, 4, TPixelFormat::pf32bit); }, 32},
        TFormatCase{"custom16_rgb", [] { return Custom({16, BI_RGB, 0, 0, 0}); }, 15},
        TFormatCase{"custom16_565", [] { return Custom({16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F}); }, 16},
        TFormatCase{"custom16_555", [] { return Custom({16, BI_BITFIELDS, 0x7C00, 0x03E0, 0x001F}); }, 15},
        TFormatCase{"custom16_4444", [] { return Custom({16, BI_BITFIELDS, 0x0F00, 0x00F0, 0x000F}); }, 0},
        TFormatCase{"custom32_rgb", [] { return Custom({32, BI_RGB, 0, 0, 0}); }, 32},
        TFormatCase{"custom32_888", [] { return Custom({32, BI_BITFIELDS, 0x00FF0000, 0x0000FF00, 0x000000FF}); }, 32},
        TFormatCase{"custom32_bgr", [] { return Custom({32, BI_BITFIELDS, 0x000000FF, 0x0000FF00, 0x00FF0000}); }, 0},
        TFormatCase{"custom32_1010102",
            [] { return Custom({32, BI_BITFIELDS, 0x3FF00000, 0x000FFC00, 0x000003FF}); }, 0}),
    [](const testing::TestParamInfo<TFormatCase>& i) { return std::string(i.param.Name); });

// A refused Attach stops halfway: the new size is already recorded and the accessor is detached,
// but palette, row address and cache are still those of the earlier bitmap. Size and row address
// then describe different bitmaps, so callers must check Attached before using them.
TEST(QuickPixels, ARefusedFormatLeavesTheAccessorDetachedAndThePreviousPaletteAlone)
{
    TBitmap pal(4, 3, TPixelFormat::pf8bit);
    TBitmap device(7, 9, TPixelFormat::pfDevice);
    TQuickPixels q;
    q.Attach(pal);
    uint8_t* const row0 = q.FirstRow();
    q.SetPixel(0, 0, clRed);
    EXPECT_EQ(ErrorOfAttach(q, device), FormatMessage);
    EXPECT_FALSE(q.Attached());
    EXPECT_EQ(q.Width(), 7);
    EXPECT_EQ(q.Height(), 9);
    // Steps after the refusal did not run.
    EXPECT_TRUE(q.HasPaletteObject());
    EXPECT_EQ(q.FirstRow(), row0);
    EXPECT_EQ(q.LastColor(), clRed);
}
