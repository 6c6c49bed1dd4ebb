// The TIFF reader against files that libtiff writes in the test: each
// colour model, depth, compression and layout a scanner or fax program
// writes, compared pixel by pixel with the samples written; cut files, and
// headers that claim more than the bounds allow.

#include "UTiff.h"

#include "ErrorText.h"
#include "TestData.h"
#include "TiffWriter.h"
#include "UBitmap.h"
#include "UImageFile.h"
#include "UStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<uint8_t>;

// Samples that change from pixel to pixel and from channel to channel;
// 16-bit samples are multiples of 257, so that they stand for one 8-bit
// value exactly.
std::function<uint32_t(uint32_t, uint32_t, uint16_t)> Noise(uint16_t bits)
{
    // For pixel (1, 2) of channel 1 the sum is 37 + 202 + 59 + 2 = 300, so v is 44: 11308 as 16
    // bits, 2 as 4 bits. Shallow samples keep the top bits, so they stay in range for the depth.
    // The term with x * y keeps the steps between neighbours from being constant.
    return [bits](uint32_t x, uint32_t y, uint16_t s) -> uint32_t {
        const uint32_t v = (x * 37 + y * 101 + s * 59 + (x * y) % 7) & 255;
        if (bits == 16)
            return v * 257;
        return v >> (8 - bits);
    };
}

// A gentle ramp, for lossy coding: below 256 up to 64 x 48.
uint32_t Ramp(uint32_t x, uint32_t y, uint16_t s) { return x * 2 + y + s * 30; }

std::vector<uint16_t> Colormap(uint16_t bits)
{
    // TIFF keeps the colour map as three runs, first the reds, then the greens and the blues, each
    // with one entry per sample value. Entry 1 is 53, 108, 226, each times 257.
    const size_t n = size_t(1) << bits;
    std::vector<uint16_t> map(3 * n);
    for (size_t i = 0; i < n; ++i) {
        map[i] = uint16_t(((i * 53) & 255) * 257);
        map[n + i] = uint16_t(((i * 97 + 11) & 255) * 257);
        // For i of 9 and up the subtraction wraps below zero, but the mask still gives the value
        // modulo 256: i = 9 gives -6, which is 250.
        map[2 * n + i] = uint16_t(((255 - i * 29) & 255) * 257);
    }
    return map;
}

// The common start of the cases; fields not set here keep the defaults of TTiffPicture. Sample and
// Colormap are made for this bit depth, so a caller that changes Bits later must replace them as
// well.
TTiffPicture Picture(uint16_t bits, uint16_t samples, uint16_t photometric, uint16_t compression)
{
    TTiffPicture p;
    // An odd width makes rows of 1, 2 and 4 bits end inside a byte: 41 pixels of one bit take 6
    // bytes, with 7 bits of padding.
    p.Width = 41;
    p.Height = 23;
    p.Bits = bits;
    p.Samples = samples;
    p.Photometric = photometric;
    p.Compression = compression;
    p.Sample = Noise(bits);
    if (photometric == PHOTOMETRIC_PALETTE)
        p.Colormap = Colormap(bits);
    return p;
}

struct TRgb {
    int R, G, B;
};

// Scales a sample so that the highest value of its depth becomes 255: a 4-bit 2 gives 2 * 255 / 15
// = 34, and a set single bit gives 255. Division by 257 undoes the 16-bit form of Noise exactly.
int To8(const TTiffPicture& p, uint32_t v) { return p.Bits == 16 ? int(v / 257) : int(v * 255 / ((1u << p.Bits) - 1)); }

