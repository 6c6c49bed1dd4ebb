#include "UChartMaps.h"
#include "ULevelCounts.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// A plane whose paper brightens from left to right and top to bottom, with
// darker blocks here and there: tile levels that differ across the sheet.
TPlane ShadedPaper(int width, int height)
{
    TPlane plane(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool block = (x / 37 + y / 23) % 5 == 0;
            plane.Row(y)[x] = uint8_t(block ? 90 : 140 + x * 80 / width + y * 30 / height);
        }
    return plane;
}

} // namespace

// The light along a row, walked by adding slopes between tile centres, is
// the light at each of its points: in every stretch, at the row's ends and
// for samples spaced finer and coarser than the tiles.
TEST(ChartMaps, PaperLightAlongARowIsTheLightAtEachPoint)
{
    struct TCase {
        int Width, Height, Scale, Tile;
        double Step;
    };
    for (const TCase c : {TCase{600, 200, 2, 60, 1}, TCase{600, 200, 2, 60, 2}, TCase{333, 97, 1, 16, 3},
                          TCase{1000, 50, 4, 200, 0.5}, TCase{40, 40, 1, 100, 1}}) {
        const TPaperLight light(ShadedPaper(c.Width, c.Height), c.Scale, c.Tile);
        const int count = int(c.Width * c.Scale / c.Step);
        std::vector<float> row(static_cast<size_t>(count));
        for (const double y : {0.5, 37.5, double(c.Height * c.Scale) - 0.5}) {
            light.Row(y, count, c.Step, row.data());
            for (int i = 0; i < count; ++i)
                ASSERT_NEAR(row[size_t(i)], light.At((i + 0.5) * c.Step, y), 0.01)
                    << c.Width << "x" << c.Height << " step " << c.Step << " y " << y << " sample " << i;
        }
    }
}

// Counted in four parts, every level holds as many pixels as it has,
// whatever the length and wherever the count stops.
TEST(ChartMaps, LevelCountsHoldEveryPixel)
{
    std::vector<uint8_t> pixels(1003);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 7 == 0 ? uint8_t(i * 31) : 255; // mostly one level
    for (const size_t length : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(9), pixels.size()}) {
        TLevelCounts levels;
        levels.Add(pixels.data(), length);
        levels.Add(pixels.data(), length / 2); // a second run adds to the first
        std::array<size_t, 256> want{};
        for (size_t i = 0; i < length; ++i)
            ++want[pixels[i]];
        for (size_t i = 0; i < length / 2; ++i)
            ++want[pixels[i]];
        EXPECT_EQ(levels.Counts(), want) << length;
    }
}
