// Windows bitmap files: what we write reads back the same, here and in Qt's
// reader; hostile files are refused with a clear error.

#include "Colours.h"
#include "ErrorText.h"
#include "TempFolder.h"
#include "UBmpFile.h"
#include "UErrors.h"
#include "UStrings.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using PF = TPixelFormat;

TBitmap Decode(const std::vector<uint8_t>& bytes) { return DecodeBitmap(bytes.data(), bytes.size()); }

// Reads a number stored low byte first, as the bitmap headers hold it, whatever the byte order of
// the machine. Each byte is widened before its shift, so a top byte of 0x80 or more cannot
// overflow a signed int. Nothing checks the range: the caller must have at least four bytes from
// `at` on.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The text of the EError that `action` raises; "" when it raises none.
// ---- bitmaps of every format, filled with noise

struct TFormatCase {
    const char* Name;
    PF Format;
    TBitFields Fields; // pfCustom only
    // The format the decoded bitmap must report. It differs from Format where the file has no way
    // to tell the two apart.
    PF ReadsAs;
};

// The masks stand in the order red, green, blue. The custom case without masks and the device case
// both come back as pf32bit, since nothing in the file sets them apart from plain 32 bits.
// Positions matter: the save test takes entry 2 for its 8-bit picture, so new cases belong after
// it.
const TFormatCase FormatCases[] = {
    {"1 bit", PF::pf1bit, {}, PF::pf1bit},
    {"4 bits", PF::pf4bit, {}, PF::pf4bit},
    {"8 bits", PF::pf8bit, {}, PF::pf8bit},
    {"15 bits", PF::pf15bit, {}, PF::pf15bit},
    {"16 bits", PF::pf16bit, {}, PF::pf16bit},
    {"24 bits", PF::pf24bit, {}, PF::pf24bit},
    {"32 bits", PF::pf32bit, {}, PF::pf32bit},
    {"custom 16 bits, 3-6-7 masks", PF::pfCustom, {16, BI_BITFIELDS, 0x0007, 0x01F8, 0xFE00}, PF::pfCustom},
    {"custom 32 bits, 10-10-10 masks", PF::pfCustom, {32, BI_BITFIELDS, 0x3FF00000, 0x000FFC00, 0x000003FF}, PF::pfCustom},
    {"custom 32 bits, byte masks", PF::pfCustom, {32, BI_BITFIELDS, 0x0000FF00, 0xFF000000, 0x000000FF}, PF::pfCustom},
    {"custom 32 bits without masks", PF::pfCustom, {32, BI_RGB, 0x00FF0000, 0x0000FF00, 0x000000FF}, PF::pf32bit},
    {"device", PF::pfDevice, {}, PF::pf32bit},
};

// An odd width leaves a part-filled row at every depth below 32 bits, so row padding is put to the
// test: 35 pixels take 5 bytes at 1 bit, padded to 8, and 105 bytes at 24 bits, padded to 108.
constexpr int32_t AwkwardWidth = 35;
constexpr int32_t AwkwardHeight = 39;

// Palettes of 8 bits hold 200 entries, so that the written colour count is
// not the depth's default; the pixels use only defined entries.
TBitmap NoiseBitmap(const TFormatCase& c, bool topDown, std::mt19937& random)
{
    TBitmap b;
    // The constructor used for the other formats is given no masks, so a custom bitmap is built in
    // steps, with row order and masks in place before it gets its size.
    if (c.Format == PF::pfCustom) {
        b.SetTopDown(topDown);
        b.SetCustomFormat(c.Fields);
        b.SetSize(AwkwardWidth, AwkwardHeight);
    } else {
        b = TBitmap(AwkwardWidth, AwkwardHeight, c.Format, topDown);
    }
    const int bits = BitsOfFormat(c.Format);
    const bool indexed = c.Format == PF::pf1bit || c.Format == PF::pf4bit || c.Format == PF::pf8bit;
    // The number of palette entries: 2 at 1 bit, 16 at 4 bits, 200 at 8 bits. For formats without
    // a palette the value goes unused.
    const size_t colours = bits == 8 ? 200 : size_t(1) << bits;
    if (indexed) {
        std::vector<TPaletteEntry> palette(colours);
        // A braced list is evaluated from left to right, so the three draws always fall to the
        // same channels and a seed gives the same palette everywhere.
        for (auto& e : palette)
            e = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
        b.SetPalette(palette);
    }
    for (int32_t y = 0; y < b.Height(); ++y) {
        uint8_t* row = b.ScanLine(y);
        // Whole bytes are filled, so one draw sets eight pixels at 1 bit and two at 4 bits. Any
        // byte will do there, because those palettes are complete; at 8 bits the value must stay
        // below 200 to hit a defined entry.
        for (size_t k = 0; k < b.RowBytes(); ++k)
            row[k] = uint8_t(c.Format == PF::pf8bit ? random() % colours : random());
    }
    return b;
}

