#include "UPaper.h"

#include "GridSheet.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// Three rows of a slow wave, 6 px per mm.
TGridSheet ThreeRows()
{
    TGridSheet s;
    s.PxPerMm = 6;
    for (double base : {35.0, 70.0, 105.0})
        s.Traces.push_back({base, 8, 175, [](double mm) { return 3 * std::sin(2 * Pi * mm / 40); }});
    return s;
}

// Where trace k crosses picture column x on an unturned sheet, in pixels.
double TraceRow(const TGridSheet& s, size_t k, double x)
{
    const double mm = x / s.PxPerMm;
    return (s.Traces[k].BaselineMm - s.Traces[k].Wave(mm)) * s.PxPerMm;
}

// The most ink of column x within `reach` pixels of row y.
int InkNear(const TPaper& paper, int x, double y, int reach)
{
    int most = 0;
    for (int dy = -reach; dy <= reach; ++dy)
        most = std::max<int>(most, paper.Ink.At(x, int(std::lround(y)) + dy));
    return most;
}

} // namespace

// Light the paper stage must see through: a broad shadow with sharp edges
// (a fold), a black strip where the scanner saw past the sheet's edge, and a
// blot the pen runs under. The shadowed paper and the strip give no ink; the
// pen keeps its ink in the shadow and across the blot.
TEST(InkMap, ShadowsBordersAndBlotsAreNotTakenForPenOrPaper)
{
    TGridSheet s = ThreeRows();
    const double blotX = 1000, blotY = TraceRow(s, 1, blotX);
    s.Light = [&](double x, double y) {
        if (x < 40)
            return 0.03;
        if (std::hypot(x - blotX, y - blotY) < 9)
            return 0.02;
        return x >= 400 && x < 700 ? 0.55 : 1.0;
    };
    const TPaper paper = FindPaper(DrawGridSheet(s));
    ASSERT_TRUE(paper.GridFound);

    for (int y = 0; y < paper.Ink.Height; ++y)
        for (int x = 0; x < 36; ++x)
            ASSERT_EQ(paper.Ink.At(x, y), 0) << x << "," << y;
    // Shadowed paper and grid, away from the pen, holds no ink worth a pen's
    // edge; the pen there holds as much as in the light.
    double shadowInk = 0;
    int counted = 0;
    for (int x = 400; x < 700; ++x)
        for (int y = 0; y < paper.Ink.Height; ++y) {
            bool nearPen = false;
            for (size_t k = 0; k < s.Traces.size(); ++k)
                nearPen = nearPen || std::abs(y - TraceRow(s, k, x + 0.5)) < 6;
            if (nearPen)
                continue;
            shadowInk += paper.Ink.At(x, y);
            ++counted;
            ASSERT_LT(paper.Ink.At(x, y), 60) << x << "," << y;
        }
    EXPECT_LT(shadowInk / counted, 3);
    for (int x = 400; x < 700; ++x)
        for (size_t k = 0; k < s.Traces.size(); ++k)
            ASSERT_GT(InkNear(paper, x, TraceRow(s, k, x + 0.5), 1), 150) << x;
    for (int x = int(blotX) - 12; x <= int(blotX) + 12; ++x)
        EXPECT_GT(InkNear(paper, x, TraceRow(s, 1, x + 0.5), 1), 150) << x;
}
