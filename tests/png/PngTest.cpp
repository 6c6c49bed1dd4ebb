// The PNG reader against Qt's (libpng) on files libspng writes in the test,
// one for each colour type, depth and interlacing a chart export may use,
// and on the real charts; cut files, and headers beyond the bounds.

#include "UErrors.h"
#include "UFileIO.h"
#include "UImageFile.h"
#include "UPng.h"
#include "UStrings.h"

#include "ErrorText.h"
#include "TestData.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <spng.h>
#include <zlib.h>

namespace {

using TBytes = std::vector<uint8_t>;

// Every pixel of our decode equals Qt's, composited over white as ours is.
void ExpectSameAsQt(const TBytes& file)
{
    // The ASSERT checks here return from this helper only, so a caller that loops over files goes
    // on to the next one.
    const TBitmap ours = DecodeImage(file.data(), file.size());
    QImage ref = QImage::fromData(file.data(), int(file.size()));
    ASSERT_FALSE(ref.isNull());
    // Brings every colour type and depth to 8-bit channels with alpha not multiplied in, which the
    // blend below relies on.
    ref = ref.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(ours.Width(), ref.width());
    ASSERT_EQ(ours.Height(), ref.height());
    ASSERT_EQ(ours.PixelFormat(), TPixelFormat::pf24bit);
    // Counted rather than checked pixel by pixel, so a wrong decode reports one number and not a
    // line for each pixel.
    int differing = 0;
    for (int y = 0; y < ref.height(); ++y) {
        const uint8_t* row = ours.ScanLineRead(y);
        for (int x = 0; x < ref.width(); ++x) {
            const QRgb p = ref.pixel(x, y);
            const int a = qAlpha(p);
            // Blends channel c over white, rounding to nearest through the 127. Alpha 255 gives c
            // back and alpha 0 gives 255; c = 100 at alpha 128 gives 255 - 19967 / 255 = 255 - 78
            // = 177. Our reader must round the same way, as the comparison has no tolerance.
            auto over = [a](int c) { return 255 - ((255 - c) * a + 127) / 255; };
            // Our 24-bit rows store blue, green, red.
            if (row[3 * x] != over(qBlue(p)) || row[3 * x + 1] != over(qGreen(p)) || row[3 * x + 2] != over(qRed(p)))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

// ---- files written by libspng

struct TPng {
    const char* Name;
    uint32_t Width, Height;
    uint8_t ColourType, Bits;
    bool Interlaced;
};

void PrintTo(const TPng& p, std::ostream* out) { *out << p.Name; }

// Samples per pixel; a grey value and a palette index both take one, through the default.
int Channels(uint8_t colourType)
{
    switch (colourType) {
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 1;
    }
}

// Rows in the file's own layout (samples packed from the high bit, 16-bit
// samples big-endian), with values that differ from sample to sample.
TBytes Samples(const TPng& p)
{
    const int channels = Channels(p.ColourType);
    // Rounded up to whole bytes, so each row starts on a fresh byte: 37 pixels of 4 bits are 148
    // bits and take 19 bytes.
    const size_t rowBytes = (size_t(p.Width) * channels * p.Bits + 7) / 8;
    TBytes raw(rowBytes * p.Height, 0);
    for (uint32_t y = 0; y < p.Height; ++y)
        for (uint32_t x = 0; x < p.Width; ++x)
            for (int c = 0; c < channels; ++c) {
                // The factor 263 carries the pattern past the low byte, so both halves of a 16-bit
                // sample vary. Pixel (1, 0) gives 38 * 263 = 9994, or 0x270A, of which an 8-bit
                // sample keeps 0x0A.
                const uint32_t v = (x * 37 + y * 101 + uint32_t(c) * 59 + (x * y) % 7) * 263;
                const size_t bit = (size_t(x) * channels + size_t(c)) * p.Bits;
                uint8_t* at = &raw[y * rowBytes + bit / 8];
                // Samples under 8 bits are shifted into place and ORed in, which needs the buffer
                // to start as zeros. At 4 bits, pixel 0 has bit % 8 = 0 and shift 4, the high
                // half; pixel 1 has bit 4 and shift 0, the low half.
                if (p.Bits == 16) {
                    at[0] = uint8_t(v >> 8);
                    at[1] = uint8_t(v);
                } else if (p.Bits == 8) {
                    *at = uint8_t(v);
                } else {
                    *at = uint8_t(*at | ((v & ((1u << p.Bits) - 1)) << (8 - p.Bits - bit % 8)));
                }
            }
    return raw;
}

TBytes Write(const TPng& p)
{
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    // Without this the encoder has no output to write to; it has to be set before encoding starts.
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = p.Width;
    ihdr.height = p.Height;
    ihdr.bit_depth = p.Bits;
    ihdr.color_type = p.ColourType;
    ihdr.interlace_method = p.Interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
    spng_set_ihdr(ctx, &ihdr);
    // An indexed file is invalid without a palette, so it is set before the image is encoded.
    if (p.ColourType == SPNG_COLOR_TYPE_INDEXED) {
        spng_plte plte{};
        spng_trns trns{};
        plte.n_entries = 1u << p.Bits;
        trns.n_type3_entries = plte.n_entries / 2; // the first half of the entries partly transparent
        for (uint32_t i = 0; i < plte.n_entries; ++i) {
            plte.entries[i] = {uint8_t(i * 53), uint8_t(i * 97 + 11), uint8_t(255 - i * 29), 255};
            // Alpha wraps at 256: entry 0 is fully transparent, entry 6 has 240 and entry 7 has
            // 280 - 256 = 24. Entries past the transparent half count as opaque.
            if (i < trns.n_type3_entries)
                trns.type3_alpha[i] = uint8_t(i * 40);
        }
        spng_set_plte(ctx, &plte);
        spng_set_trns(ctx, &trns);
    }
    const TBytes raw = Samples(p);
    // Finalizing also writes the closing chunk, so this one call makes a complete file.
    const int encoded = spng_encode_image(ctx, raw.data(), raw.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    int error = 0;
    // Taking the buffer passes its ownership to us: it outlives the context and must be released
    // with free.
    void* buffer = spng_get_png_buffer(ctx, &size, &error);
    spng_ctx_free(ctx);
    EXPECT_EQ(encoded, 0) << spng_strerror(encoded);
    // A failed encode may leave a null buffer; the size is then taken as 0 and the result is an
    // empty file.
    TBytes file(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + (buffer ? size : 0));
    std::free(buffer);
    return file;
}

class PngForms : public testing::TestWithParam<TPng> {};

TEST_P(PngForms, MatchQtsReader)
{
    const TBytes file = Write(GetParam());
    ASSERT_TRUE(LooksLikePng(file.data(), file.size()));
    ExpectSameAsQt(file);
}

// The odd 37 x 23 makes packed rows end inside a byte: at 1 bit the fifth byte holds only 5
// pixels. These names go to GoogleTest unchanged, so they must stay alphanumeric and unique.
INSTANTIATE_TEST_SUITE_P(Written, PngForms,
    testing::Values(TPng{"Rgb8", 37, 23, SPNG_COLOR_TYPE_TRUECOLOR, 8, false},
        TPng{"Rgba8Interlaced", 37, 23, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, true},
        TPng{"Rgba16", 37, 23, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 16, false},
        TPng{"Grey16Interlaced", 37, 23, SPNG_COLOR_TYPE_GRAYSCALE, 16, true},
        TPng{"GreyAlpha8Interlaced", 37, 23, SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, 8, true},
        TPng{"Grey1", 37, 23, SPNG_COLOR_TYPE_GRAYSCALE, 1, false},
        TPng{"Palette4Transparent", 37, 23, SPNG_COLOR_TYPE_INDEXED, 4, false},
        TPng{"Palette8TransparentInterlaced", 37, 23, SPNG_COLOR_TYPE_INDEXED, 8, true},
        // Narrower than some passes: those passes hold no pixels.
        TPng{"Rgb8Interlaced3x2", 3, 2, SPNG_COLOR_TYPE_TRUECOLOR, 8, true},
        TPng{"Rgb8Interlaced1x1", 1, 1, SPNG_COLOR_TYPE_TRUECOLOR, 8, true}),
    [](const testing::TestParamInfo<TPng>& info) { return std::string(info.param.Name); });

TEST(Png, RealChartsMatchAnIndependentReader)
{
    REQUIRE_SHARED_TESTDATA();
    // A 3-colour palette file, an RGBA export and an RGB photo-like scan.
    for (const char* name : {"ecg/paper-ecg/fullScan.png", "ecg/truth/dc002.png", "ecg/truth/dc004.png"}) {
        SCOPED_TRACE(name);
        ExpectSameAsQt(ReadFileBytes(SharedTestData(name).string()));
    }
}

// ---- refusals

std::string ErrorOfBytes(const TBytes& bytes)
{
    // A successful decode gives an empty text, so comparing with a message also proves that the
    // bytes were refused.
    return ErrorOf([&] { DecodeImage(bytes.data(), bytes.size()); });
}

TEST(Png, CutFilesAreRefused)
{
    for (const bool interlaced : {false, true}) {
        const TBytes whole = Write({"cut", 300, 200, SPNG_COLOR_TYPE_TRUECOLOR, 8, interlaced});
        for (const double keep : {0.02, 0.3, 0.6, 0.99}) {
            SCOPED_TRACE(testing::Message() << (interlaced ? "interlaced, " : "") << keep * 100 << "% kept");
            const TBytes cut(whole.begin(), whole.begin() + long(double(whole.size()) * keep));
            const std::string error = ErrorOfBytes(cut);
            // Where the cut falls decides which check notices it first, so either text is
            // accepted; an empty one, meaning a decode that went through, is not.
            EXPECT_TRUE(error == Msg::PngIncomplete || StartsWith(error, "PNG image is not valid: ")) << error;
        }
    }
    // Bytes without a PNG signature must be reported as an unknown format and not as a damaged
    // PNG.
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(ErrorOfBytes(text), Msg::UnknownImageFormat);
}

// The signature and a header chunk with its checksum, nothing after it.
TBytes HeaderOnly(uint32_t width, uint32_t height, bool goodChecksum = true)
{
    // After the 8 signature bytes come the chunk's length, 13, and its type; the 13 are two 4-byte
    // sizes, high byte first, and the 5 bytes appended below.
    TBytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(uint8_t(v >> shift));
    file.insert(file.end(), {8, SPNG_COLOR_TYPE_TRUECOLOR, 0, 0, 0});
    // The checksum covers type and data but not the length: 4 + 13 = 17 bytes, starting at 8 + 4 =
    // 12.
    uint32_t crc = uint32_t(crc32(0, &file[12], 17));
    if (!goodChecksum)
        crc ^= 1;
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(uint8_t(crc >> shift));
    return file;
}

TEST(Png, HostileHeadersAreRefusedBeforeDecoding)
{
    // One side too long, then 400 million pixels from shorter sides, then sides whose product, 4 *
    // 10^18, would wrap in 32 bits. No image data follows the header, so the refusal has to come
    // from the sizes alone.
    EXPECT_EQ(ErrorOfBytes(HeaderOnly(70000, 1)), Msg::ImageTooLarge);
    EXPECT_EQ(ErrorOfBytes(HeaderOnly(20000, 20000)), Msg::ImageTooLarge);
    EXPECT_EQ(ErrorOfBytes(HeaderOnly(2000000000, 2000000000)), Msg::ImageTooLarge);
    EXPECT_TRUE(StartsWith(ErrorOfBytes(HeaderOnly(100, 100, false)), "PNG image is not valid: "));
    // Within the bounds, the missing image data is what is wrong.
    EXPECT_EQ(ErrorOfBytes(HeaderOnly(100, 100)), Msg::PngIncomplete);
}

} // namespace
