/*
 * Checks the JPEG decoder in three ways: shared files against known sizes, formats and reference
 * pixels, small pictures encoded in memory from a formula, and damaged or oversized input that
 * must be refused. A fixture starts as a TEncoding, becomes file bytes in Encode, may have its
 * header or length changed, and goes through DecodeBytes. ToQImage and Compare then judge both
 * bitmap layouts in the same RGB form, while DecodeError supplies the error text of a refusal. The
 * tests share constant tables and helpers without state, so they can run in any order.
 */
#include "UJpeg.h"

#include "ErrorText.h"
#include "TempFolder.h"
#include "TestData.h"
#include "TestJpeg.h"
#include "UErrors.h"
#include "UStrings.h"

#include <QImage>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

namespace {

// A file that cannot be opened comes back as an empty vector, with no error of its own.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TBitmap DecodeBytes(const std::vector<uint8_t>& bytes) { return DecodeJpeg(bytes.data(), bytes.size()); }

// The error text of a decode that must fail; empty when it succeeds.
std::string DecodeError(const std::vector<uint8_t>& bytes)
{
    return ErrorOf([&] { DecodeBytes(bytes); });
}

// Our bitmap as a Qt picture, colours read through the bitmap's own layout.
QImage ToQImage(const TBitmap& bitmap)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        // Row pointers are fetched anew for each line because QImage pads its rows to four bytes:
        // 37 pixels take 111 bytes, but a row occupies 112.
        const uint8_t* in = bitmap.ScanLineRead(y);
        uint8_t* out = image.scanLine(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x, out += 3) {
            // An 8-bit picture holds palette indices, so the colour is looked up and a wrong
            // palette shows as a pixel difference.
            if (bitmap.PixelFormat() == TPixelFormat::pf8bit) {
                const TPaletteEntry& e = bitmap.Palette().at(in[x]);
                out[0] = e.Red, out[1] = e.Green, out[2] = e.Blue;
            } else {
                // 24-bit pixels lie in memory as blue, green, red, while RGB888 wants red first:
                // pixel 2 is read from bytes 8, 7 and 6.
                out[0] = in[3 * x + 2], out[1] = in[3 * x + 1], out[2] = in[3 * x];
            }
        }
    }
    return image;
}

// Max catches a single wrong sample, Mean a picture that is off as a whole. Exact comparisons want
// Max to be 0; those between separately encoded files go by Mean.
struct TDifference {
    int Max = 0;
    double Mean = 0;
};

std::ostream& operator<<(std::ostream& out, const TDifference& d)
{
    return out << "max " << d.Max << ", mean " << d.Mean;
}

// Per channel; pictures of different sizes differ by 256.
TDifference Compare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return {256, 256};
    // A reference may load with a palette or with 32 bits; after this both sides have three bytes
    // per pixel and can be compared byte by byte.
    const QImage ra = a.convertToFormat(QImage::Format_RGB888);
    const QImage rb = b.convertToFormat(QImage::Format_RGB888);
    TDifference d;
    double sum = 0;
    for (int y = 0; y < ra.height(); ++y) {
        const uchar* pa = ra.constScanLine(y);
        const uchar* pb = rb.constScanLine(y);
        // The bound covers the pixel bytes alone, which keeps the padding at the end of a row out
        // of the result.
        for (int i = 0; i < 3 * ra.width(); ++i) {
            const int diff = std::abs(int(pa[i]) - int(pb[i]));
            d.Max = std::max(d.Max, diff);
            sum += diff;
        }
    }
    d.Mean = sum / (3.0 * ra.width() * ra.height());
    return d;
}

// Positive degrees turn clockwise, because Qt's y axis points down. Quarter turns move pixels
// without blending them, which the exact comparisons rely on.
QImage Rotated(const QImage& image, int degrees) { return image.transformed(QTransform().rotate(degrees)); }

