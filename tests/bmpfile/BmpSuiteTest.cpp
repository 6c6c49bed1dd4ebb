// The BMP Suite: every good file opens with the pixels of its reference
// picture, every bad one is refused or opens harmlessly, and each doubtful
// one has its decision written down here and checked.

#include "ErrorText.h"
#include "UBmpFile.h"
#include "UErrors.h"
#include "UStrings.h"

#include "TestData.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <set>
#include <string>

namespace {

using PF = TPixelFormat;

const char* const Invalid = Msg::InvalidBitmap;
const char* const Unsupported = Msg::UnsupportedBitmap;
const char* const TooLarge = Msg::BitmapTooLarge;

// What a file gives: opened (its reference, format, row order) or refused
// (the error text). Reference "" with no error: opens, nothing to compare.
struct TSuiteCase {
    const char* File;
    const char* Reference = "";
    PF Format = PF::pfDevice;
    const char* Error = nullptr;
    bool SwapRedGreen = false;
};

TSuiteCase Opens(const char* file, const char* reference, PF format) { return {file, reference, format}; }
TSuiteCase Refused(const char* file, const char* error) { return {file, "", PF::pfDevice, error}; }

const TSuiteCase GoodFiles[] = {
    Opens("pal1.bmp", "pal1.png", PF::pf1bit),
    Opens("pal1wb.bmp", "pal1.png", PF::pf1bit),
    Opens("pal1bg.bmp", "pal1bg.png", PF::pf1bit),
    Opens("pal4.bmp", "pal4.png", PF::pf4bit),
    Opens("pal4gs.bmp", "pal4gs.png", PF::pf4bit),
    Opens("pal4rle.bmp", "pal4.png", PF::pf4bit),
    Opens("pal8.bmp", "pal8.png", PF::pf8bit),
    Opens("pal8-0.bmp", "pal8.png", PF::pf8bit),
    Opens("pal8gs.bmp", "pal8gs.png", PF::pf8bit),
    Opens("pal8rle.bmp", "pal8.png", PF::pf8bit),
    Opens("pal8topdown.bmp", "pal8.png", PF::pf8bit),
    Opens("pal8w124.bmp", "pal8w124.png", PF::pf8bit),
    Opens("pal8w125.bmp", "pal8w125.png", PF::pf8bit),
    Opens("pal8w126.bmp", "pal8w126.png", PF::pf8bit),
    Opens("pal8nonsquare.bmp", "pal8nonsquare-e.png", PF::pf8bit),
    Opens("pal8os2.bmp", "pal8.png", PF::pf8bit),
    Opens("pal8v4.bmp", "pal8.png", PF::pf8bit),
    Opens("pal8v5.bmp", "pal8.png", PF::pf8bit),
    Opens("rgb16.bmp", "rgb16.png", PF::pf15bit),
    Opens("rgb16bfdef.bmp", "rgb16.png", PF::pf15bit),
    Opens("rgb16-565.bmp", "rgb16-565.png", PF::pf16bit),
    Opens("rgb16-565pal.bmp", "rgb16-565.png", PF::pf16bit),
    Opens("rgb24.bmp", "rgb24.png", PF::pf24bit),
    Opens("rgb24pal.bmp", "rgb24.png", PF::pf24bit),
    Opens("rgb32.bmp", "rgb24.png", PF::pf32bit),
    Opens("rgb32bfdef.bmp", "rgb24.png", PF::pfCustom),
    Opens("rgb32bf.bmp", "rgb24.png", PF::pfCustom),
};

// Doubtful files. Alpha is not part of a colour value: files with alpha open
// with their colour channels, compared where the reference is opaque.
const TSuiteCase DoubtfulFiles[] = {
    Refused("pal1huffmsb.bmp", Unsupported), // OS/2 Huffman coding
    Opens("pal1p1.bmp", "pal1p1.png", PF::pf1bit), // index 1 has no entry: black
    Opens("pal2.bmp", "pal2.png", PF::pf4bit), // 2 bits kept as 4
    Opens("pal2color.bmp", "pal2color.png", PF::pf4bit),
    Opens("pal4rletrns.bmp", "pal4rletrns-0.png", PF::pf4bit), // unset pixels: index 0
    Opens("pal4rlecut.bmp", "pal4rlecut-0.png", PF::pf4bit),
    Opens("pal8rletrns.bmp", "pal8rletrns-0.png", PF::pf8bit),
    Opens("pal8rlecut.bmp", "pal8rlecut-0.png", PF::pf8bit),
    Opens("pal8offs.bmp", "pal8.png", PF::pf8bit),
    Opens("pal8oversizepal.bmp", "pal8.png", PF::pf8bit), // first 256 entries kept
    Opens("pal8os2-sz.bmp", "pal8.png", PF::pf8bit), // bfSize ignored
    Opens("pal8os2-hs.bmp", "pal8.png", PF::pf8bit),
    Opens("pal8os2sp.bmp", "pal8.png", PF::pf8bit), // palette ends at the pixels
    Opens("pal8os2v2.bmp", "pal8.png", PF::pf8bit),
    Opens("pal8os2v2-16.bmp", "pal8.png", PF::pf8bit),
    Opens("pal8os2v2-sz.bmp", "pal8.png", PF::pf8bit),
    Opens("pal8os2v2-40sz.bmp", "pal8.png", PF::pf8bit),
    Refused("rgb24rle24.bmp", Unsupported), // OS/2 RLE24 coding
    Opens("rgb16faketrns.bmp", "rgb16.png", PF::pf15bit), // top bit ignored
    Opens("rgb16-231.bmp", "rgb16-231.png", PF::pfCustom),
    Opens("rgb16-3103.bmp", "rgb16-3103.png", PF::pfCustom),
    Opens("rgba16-4444.bmp", "rgba16-4444.png", PF::pfCustom),
    Opens("rgba16-5551.bmp", "rgba16-5551.png", PF::pf15bit),
    Opens("rgba16-1924.bmp", "rgba16-1924.png", PF::pfCustom),
    Opens("rgb24largepal.bmp", "rgb24.png", PF::pf24bit),
    Opens("rgb24prof.bmp", "rgb24.png", PF::pf24bit), // profile ignored
    // Colour profiles are not applied: the pixels show as stored.
    {"rgb24prof2.bmp", "rgb24.png", PF::pf24bit, nullptr, true},
    Opens("rgb24lprof.bmp", "rgb24.png", PF::pf24bit),
    Refused("rgb24jpeg.bmp", Unsupported),
    Refused("rgb24png.bmp", Unsupported),
    Opens("rgb32fakealpha.bmp", "rgb24.png", PF::pf32bit), // fourth byte ignored
    Opens("rgb32h52.bmp", "rgb24.png", PF::pfCustom),
    Opens("rgb32-xbgr.bmp", "rgb24.png", PF::pfCustom),
    Opens("rgb32-111110.bmp", "rgb24.png", PF::pfCustom),
    Opens("rgb32-7187.bmp", "rgb32-7187.png", PF::pfCustom),
    Opens("rgba32-1.bmp", "rgba32.png", PF::pfCustom),
    Opens("rgba32-2.bmp", "rgba32.png", PF::pfCustom),
    Opens("rgba32-1010102.bmp", "rgba32-1010102.png", PF::pfCustom),
    Opens("rgba32-81284.bmp", "rgba32-81284.png", PF::pfCustom),
    Opens("rgba32-61754.bmp", "rgba32-61754.png", PF::pfCustom),
    Opens("rgba32abf.bmp", "rgba32.png", PF::pfCustom), // alpha mask ignored
    Opens("rgba32h56.bmp", "rgba32.png", PF::pfCustom),
    Refused("rgba64.bmp", Unsupported),
};

// Bad files. Those that open do so because the field that is wrong is one
// we never use, or (pal8badindex) because a missing entry reads as black.
const TSuiteCase BadFiles[] = {
    Refused("badbitcount.bmp", Invalid),
    Opens("badbitssize.bmp", "pal1.png", PF::pf1bit), // biSizeImage ignored
    Opens("baddens1.bmp", "pal1.png", PF::pf1bit), // resolution ignored
    Opens("baddens2.bmp", "pal1.png", PF::pf1bit),
    Opens("badfilesize.bmp", "pal1.png", PF::pf1bit), // bfSize ignored
    Refused("badheadersize.bmp", Invalid),
    Refused("badpalettesize.bmp", Invalid),
    Refused("badplanes.bmp", Invalid),
    Refused("badrle.bmp", Invalid),
    Refused("badrlebis.bmp", Invalid),
    Refused("badrleter.bmp", Invalid),
    Refused("badrle4.bmp", Invalid),
    Refused("badrle4bis.bmp", Invalid),
    Refused("badrle4ter.bmp", Invalid),
    Refused("badwidth.bmp", Invalid),
    Opens("pal8badindex.bmp", "", PF::pf8bit),
    Refused("reallybig.bmp", TooLarge),
    Refused("rgb16-880.bmp", Invalid), // no blue bits
    Refused("rletopdown.bmp", Invalid),
    Refused("shortfile.bmp", Invalid),
};

int BitsOf(uint32_t mask) { return std::popcount(mask); }

// A reference channel as our colour rules read it back from a field of
// `bits` bits: 5- and 6-bit fields of the plain 15- and 16-bit formats
// expand by their own rules; other widths scale to the nearest value.
int AsRead(int channel, int bits, PF format)
{
    if (bits >= 8)
        return channel;
    const int max = (1 << bits) - 1;
    const int v = (channel * max + 127) / 255;
    if (format == PF::pf15bit || format == PF::pf16bit)
        return int(bits == 5 ? Expand5(uint32_t(v)) : Expand6(uint32_t(v)));
    return (v * 255 + max / 2) / max;
}

// Fields wider than 8 bits hold the writer's own scaling of the reference
// value, which rounding back to 8 bits may miss by one.
bool Near(int ours, int expected, int bits) { return std::abs(ours - expected) <= (bits > 8 ? 1 : 0); }

struct TChannelBits {
    int Red = 8, Green = 8, Blue = 8;
};

TChannelBits ChannelBitsOf(const TBitmap& b)
{
    switch (b.PixelFormat()) {
    case PF::pf15bit: return {5, 5, 5};
    case PF::pf16bit: return {5, 6, 5};
    case PF::pfCustom: {
        const TBitFields& f = b.BitFields();
        return {BitsOf(f.RedMask), BitsOf(f.GreenMask), BitsOf(f.BlueMask)};
    }
    default: return {};
    }
}

// Number of pixels whose colour differs from the reference, over the
// reference's opaque pixels.
int Mismatches(const TBitmap& bitmap, const std::filesystem::path& reference, bool swapRedGreen)
{
    QImage ref(QString::fromStdString(reference.string()));
    EXPECT_FALSE(ref.isNull()) << reference;
    ref = ref.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(ref.width(), bitmap.Width());
    EXPECT_EQ(ref.height(), bitmap.Height());
    if (ref.width() != bitmap.Width() || ref.height() != bitmap.Height())
        return -1;
    const TChannelBits bits = ChannelBitsOf(bitmap);
    const PF format = bitmap.PixelFormat();
    int bad = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x) {
            const QRgb q = ref.pixel(x, y);
            if (qAlpha(q) != 255)
                continue;
            const int r = swapRedGreen ? qGreen(q) : qRed(q), g = swapRedGreen ? qRed(q) : qGreen(q);
            const TColor ours = bitmap.GetColor(x, y);
            bad += !Near(RedOf(ours), AsRead(r, bits.Red, format), bits.Red)
                || !Near(GreenOf(ours), AsRead(g, bits.Green, format), bits.Green)
                || !Near(BlueOf(ours), AsRead(qBlue(q), bits.Blue, format), bits.Blue);
        }
    return bad;
}

