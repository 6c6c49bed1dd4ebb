#pragma once
// How often each level of an 8-bit map occurs. Most pixels of a map share a
// level (bare paper, no ink), and a single count per level would make each
// pixel wait on the last one's: four partial counts run side by side and are
// added up when read.

#include <array>
#include <cstddef>
#include <cstdint>

class TLevelCounts {
public:
    void Add(const uint8_t* pixels, size_t count)
    {
        size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            ++FPart[0][pixels[i]];
            ++FPart[1][pixels[i + 1]];
            ++FPart[2][pixels[i + 2]];
            ++FPart[3][pixels[i + 3]];
        }
        for (; i < count; ++i)
            ++FPart[0][pixels[i]];
    }
    // The count of each level.
    std::array<size_t, 256> Counts() const
    {
        std::array<size_t, 256> counts{};
        for (size_t v = 0; v < 256; ++v)
            counts[v] = size_t(FPart[0][v]) + FPart[1][v] + FPart[2][v] + FPart[3][v];
        return counts;
    }

private:
    std::array<std::array<uint32_t, 256>, 4> FPart{};
};
