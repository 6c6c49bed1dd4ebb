#include "UInkDust.h"

#include <gtest/gtest.h>

namespace {

void Set(TPlane& p, int x, int y, uint8_t v)
{
    p.Row(y)[x] = v;
}

// A 3-px stroke across, a 1-px line down, a 1-px diagonal and a stroke's
// grey edge are the pen's and stay as drawn; a dot of ink alone on the
// paper and a pixel of paper inside the stroke are noise and go.
TEST(InkDust, NoiseGoesThePensStrokesStay)
{
    TPlane ink(40, 30);
    for (int x = 2; x < 38; ++x)
        for (int y = 10; y < 13; ++y)
            Set(ink, x, y, 220);
    for (int x = 2; x < 38; ++x)
        Set(ink, x, 13, 60); // the stroke's grey lower edge
    for (int y = 16; y < 28; ++y)
        Set(ink, 5, y, 200); // 1 px wide
    for (int i = 0; i < 12; ++i)
        Set(ink, 20 + i, 16 + i, 180); // 1 px wide, corner to corner
    TPlane drawn = ink;

    Set(ink, 10, 11, 0);  // a hole inside the stroke
    Set(ink, 30, 4, 255); // a dot on the paper
    Set(ink, 12, 24, 90); // a fainter one
    RemoveDust(ink);

    EXPECT_EQ(ink.At(10, 11), 220);
    EXPECT_EQ(ink.At(30, 4), 0);
    EXPECT_EQ(ink.At(12, 24), 0);
    Set(ink, 10, 11, 220);
    EXPECT_TRUE(ink.Pixels == drawn.Pixels);
}

// Ink two pixels across is a stroke however small, as is a dark pixel with
// a little of its ink beside it, and paper between a spike's two strokes a
// pixel apart is the pen's gap.
TEST(InkDust, TwoPixelsAndASpikesGapStay)
{
    TPlane ink(20, 20);
    Set(ink, 8, 8, 250);
    Set(ink, 9, 8, 250);
    for (int y = 4; y < 16; ++y) {
        Set(ink, 13, y, 200);
        Set(ink, 15, y, 200);
    }
    Set(ink, 14, 3, 200); // the apex
    Set(ink, 3, 16, 200); // a thin stroke's dark pixel, a fifth of it beside
    Set(ink, 3, 17, 40);
    const TPlane drawn = ink;
    RemoveDust(ink);
    EXPECT_TRUE(ink.Pixels == drawn.Pixels);
}

// A 2-px upright (a pulse's, a QRS stroke) with a hole of paper one or two
// rows tall in one of its columns, as noise leaves, is whole again; the
// column beside it leaves the hole open at one side, as paper beside a thin
// stroke always is. A break of three rows is more than noise and stays.
TEST(InkDust, AHoleInAThinUprightCloses)
{
    for (const int rows : {1, 2, 3}) {
        SCOPED_TRACE(rows);
        TPlane ink(10, 30);
        for (int y = 3; y < 27; ++y) {
            Set(ink, 4, y, 230);
            Set(ink, 5, y, 230);
        }
        const TPlane drawn = ink;
        for (int y = 14; y < 14 + rows; ++y)
            Set(ink, 4, y, 0);
        const TPlane holed = ink;
        RemoveDust(ink);
        EXPECT_TRUE(ink.Pixels == (rows <= 2 ? drawn.Pixels : holed.Pixels));
    }
}

// An impulse of paper softened by a lens or a JPEG is grey, not white: one
// with less than half the ink of the core above and below it still cuts the
// stroke at the pen's halved level, and closes; a pixel with more is the
// pen's and stays as it is.
TEST(InkDust, AGreyHoleInThePensCoreCloses)
{
    for (const uint8_t hole : {uint8_t(0), uint8_t(60), uint8_t(110), uint8_t(130)}) {
        SCOPED_TRACE(int(hole));
        TPlane ink(20, 20);
        for (int y = 4; y < 16; ++y)
            for (int x = 8; x < 12; ++x)
                Set(ink, x, y, 240);
        Set(ink, 9, 10, hole);
        RemoveDust(ink);
        EXPECT_EQ(ink.At(9, 10), 2 * hole < 240 ? 240 : hole);
    }
}

} // namespace