TEST(BitmapFileTest, EveryFormatAndRowOrderReadsBackAsWritten)
{
    // The fixed seed makes each run use the same noise, so a failure can be repeated. The
    // generator is passed on by reference, so each bitmap continues the sequence instead of
    // repeating the last one's pixels.
    std::mt19937 random(11);
    for (const TFormatCase& c : FormatCases) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (topDown ? ", top-down" : ", bottom-up"));
            const TBitmap written = NoiseBitmap(c, topDown, random);
            const std::vector<uint8_t> bytes = EncodeBitmap(written);
            const TBitmap read = Decode(bytes);
            EXPECT_EQ(read.PixelFormat(), c.ReadsAs);
            // Asked of the expected format, not the written one: the custom case without masks
            // comes back as pf32bit and has no masks to compare.
            if (c.ReadsAs == PF::pfCustom) {
                EXPECT_EQ(read.BitFields(), c.Fields);
            }
            EXPECT_EQ(read.TopDown(), topDown);
            // A wrong size ends the whole test, the remaining formats included, before pixels of
            // unlike pictures are compared.
            ASSERT_EQ(read.Width(), AwkwardWidth);
            ASSERT_EQ(read.Height(), AwkwardHeight);
            EXPECT_EQ(read.Palette(), written.Palette());
            EXPECT_TRUE(SamePixels(read, written));
            // Plain info header at screen resolution; colour count as given.
            EXPECT_EQ(U32At(bytes, 14), 40u);
            // Offsets count from the start of the file, and the info header begins at 14. So 38
            // and 42 are the pixels per metre across and down, 2835 being about 72 to the inch,
            // and 46 is the colour count, 200 for the 8-bit case. Offset 2, in the file header,
            // holds the length of the whole file.
            EXPECT_EQ(U32At(bytes, 38), 2835u);
            EXPECT_EQ(U32At(bytes, 42), 2835u);
            EXPECT_EQ(U32At(bytes, 46), written.Palette().size());
            EXPECT_EQ(U32At(bytes, 2), bytes.size());
        }
    }
}

// Qt widens 5- and 6-bit channels by shifting (31 gives 248) where our
// colour rules expand them (31 gives 255): at most 7 apart. Whole-byte
// channels and palette colours must agree exactly.
TEST(BitmapFileTest, QtReadsOurFilesAsWeDo)
{
    std::mt19937 random(5);
    for (const TFormatCase& c : FormatCases) {
        // The red mask serves as the key for the one custom case that stays, the one with byte
        // masks. A new custom case is skipped here unless it has the same red mask.
        if (c.Format == PF::pfCustom && c.Fields.RedMask != 0x0000FF00)
            continue; // Qt does not scale channels wider or narrower than its shifts allow
        const int tolerance = c.Format == PF::pf15bit || c.Format == PF::pf16bit ? 7 : 0;
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (topDown ? ", top-down" : ", bottom-up"));
            const TBitmap written = NoiseBitmap(c, topDown, random);
            const std::vector<uint8_t> bytes = EncodeBitmap(written);
            QImage image;
            // Naming the format makes Qt use its bitmap reader instead of guessing from the
            // content.
            ASSERT_TRUE(image.loadFromData(bytes.data(), int(bytes.size()), "BMP"));
            ASSERT_EQ(image.width(), AwkwardWidth);
            ASSERT_EQ(image.height(), AwkwardHeight);
            // The largest channel difference is gathered over all 1365 pixels and checked once, so
            // a mismatch gives one telling number instead of thousands of messages.
            int worst = 0;
            for (int32_t y = 0; y < AwkwardHeight; ++y)
                for (int32_t x = 0; x < AwkwardWidth; ++x) {
                    const QRgb q = image.pixel(x, y);
                    const TColor ours = written.GetColor(x, y);
                    worst = std::max({worst, std::abs(qRed(q) - RedOf(ours)), std::abs(qGreen(q) - GreenOf(ours)),
                        std::abs(qBlue(q) - BlueOf(ours))});
                }
            EXPECT_LE(worst, tolerance);
        }
    }
}