// What a viewer shows for a stored picture and an Exif orientation value.
QImage AsShown(const QImage& stored, int orientation)
{
    // Values 5 and 7 are a clockwise quarter turn followed by a mirroring, and the order matters.
    // For 5, the stored pixel (3, 1) of a picture 22 high goes to (20, 3) by the turn and to (1,
    // 3) by the mirroring, which is the transpose.
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return Rotated(stored, 180);
    case 4: return stored.mirrored(false, true);
    case 5: return Rotated(stored, 90).mirrored(true, false);
    case 6: return Rotated(stored, 90);
    case 7: return Rotated(stored, 90).mirrored(false, true);
    case 8: return Rotated(stored, 270);
    default: return stored;
    }
}

// ---- fixtures encoded here with libjpeg

constexpr int FixtureWidth = 37; // neither a multiple of 8: partial blocks
// The fixture takes 5 by 3 blocks of 8 x 8, the last column filled 5 pixels wide and the last row
// 6 deep. Unequal sides also make a quarter turn show in the size.
constexpr int FixtureHeight = 22;

// Smooth ramps that differ per channel, so that swapped channels or
// mirrored rows show.
uint8_t FixtureSample(int x, int y, int channel)
{
    // No ramp wraps within the fixture: channel 0 runs from 40 to 220, channel 1 from 30 to 219,
    // channel 2 from 220 down to 85 and the fourth from 10 to 202. A larger fixture could wrap,
    // and the hard edges would add coding loss.
    switch (channel) {
    case 0: return uint8_t(40 + 5 * x);
    case 1: return uint8_t(30 + 9 * y);
    case 2: return uint8_t(220 - 2 * x - 3 * y);
    default: return uint8_t(10 + 3 * x + 4 * y);
    }
}

enum class TKind { Colour, Grey, Cmyk };

// The defaults describe a baseline colour file without Exif data, which is what Encode({}) asks
// for.
struct TEncoding {
    TKind Kind = TKind::Colour;
    bool Progressive = false;
    bool Arithmetic = false;
    bool AdobeMarker = true; // CMYK only
    std::vector<uint8_t> App1;
    std::vector<jpeg_scan_info> Script;
};

TEncoding Coding(TKind kind, bool progressive = false, bool arithmetic = false, bool adobeMarker = true)
{
    TEncoding e;
    e.Kind = kind;
    e.Progressive = progressive;
    e.Arithmetic = arithmetic;
    e.AdobeMarker = adobeMarker;
    return e;
}

int ComponentsOf(TKind kind) { return kind == TKind::Colour ? 3 : kind == TKind::Grey ? 1 : 4; }

std::vector<uint8_t> Encode(const TEncoding& e)
{
    TTestJpeg j;
    j.Width = FixtureWidth;
    j.Height = FixtureHeight;
    j.ColourSpace = e.Kind == TKind::Colour ? JCS_RGB : e.Kind == TKind::Grey ? JCS_GRAYSCALE : JCS_CMYK;
    // Quality 100 and full chroma keep the loss small enough for the tight comparison with
    // FixtureSource. Full chroma also gives the components equally many blocks, which the counting
    // of scan passes depends on.
    j.Quality = 100;
    j.FullChroma = true;
    j.Progressive = e.Progressive;
    j.Arithmetic = e.Arithmetic;
    j.AdobeMarker = e.AdobeMarker;
    j.Script = e.Script;
    j.App1 = e.App1;
    j.Sample = FixtureSample;
    return EncodeTestJpeg(j);
}

// The fixture's source picture as it should look once decoded.
QImage FixtureSource(const TEncoding& e)
{
    QImage image(FixtureWidth, FixtureHeight, QImage::Format_RGB888);
    for (int y = 0; y < FixtureHeight; ++y) {
        uchar* out = image.scanLine(y);
        for (int x = 0; x < FixtureWidth; ++x, out += 3) {
            for (int c = 0; c < 3; ++c) {
                if (e.Kind == TKind::Grey) {
                    out[c] = FixtureSample(x, y, 0);
                } else if (e.Kind == TKind::Colour) {
                    out[c] = FixtureSample(x, y, c);
                } else {
                    // Adobe files keep 255 - ink, plain ones the ink itself.
                    const int flip = e.AdobeMarker ? 0 : 255;
                    // After the flip both values are 255 minus the ink, whatever their names say,
                    // and their product over 255 is the light left. At pixel (0, 0) the samples 40
                    // and 10 give (400 + 127) / 255 = 2 with the Adobe marker; without it they
                    // become 215 and 245 and give (52675 + 127) / 255 = 207. Adding 127 rounds to
                    // the nearest level.
                    const int ink = FixtureSample(x, y, c) ^ flip, black = FixtureSample(x, y, 3) ^ flip;
                    out[c] = uchar((ink * black + 127) / 255);
                }
            }
        }
    }
    return image;
}

