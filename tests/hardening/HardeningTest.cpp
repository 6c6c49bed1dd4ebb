// Damaged files that look whole from outside: a JPEG whose coded data is
// broken or stops early although the file ends properly, and an RLE bitmap
// whose stream its own header cuts short. Also large turned photos, which
// are turned tile by tile.

#include "ErrorText.h"
#include "TestJpeg.h"
#include "UBmpFile.h"
#include "UErrors.h"
#include "UImageFile.h"
#include "UJpeg.h"
#include "UPng.h"
#include "UStrings.h"

#include <gtest/gtest.h>

#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

using TBytes = std::vector<uint8_t>;

// The error text of an action; empty when it raises none.
// ---- JPEG

constexpr int Side = 64; // four rows of 16-line MCUs at 4:2:0

struct TCoding {
    bool Progressive = false;
    unsigned RestartMcus = 0; // MCUs per restart interval; 0 writes no restart markers
    JDIMENSION Width = Side, Height = Side;
    TBytes App1;
};

TBytes Encode(const TCoding& coding)
{
    TTestJpeg j;
    j.Width = coding.Width;
    j.Height = coding.Height;
    j.Progressive = coding.Progressive;
    j.RestartMcus = coding.RestartMcus;
    j.App1 = coding.App1;
    return EncodeTestJpeg(j);
}

// The markers of a file in order, with their offsets: segments are skipped
// by their length (their payload may hold any bytes), coded data byte by
// byte, where 0xFF is always followed by 0 or a marker code.
std::vector<std::pair<size_t, uint8_t>> Markers(const TBytes& b)
{
    std::vector<std::pair<size_t, uint8_t>> found;
    size_t i = 2;
    while (i + 3 < b.size() && b[i] == 0xFF) {
        const uint8_t code = b[i + 1];
        found.emplace_back(i, code);
        i += 2 + size_t(b[i + 2] << 8 | b[i + 3]);
        if (code != 0xDA)
            continue;
        for (; i + 1 < b.size(); ++i)
            if (b[i] == 0xFF && b[i + 1] != 0) {
                if (b[i + 1] < 0xD0 || b[i + 1] > 0xD7)
                    break;
                found.emplace_back(i, b[i + 1]);
            }
    }
    return found;
}

// Where the n-th marker (1 the first) whose code passes starts.
size_t MarkerAt(const TBytes& b, const std::function<bool(uint8_t)>& code, int n = 1)
{
    for (const auto& [at, c] : Markers(b))
        if (code(c) && --n == 0)
            return at;
    ADD_FAILURE() << "marker not found";
    return b.size();
}

bool IsScanStart(uint8_t code) { return code == 0xDA; }
bool IsRestart(uint8_t code) { return code >= 0xD0 && code <= 0xD7; }
bool IsTables(uint8_t code) { return code == 0xDB; }

void EndAfterHalfTheScan(TBytes& b)
{
    const size_t from = MarkerAt(b, IsScanStart);
    b.resize(from + (b.size() - 2 - from) / 2);
    b.insert(b.end(), {0xFF, 0xD9});
}

struct TJpegCase {
    const char* Name;
    TCoding Coding;
    std::function<void(TBytes&)> Spoil;
    const char* Error; // a part of the error text; nullptr: opens
};

const TCoding Plain{};
const TCoding Restarts = [] {
    TCoding c;
    c.RestartMcus = 2;
    return c;
}();
const TCoding Progressive = [] {
    TCoding c;
    c.Progressive = true;
    return c;
}();

