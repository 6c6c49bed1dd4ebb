/*
 * Checks TBitmap's storage through its public calls: row layout, sharing between copies, size
 * limits, resizing, palettes and conversion between pixel formats. Plain tests pin down single
 * bytes and colours, while the parameterised ones run over a table of formats that says which
 * colours each can store without loss. For those, MakeBitmap builds the bitmap, FillStorable
 * writes a colour worked out from the coordinates, and ExpectStorable works the same colour out
 * again after the change under test. No copy of the expected picture is kept, so the palette must
 * stay the same between filling and checking.
 */
#include "ErrorText.h"
#include "UBitmap.h"
#include "UErrors.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

TEST(Bitmap, RowZeroIsTheTopRowInBothRowOrders)
{
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        TBitmap b(3, 4, TPixelFormat::pf24bit, topDown);
        b.ScanLine(0)[0] = 7;
        // Three 24-bit pixels take 9 bytes and rows are padded to a multiple of four, hence 12. In
        // a bottom-up bitmap the next row down the picture lies at a lower address, so the step is
        // negative.
        const ptrdiff_t stride = b.ScanLine(1) - b.ScanLine(0);
        EXPECT_EQ(stride, topDown ? 12 : -12);
        EXPECT_EQ(b.GetColor(0, 0), RGB(0, 0, 7));
    }
}

TEST(Bitmap, RowOutsideThePictureRaises)
{
    TBitmap b(2, 2, TPixelFormat::pf8bit);
    for (int y : {-1, 2}) {
        EXPECT_EQ(ErrorOf([&] { b.ScanLine(y); }), "Scan line index out of range") << "row " << y;
    }
    EXPECT_THROW(TBitmap().ScanLineRead(0), EError);
}

TEST(Bitmap, CopiesShareUntilARowIsAskedFor)
{
    TBitmap a(4, 4, TPixelFormat::pf24bit);
    TBitmap b = a;
    EXPECT_TRUE(a.SharesPixelsWith(b));
    // ScanLine hands out a writable row, so b must get its own pixels first; otherwise the 200
    // would show up in a as well.
    b.ScanLine(2)[0] = 200;
    EXPECT_FALSE(a.SharesPixelsWith(b));
    EXPECT_EQ(a.ScanLineRead(2)[0], 0);
    EXPECT_EQ(b.ScanLineRead(2)[0], 200);
}

TEST(Bitmap, SizesPastTheLimitAreRefusedBeforeAllocating)
{
    // 70000 rows of 210000 bytes come to 14.7 billion bytes, which does not fit in 32 bits and
    // would wrap to about 1.8 billion if computed there.
    EXPECT_THROW(TBitmap(70000, 70000, TPixelFormat::pf24bit), EError);
    TBitmap b(1, 1, TPixelFormat::pf24bit);
    EXPECT_THROW(b.SetSize(-1, 5), EError);
    EXPECT_EQ(b.Width(), 1);
}

TEST(Bitmap, EveryWriteDetachesASharedCopy)
{
    TBitmap a(4, 4, TPixelFormat::pf8bit);
    TBitmap b = a;
    b.SetColor(1, 1, clWhite);
    EXPECT_EQ(a.GetColor(1, 1), clBlack);
    TBitmap c = a;
    c.FillBytes(0xFF);
    EXPECT_EQ(a.ScanLineRead(3)[3], 0);
}

