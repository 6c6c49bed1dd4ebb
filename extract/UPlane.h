#pragma once
// A picture of one 8-bit channel, rows top-down without padding: the working
// form of the extraction's maps (ink, darkness), cheaper to walk than a bitmap.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TPlane {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels; // Width * Height, row 0 the top

    TPlane() = default;
    TPlane(int width, int height, uint8_t fill = 0)
        : Width(width), Height(height), Pixels(size_t(width) * size_t(height), fill)
    {
    }
    bool Empty() const { return Width == 0 || Height == 0; }
    uint8_t* Row(int y) { return Pixels.data() + size_t(y) * size_t(Width); }
    const uint8_t* Row(int y) const { return Pixels.data() + size_t(y) * size_t(Width); }
    uint8_t At(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
};

struct TPointD {
    double X = 0;
    double Y = 0;
};
