// The Windows bitmap reader over any bytes.

#include "FuzzSupport.h"
#include "UBmpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBitmap picture;
    if (!Refused([&] { picture = DecodeBitmap(data, size); }))
        FollowOpenedPicture(picture);
    return 0;
}