// What the pixel at column x, row y of the upright picture shows.
TRgb Expected(const TTiffPicture& p, uint32_t x, uint32_t y)
{
    // Sample is asked by stored row, and a bottom-up file stores the lowest row first: with 23
    // rows, upright row 0 is stored row 22. Other orientations are taken as top-down, so a case
    // with one of them needs its own mapping here.
    const bool bottomUp = p.Orientation == ORIENTATION_BOTLEFT;
    const uint32_t row = bottomUp ? p.Height - 1 - y : y;
    auto sample = [&](uint16_t s) { return p.Sample(x, row, s); };
    switch (p.Photometric) {
    case PHOTOMETRIC_MINISBLACK: {
        const int g = To8(p, sample(0));
        return {g, g, g};
    }
    case PHOTOMETRIC_MINISWHITE: {
        // Zero is white in this model, so the scaled sample is turned over.
        const int g = 255 - To8(p, sample(0));
        return {g, g, g};
    }
    case PHOTOMETRIC_SEPARATED: { // ink, not light: what the paper keeps of white
        // Black ink limits what the other inks can leave: with K = 51, k is 204, and C = 102
        // leaves 204 * 153 / 255 = 122 of red, the fraction being cut off.
        const int k = 255 - To8(p, sample(3));
        auto light = [&](uint16_t s) { return k * (255 - To8(p, sample(s))) / 255; };
        return {light(0), light(1), light(2)};
    }
    case PHOTOMETRIC_PALETTE: {
        // The sample is an index and is used unscaled; n steps from the reds to the greens and
        // then to the blues.
        const size_t n = size_t(1) << p.Bits, i = sample(0);
        return {p.Colormap[i] / 257, p.Colormap[n + i] / 257, p.Colormap[2 * n + i] / 257};
    }
    // RGB and the YCbCr case both come here: the JPEG picture is compared with its samples taken
    // as red, green and blue.
    default: {
        TRgb c{To8(p, sample(0)), To8(p, sample(1)), To8(p, sample(2))};
        if (p.UnassociatedAlpha) {
            const double a = To8(p, sample(3)) / 255.0;
            // Blends with a white background: a value of 100 with alpha 51 gives 255 - 155 * 0.2 =
            // 224, and alpha 0 gives pure white whatever the colour.
            auto over = [a](int v) { return int(std::lround(255 - (255 - v) * a)); };
            c = {over(c.R), over(c.G), over(c.B)};
        }
        return c;
    }
    }
}

struct TCase {
    const char* Name;
    TTiffPicture Picture;
    int Tolerance = 0;          // per channel
    double MeanTolerance = 0;   // of the mean absolute difference, for lossy coding
};

// Works on its own copy of the picture and returns it, so a variant can be written as one
// expression inside the list of cases.
TTiffPicture With(TTiffPicture p, const std::function<void(TTiffPicture&)>& change)
{
    change(p);
    return p;
}

TCase Case(const char* name, TTiffPicture p, int tolerance = 0, double mean = 0) { return {name, std::move(p), tolerance, mean}; }

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TCase;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const TCase& c, std::ostream* out) { *out << c.Name; }

