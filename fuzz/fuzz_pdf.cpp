// The PDF reader over any bytes: whatever poppler does with them in its
// drawing process, the reader answers with a picture or one of its texts.

#include "FuzzSupport.h"
#include "UPdf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBitmap picture;
    if (Refused([&] { picture = DecodePdf(data, size, 1); }))
        return 0;
    Expect(picture.PixelFormat() == TPixelFormat::pf24bit && picture.TopDown(),
        "a PDF page opens other than as a 24-bit top-down picture");
    FollowOpenedPicture(picture);
    return 0;
}