TEST(BitmapFileTest, SavedFileReplacesTheOldOneAndLoadsBack)
{
    const TTempFolder dir;
    const std::string path = (dir / "chart.bmp").string();
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the save begins.
    std::ofstream(path) << "an older file, longer than nothing";

    std::mt19937 random(3);
    // Entry 2 is the 8-bit case, which the format check after loading relies on.
    const TBitmap picture = NoiseBitmap(FormatCases[2], false, random);
    SaveBitmapFile(picture, path);
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators hand over every byte, white space included, and binary mode keeps
    // line ends as they are. Comparing with the encoder's output shows that saving adds nothing to
    // it and loses nothing.
    const std::vector<uint8_t> onDisk{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(onDisk, EncodeBitmap(picture));
    const TBitmap loaded = LoadBitmapFile(path);
    EXPECT_EQ(loaded.PixelFormat(), PF::pf8bit);
    EXPECT_TRUE(SamePixels(loaded, picture));

    // An empty picture has no file form; nothing is written.
    const std::string emptyPath = (dir / "empty.bmp").string();
    EXPECT_EQ(ErrorOf([&] { SaveBitmapFile(TBitmap(), emptyPath); }), Msg::EmptyBitmap);
    EXPECT_FALSE(std::filesystem::exists(emptyPath));
}

TEST(BitmapFileTest, BitmapsWithNoFileFormAreRefused)
{
    // One side of zero is enough to make a bitmap empty, whichever side it is.
    EXPECT_EQ(ErrorOf([] { EncodeBitmap(TBitmap(5, 0, PF::pf24bit)); }), Msg::EmptyBitmap);
    EXPECT_EQ(ErrorOf([] { EncodeBitmap(TBitmap(0, 5, PF::pf8bit)); }), Msg::EmptyBitmap);
    TBitmap overlapping;
    // Green, 0x00FFFF00, covers all the bits of red, 0x00FF0000. The bitmap itself accepts such
    // masks, and only encoding refuses them, as unsupported; overlapping masks met in a file count
    // as invalid instead.
    overlapping.SetCustomFormat({32, BI_BITFIELDS, 0x00FF0000, 0x00FFFF00, 0x000000FF});
    overlapping.SetSize(2, 2);
    EXPECT_EQ(ErrorOf([&] { EncodeBitmap(overlapping); }), Msg::UnsupportedBitmap);
}

TEST(BitmapFileTest, MissingFileNamesItsFullPath)
{
    const std::string relative = "no-such-folder/missing.bmp";
    // The message must show the path resolved against the working directory, not as the caller
    // gave it. The system's own text for ENOENT is fetched rather than spelled out, since its
    // wording varies.
    const std::string full = (std::filesystem::current_path() / relative).string();
    const std::string expected = std::string("Cannot open file \"") + full + "\". " + std::strerror(ENOENT);
    EXPECT_EQ(ErrorOf([&] { LoadBitmapFile(relative); }), expected);
}

// ---- small files built field by field

struct TFixture {
    // The defaults together make a valid file of 14 + 40 + 16 + 8 = 78 bytes: 4 by 2 pixels at 8
    // bits, whose rows fill four bytes and need no padding. Tests change single fields, so a
    // refusal can be traced to that change.
    char Signature[2] = {'B', 'M'};
    uint32_t HeaderSize = 40;
    int32_t Width = 4;
    int32_t Height = 2;
    uint16_t Planes = 1;
    uint16_t Bits = 8;
    uint32_t Compression = BI_RGB;
    // What the header claims. It is kept apart from the number of entries really written, so that
    // a test can make the two disagree.
    uint32_t ColorsUsed = 4;
    uint32_t PaletteEntries = 4; // written, grey levels
    std::vector<uint32_t> Masks; // written right after the header
    std::vector<uint8_t> Pixels = {0, 1, 2, 3, 3, 2, 1, 0};
    std::optional<uint32_t> PixelsAt; // default: right after the palette

    // Lays out the file header, info header, masks, palette and pixels in that order. The values
    // go out unchecked, so an impossible one reaches the decoder as it stands; only the default
    // offset and the sizes are worked out from the parts.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        auto u16 = [&](uint32_t v) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        };
        auto u32 = [&](uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        // At least 40 bytes are always laid out, because all the fields below are written even if
        // a smaller header size is claimed.
        const uint32_t header = std::max<uint32_t>(HeaderSize, 40);
        const uint32_t offset = 14 + header + 4 * uint32_t(Masks.size()) + 4 * PaletteEntries;
        out.push_back(uint8_t(Signature[0]));
        out.push_back(uint8_t(Signature[1]));
        u32(offset + uint32_t(Pixels.size()));
        u32(0);
        u32(PixelsAt.value_or(offset));
        u32(HeaderSize);
        u32(uint32_t(Width));
        u32(uint32_t(Height));
        u16(Planes);
        u16(Bits);
        u32(Compression);
        u32(uint32_t(Pixels.size()));
        u32(2835);
        u32(2835);
        u32(ColorsUsed);
        u32(0);
        // At this point 54 bytes are written, so this only ever adds zeros: none for a header of
        // 40, 160 for one of 200. Masks and palette then start right behind the claimed header.
        out.resize(14 + header, 0);
        for (uint32_t m : Masks)
            u32(m);
        // Entry i is a grey of level i * 60 modulo 256: 0, 60, 120, 180, 240, 44 and so on. The
        // factor copies the level into the three colour bytes and leaves the fourth at zero. The
        // first 64 levels all differ, so a wrong low index shows up as a wrong colour.
        for (uint32_t i = 0; i < PaletteEntries; ++i)
            u32(0x00010101u * (i * 60 % 256));
        out.insert(out.end(), Pixels.begin(), Pixels.end());
        return out;
    }
};

TEST(BitmapFileTest, FixtureDecodes)
{
    // The unchanged fixture has to decode, or the refusals tested further down would prove nothing
    // about the changes that cause them.
    const TBitmap b = Decode(TFixture().Bytes());
    ASSERT_EQ(b.PixelFormat(), PF::pf8bit);
    ASSERT_EQ(b.Palette().size(), 4u);
    // Bottom row first in the file.
    EXPECT_EQ(b.GetColor(0, 1), 0u);
    // Index 3 has level 180, which is 0xB4, and index 1 has level 60, which is 0x3C. The first
    // four pixel bytes, 0 1 2 3, form row 1, and the last four, 3 2 1 0, form row 0.
    EXPECT_EQ(b.GetColor(3, 1), 0x00B4B4B4u);
    EXPECT_EQ(b.GetColor(0, 0), 0x00B4B4B4u);
    EXPECT_EQ(b.GetColor(2, 0), 0x003C3C3Cu);
}

struct THostileCase {
    const char* Name;
    std::function<void(TFixture&)> Spoil;
    const char* Error;
};

// The stream is made of byte pairs: a count and a value for a run, 0 0 for the end of a row, 0 1
// for the end of the picture. 0 2 is followed by a step right and a step up, and 0 with a count
// from 3 on by that many literal pixels, padded to an even length.
void Rle8(TFixture& f, std::vector<uint8_t> stream)
{
    f.Compression = BI_RLE8;
    f.Pixels = std::move(stream);
}

// Sets the bit count too, so a case that wants another one must change it after this call, as
// "RLE4 at 8 bits" does.
void Rle4(TFixture& f, std::vector<uint8_t> stream)
{
    f.Bits = 4;
    f.Compression = BI_RLE4;
    f.Pixels = std::move(stream);
}

// The masks take the place of the palette, right behind the header. The 16 zero bytes are exactly
// two rows of four 2-byte pixels, so the masks alone decide whether the file is accepted.
void Fields16(TFixture& f, std::vector<uint32_t> masks)
{
    f.Bits = 16;
    f.Compression = BI_BITFIELDS;
    f.ColorsUsed = f.PaletteEntries = 0;
    f.Masks = std::move(masks);
    f.Pixels.assign(16, 0);
}

const char* const Invalid = Msg::InvalidBitmap;
const char* const Unsupported = Msg::UnsupportedBitmap;
const char* const TooLarge = Msg::BitmapTooLarge;

// The size limit counts before the pixel data does. A row of 65535 pixels at 24 bits takes 196608
// bytes; 1365 rows make 268369920, under the 268435456 of 256 MiB, so that case fails only for its
// missing pixels, while row 1366 goes over. A side of 65536 is too large even in a picture of one
// row. INT32_MIN as a height has no positive counterpart in 32 bits, so its row count needs a
// wider type.
const THostileCase HostileCases[] = {
    {"signature BA", [](TFixture& f) { f.Signature[1] = 'A'; }, Invalid},
    {"header size 41", [](TFixture& f) { f.HeaderSize = 41; }, Invalid},
    {"header size 200", [](TFixture& f) { f.HeaderSize = 200; }, Invalid},
    {"zero width", [](TFixture& f) { f.Width = 0; }, Invalid},
    {"negative width", [](TFixture& f) { f.Width = -4; }, Invalid},
    {"zero height", [](TFixture& f) { f.Height = 0; }, Invalid},
    {"no planes", [](TFixture& f) { f.Planes = 0; }, Invalid},
    {"two planes", [](TFixture& f) { f.Planes = 2; }, Invalid},
    {"bit count 0", [](TFixture& f) { f.Bits = 0; }, Invalid},
    {"bit count 3", [](TFixture& f) { f.Bits = 3; }, Invalid},
    {"bit count 48", [](TFixture& f) { f.Bits = 48; }, Invalid},
    {"bit count 64", [](TFixture& f) { f.Bits = 64; }, Unsupported},
    {"RLE8 at 4 bits", [](TFixture& f) { Rle8(f, {0, 1}); f.Bits = 4; }, Invalid},
    {"RLE4 at 8 bits", [](TFixture& f) { Rle4(f, {0, 1}); f.Bits = 8; }, Invalid},
    {"RLE top-down", [](TFixture& f) { Rle8(f, {0, 1}); f.Height = -2; }, Invalid},
    {"bit fields at 24 bits", [](TFixture& f) { Fields16(f, {0xFF0000, 0xFF00, 0xFF}); f.Bits = 24; }, Invalid},
    {"compression 9", [](TFixture& f) { f.Compression = 9; }, Invalid},
    {"JPEG inside", [](TFixture& f) { f.Compression = 4; f.Bits = 0; }, Unsupported},
    {"PNG inside", [](TFixture& f) { f.Compression = 5; f.Bits = 0; }, Unsupported},
    {"a zero mask", [](TFixture& f) { Fields16(f, {0xF800, 0x07E0, 0}); }, Invalid},
    {"overlapping masks", [](TFixture& f) { Fields16(f, {0xF800, 0x0FE0, 0x001F}); }, Invalid},
    {"mask beyond 16 bits", [](TFixture& f) { Fields16(f, {0x1F0000, 0x07E0, 0x001F}); }, Invalid},
    {"mask with a gap", [](TFixture& f) { Fields16(f, {0xF000, 0x0505, 0x0002}); }, Invalid},
    {"masks past the end", [](TFixture& f) { Fields16(f, {}); f.Pixels.clear(); }, Invalid},
    {"pixel offset past the end", [](TFixture& f) { f.PixelsAt = 100000; }, Invalid},
    {"pixel offset at the end", [](TFixture& f) { f.PixelsAt = 14 + 40 + 16 + 8; }, Invalid},
    {"pixel offset inside the header", [](TFixture& f) { f.PixelsAt = 30; }, Invalid},
    {"pixels cut short", [](TFixture& f) { f.Pixels.resize(6); }, Invalid},
    {"palette larger than the file", [](TFixture& f) { f.ColorsUsed = 1000000; }, Invalid},
    {"palette count past 32 bits", [](TFixture& f) { f.ColorsUsed = 0xFFFFFFFFu; }, Invalid},
    {"huge dimensions", [](TFixture& f) { f.Width = f.Height = 1 << 20; f.Bits = 24; }, TooLarge},
    {"largest dimensions", [](TFixture& f) { f.Width = INT32_MAX; f.Height = INT32_MIN; f.Bits = 32; }, TooLarge},
    // The bound: 256 MiB at 24 bits, whatever the file's own depth.
    {"one row past the limit", [](TFixture& f) { f.Width = 65535; f.Height = 1366; f.Bits = 1; }, TooLarge},
    {"a side past the limit", [](TFixture& f) { f.Width = 65536; f.Height = 1; f.Bits = 1; }, TooLarge},
    {"a tall side past the limit", [](TFixture& f) { f.Width = 1; f.Height = -65536; f.Bits = 32; }, TooLarge},
    {"RLE of a side past the limit", [](TFixture& f) { Rle8(f, {0, 1}); f.Width = 1; f.Height = 1 << 28; }, TooLarge},
    {"at the limit but cut short", [](TFixture& f) { f.Width = 65535; f.Height = 1365; f.Bits = 32; }, Invalid},
    {"RLE8 run past the row", [](TFixture& f) { Rle8(f, {5, 1, 0, 1}); }, Invalid},
    {"RLE8 literal past the row", [](TFixture& f) { Rle8(f, {0, 3, 1, 2, 3, 0, 0, 3, 1, 2, 3, 0, 0, 1}); }, Invalid},
    {"RLE8 jump past the right edge", [](TFixture& f) { Rle8(f, {0, 2, 5, 0, 0, 1}); }, Invalid},
    {"RLE8 jump above the top", [](TFixture& f) { Rle8(f, {0, 2, 0, 3, 0, 1}); }, Invalid},
    {"RLE8 run above the top", [](TFixture& f) { Rle8(f, {4, 1, 0, 0, 4, 1, 0, 0, 1, 1, 0, 1}); }, Invalid},
    {"RLE8 stream ends early", [](TFixture& f) { Rle8(f, {4, 1, 0, 0}); }, Invalid},
    {"RLE8 literal cut short", [](TFixture& f) { Rle8(f, {0, 4, 1, 2}); }, Invalid},
    {"RLE8 jump cut short", [](TFixture& f) { Rle8(f, {0, 2, 1}); }, Invalid},
    {"RLE4 run past the row", [](TFixture& f) { Rle4(f, {5, 0x12, 0, 1}); }, Invalid},
    {"RLE4 literal past the row", [](TFixture& f) { Rle4(f, {2, 0x11, 0, 3, 0x12, 0x30, 0, 1}); }, Invalid},
};

TEST(BitmapFileTest, HostileFilesAreRefused)
{
    for (const THostileCase& c : HostileCases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh fixture, so no change carries over. The bytes are built
        // outside the checked call, which leaves decoding as the only source of the error.
        TFixture f;
        c.Spoil(f);
        const std::vector<uint8_t> bytes = f.Bytes();
        EXPECT_EQ(ErrorOf([&] { Decode(bytes); }), c.Error);
    }
}

// Every cut of a file is refused, except one that loses only the padding of
// the last row (3 pixels of 8 bits leave one padding byte).
TEST(BitmapFileTest, CutFilesAreRefused)
{
    TFixture plain;
    plain.Width = 3;
    const std::vector<uint8_t> whole = plain.Bytes();
    TFixture rle;
    Rle8(rle, {0, 3, 1, 2, 3, 0, 0, 0, 2, 1, 0, 1});
    const std::vector<uint8_t> wholeRle = rle.Bytes();
    // Starts at zero, so empty input must be refused as well. The full length is 78, and only the
    // cut to 77 bytes passes.
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
        EXPECT_EQ(ErrorOf([&] { Decode(cut); }), n + 1 < whole.size() ? Invalid : "");
    }
    // No cut is forgiven here. The top row sets just two of its four pixels, so the stream needs
    // its end code, and losing the last byte already leaves half a code.
    for (size_t n = 0; n < wholeRle.size(); ++n) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> cut(wholeRle.begin(), wholeRle.begin() + long(n));
        EXPECT_EQ(ErrorOf([&] { Decode(cut); }), Invalid);
    }
}

