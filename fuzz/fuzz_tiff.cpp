// The TIFF reader over any bytes.

#include "FuzzSupport.h"
#include "UTiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBitmap picture;
    if (Refused([&] { picture = DecodeTiff(data, size); }))
        return 0;
    Expect(picture.PixelFormat() == TPixelFormat::pf24bit && picture.TopDown(),
        "a TIFF opens other than as a 24-bit top-down picture");
    // The batch's memory gate sizes charts by the directory alone.
    const std::optional<TPictureSize> declared = TiffSizeOf(data, size);
    Expect(declared && declared->Width == picture.Width() && declared->Height == picture.Height(),
        "a TIFF opens at another size than its directory tells");
    FollowOpenedPicture(picture);
    return 0;
}