// A minimal Exif block: IFD0 with the orientation entry only.
std::vector<uint8_t> ExifBlock(int orientation, bool littleEndian)
{
    auto put16 = [&](std::vector<uint8_t>& b, unsigned v) {
        if (littleEndian)
            b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
        else
            b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
    };
    // The halves change places as well as the bytes within them: 8 is written 08 00 00 00 in
    // little-endian order and 00 00 00 08 in big-endian.
    auto put32 = [&](std::vector<uint8_t>& b, uint32_t v) {
        put16(b, littleEndian ? v & 0xFFFF : v >> 16);
        put16(b, littleEndian ? v >> 16 : v & 0xFFFF);
    };
    // The finished block has 32 bytes: the signature, the TIFF header from byte 6, the entry count
    // at 14, the entry from 16 with its value at 24, and the next-IFD link at 28. The malformed
    // cases patch these positions by number, so a change of layout must be carried over there.
    std::vector<uint8_t> b = {'E', 'x', 'i', 'f', 0, 0};
    b.insert(b.end(), littleEndian ? std::initializer_list<uint8_t>{'I', 'I'} : std::initializer_list<uint8_t>{'M', 'M'});
    put16(b, 42);
    // The offset counts from the byte order mark at byte 6, so 8 points at byte 14.
    put32(b, 8);      // IFD0 offset
    put16(b, 1);      // entries
    put16(b, 0x0112); // orientation
    put16(b, 3);      // SHORT
    put32(b, 1);
    put16(b, unsigned(orientation));
    // A SHORT takes the first half of the 4-byte value field in either byte order; this fills the
    // rest.
    put16(b, 0);
    put32(b, 0); // no next IFD
    return b;
}

// Offset of the height field of the first SOF segment.
size_t SofSizeOffset(const std::vector<uint8_t>& jpeg)
{
    // Starts behind the two-byte start-of-image marker. The loop condition keeps each marker and
    // its length field inside the data.
    size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        const uint8_t marker = jpeg[at + 1];
        // C0 to CF are frame headers except for C4, C8 and CC, which are stepped over like other
        // segments. The height lies 5 bytes in: two for the marker, two for the length and one for
        // the precision.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return at + 5;
        // The length counts its own two bytes but not the marker: after a segment at 2 with length
        // 16, the next one starts at 20.
        at += 2 + size_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    ADD_FAILURE() << "no SOF segment";
    return 0;
}

// Works on its own copy and rewrites four bytes, height before width and high byte first. The
// coded data stays that of the small fixture, so the file remains short whatever size it claims.
std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> jpeg, unsigned width, unsigned height)
{
    const size_t at = SofSizeOffset(jpeg);
    jpeg[at] = uint8_t(height >> 8), jpeg[at + 1] = uint8_t(height);
    jpeg[at + 2] = uint8_t(width >> 8), jpeg[at + 3] = uint8_t(width);
    return jpeg;
}

// ---- the shared third-party files

struct TFileCase {
    const char* Path;
    // The size after any Exif turn, so a quarter turn swaps the stored sides.
    int32_t Width;
    int32_t Height;
    TPixelFormat Format;
};

constexpr TPixelFormat Colour = TPixelFormat::pf24bit;
constexpr TPixelFormat Grey = TPixelFormat::pf8bit;