// The names become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
std::vector<TCase> Cases()
{
    using P = TTiffPicture&;
    return {
        Case("Grey8", Picture(8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE)),
        Case("Grey8MinIsWhiteLzwShortLastStrip",
            With(Picture(8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW), [](P p) { p.RowsPerStrip = 5; })),
        Case("Grey16DeflatePredictor",
            With(Picture(16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE), [](P p) { p.Predictor = PREDICTOR_HORIZONTAL; })),
        Case("Grey4PackBits", Picture(4, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS)),
        Case("Grey2MinIsWhite", Picture(2, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW)),
        Case("Bilevel", Picture(1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE)),
        Case("BilevelMinIsWhiteG4", Picture(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4)),
        // Bits in reversed order, as fax programs store them.
        Case("BilevelMinIsWhiteG3ReversedBits",
            With(Picture(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3), [](P p) { p.FillOrder = FILLORDER_LSB2MSB; })),
        Case("BilevelModifiedHuffman", Picture(1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTRLE)),
        Case("BilevelPackBits", Picture(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS)),
        Case("Palette8PackBits", Picture(8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS)),
        Case("Palette4Lzw", Picture(4, 1, PHOTOMETRIC_PALETTE, COMPRESSION_LZW)),
        Case("Rgb8LzwPredictorStrips", With(Picture(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW), [](P p) {
            p.Predictor = PREDICTOR_HORIZONTAL;
            // 23 rows give strips of 7, 7, 7 and 2 rows, so the last one is short.
            p.RowsPerStrip = 7;
        })),
        Case("Rgb16Deflate", Picture(16, 3, PHOTOMETRIC_RGB, COMPRESSION_DEFLATE)),
        Case("RgbaOverWhite",
            With(Picture(8, 4, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE), [](P p) { p.UnassociatedAlpha = true; }), 1),
        Case("Cmyk8", Picture(8, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_LZW), 1),
        Case("Rgb8PlanesApart", With(Picture(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW), [](P p) {
            // Each channel has its own strips: 23 rows in strips of 8 make three per channel, nine
            // in all, which the reader must bring together into pixels.
            p.Planar = PLANARCONFIG_SEPARATE;
            p.RowsPerStrip = 8;
        })),
        // Partial tiles on the right and at the bottom.
        Case("Rgb8Tiled", With(Picture(8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE), [](P p) {
            // At 41 x 37 the picture needs 3 x 3 tiles; those on the right hold 9 columns of it
            // and those at the bottom 5 rows, and the rest of each is padding that must not show.
            p.Height = 37;
            p.TileSide = 16;
        })),
        Case("Grey8MinIsWhiteTiled", With(Picture(8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW), [](P p) {
            // Three tiles across, the last with 6 columns in use, and a picture of 23 rows that is
            // lower than a single tile.
            p.Width = 70;
            p.TileSide = 32;
        })),
        Case("Rgb8StoredBottomUp", With(Picture(8, 3, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS), [](P p) {
            // The flip has to work across strips as well as inside them: 23 rows in fours make six
            // strips, the last with 3 rows.
            p.Orientation = ORIENTATION_BOTLEFT;
            p.RowsPerStrip = 4;
        })),
        Case("Rgb8DirectoryFirst", With(Picture(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW), [](P p) {
            p.DirectoryFirst = true;
            p.RowsPerStrip = 6;
        })),
        Case("BigTiffGrey8", With(Picture(8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_ADOBE_DEFLATE), [](P p) {
            // BigTIFF has 64-bit offsets and a different header, so this case covers the other
            // directory layout; the strips hold 9, 9 and 5 rows.
            p.Big = true;
            p.RowsPerStrip = 9;
        })),
        // Lossy: held to a small mean difference.
        Case("YCbCrJpeg", With(Picture(8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG), [](P p) {
            // Ramp reaches 63 * 2 + 47 + 60 = 233 at this size; a much larger picture would pass
            // 255 and no longer fit 8 bits. JPEG in TIFF needs strip heights that match its coding
            // blocks, which 16 rows do even with chroma halved vertically.
            p.Width = 64;
            p.Height = 48;
            p.RowsPerStrip = 16;
            p.Sample = Ramp;
        }), 24, 3.0),
    };
}

class TiffRead : public testing::TestWithParam<TCase> {};