namespace {

// What a format can store exactly, so that a write reads back unchanged.
enum class TColours { Palette, Five, FiveSixFive, Four, Bytes };

// One entry of the format table. RowBytesAt35 is the length of a 35-pixel row rounded up to a
// multiple of four: at 4 bits, 140 bits fill 18 bytes and become 20.
struct TFormatCase {
    const char* Name;
    TPixelFormat Format;
    TBitFields Fields; // custom formats only
    TColours Colours;
    size_t RowBytesAt35;
};

// A 16-bit BI_RGB entry stores five bits per channel, like the 5-5-5 masks. The 10-10-10 entry
// counts as Bytes because ten bits hold an eight-bit channel without loss.
const TFormatCase FormatCases[] = {
    {"1 bit", TPixelFormat::pf1bit, {}, TColours::Palette, 8},
    {"4 bits", TPixelFormat::pf4bit, {}, TColours::Palette, 20},
    {"8 bits", TPixelFormat::pf8bit, {}, TColours::Palette, 36},
    {"15 bits", TPixelFormat::pf15bit, {}, TColours::Five, 72},
    {"16 bits", TPixelFormat::pf16bit, {}, TColours::FiveSixFive, 72},
    {"24 bits", TPixelFormat::pf24bit, {}, TColours::Bytes, 108},
    {"32 bits", TPixelFormat::pf32bit, {}, TColours::Bytes, 140},
    {"device", TPixelFormat::pfDevice, {}, TColours::Bytes, 140},
    {"custom 16 BI_RGB", TPixelFormat::pfCustom, {16, BI_RGB, 0, 0, 0}, TColours::Five, 72},
    {"custom 5-5-5 masks", TPixelFormat::pfCustom, {16, BI_BITFIELDS, 0x7C00, 0x03E0, 0x001F}, TColours::Five, 72},
    {"custom 5-6-5 masks", TPixelFormat::pfCustom, {16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F}, TColours::FiveSixFive, 72},
    {"custom 4-4-4 masks", TPixelFormat::pfCustom, {16, BI_BITFIELDS, 0x0F00, 0x00F0, 0x000F}, TColours::Four, 72},
    {"custom 32 BI_RGB", TPixelFormat::pfCustom, {32, BI_RGB, 0, 0, 0}, TColours::Bytes, 140},
    {"custom RGBA order masks", TPixelFormat::pfCustom, {32, BI_BITFIELDS, 0x000000FF, 0x0000FF00, 0x00FF0000},
        TColours::Bytes, 140},
    {"custom 10-10-10 masks", TPixelFormat::pfCustom, {32, BI_BITFIELDS, 0x3FF00000, 0x000FFC00, 0x000003FF},
        TColours::Bytes, 140},
};

TBitmap MakeBitmap(const TFormatCase& c, int32_t w, int32_t h, bool topDown)
{
    // The constructor takes no masks, so a custom bitmap starts as 24-bit and gets its fields from
    // SetCustomFormat while it is still blank.
    TBitmap b(w, h, c.Format == TPixelFormat::pfCustom ? TPixelFormat::pf24bit : c.Format, topDown);
    if (c.Format == TPixelFormat::pfCustom)
        b.SetCustomFormat(c.Fields);
    return b;
}

// A storable colour for each pixel, different for neighbours.
TColor StorableColor(const TFormatCase& c, const TBitmap& b, int32_t x, int32_t y)
{
    // Both factors are odd, so with a two-entry palette the index flips at each step right or down
    // and gives a checkerboard. With 16 entries it moves by 5 per column and 3 per row.
    const uint32_t n = uint32_t(x) * 1237u + uint32_t(y) * 4099u;
    switch (c.Colours) {
    case TColours::Palette: return EntryValue(b.Palette()[n % b.Palette().size()]);
    case TColours::Five: return Color555(n & 0x7FFF);
    // Six-bit green reads 4.13 v but is written as g div 4, so only the
    // greens below 32 (and 63) come back: keep the top green bit clear.
    case TColours::FiveSixFive: return Color565(n & 0xFBFF);
    // A four-bit value v reads back as 17 v, so 15 gives 255 and only multiples of 17 survive a
    // round trip.
    case TColours::Four: return RGB(17 * (n % 16), 17 * (n / 16 % 16), 17 * (n / 256 % 16));
    case TColours::Bytes: break;
    }
    return RGB((uint32_t(x) * 37 + uint32_t(y)) & 255, (uint32_t(y) * 53 + uint32_t(x) * 3) & 255, (n >> 3) & 255);
}

void FillStorable(const TFormatCase& c, TBitmap& b)
{
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            b.SetColor(x, y, StorableColor(c, b, x, y));
}

// The size is passed in, not taken from b, so that a caller can check just the part that survives
// a resize. A failed ASSERT leaves this helper only; the calling test goes on.
void ExpectStorable(const TFormatCase& c, const TBitmap& b, int32_t w, int32_t h)
{
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ASSERT_EQ(b.GetColor(x, y), StorableColor(c, b, x, y)) << "(" << x << ", " << y << ")";
}

void PrintTo(const TFormatCase& c, std::ostream* os) { *os << c.Name; }

class BitmapFormatTest : public testing::TestWithParam<TFormatCase> {};

// GoogleTest wants names made of letters, digits and underscores, so "custom 5-5-5 masks" becomes
// custom_5_5_5_masks. Table names must still differ after that, as duplicates are refused. The
// cast matters because isalnum is undefined for a negative char.
std::string CaseName(const testing::TestParamInfo<TFormatCase>& info)
{
    std::string name = info.param.Name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

} // namespace

TEST_P(BitmapFormatTest, ColoursRoundTripAtAnAwkwardSizeInBothRowOrders)
{
    const TFormatCase& c = GetParam();
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        TBitmap b = MakeBitmap(c, 35, 39, topDown);
        EXPECT_EQ(b.RowBytes(), c.RowBytesAt35);
        EXPECT_EQ(b.PixelBytes(), c.RowBytesAt35 * 39);
        FillStorable(c, b);
        ExpectStorable(c, b, 35, 39);
    }
}

