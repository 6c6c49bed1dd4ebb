// The JPEG reader over any bytes.

#include "FuzzSupport.h"
#include "UJpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBitmap picture;
    if (Refused([&] { picture = DecodeJpeg(data, size); }))
        return 0;
    const TPixelFormat format = picture.PixelFormat();
    // The palette is counted only for 8-bit pictures, and must have exactly 256 entries. This is
    // checked before the shared steps, which also take other formats.
    Expect(format == TPixelFormat::pf24bit || (format == TPixelFormat::pf8bit && picture.Palette().size() == 256),
        "a JPEG opens in a format other than 24-bit colour or 8-bit grey");
    FollowOpenedPicture(picture);
    return 0;
}
