#pragma once
// Windows bitmap files, read and written in the bitmap's own format.

#include "UBitmap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Raises Msg::InvalidBitmap (or another clear text) for anything that is not
// a bitmap it can read; never reads outside `data`.
TBitmap DecodeBitmap(const uint8_t* data, size_t size);
TBitmap LoadBitmapFile(const std::string& path);
// The size in the header at the start of a bitmap file; none when there is
// no header it can read.
std::optional<TPictureSize> BitmapSizeOf(const uint8_t* data, size_t size);

// The bitmap's own format and row order, behind a 40-byte info header.
// Raises Msg::EmptyBitmap for a bitmap without pixels, and
// Msg::UnsupportedBitmap for a custom format whose masks no reader takes.
std::vector<uint8_t> EncodeBitmap(const TBitmap& bitmap);
void SaveBitmapFile(const TBitmap& bitmap, const std::string& path);