const TFileCase FileCases[] = {
    {"jpeg/libjpeg-turbo/testorig.jpg", 227, 149, Colour},
    {"jpeg/libjpeg-turbo/testimgint.jpg", 227, 149, Colour},
    {"jpeg/libjpeg-turbo/testimgari.jpg", 227, 149, Colour},
    {"jpeg/libjpeg-turbo/testimgp.jpg", 227, 149, Colour},
    {"jpeg/libjpeg-turbo/testimgpa.jpg", 227, 149, Colour},
    {"jpeg/libjpeg-turbo/testimggray.jpg", 227, 149, Grey},
    {"jpeg/pillow/hopper.jpg", 128, 128, Colour},
    {"jpeg/pillow/hopper_gray.jpg", 128, 128, Grey},
    {"jpeg/pillow/hopper_orientation_3.jpg", 128, 128, Colour},
    {"jpeg/pillow/hopper_orientation_6.jpg", 128, 128, Colour},
    {"jpeg/pillow/hopper_orientation_8.jpg", 128, 128, Colour},
    {"jpeg/pillow/orientation_rectangle.jpg", 1, 2, Colour}, // stored 2 x 1, orientation 8
    {"jpeg/pillow/pil_sample_cmyk.jpg", 100, 100, Colour},
    {"jpeg/pillow/pil_sample_rgb.jpg", 100, 100, Colour},
    // Stray bytes between segments leave the picture whole: it opens.
    {"jpeg/pillow/junk_jpeg_header.jpg", 1024, 768, Colour},
    {"jpeg/derived-ecg/ecg00021_arith.jpg", 640, 308, Colour},
    {"jpeg/derived-ecg/ecg00021_baseline_420.jpg", 640, 308, Colour},
    {"jpeg/derived-ecg/ecg00021_baseline_422.jpg", 640, 308, Colour},
    {"jpeg/derived-ecg/ecg00021_baseline_444.jpg", 640, 308, Colour},
    {"jpeg/derived-ecg/ecg00021_cmyk.jpg", 640, 308, Colour},
    {"jpeg/derived-ecg/ecg00021_exif_orientation6.jpg", 640, 308, Colour}, // stored 308 x 640
    {"jpeg/derived-ecg/ecg00021_gray.jpg", 640, 308, Grey},
    {"jpeg/derived-ecg/ecg00021_gray_progressive.jpg", 640, 308, Grey},
    {"jpeg/derived-ecg/ecg00021_progressive.jpg", 640, 308, Colour},
    {"jpeg/derived-ecg/ecg00021_q30.jpg", 640, 308, Colour},
    {"jpeg/derived-ecg/ecg00021_restart.jpg", 640, 308, Colour},
    {"ecg/ecg-image-kit/ecg00005.jpg", 2721, 2967, Colour},
    {"ecg/ecg-image-kit/ecg00008.jpg", 640, 480, Colour},
    {"ecg/ecg-image-kit/ecg00012.jpg", 3776, 1898, Colour},
    {"ecg/ecg-image-kit/ecg00020.jpg", 1182, 511, Colour},
    {"ecg/ecg-image-kit/ecg00024.jpg", 859, 544, Colour},
    {"ecg/ecg-image-kit/ecg00041.jpg", 1200, 632, Colour},
    {"ecg/ecg-image-kit/ecg00042.jpg", 1200, 643, Colour},
    {"ecg/derived/00001_lr-0_q90.jpg", 2200, 1700, Colour},
};

TEST(JpegFiles, OpenWithTheirFormatAndUprightSize)
{
    REQUIRE_SHARED_TESTDATA();
    for (const TFileCase& c : FileCases) {
        SCOPED_TRACE(c.Path);
        TBitmap bitmap;
        ASSERT_NO_THROW(bitmap = LoadJpegFile(SharedTestData(c.Path).string()));
        EXPECT_EQ(bitmap.Width(), c.Width);
        EXPECT_EQ(bitmap.Height(), c.Height);
        EXPECT_EQ(bitmap.PixelFormat(), c.Format);
        if (c.Format == Grey) {
            // Asserted before the loop, so that a shorter palette is not indexed past its end.
            ASSERT_EQ(bitmap.Palette().size(), 256u);
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(bitmap.Palette()[size_t(i)], (TPaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 0}));
        }
    }
}

