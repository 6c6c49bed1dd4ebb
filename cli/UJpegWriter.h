#pragma once
// JPEG encoding through libjpeg, for the sample charts.

#include "UBitmap.h"

#include <cstdint>
#include <vector>

// A baseline colour JPEG of a 24-bit bitmap; quality 1 to 100.
std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality);
