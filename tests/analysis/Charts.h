#pragma once
// Small charts made by the tests, and their bands as pairs.

#include "Colours.h"
#include "UBitmap.h"
#include "UColor.h"
#include "UZones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

inline TBitmap Filled(int32_t w, int32_t h, TColor c, TPixelFormat f = TPixelFormat::pf24bit)
{
    TBitmap b(w, h, f);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetColor(x, y, c);
    return b;
}

// A noisy chart: paper, grid, labels and near-black pixels everywhere, and
// pure black traces in a few strips of rows (the first and last rows among
// them now and then).
inline TBitmap RandomChart(int32_t w, int32_t h, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto jitter = [&rng](int base, int spread) { return uint32_t(std::clamp(base + int(rng() % (2 * spread + 1)) - spread, 0, 255)); };
    TBitmap b(w, h, TPixelFormat::pf24bit);
    std::vector<bool> strip(static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        strip[size_t(y)] = (y / 5 + seed) % 3 == 0 || (seed % 4 == 0 && (y == 0 || y == h - 1));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            TColor c;
            switch (rng() % 10) {
            case 0: c = RGB(jitter(220, 35), jitter(40, 40), jitter(40, 40)); break;  // grid
            case 1: c = RGB(jitter(30, 30), jitter(30, 30), jitter(200, 55)); break;  // labels
            case 2: c = RGB(jitter(20, 20), jitter(20, 20), jitter(20, 20)); break;   // trace, not pure
            case 3: c = RGB(rng() % 256, rng() % 256, rng() % 256); break;
            default: c = RGB(jitter(235, 20), jitter(235, 20), jitter(235, 20)); break; // paper
            }
            if (strip[size_t(y)] && rng() % 4 == 0)
                c = clBlack;
            b.SetColor(x, y, c);
        }
    return b;
}

// The bands as (top, bottom) pairs, top to bottom.
using TBandList = std::vector<std::pair<int32_t, int32_t>>;

inline TBandList BandsOf(const TZones& z)
{
    TBandList b;
    for (const TZone& zone : z.Items)
        b.push_back({zone.Top, zone.Bottom});
    return b;
}