struct TReferenceCase {
    const char* Jpeg;
    const char* Bmp; // djpeg's decode, in stored orientation
    int Turn;        // clockwise degrees from the stored orientation to the shown one
};

const TReferenceCase ReferenceCases[] = {
    {"libjpeg-turbo/testorig", "testorig", 0},
    {"libjpeg-turbo/testimgint", "testimgint", 0},
    {"libjpeg-turbo/testimgari", "testimgari", 0},
    {"libjpeg-turbo/testimgp", "testimgp", 0},
    {"libjpeg-turbo/testimgpa", "testimgpa", 0},
    {"libjpeg-turbo/testimggray", "testimggray", 0},
    {"pillow/hopper", "hopper", 0},
    {"pillow/hopper_gray", "hopper_gray", 0},
    {"pillow/hopper_orientation_6", "hopper_orientation_6", 90},
    {"pillow/pil_sample_cmyk", "pil_sample_cmyk", 0},
    {"pillow/pil_sample_rgb", "pil_sample_rgb", 0},
    {"derived-ecg/ecg00021_baseline_420", "ecg00021_baseline_420", 0},
    {"derived-ecg/ecg00021_gray", "ecg00021_gray", 0},
    {"derived-ecg/ecg00021_progressive", "ecg00021_progressive", 0},
    {"derived-ecg/ecg00021_arith", "ecg00021_arith", 0},
    {"derived-ecg/ecg00021_cmyk", "ecg00021_cmyk", 0},
    {"derived-ecg/ecg00021_exif_orientation6", "ecg00021_exif_orientation6", 90},
};

// The references come from the same libjpeg-turbo release with the same
// settings (accurate integer DCT, fancy upsampling), so every pixel agrees.
TEST(JpegFiles, PixelsEqualTheReferenceDecodes)
{
    REQUIRE_SHARED_TESTDATA();
    for (const TReferenceCase& c : ReferenceCases) {
        SCOPED_TRACE(c.Jpeg);
        const TBitmap bitmap = LoadJpegFile(SharedTestData(std::string("jpeg/") + c.Jpeg + ".jpg").string());
        const QImage reference(QString::fromStdString(
            SharedTestData(std::string("jpeg/reference-djpeg/") + c.Bmp + ".bmp").string()));
        // Without this, a missing reference would show up only as a difference of 256, like any
        // mismatch in size.
        ASSERT_FALSE(reference.isNull());
        // The reference is turned and our bitmap left as decoded, so an orientation the decoder
        // gets wrong counts as a difference.
        EXPECT_EQ(Compare(ToQImage(bitmap), Rotated(reference, c.Turn)).Max, 0);
    }
}

// The orientation files are the upright picture turned and encoded again,
// so they match it only within the loss of that second encoding.
TEST(JpegFiles, OrientationFilesStandLikeTheUprightPicture)
{
    REQUIRE_SHARED_TESTDATA();
    const QImage upright = ToQImage(LoadJpegFile(SharedTestData("jpeg/pillow/hopper.jpg").string()));
    for (const char* name : {"hopper_orientation_3", "hopper_orientation_6", "hopper_orientation_8"}) {
        SCOPED_TRACE(name);
        const QImage shown =
            ToQImage(LoadJpegFile(SharedTestData(std::string("jpeg/pillow/") + name + ".jpg").string()));
        const TDifference d = Compare(shown, upright);
        EXPECT_LT(d.Mean, 8.0) << d; // about 5 here
        // Turned any other way it is far off (a mean of about 75).
        for (int turn : {90, 180, 270})
            EXPECT_GT(Compare(Rotated(shown, turn), upright).Mean, 40.0) << turn;
    }
}

struct TRefusedCase {
    const char* Path;
    const char* Message;
};

