#pragma once
// Chart pictures of any format the program reads, told apart by their first
// bytes, never by the file name.

#include "UBitmap.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class TImageFormat { Unknown, Jpeg, Bitmap, Png, Tiff, Pdf };

// What a reader needs beyond the bytes.
struct TDecodeOptions {
    int Page = 1; // the page of a PDF document drawn, from 1
};

TImageFormat SniffImageFormat(const uint8_t* data, size_t size);
// Raises Msg::UnknownImageFormat when no reader knows the bytes.
TBitmap DecodeImage(const uint8_t* data, size_t size, const TDecodeOptions& options = {});
TBitmap LoadImageFile(const std::string& path, const TDecodeOptions& options = {});
