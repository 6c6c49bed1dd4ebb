#pragma once
// Looking at a picture's colours in tests, and comparing two pictures.

#include "UBitmap.h"

#include <gtest/gtest.h>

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

// Same size and the same colour value at every pixel.
inline testing::AssertionResult SamePixels(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return testing::AssertionFailure() << "sizes " << a.Width() << "x" << a.Height() << " and " << b.Width() << "x"
                                           << b.Height();
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (a.GetColor(x, y) != b.GetColor(x, y))
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << a.GetColor(x, y) << " and "
                                                   << b.GetColor(x, y);
    return testing::AssertionSuccess();
}