const TJpegCase JpegCases[] = {
    {"end-of-image marker half way through the scan", Plain, EndAfterHalfTheScan,
        "Corrupt JPEG data: premature end of data segment"},
    {"a restart interval missing", Restarts,
        [](TBytes& b) { b.erase(b.begin() + long(MarkerAt(b, IsRestart, 2)), b.begin() + long(MarkerAt(b, IsRestart, 3))); },
        "Corrupt JPEG data: found marker 0xd2 instead of RST1"},
    // An interval whose blocks end before its data does not hold what it
    // was coded from.
    {"bytes left over before a restart marker", Restarts,
        [](TBytes& b) { b.insert(b.begin() + long(MarkerAt(b, IsRestart, 3)), 6, 0x55); },
        "Corrupt JPEG data: 6 extraneous bytes before marker 0xd2"},
    // The later scans refine what the first ones bring: without them every
    // row is there, but blurred.
    {"progressive file that ends after its first scans", Progressive,
        [](TBytes& b) {
            b.resize(MarkerAt(b, IsScanStart, 3));
            b.insert(b.end(), {0xFF, 0xD9});
        },
        Msg::JpegIncomplete},
    // Stray bytes between segments leave the picture whole.
    {"stray bytes before the tables", Plain,
        [](TBytes& b) { b.insert(b.begin() + long(MarkerAt(b, IsTables)), 5, 0x00); }, nullptr},
    {"stray bytes between progressive scans", Progressive,
        [](TBytes& b) { b.insert(b.begin() + long(MarkerAt(b, IsScanStart, 2)), 3, 0x20); }, nullptr},
};