TEST_P(BitmapFormatTest, TopDownChangeKeepsThePicture)
{
    const TFormatCase& c = GetParam();
    TBitmap b = MakeBitmap(c, 35, 39, false);
    FillStorable(c, b);
    // The stored rows have to be reordered along with the flag; changing the flag alone would turn
    // the picture upside down.
    b.SetTopDown(true);
    EXPECT_TRUE(b.TopDown());
    EXPECT_GT(b.ScanLine(1) - b.ScanLine(0), 0);
    ExpectStorable(c, b, 35, 39);
    b.SetTopDown(false);
    EXPECT_LT(b.ScanLine(1) - b.ScanLine(0), 0);
    ExpectStorable(c, b, 35, 39);
}

TEST_P(BitmapFormatTest, ResizeKeepsTheOverlapAndClearsTheRest)
{
    const TFormatCase& c = GetParam();
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        // Zeroed storage need not read as black: in a palette format it is whatever entry 0 holds.
        // The cleared colour is therefore read from a fresh one-pixel bitmap.
        TBitmap zero = MakeBitmap(c, 1, 1, topDown);
        const TColor cleared = zero.GetColor(0, 0);

        TBitmap b = MakeBitmap(c, 35, 39, topDown);
        FillStorable(c, b);
        b.SetSize(20, 45);
        EXPECT_EQ(b.Width(), 20);
        EXPECT_EQ(b.Height(), 45);
        ExpectStorable(c, b, 20, 39);
        for (int32_t y = 39; y < 45; ++y)
            for (int32_t x = 0; x < 20; ++x)
                ASSERT_EQ(b.GetColor(x, y), cleared) << "(" << x << ", " << y << ")";

        // Every stored bit set, the row padding too: none of it may come
        // back as a pixel of the wider bitmap.
        TBitmap full = MakeBitmap(c, 35, 39, topDown);
        full.FillBytes(0xFF);
        const TColor set = full.GetColor(34, 0);
        // At 1 bit, 35 pixels use three bits of the fifth byte, and a 41-pixel row still takes 8
        // bytes. The set bits that were padding would become pixels 35 to 40 unless SetSize clears
        // them.
        full.SetSize(41, 30);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 41; ++x)
                ASSERT_EQ(full.GetColor(x, y), x < 35 ? set : cleared) << "(" << x << ", " << y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapFormatTest, testing::ValuesIn(FormatCases), CaseName);

TEST(Bitmap, CustomMasksPlaceTheChannels)
{
    TBitmap rgba(1, 1, TPixelFormat::pf24bit);
    rgba.SetCustomFormat({32, BI_BITFIELDS, 0x000000FF, 0x0000FF00, 0x00FF0000});
    rgba.SetColor(0, 0, RGB(1, 2, 3));
    const uint8_t* p = rgba.ScanLineRead(0);
    EXPECT_EQ((std::vector<uint8_t>(p, p + 4)), (std::vector<uint8_t>{1, 2, 3, 0}));

    TBitmap four(1, 1, TPixelFormat::pf24bit);
    four.SetCustomFormat({16, BI_BITFIELDS, 0x0F00, 0x00F0, 0x000F});
    four.SetColor(0, 0, clRed);
    EXPECT_EQ(four.ScanLineRead(0)[0], 0x00);
    EXPECT_EQ(four.ScanLineRead(0)[1], 0x0F);
    four.ScanLine(0)[1] = 0x08; // red 8 of 15
    EXPECT_EQ(four.GetColor(0, 0), RGB(136, 0, 0));

    TBitmap ten(1, 1, TPixelFormat::pf24bit);
    ten.SetCustomFormat({32, BI_BITFIELDS, 0x3FF00000, 0x000FFC00, 0x000003FF});
    ten.SetColor(0, 0, clWhite);
    const uint8_t* q = ten.ScanLineRead(0);
    // 255 must widen to 1023, all ten bits set, and not to the 1020 that a plain shift by two
    // gives. The top two bits lie under no mask and stay clear.
    EXPECT_EQ(uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24, 0x3FFFFFFFu);

    // The pixel rules' own 5-6-5: a green mask 07E0 reads six-bit green.
    TBitmap sixGreen(1, 1, TPixelFormat::pf24bit);
    sixGreen.SetCustomFormat({16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F});
    sixGreen.ScanLine(0)[0] = 0xE0, sixGreen.ScanLine(0)[1] = 0x07;
    EXPECT_EQ(sixGreen.GetColor(0, 0), RGB(0, 255, 0));

    EXPECT_THROW(TBitmap(1, 1, TPixelFormat::pf24bit).SetCustomFormat({24, BI_RGB, 0, 0, 0}), EError);
}

