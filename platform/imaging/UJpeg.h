#pragma once
// JPEG decoding through libjpeg at full size and best quality: colour gives
// 24 bits per pixel, greyscale 8 bits with a grey palette, CMYK and YCCK are
// turned into 24-bit colour. A photo's Exif orientation is applied, so the
// picture stands as the camera saw it.

#include "UBitmap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Raises libjpeg's message as the error text; also when libjpeg only warns
// of missing or corrupt picture data, since the picture would be incomplete.
// Sizes past the picture bounds (PictureSizeAllowed) raise Msg::ImageTooLarge
// before anything is decoded, and scans that would read the picture's blocks
// more than a few dozen times over Msg::JpegTooManyScans.
TBitmap DecodeJpeg(const uint8_t* data, size_t size);
TBitmap LoadJpegFile(const std::string& path);
// The size in the frame header among a JPEG file's first bytes (as stored,
// before any turn); none when they do not hold one.
std::optional<TPictureSize> JpegSizeOf(const uint8_t* data, size_t size);
// The file starts with the JPEG start-of-image marker.
bool LooksLikeJpeg(const uint8_t* data, size_t size);
