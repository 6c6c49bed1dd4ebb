/*
 * Tests a picture's sides before its byte count, so the product is formed only from sides of 1 to
 * 65535 and cannot overflow.
 */
#include "UPictureLimits.h"

#include "UBitmap.h"
#include "UErrors.h"
#include "UStrings.h"

bool PictureTooLarge(int64_t width, int64_t height)
{
    if (width > MaxPictureSide || height > MaxPictureSide)
        return true;
    // A negative height would become a huge unsigned factor below.
    if (width <= 0 || height <= 0)
        return false;
    return RowBytesFor(width, 24) * uint64_t(height) > MaxPictureBytes;
}

void RequirePictureSize(int64_t width, int64_t height)
{
    if (PictureTooLarge(width, height))
        RaiseError(Msg::ImageTooLarge);
}
