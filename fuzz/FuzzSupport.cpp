/*
 * Takes a decoded picture through saving, pixel reading and clustering, and aborts at the first
 * broken expectation. FollowOpenedPicture makes one 24-bit copy, which SaveAndReadBack uses as the
 * reference colours after encoding and decoding. The later steps work on the picture itself.
 */
#include "FuzzSupport.h"

#include "UBmpFile.h"
#include "UCluster.h"
#include "UImage.h"
#include "UMemo.h"
#include "UQPixels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

void Finding(const char* what)
{
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

namespace {

// Steps whose cost grows with the picture stop at these pixel counts, so a
// few bytes of header that claim a huge picture do not stall the fuzzer.
constexpr uint64_t RoundTripPixels = uint64_t(1) << 20;
// 65536 pixels: a 256 x 256 picture is still analysed, one of 257 x 256 is not.
constexpr uint64_t AnalysisPixels = uint64_t(1) << 16;

bool SameRows(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.RowBytes() != b.RowBytes())
        return false;
    // Only the three bytes of each pixel count, not row padding, so both pictures must be 24-bit.
    const size_t used = size_t(a.Width()) * 3;
    for (int32_t y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLineRead(y), b.ScanLineRead(y), used) != 0)
            return false;
    return true;
}

void SaveAndReadBack(const TBitmap& picture, const TBitmap& colours)
{
    const std::vector<uint8_t> file = EncodeBitmap(picture);
    TBitmap back;
    Expect(!Refused([&] { back = DecodeBitmap(file.data(), file.size()); }), "a saved bitmap does not open");
    Expect(back.PixelFormat() == picture.PixelFormat(), "a saved bitmap opens in another format");
    Expect(SameRows(ConvertTo24(back), colours), "a saved bitmap opens with other colours");
}

void ReadEveryPixel(TBitmap picture)
{
    TQuickPixels pixels;
    if (Refused([&] { pixels.Attach(picture); }))
        return;
    TColor sum = 0;
    for (int32_t y = 0; y < pixels.Height(); ++y)
        for (int32_t x = 0; x < pixels.Width(); ++x)
            sum += pixels.GetPixel(x, y);
    // The volatile store uses the sum, so the compiler cannot drop the reads above.
    volatile TColor keep = sum;
    (void)keep;
}

void Analyse(const TBitmap& picture)
{
    TClusters clusters;
    clusters.Threads = 1;
    for (const TColor seed : {clBlack, clRed, clWhite, clBlue})
        clusters.Add(seed);
    // Run stands outside Refused, so even an EError from it escapes as a finding.
    clusters.Run(picture);
    TImageControl image("Image1");
    clusters.Render(&image);
    TMemo memo;
    // Either outcome is accepted; a refusal in Filter also skips Digitize.
    Refused([&] {
        clusters.Filter(image);
        clusters.Digitize(image, memo);
    });
}

} // namespace

void FollowOpenedPicture(const TBitmap& picture)
{
    Expect(!picture.Empty(), "an opened picture without pixels");
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
    const uint64_t pixels = uint64_t(picture.Width()) * uint64_t(picture.Height());
    if (pixels > RoundTripPixels)
        return;
    const TBitmap colours = ConvertTo24(picture);
    Expect(colours.PixelFormat() == TPixelFormat::pf24bit, "a 24-bit copy of another format");
    SaveAndReadBack(picture, colours);
    ReadEveryPixel(picture);
    if (pixels <= AnalysisPixels)
        Analyse(picture);
}
