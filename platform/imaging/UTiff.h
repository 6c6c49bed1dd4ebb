#pragma once
// TIFF decoding through libtiff, from bytes in memory (libtiff opens no file
// of its own): the first page of a scan, whatever its depth, colour model,
// compression and layout, becomes a 24-bit picture, top-down; transparent
// pixels are laid on white paper.

#include "UBitmap.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// Raises a clear text for anything it cannot read (libtiff's own reason
// where it gives one), a size beyond the picture bounds before any pixel
// memory is taken, and a picture whose data ends early.
TBitmap DecodeTiff(const uint8_t* data, size_t size);
// The size the first directory declares, when it lies within the bytes given.
std::optional<TPictureSize> TiffSizeOf(const uint8_t* data, size_t size);
// The file starts with a TIFF or BigTIFF header of either byte order.
bool LooksLikeTiff(const uint8_t* data, size_t size);
