#include "UGlyphs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 10 x 16 block of ink with a gap of paper `w` x `h` inside it.
std::vector<TInkRun> BlockWithGap(int w, int h)
{
    std::vector<TInkRun> runs;
    const int gapLeft = 3, gapTop = 4;
    for (int y = 0; y < 16; ++y) {
        if (y >= gapTop && y < gapTop + h) {
            runs.push_back({y, 0, gapLeft});
            runs.push_back({y, gapLeft + w, 10});
        } else {
            runs.push_back({y, 0, 10});
        }
    }
    return runs;
}

} // namespace

// A counter is a stroke across at least: the two pixels a JPEG's blur
// leaves open between a 5's strokes are none, a 6's bowl is one.
TEST(GlyphShape, OnlyAGapAStrokeAcrossIsAHole)
{
    struct TCase {
        int W, H, Holes;
    };
    const TCase cases[] = {{2, 1, 0}, {1, 3, 0}, {2, 2, 1}, {4, 4, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        const TGlyphShape shape = ShapeOf(BlockWithGap(c.W, c.H), {}, {0, 0, 10, 16});
        EXPECT_EQ(shape.Holes, c.Holes);
    }
}