TEST(Bitmap, PixelFormatChangeConvertsThroughColours)
{
    // Red 200 div 8 is 25, which reads back as 25 * 8 + 25 div 4 = 206. Six-bit green differs: 100
    // div 4 is 25, and 4.13 * 25 gives 103.
    const TColor sample = RGB(200, 100, 50);
    struct TCase {
        TPixelFormat To;
        TColor Expected;
    };
    // Five-bit channels come back with their three low bits taken from the top.
    for (const TCase& c : {TCase{TPixelFormat::pf15bit, RGB(206, 99, 49)}, TCase{TPixelFormat::pf16bit, RGB(206, 103, 49)},
             TCase{TPixelFormat::pf32bit, sample}, TCase{TPixelFormat::pfDevice, sample}}) {
        SCOPED_TRACE(BitsOfFormat(c.To));
        TBitmap b(3, 2, TPixelFormat::pf24bit, true);
        b.SetColor(2, 1, sample);
        b.SetPixelFormat(c.To);
        EXPECT_EQ(b.PixelFormat(), c.To);
        EXPECT_TRUE(b.TopDown());
        EXPECT_EQ(b.Width(), 3);
        EXPECT_EQ(b.GetColor(2, 1), c.Expected);
        EXPECT_EQ(b.GetColor(0, 0), clBlack);
        b.SetPixelFormat(TPixelFormat::pf24bit);
        EXPECT_EQ(b.GetColor(2, 1), c.Expected);
    }
}

TEST(Bitmap, PaletteFormatsTakeTheNearestEntry)
{
    TBitmap source(16, 16, TPixelFormat::pf24bit);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            source.SetColor(x, y, RGB(16 * x + 3, 16 * y + 5, uint32_t(x * y) % 256));
    for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
        SCOPED_TRACE(BitsOfFormat(f));
        // b starts out sharing source's pixels. The conversion must leave source alone, because it
        // is the reference for the checks below.
        TBitmap b = source;
        b.SetPixelFormat(f);
        ASSERT_FALSE(b.Palette().empty());
        auto distance = [](TColor a, TColor e) {
            const int dr = RedOf(a) - RedOf(e), dg = GreenOf(a) - GreenOf(e), db = BlueOf(a) - BlueOf(e);
            return dr * dr + dg * dg + db * db;
        };
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const TColor want = source.GetColor(x, y), got = b.GetColor(x, y);
                // Distances are compared, not indexes, so either of two equally near entries is
                // accepted.
                for (const TPaletteEntry& e : b.Palette())
                    ASSERT_LE(distance(want, got), distance(want, EntryValue(e))) << x << ", " << y;
            }
    }
}

TEST(Bitmap, IndexesPastTheDepthAreNeverWritten)
{
    // A 4-bit bitmap whose palette has more entries than a nibble reaches.
    TBitmap b(1, 1, TPixelFormat::pf4bit);
    std::vector<TPaletteEntry> palette(20, TPaletteEntry{0, 0, 0, 0});
    palette[19] = {250, 250, 250, 0};
    palette[5] = {200, 200, 200, 0};
    b.SetPalette(palette);
    // Entry 19 matches exactly, but 19 is 0x13 and its low nibble alone would be 3, a black entry.
    // The search has to stop at entry 15, which leaves entry 5 as the nearest.
    b.SetColor(0, 0, RGB(250, 250, 250));
    EXPECT_EQ(b.GetColor(0, 0), RGB(200, 200, 200));
}

TEST(Bitmap, ConvertTo24ReadsThePaletteInBothRowOrders)
{
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        TBitmap b(5, 3, TPixelFormat::pf4bit, topDown);
        b.SetPalette({{10, 20, 30, 0x99}, {255, 0, 0, 0}, {0, 0, 255, 0}});
        b.ScanLine(0)[0] = 0x12; // pixels 0 and 1: entries 1 and 2
        b.ScanLine(2)[2] = 0x70; // pixel 4: entry 7, which the palette lacks
        const TBitmap out = ConvertTo24(b);
        ASSERT_EQ(out.PixelFormat(), TPixelFormat::pf24bit);
        ASSERT_EQ(out.Width(), 5);
        ASSERT_EQ(out.Height(), 3);
        const uint8_t* top = out.ScanLineRead(0);
        // 24-bit pixels are stored blue, green, red: entry 1, entry 2, then pixel 2, whose index 0
        // gives 30, 20, 10 without the 0x99 flag byte.
        EXPECT_EQ((std::vector<uint8_t>(top, top + 9)), (std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 30, 20, 10}));
        EXPECT_EQ(out.GetColor(4, 2), clBlack);
        EXPECT_EQ(out.GetColor(3, 2), RGB(10, 20, 30));
    }
}
