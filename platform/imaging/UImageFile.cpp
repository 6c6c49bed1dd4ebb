/*
 * Turns the bytes of a picture file into a bitmap by handing them to the decoder that their
 * signature selects. Loading from a path reads the file into memory first, within a size limit,
 * and then takes the same route. The size query shares the signature test but asks header readers
 * instead of decoders, so it makes no bitmap.
 */
#include "UImageFile.h"

#include "UBmpFile.h"
#include "UErrors.h"
#include "UFileIO.h"
#include "UJpeg.h"
#include "UPdf.h"
#include "UPng.h"
#include "UStrings.h"
#include "UTiff.h"

#include <algorithm>
#include <vector>

TImageFormat SniffImageFormat(const uint8_t* data, size_t size)
{
    if (LooksLikeJpeg(data, size))
        return TImageFormat::Jpeg;
    if (LooksLikePng(data, size))
        return TImageFormat::Png;
    if (LooksLikeTiff(data, size))
        return TImageFormat::Tiff;
    if (LooksLikePdf(data, size))
        return TImageFormat::Pdf;
    // The size test comes first so that an empty or one-byte buffer is not indexed.
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return TImageFormat::Bitmap;
    return TImageFormat::Unknown;
}

namespace {

TBitmap DecodeAs(TImageFormat format, const uint8_t* data, size_t size, const TDecodeOptions& options)
{
    switch (format) {
    case TImageFormat::Jpeg:
        return DecodeJpeg(data, size);
    case TImageFormat::Png:
        return DecodePng(data, size);
    case TImageFormat::Tiff:
        return DecodeTiff(data, size);
    case TImageFormat::Pdf:
        // The page option matters to this reader alone.
        return DecodePdf(data, size, options.Page);
    case TImageFormat::Bitmap:
        return DecodeBitmap(data, size);
    case TImageFormat::Unknown:
        break;
    }
    RaiseError(Msg::UnknownImageFormat);
}

} // namespace

TBitmap DecodeImage(const uint8_t* data, size_t size, const TDecodeOptions& options)
{
    return DecodeAs(SniffImageFormat(data, size), data, size, options);
}

TBitmap LoadImageFile(const std::string& path, const TDecodeOptions& options)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path, MaxChartFileBytes);
    return DecodeImage(bytes.data(), bytes.size(), options);
}

TBitmap LoadImageFileAs(const std::string& path, std::initializer_list<TImageFormat> formats, const TDecodeOptions& options)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path, MaxChartFileBytes);
    const TImageFormat found = SniffImageFormat(bytes.data(), bytes.size());
    const bool accepted = std::find(formats.begin(), formats.end(), found) != formats.end();
    // With Jpeg and Png accepted, a file sniffed as Bitmap goes to the JPEG decoder, the first in
    // the list. An empty list accepts whatever was found, and testing for it first keeps begin()
    // from being dereferenced when there is no element.
    const TImageFormat format = accepted || formats.size() == 0 ? found : *formats.begin();
    return DecodeAs(format, bytes.data(), bytes.size(), options);
}

std::optional<TPictureSize> PeekPictureSize(const uint8_t* data, size_t size)
{
    switch (SniffImageFormat(data, size)) {
    case TImageFormat::Jpeg:
        return JpegSizeOf(data, size);
    case TImageFormat::Png:
        return PngSizeOf(data, size);
    case TImageFormat::Tiff:
        return TiffSizeOf(data, size);
    case TImageFormat::Bitmap:
        return BitmapSizeOf(data, size);
    case TImageFormat::Pdf:
    case TImageFormat::Unknown:
        break;
    }
    return std::nullopt;
}
