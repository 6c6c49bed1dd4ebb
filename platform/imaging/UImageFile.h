#pragma once
// Chart pictures of any format the program reads, told apart by their first
// bytes, never by the file name.

#include "UBitmap.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class TImageFormat { Unknown, Jpeg, Bitmap, Png };

TImageFormat SniffImageFormat(const uint8_t* data, size_t size);
// Raises Msg::UnknownImageFormat when no reader knows the bytes.
TBitmap DecodeImage(const uint8_t* data, size_t size);
TBitmap LoadImageFile(const std::string& path);