TEST(DamagedJpeg, CodedDataThatDoesNotAddUpIsRefused)
{
    for (const TJpegCase& c : JpegCases) {
        SCOPED_TRACE(c.Name);
        TBytes bytes = Encode(c.Coding);
        ASSERT_EQ(ErrorOf([&] { DecodeJpeg(bytes.data(), bytes.size()); }), "");
        c.Spoil(bytes);
        const std::string error = ErrorOf([&] {
            const TBitmap b = DecodeJpeg(bytes.data(), bytes.size());
            EXPECT_EQ(b.Width(), Side);
            EXPECT_EQ(b.Height(), Side);
        });
        if (c.Error)
            EXPECT_NE(error.find(c.Error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
}

// ---- Exif orientation of pictures larger than the tiles they are turned in

// Exif in big-endian order: IFD0 with the orientation entry alone.
TBytes ExifOrientation(uint8_t value)
{
    return {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, value, 0,
        0, 0, 0, 0, 0};
}

// Where the shown pixel (x, y) lies in the stored picture of w x h, for
// each orientation value: mirrored, turned half round, mirrored upside
// down, transposed, turned clockwise, transverse, turned anticlockwise.
std::pair<int32_t, int32_t> StoredPixel(int orientation, int32_t x, int32_t y, int32_t w, int32_t h)
{
    switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
    }
}

TEST(TurnedJpeg, EveryOrientationAcrossSeveralTiles)
{
    TCoding coding;
    coding.Width = 150; // two whole tiles of 64 and a part, either way round
    coding.Height = 141;
    const TBytes plain = Encode(coding);
    const TBitmap stored = DecodeJpeg(plain.data(), plain.size());
    const int32_t w = stored.Width(), h = stored.Height();
    for (uint8_t orientation = 2; orientation <= 8; ++orientation) {
        SCOPED_TRACE(int(orientation));
        coding.App1 = ExifOrientation(orientation);
        const TBytes file = Encode(coding);
        const TBitmap shown = DecodeJpeg(file.data(), file.size());
        const bool turned = orientation >= 5;
        ASSERT_EQ(shown.Width(), turned ? h : w);
        ASSERT_EQ(shown.Height(), turned ? w : h);
        int wrong = 0;
        for (int32_t y = 0; y < shown.Height(); ++y)
            for (int32_t x = 0; x < shown.Width(); ++x) {
                const auto [sx, sy] = StoredPixel(orientation, x, y, w, h);
                wrong += shown.GetColor(x, y) != stored.GetColor(sx, sy);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// ---- RLE bitmap whose image size field bounds its stream

TBytes Rle8File(uint32_t sizeImage, const TBytes& stream)
{
    TBytes out;
    auto u16 = [&](uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    constexpr uint32_t Colours = 2, PixelsAt = 14 + 40 + 4 * Colours;
    out.insert(out.end(), {'B', 'M'});
    u32(PixelsAt + uint32_t(stream.size()));
    u32(0);
    u32(PixelsAt);
    for (const uint32_t v : {40u, 2u, 2u})
        u32(v); // header size, width, height
    u16(1);
    u16(8);
    u32(BI_RLE8);
    u32(sizeImage);
    for (const uint32_t v : {2835u, 2835u, Colours, 0u, 0u, 0x00FFFFFFu})
        u32(v); // resolution, colours used and important, black, white
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

TEST(DamagedBitmap, RleStreamEndsWhereItsImageSizeSays)
{
    const TBytes stream = {2, 1, 0, 0, 2, 0, 0, 1}; // a white row under a black one
    struct TCase {
        const char* Name;
        uint32_t SizeImage;
        const char* Error;
    };
    const TCase cases[] = {
        {"no size: the rest of the file", 0, ""},
        {"a size past the end of the file", 1000000, ""},
        {"a size that cuts off the top row", 4, Msg::InvalidBitmap},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBytes file = Rle8File(c.SizeImage, stream);
        const std::string error = ErrorOf([&] {
            const TBitmap b = DecodeBitmap(file.data(), file.size());
            EXPECT_EQ(b.GetColor(0, 1), clWhite);
            EXPECT_EQ(b.GetColor(1, 0), clBlack);
        });
        EXPECT_EQ(error, c.Error);
    }
}

// ---- the bounds of a chart picture, the same for every reader

// A PNG of the given header and no pixel data worth reading.
TBytes PngHeader(uint32_t width, uint32_t height)
{
    auto crc = [](const uint8_t* p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
        return ~c;
    };
    TBytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto u32 = [&out](uint32_t v) { out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); };
    auto chunk = [&](const char* type, const TBytes& data) {
        u32(uint32_t(data.size()));
        const size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        u32(crc(out.data() + start, out.size() - start));
    };
    chunk("IHDR", {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 24),
                      uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height), 8, 2, 0, 0, 0});
    chunk("IEND", {});
    return out;
}

TEST(ChartBounds, TheLargestChartPassesAndLargerPicturesAreRefusedFromTheHeader)
{
    struct TCase {
        int64_t Width, Height;
        bool Allowed;
    };
    const TCase cases[] = {
        {9921, 7016, true}, // A3 at 600 dpi, either way round
        {7016, 9921, true},
        {65535, 1365, true}, // 256 MiB at 24 bits, nearly
        {65535, 1366, false},
        {1365, 65535, true},
        {65536, 1, false},
        {1, 65536, false},
        {1, 268435456, false}, // a kilobyte of RLE once claimed these
        {300000000, 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        EXPECT_EQ(PictureSizeAllowed(c.Width, c.Height), c.Allowed);
        if (c.Allowed || c.Width > UINT32_MAX || c.Height > UINT32_MAX)
            continue;
        const TBytes png = PngHeader(uint32_t(c.Width), uint32_t(c.Height));
        EXPECT_EQ(ErrorOf([&] { DecodePng(png.data(), png.size()); }), Msg::ImageTooLarge);
        const auto size = PeekPictureSize(png.data(), png.size());
        ASSERT_TRUE(size);
        EXPECT_EQ(size->Width, c.Width);
        EXPECT_EQ(size->Height, c.Height);
    }
}

TEST(ChartBounds, EveryFormatTellsItsSizeFromItsFirstBytes)
{
    TCoding jpeg;
    jpeg.Width = 150;
    jpeg.Height = 141;
    const TBytes files[] = {Encode(jpeg), PngHeader(150, 141), Rle8File(0, {2, 1, 0, 0, 2, 0, 0, 1})};
    const TPictureSize sizes[] = {{150, 141}, {150, 141}, {2, 2}};
    for (size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(i);
        const auto size = PeekPictureSize(files[i].data(), std::min<size_t>(files[i].size(), 700));
        ASSERT_TRUE(size);
        EXPECT_EQ(size->Width, sizes[i].Width);
        EXPECT_EQ(size->Height, sizes[i].Height);
    }
    const uint8_t text[] = "not a picture";
    EXPECT_FALSE(PeekPictureSize(text, sizeof text));
}

} // namespace