TEST(JpegFiles, RefusedWithTheDecoderMessage)
{
    REQUIRE_SHARED_TESTDATA();
    const TRefusedCase cases[] = {
        {"jpeg/libjpeg-turbo/testorig12.jpg", "Unsupported JPEG data precision 12"},
        {"jpeg/libjpeg-turbo/monkey12.jpg", "Unsupported JPEG data precision 12"},
        // A partial picture would be digitized as if the chart ended there.
        {"jpeg/pillow/truncated_jpeg.jpg", "Premature end of JPEG file"},
        {"jpeg/libjpeg-turbo/testimg.bmp", "Not a JPEG file: starts with 0x42 0x4d"},
    };
    for (const TRefusedCase& c : cases) {
        SCOPED_TRACE(c.Path);
        // The whole text has to match. An unreadable file gives a different message, so a missing
        // fixture cannot pass for a refusal.
        EXPECT_EQ(DecodeError(ReadBytes(SharedTestData(c.Path))), c.Message);
    }
}

// ---- our own fixtures

TEST(JpegDecode, CodingsAndColourSpacesGiveTheSourcePicture)
{
    struct TCase {
        const char* Name;
        TEncoding Encoding;
        TPixelFormat Format;
    };
    const TCase cases[] = {
        {"baseline colour", Coding(TKind::Colour), Colour},
        {"progressive colour", Coding(TKind::Colour, true), Colour},
        {"arithmetic colour", Coding(TKind::Colour, false, true), Colour},
        {"greyscale", Coding(TKind::Grey), Grey},
        {"progressive greyscale", Coding(TKind::Grey, true), Grey},
        {"Adobe CMYK", Coding(TKind::Cmyk, false, false, true), Colour},
        {"plain CMYK", Coding(TKind::Cmyk, false, false, false), Colour},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBitmap bitmap = DecodeBytes(Encode(c.Encoding));
        EXPECT_EQ(bitmap.PixelFormat(), c.Format);
        // Quality 100 without subsampling: only rounding in the transforms.
        const TDifference d = Compare(ToQImage(bitmap), FixtureSource(c.Encoding));
        // The limit is far below what swapped channels would cause: at pixel (0, 0) red is 40 and
        // blue 220.
        EXPECT_LE(d.Max, 4) << d;
    }
}

TEST(JpegDecode, EveryExifOrientationInBothByteOrdersIsApplied)
{
    // The expected pixels come from a decoded fixture and not from the formula, so both sides
    // carry the same coding loss and must agree exactly.
    const QImage stored = ToQImage(DecodeBytes(Encode({})));
    for (bool little : {true, false}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << (little ? " II" : " MM"));
            TEncoding e;
            e.App1 = ExifBlock(orientation, little);
            const TBitmap shown = DecodeBytes(Encode(e));
            EXPECT_EQ(Compare(ToQImage(shown), AsShown(stored, orientation)).Max, 0);
        }
    }
}

TEST(JpegDecode, MalformedExifLeavesTheStoredOrientation)
{
    // Each would turn the picture (orientation 6) if it were read past its fault.
    auto broken = [](auto change) {
        // In little-endian order the low byte comes first, so changing one byte, such as b[24], is
        // enough to change a small value.
        std::vector<uint8_t> b = ExifBlock(6, true);
        change(b);
        return b;
    };
    // The offset b.size() - 7 is 25, which counted from byte 6 is byte 31, the last one, where a
    // 2-byte entry count no longer fits. The cut at 6 + 8 + 2 + 10 = 26 keeps the orientation
    // value but drops the last 2 of the entry's 12 bytes.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"no byte order", broken([](auto& b) { b[6] = b[7] = 'X'; })},
        {"not 42", broken([](auto& b) { b[8] = 43; })},
        {"IFD past the end", broken([](auto& b) { b[10] = b[11] = b[12] = b[13] = 0xFF; })},
        {"IFD at the last byte", broken([](auto& b) { b[10] = uint8_t(b.size() - 7); })},
        {"entry cut short", broken([](auto& b) { b.resize(6 + 8 + 2 + 10); })},
        {"entry count 0", broken([](auto& b) { b[14] = 0; })},
        {"value 0", broken([](auto& b) { b[24] = 0; })},
        {"value 9", broken([](auto& b) { b[24] = 9; })},
        {"not Exif", broken([](auto& b) { b[4] = 'X'; })},
        {"header only", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'}},
    };
    for (const auto& [name, app1] : cases) {
        SCOPED_TRACE(name);
        TEncoding e;
        e.App1 = app1;
        TBitmap bitmap;
        ASSERT_NO_THROW(bitmap = DecodeBytes(Encode(e)));
        // Orientation 6 would make the picture 22 x 37, so the size alone tells whether the
        // damaged block was obeyed.
        EXPECT_EQ(bitmap.Width(), FixtureWidth);
        EXPECT_EQ(bitmap.Height(), FixtureHeight);
    }
}

