#pragma once
// JPEG decoding through libjpeg at full size and best quality: colour gives
// 24 bits per pixel, greyscale 8 bits with a grey palette.

#include "UBitmap.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Raises libjpeg's message as the error text.
TBitmap DecodeJpeg(const uint8_t* data, size_t size);
TBitmap LoadJpegFile(const std::string& path);
// The file starts with the JPEG start-of-image marker.
bool LooksLikeJpeg(const uint8_t* data, size_t size);
