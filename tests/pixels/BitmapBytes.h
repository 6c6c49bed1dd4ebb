#pragma once
// Whole rows of a bitmap as bytes, padding included, for comparing two
// bitmaps exactly and for filling one with noise.

#include "UBitmap.h"

#include <cstdint>
#include <random>
#include <vector>

inline std::vector<uint8_t> BytesOf(TBitmap& b)
{
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < b.Height(); ++y) {
        const uint8_t* row = b.ScanLine(y);
        out.insert(out.end(), row, row + b.RowBytes());
    }
    return out;
}

inline void FillRandom(TBitmap& b, std::mt19937& random)
{
    for (int32_t y = 0; y < b.Height(); ++y) {
        uint8_t* row = b.ScanLine(y);
        for (size_t k = 0; k < b.RowBytes(); ++k)
            row[k] = uint8_t(random());
    }
}