TEST(JpegDecode, FileCutAtAnyLengthFails)
{
    for (const TEncoding& e : {Coding(TKind::Colour), Coding(TKind::Colour, true), Coding(TKind::Grey, false, true)}) {
        const std::vector<uint8_t> whole = Encode(e);
        // If the whole file failed, the cut ones could fail for the same reason and the loop would
        // prove nothing.
        ASSERT_NO_THROW(DecodeBytes(whole));
        // Runs from the empty file to one that lacks just the second byte of its end-of-image
        // marker.
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(length);
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + ptrdiff_t(length));
            EXPECT_NE(DecodeError(cut), "");
        }
    }
}

TEST(JpegDecode, NonJpegInputGetsTheDecoderMessage)
{
    EXPECT_EQ(DecodeError({'B', 'M', 0x36, 0, 0, 0, 0, 0}), "Not a JPEG file: starts with 0x42 0x4d");
    // An empty vector may hand over a null pointer, so the length has to be looked at first.
    EXPECT_EQ(DecodeError({}), "Empty input file");
}

TEST(JpegDecode, HugeDeclaredSizeIsRefusedBeforeDecoding)
{
    struct TCase {
        TKind Kind;
        unsigned Width, Height;
    };
    // Pixel memory beyond the bound, which a few bytes of header can claim.
    const TCase cases[] = {{TKind::Colour, 30000, 30000}, {TKind::Colour, 65500, 65500}, {TKind::Grey, 40000, 30000}};
    // 30000 x 30000 in colour would need 2.7 billion bytes, and 40000 x 30000 in grey 1.2 billion.
    // 65500 is the longest side libjpeg takes, so that case tests the picture bound and not
    // libjpeg's own limit.
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        TEncoding e;
        e.Kind = c.Kind;
        EXPECT_EQ(DecodeError(WithDeclaredSize(Encode(e), c.Width, c.Height)), Msg::ImageTooLarge);
    }
}

TEST(JpegDecode, EndlessProgressionIsRefused)
{
    // A valid script with one scan per coefficient and bit: over 2000 scans.
    constexpr int FirstBit = 10; // the deepest point transform the encoder takes
    TEncoding e = Coding(TKind::Colour, true);
    // Each coefficient takes a first scan and 10 refinements; 11 scans for 64 coefficients of 3
    // components make 2112.
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 64; ++k) {
            // The last four numbers are the first and last coefficient of the band, then the
            // previous and the new bit position. A first scan has 0 as the previous one. Each
            // refinement must go on where the last stopped, 10 to 9 and so on down to 0, or the
            // encoder rejects the script.
            e.Script.push_back({1, {c}, k, k, 0, FirstBit});
            for (int al = FirstBit - 1; al >= 0; --al)
                e.Script.push_back({1, {c}, k, k, al + 1, al});
        }
    }
    EXPECT_EQ(DecodeError(Encode(e)), Msg::JpegTooManyScans);
}

