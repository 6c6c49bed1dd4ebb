// The PNG reader over any bytes.

#include "FuzzSupport.h"
#include "UPng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBitmap picture;
    if (Refused([&] { picture = DecodePng(data, size); }))
        return 0;
    Expect(picture.PixelFormat() == TPixelFormat::pf24bit && picture.TopDown(),
        "a PNG opens other than as a 24-bit top-down picture");
    // The batch's memory gate sizes charts by the header alone.
    const std::optional<TPictureSize> declared = PngSizeOf(data, size);
    Expect(declared && declared->Width == picture.Width() && declared->Height == picture.Height(),
        "a PNG opens at another size than its header tells");
    FollowOpenedPicture(picture);
    return 0;
}