// Pixels as palette indexes, top row first, read back through the palette.
void ExpectIndexes(const TBitmap& b, const std::vector<std::vector<int>>& rows)
{
    // A wrong height leaves this helper, not the calling test. Width is not compared: each
    // expected row must have at least as many entries as the bitmap is wide, and each index must
    // exist in the palette, or at() throws.
    ASSERT_EQ(size_t(b.Height()), rows.size());
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            EXPECT_EQ(b.GetColor(x, y), EntryValue(b.Palette().at(size_t(rows[size_t(y)][size_t(x)]))));
        }
}

// Runs, literals with and without padding, jumps and line ends; what no code
// sets is index 0.
TEST(BitmapFileTest, RleStreamsDecode)
{
    TFixture f8;
    f8.Width = 6;
    f8.Height = 3;
    f8.ColorsUsed = f8.PaletteEntries = 8;
    // The bottom row is a run of three 1s, then the literals 2 3 4 with a padding byte. In the
    // middle row a jump of 2 leads to two 5s at columns 2 and 3. The next jump goes straight up
    // from column 4, so the single 6 lands there in the top row.
    Rle8(f8, {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, // bottom row
                 0, 2, 2, 0, 2, 5, 0, 2, 0, 1, 1, 6, 0, 1});
    const TBitmap b8 = Decode(f8.Bytes());
    EXPECT_EQ(b8.PixelFormat(), PF::pf8bit);
    ExpectIndexes(b8, {{0, 0, 0, 0, 6, 0}, {0, 0, 5, 5, 0, 0}, {1, 1, 1, 2, 3, 4}});

    TFixture f4;
    f4.Width = 6;
    f4.Height = 2;
    f4.ColorsUsed = f4.PaletteEntries = 9;
    // Each byte holds two pixels, high half first. Five literals take three bytes, whose last half
    // is unused, and a fourth pads them to an even length. A run alternates between its two
    // halves, so 3 and 0x67 give 6 7 6; after a jump over column 3 come two 8s.
    Rle4(f4, {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, // bottom row
                 3, 0x67, 0, 2, 1, 0, 2, 0x88, 0, 1});
    const TBitmap b4 = Decode(f4.Bytes());
    EXPECT_EQ(b4.PixelFormat(), PF::pf4bit);
    ExpectIndexes(b4, {{6, 7, 6, 0, 8, 8}, {1, 2, 3, 4, 5, 0}});

    // A stream that has set every row may leave out its end code.
    TFixture open;
    open.Width = 2;
    open.Height = 1;
    Rle8(open, {2, 3, 0, 0});
    ExpectIndexes(Decode(open.Bytes()), {{3, 3}});
}