std::string LoadError(const std::filesystem::path& file, TBitmap& out)
{
    return ErrorOf([&] { out = LoadBitmapFile(file.string()); });
}

template <size_t N>
void CheckFolder(const char* folder, const TSuiteCase (&cases)[N])
{
    const std::filesystem::path dir = SharedTestData(std::string("bmpsuite/") + folder);
    std::set<std::string> listed, present;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        present.insert(entry.path().filename().string());
    for (const TSuiteCase& c : cases) {
        SCOPED_TRACE(std::string(folder) + "/" + c.File);
        listed.insert(c.File);
        TBitmap bitmap;
        const std::string error = LoadError(dir / c.File, bitmap);
        if (c.Error) {
            EXPECT_EQ(error, c.Error);
            continue;
        }
        ASSERT_EQ(error, "");
        EXPECT_EQ(bitmap.PixelFormat(), c.Format);
        if (*c.Reference) {
            EXPECT_EQ(Mismatches(bitmap, SharedTestData("bmpsuite/html") / c.Reference, c.SwapRedGreen), 0);
        }
    }
    EXPECT_EQ(listed, present) << "every file of the folder has its decision here";
}

TEST(BmpSuiteTest, GoodFilesShowTheirReference)
{
    REQUIRE_SHARED_TESTDATA();
    CheckFolder("g", GoodFiles);
}

TEST(BmpSuiteTest, DoubtfulFilesFollowTheirDecision)
{
    REQUIRE_SHARED_TESTDATA();
    CheckFolder("q", DoubtfulFiles);
}

TEST(BmpSuiteTest, BadFilesAreRefusedOrHarmless)
{
    REQUIRE_SHARED_TESTDATA();
    CheckFolder("b", BadFiles);
    TBitmap bitmap;
    EXPECT_EQ(LoadError(SharedTestData("bmpsuite/x/ba-bm.bmp"), bitmap), Invalid); // a bitmap array, not a bitmap
}

TEST(BmpSuiteTest, TopDownFileKeepsItsRowOrder)
{
    REQUIRE_SHARED_TESTDATA();
    EXPECT_TRUE(LoadBitmapFile(SharedTestData("bmpsuite/g/pal8topdown.bmp").string()).TopDown());
    EXPECT_FALSE(LoadBitmapFile(SharedTestData("bmpsuite/g/pal8.bmp").string()).TopDown());
}

} // namespace
