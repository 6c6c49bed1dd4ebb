#pragma once
// Looking at a picture's colours in tests.

#include "UBitmap.h"

#include <set>

// Every distinct colour value of a bitmap.
inline std::set<TColor> ColoursOf(const TBitmap& b)
{
    std::set<TColor> s;
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            s.insert(b.GetColor(x, y));
    return s;
}
