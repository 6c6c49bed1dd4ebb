#pragma once
// PNG decoding through libspng: every colour type and bit depth becomes a
// 24-bit picture, top-down; transparent pixels are laid on white paper, as
// a chart exported with an alpha channel would print.

#include "UBitmap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Raises a clear text for anything it cannot read, a size beyond the pixel
// bound before any pixel memory is taken, and a picture whose data ends early.
TBitmap DecodePng(const uint8_t* data, size_t size);
TBitmap LoadPngFile(const std::string& path);
// The size in the header of a PNG file's first bytes; none when they do not
// hold a header.
std::optional<TPictureSize> PngSizeOf(const uint8_t* data, size_t size);
// The file starts with the PNG signature.
bool LooksLikePng(const uint8_t* data, size_t size);