TEST_P(TiffRead, GivesThePixelsWritten)
{
    const TCase& c = GetParam();
    const TTiffPicture& p = c.Picture;
    const TBytes file = WriteTiff(p);
    // The checks up to the pixel format are ASSERTs because the loops below index the rows by the
    // written size and by three bytes a pixel; going on after a mismatch could read outside the
    // bitmap.
    ASSERT_TRUE(LooksLikeTiff(file.data(), file.size()));
    const TBitmap picture = DecodeTiff(file.data(), file.size());
    ASSERT_EQ(picture.Width(), int32_t(p.Width));
    ASSERT_EQ(picture.Height(), int32_t(p.Height));
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_TRUE(picture.TopDown());
    int beyond = 0;
    double total = 0;
    std::string first;
    for (uint32_t y = 0; y < p.Height; ++y) {
        const uint8_t* row = picture.ScanLineRead(int32_t(y));
        for (uint32_t x = 0; x < p.Width; ++x) {
            const TRgb want = Expected(p, x, y);
            // A 24-bit row holds blue, green, red, so red is at 3 * x + 2.
            const int got[3] = {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
            const int wanted[3] = {want.R, want.G, want.B};
            for (int k = 0; k < 3; ++k) {
                const int d = std::abs(got[k] - wanted[k]);
                total += d;
                // The counter is raised only when the difference is beyond the tolerance, so
                // beyond counts every such channel value while the text describes the first one
                // only.
                if (d > c.Tolerance && beyond++ == 0)
                    first = "first at " + std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(k) +
                            ": " + std::to_string(got[k]) + " for " + std::to_string(wanted[k]);
            }
        }
    }
    EXPECT_EQ(beyond, 0) << first;
    // The mean is taken over all channel values, 41 * 23 * 3 = 2829 for a picture of the common
    // size. It catches a slight shift of the whole picture that stays within the tolerance of each
    // pixel.
    EXPECT_LE(total / (3.0 * p.Width * p.Height), c.MeanTolerance);
}

INSTANTIATE_TEST_SUITE_P(Forms, TiffRead, testing::ValuesIn(Cases()),
    [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

// A file cut anywhere is refused with libtiff's reason, and libtiff prints
// nothing of its own.
TEST(TiffRefusal, CutFilesAreRefused)
{
    for (const uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS,
             COMPRESSION_CCITTFAX4, COMPRESSION_JPEG}) {
        // Group 4 codes only bilevel pictures, so depth, channels and colour model change together
        // with it.
        const bool bilevel = compression == COMPRESSION_CCITTFAX4;
        TTiffPicture p = Picture(bilevel ? 1 : 8, bilevel ? 1 : 3, bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB, compression);
        p.Width = 200;
        p.Height = 160;
        p.RowsPerStrip = 16;
        // The samples stay those of Noise although JPEG is lossy: only the refusal is looked at,
        // never the pixels.
        if (compression == COMPRESSION_JPEG)
            p.Photometric = PHOTOMETRIC_YCBCR;
        // The place of the directory decides what a cut removes: stored last, it is lost with
        // every cut; stored first, it can survive and describe pixel data that is no longer there.
        for (const bool directoryFirst : {true, false}) {
            p.DirectoryFirst = directoryFirst;
            const TBytes whole = WriteTiff(p);
            for (const double keep : {0.02, 0.5, 0.9}) {
                SCOPED_TRACE(testing::Message() << "compression " << compression << (directoryFirst ? ", directory first" : "")
                                                << ", " << keep * 100 << "% kept");
                const TBytes cut(whole.begin(), whole.begin() + long(double(whole.size()) * keep));
                // Each capture must be ended by GetCapturedStderr before the next one starts, or
                // GoogleTest aborts. By default libtiff prints its errors to stderr, so the
                // captured text must be empty.
                testing::internal::CaptureStderr();
                const std::string error = ErrorOf([&] { DecodeTiff(cut.data(), cut.size()); });
                EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
                // Only the start is compared, since the reason that follows depends on the codec
                // and on where the cut falls.
                EXPECT_TRUE(StartsWith(error, "TIFF image is not valid: ")) << error;
            }
        }
    }
}

// A little-endian TIFF of one directory, written field by field: headers
// that libtiff's own writer would not make. SHORT fields are type 3, LONG
// fields type 4; arrays that do not fit in a field follow the directory.
struct TField {
    uint16_t Tag;
    uint16_t Type;
    std::vector<uint32_t> Values;
};

TBytes HandMade(std::vector<TField> fields)
{
    // TIFF wants the entries of a directory in ascending order of tag; sorting here lets callers
    // list or append them in any order.
    std::sort(fields.begin(), fields.end(), [](const TField& a, const TField& b) { return a.Tag < b.Tag; });
    // The header: II for little-endian, the number 42, and the offset of the directory, 8,
    // directly after these eight bytes.
    TBytes out = {'I', 'I', 42, 0, 8, 0, 0, 0};
    TBytes tail;
    auto put = [](TBytes& to, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to.push_back(uint8_t(v >> (8 * i)));
    };
    // Where the arrays begin: header, entry count, 12 bytes an entry and the offset of the next
    // directory. Nine fields give 8 + 2 + 108 + 4 = 122. It must match what the loop writes, or
    // the offsets in the entries point to the wrong bytes.
    const size_t tailAt = 8 + 2 + 12 * fields.size() + 4;
    put(out, uint32_t(fields.size()), 2);
    for (const TField& f : fields) {
        const int size = f.Type == 3 ? 2 : 4;
        put(out, f.Tag, 2);
        put(out, f.Type, 2);
        put(out, uint32_t(f.Values.size()), 4);
        TBytes values;
        for (uint32_t v : f.Values)
            put(values, v, size);
        // Up to four bytes stand in the entry itself, padded with zeros: two SHORTs fit. The three
        // bit depths of an RGB picture take 6 bytes and go to the tail, with their offset in the
        // entry.
        if (values.size() <= 4) {
            values.resize(4, 0);
            out.insert(out.end(), values.begin(), values.end());
        } else {
            put(out, uint32_t(tailAt + tail.size()), 4);
            tail.insert(tail.end(), values.begin(), values.end());
        }
    }
    // A zero offset for the next directory ends the chain.
    put(out, 0, 4);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// The fields of a grey picture in one strip; `more` adds or replaces fields.
TBytes GreyHeader(uint32_t width, uint32_t height, std::vector<TField> more = {})
{
    // No pixels are stored: the strip offset 8 is that of the directory itself, and its length is
    // just width * height. So a file of some hundred bytes can claim 900 million pixels, a number
    // that still fits 32 bits.
    std::vector<TField> fields = {{256, 4, {width}}, {257, 4, {height}}, {258, 3, {8}}, {259, 3, {1}}, {262, 3, {1}},
        {273, 4, {8}}, {277, 3, {1}}, {278, 4, {height}}, {279, 4, {width * height}}};
    for (const TField& m : more) {
        // A field given in more takes the place of the default with the same tag, so that no tag
        // appears twice in the directory.
        auto same = std::find_if(fields.begin(), fields.end(), [&](const TField& f) { return f.Tag == m.Tag; });
        if (same != fields.end())
            *same = m;
        else
            fields.push_back(m);
    }
    return HandMade(fields);
}

TEST(TiffRefusal, HostileHeadersAreRefusedBeforeDecoding)
{
    struct THostile {
        const char* Name;
        TBytes File;
        std::string Error;
    };
    // One tile across and 60000 / 8192, rounded up to 8, down. The picture has only 960000 pixels,
    // but one RGB tile decodes to 8192 * 8192 * 3 bytes, about 201 million, so a limit on the
    // picture's size alone would not catch it.
    const std::vector<uint32_t> eightTiles(8, 8);
    // Each file breaks one bound: 70000 x 2 has few pixels but a long side, while 30000 x 30000
    // has sides within the limit but too many pixels. The last file is eight bytes long and places
    // its directory at 0x7FFFFFFF.
    const std::vector<THostile> hostile = {
        {"a side above 65535", GreyHeader(70000, 2), Msg::ImageTooLarge},
        {"900 million pixels", GreyHeader(30000, 30000), Msg::ImageTooLarge},
        {"tiles of 8192 x 8192 on a picture 16 wide",
            HandMade({{256, 4, {16}}, {257, 4, {60000}}, {258, 3, {8, 8, 8}}, {259, 3, {1}}, {262, 3, {2}},
                {277, 3, {3}}, {322, 4, {8192}}, {323, 4, {8192}}, {324, 4, eightTiles}, {325, 4, eightTiles}}),
            Msg::ImageTooLarge},
        {"a codec outside the scanners' set", GreyHeader(16, 16, {{259, 3, {COMPRESSION_LZMA}}}),
            "TIFF image compression LZMA is not supported"},
        {"floating-point samples", GreyHeader(16, 16, {{258, 3, {32}}, {339, 3, {SAMPLEFORMAT_IEEEFP}}}),
            "TIFF image is not supported: "},
        {"pixel data beyond the end", GreyHeader(16, 16, {{273, 4, {1000000}}}), "TIFF image is not valid: "},
        {"a strip of 4 GB", GreyHeader(16, 16, {{279, 4, {0xFFFFFFF0u}}}), "TIFF image is not valid: "},
        {"no pixels", GreyHeader(0, 0), "TIFF image is not valid: "},
        {"a header and nothing else", {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F}, "TIFF image is not valid: "},
    };
    for (const THostile& h : hostile) {
        SCOPED_TRACE(h.Name);
        testing::internal::CaptureStderr();
        const std::string error = ErrorOf([&] { DecodeTiff(h.File.data(), h.File.size()); });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Error is compared as the start of the message, because some refusals go on with a reason
        // that is not fixed here.
        EXPECT_TRUE(StartsWith(error, h.Error)) << error;
    }
}

// The memory gate of a batch sizes each chart from its first bytes.
TEST(TiffRead, TheSizeComesFromTheFirstBytesWhereTheDirectoryIs)
{
    // Uncompressed pixels make the file size certain: 300 * 200 * 3 = 180000 bytes, so a directory
    // written after them cannot lie within the first 4096.
    TTiffPicture p = Picture(8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE);
    p.Width = 300;
    p.Height = 200;
    p.RowsPerStrip = 10;
    for (const bool directoryFirst : {true, false}) {
        SCOPED_TRACE(directoryFirst ? "directory first" : "directory last");
        p.DirectoryFirst = directoryFirst;
        const TBytes file = WriteTiff(p);
        const auto whole = PeekPictureSize(file.data(), file.size());
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->Width, 300);
        EXPECT_EQ(whole->Height, 200);
        const auto head = PeekPictureSize(file.data(), 4096);
        // With the directory out of reach the answer must be no size at all, not a wrong one.
        EXPECT_EQ(head.has_value(), directoryFirst);
    }
}

// The largest picture the bounds allow still opens: 65535 x 1 and a
// tall strip of 1 x 65535, both sides at the limit.
TEST(TiffRead, SidesAtTheBoundOpen)
{
    for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{65535, 1}, {1, 65535}}) {
        TTiffPicture p = Picture(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
        p.Width = w;
        p.Height = h;
        // The tall picture gets 64 strips, the last with 1023 rows; for the wide one a strip is
        // higher than the whole picture.
        p.RowsPerStrip = 1024;
        const TBytes file = WriteTiff(p);
        const TBitmap picture = DecodeImage(file.data(), file.size());
        EXPECT_EQ(picture.Width(), int32_t(w));
        EXPECT_EQ(picture.Height(), int32_t(h));
        // The last pixel of the last row is reached only if the whole picture was placed
        // correctly. It is black or white, so its blue byte stands for all three.
        const TRgb last = Expected(p, w - 1, h - 1);
        EXPECT_EQ(picture.ScanLineRead(int32_t(h - 1))[3 * (w - 1)], last.B);
    }
}

// A real chart, as the PNG reader gives it, stored as a scanner would
// store it: in LZW strips, in Deflate tiles, and as a bilevel fax.
TEST(TiffRead, ARealChartComesBackAsStored)
{
    REQUIRE_SHARED_TESTDATA();
    const std::string name = SharedTestData("ecg/truth/dc002.png").string();
    const TBitmap chart = LoadImageFile(name);
    auto channel = [&chart](uint32_t x, uint32_t y, uint16_t s) -> uint32_t {
        // Sample channel 0 is red and the bitmap stores blue first, so the index runs backwards
        // from 2.
        return chart.ScanLineRead(int32_t(y))[3 * x + 2 - s];
    };
    auto ink = [&chart](uint32_t x, uint32_t y) {
        const uint8_t* p = chart.ScanLineRead(int32_t(y)) + 3 * x;
        // A pixel counts as ink when its channels add up to less than 480, a mean below 160.
        return p[0] + p[1] + p[2] < 3 * 160;
    };
    TTiffPicture p = Picture(8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW);
    p.Width = uint32_t(chart.Width());
    p.Height = uint32_t(chart.Height());
    // The order matters, since p is carried from one round to the next: the tile round only
    // changes the compression and the tile side, and these stay set until the fax round replaces p
    // as a whole.
    for (const char* form : {"LZW strips", "Deflate tiles", "Group 4"}) {
        SCOPED_TRACE(form);
        const bool fax = std::string(form) == "Group 4";
        p.Sample = channel;
        p.RowsPerStrip = 16;
        if (std::string(form) == "Deflate tiles") {
            p.Compression = COMPRESSION_ADOBE_DEFLATE;
            p.TileSide = 256;
        }
        if (fax) {
            p = Picture(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
            p.Width = uint32_t(chart.Width());
            p.Height = uint32_t(chart.Height());
            // The model is min-is-white, so 1 is written for ink and must come back as black.
            p.Sample = [&](uint32_t x, uint32_t y, uint16_t) -> uint32_t { return ink(x, y) ? 1 : 0; };
        }
        const TBytes file = WriteTiff(p);
        const TBitmap back = DecodeImage(file.data(), file.size());
        ASSERT_EQ(back.Width(), chart.Width());
        ASSERT_EQ(back.Height(), chart.Height());
        int differing = 0;
        for (int32_t y = 0; y < chart.Height(); ++y) {
            const uint8_t* a = chart.ScanLineRead(y);
            const uint8_t* b = back.ScanLineRead(y);
            for (int32_t x = 0; x < chart.Width(); ++x) {
                // A fax keeps only ink or paper, so the test is whether black appears exactly
                // where the chart has ink; the other forms are lossless and must give back all
                // three bytes.
                const bool same = fax ? (b[3 * x] == 0) == ink(uint32_t(x), uint32_t(y))
                                      : std::equal(a + 3 * x, a + 3 * x + 3, b + 3 * x);
                differing += !same;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