TEST(BitmapFileTest, PaletteKeepsTheEntriesTheDepthAddresses)
{
    struct TCase {
        const char* Name;
        // The count the header claims, then the number of entries really in the file.
        uint32_t ColorsUsed, Written;
        size_t Kept;
    };
    const TCase cases[] = {
        {"count as written", 7, 7, 7},
        {"0 means all 256", 0, 256, 256},
        {"300 keeps the first 256", 300, 300, 256},
        {"no more than fit before the pixels", 256, 5, 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFixture f;
        f.ColorsUsed = c.ColorsUsed;
        f.PaletteEntries = c.Written;
        // A claimed 256 entries take 1024 bytes, which now lie within the file even when five are
        // written. So the pixel offset sets the limit: 20 bytes between header and pixels hold
        // five entries. The decoder takes the first 8 pixel bytes and lets the surplus pass.
        f.Pixels.resize(1024 + 8); // keeps a claimed palette inside the file
        const TBitmap b = Decode(f.Bytes());
        // Stops the test on a wrong count, since the loop below indexes the palette up to that
        // count.
        ASSERT_EQ(b.Palette().size(), c.Kept);
        for (size_t i = 0; i < c.Kept; ++i)
            EXPECT_EQ(EntryValue(b.Palette()[i]), 0x00010101u * (i * 60 % 256));
    }
}

} // namespace
