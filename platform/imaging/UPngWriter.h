#pragma once
// PNG files written through libspng: 8-bit RGB, rows as the bitmap shows
// them, whatever its depth and row order.

#include "UBitmap.h"

#include <cstdint>
#include <vector>

// Raises Msg::EmptyBitmap for a bitmap without pixels, Msg::PngEncodeError
// when the encoder fails.
std::vector<uint8_t> EncodePng(const TBitmap& picture);