// Every scan reads all the blocks of its components, whatever data it
// brings: 32 passes over the picture's blocks are allowed, more than
// encoders write. A colour scan of one component is a third of a pass.
TEST(JpegDecode, ScansMayReadThePictureThirtyTwoTimes)
{
    struct TCase {
        TKind Kind;
        int Scans;
        bool Opens;
    };
    const TCase cases[] = {
        {TKind::Grey, 32, true}, {TKind::Grey, 33, false}, {TKind::Colour, 32, true}, {TKind::Colour, 33, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << ComponentsOf(c.Kind) << " components, " << c.Scans << " passes");
        // One DC scan of all components, then for each component AC scans of
        // one coefficient and a last one of the rest of the band: as many
        // as make the passes, each a pass over one component's blocks.
        TEncoding e = Coding(c.Kind, true);
        const int components = ComponentsOf(c.Kind);
        // A progressive scan may hold several components only for the DC coefficient, so the AC
        // scans below take one each. Of the four indices listed, the first ones up to the
        // component count are used.
        e.Script.push_back({components, {0, 1, 2, 3}, 0, 0, 0, 0});
        // For 32 passes in colour, the DC scan is one pass and 31 AC scans for each of 3
        // components are 93 thirds, or 31 more. In grey it is simply 1 + 31 scans.
        const int bands = c.Scans - 1;
        // With 31 bands the scans take coefficients 1 to 30 singly and then 31 to 63 together.
        // Each coefficient is sent once and none is left out, so an incomplete picture cannot be
        // the reason for a refusal.
        for (int comp = 0; comp < components; ++comp)
            for (int k = 1; k <= bands; ++k)
                e.Script.push_back({1, {comp}, k, k == bands ? 63 : k, 0, 0});
        const std::string error = DecodeError(Encode(e));
        if (c.Opens)
            EXPECT_EQ(error, "");
        else
            EXPECT_EQ(error, Msg::JpegTooManyScans);
    }
}

TEST(JpegDecode, TheSizeIsReadFromTheFrameHeaderAlone)
{
    const std::vector<uint8_t> file = Encode(Coding(TKind::Colour, true));
    // The second length ends right behind the height and width, so the size must come out without
    // the component list or any coded data.
    for (const size_t length : {file.size(), SofSizeOffset(file) + 4}) {
        const auto size = JpegSizeOf(file.data(), length);
        ASSERT_TRUE(size) << length;
        EXPECT_EQ(size->Width, FixtureWidth);
        EXPECT_EQ(size->Height, FixtureHeight);
    }
    // Here the data stops just before the height, and below it holds the start-of-image marker
    // alone; both must give no size.
    EXPECT_FALSE(JpegSizeOf(file.data(), SofSizeOffset(file)));
    EXPECT_FALSE(JpegSizeOf(file.data(), 2));
}

TEST(JpegDecode, LoadJpegFileReadsTheWholeFile)
{
    const TTempFolder dir;
    const std::filesystem::path path = dir / "chart.jpg";
    const std::vector<uint8_t> bytes = Encode({});
    {
        // The enclosing block closes the stream, which writes out what is still buffered before
        // the file is read back.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const TBitmap bitmap = LoadJpegFile(path.string());
    // The original bytes are still in memory for the comparison, and the path, now without a file,
    // serves for the failing open below.
    std::filesystem::remove(path);
    EXPECT_EQ(Compare(ToQImage(bitmap), ToQImage(DecodeBytes(bytes))).Max, 0);
    const std::string error = ErrorOf([&] { LoadJpegFile(path.string()); });
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(error.rfind("Cannot open file \"", 0), 0u) << error;
}

TEST(JpegDecode, LooksLikeJpegWantsTheStartOfImageMarker)
{
    // The marker FF D8 alone is not enough: a third byte must be there and be FF, the start of the
    // next marker.
    const std::pair<std::vector<uint8_t>, bool> cases[] = {
        {{0xFF, 0xD8, 0xFF}, true}, {{0xFF, 0xD8, 0xFF, 0xE0, 0}, true}, {{0xFF, 0xD8}, false},
        {{0xFF, 0xD8, 0x00}, false}, {{'B', 'M', 0, 0}, false}, {{}, false}};
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(LooksLikeJpeg(bytes.data(), bytes.size()), expected);
}

} // namespace
