#include "UPanelMarks.h"
#include "UPulse.h"
#include "UTraceFollow.h"

#include <gtest/gtest.h>

namespace {

// A sheet known by its column runs: each column's runs top down.
TInkRuns Sheet(const std::vector<std::vector<TColumnRun>>& columns, int height)
{
    TInkRuns runs;
    runs.Width = int(columns.size());
    runs.Height = height;
    for (const auto& c : columns) {
        runs.ColumnStart.push_back(int32_t(runs.Runs.size()));
        runs.Runs.insert(runs.Runs.end(), c.begin(), c.end());
    }
    runs.ColumnStart.push_back(int32_t(runs.Runs.size()));
    return runs;
}

// A flat trace of pen 3 on row y over [from, to).
void Flat(std::vector<std::vector<TColumnRun>>& columns, int from, int to, int32_t y)
{
    for (int x = from; x < to; ++x)
        columns[size_t(x)].push_back({y - 1, y + 2});
}

TTakenTrace TakeAll(const TInkRuns& runs)
{
    TTakenTrace t;
    t.Columns.resize(size_t(runs.Width));
    for (int x = 0; x < runs.Width; ++x)
        if (runs.ColumnStart[size_t(x)] < runs.ColumnStart[size_t(x) + 1]) {
            const int32_t i = runs.First(x);
            t.Columns[size_t(x)] = {i, runs.Runs[size_t(i)].Top, runs.Runs[size_t(i)].Bottom};
        }
    return t;
}

constexpr double PxPerMm = 10;

} // namespace

// A separator bar with a QRS leaving its foot (the stroke shares the bar's
// columns, one run each): the bar is taken out, the stroke below it stays.
TEST(PanelMarks, ABarLeavesTheStrokeThatRunsOutOfItsFoot)
{
    std::vector<std::vector<TColumnRun>> columns(60);
    Flat(columns, 0, 20, 100);
    for (int x = 20; x < 26; ++x)
        columns[size_t(x)].push_back({60, 120}); // the bar: 6 mm tall, 0.6 mm wide
    for (int x = 26; x < 29; ++x)
        columns[size_t(x)].push_back({60, 120 + 30 * (x - 25)}); // the bar's edge and the stroke down
    for (int x = 29; x < 34; ++x)
        columns[size_t(x)].push_back({100 + 10 * (x - 29), 215 - 15 * (x - 29)}); // back up to the baseline
    Flat(columns, 34, 60, 100);
    const TInkRuns runs = Sheet(columns, 300);
    TTakenTrace trace = TakeAll(runs);

    const TPanelMarks marks = TakeOutPanelMarks(trace, runs, 3, PxPerMm, PxPerMm);

    ASSERT_EQ(marks.Bars.size(), 1u);
    EXPECT_NEAR(marks.Bars[0], 23, 1);
    for (int x = 20; x < 26; ++x)
        EXPECT_LT(trace.Columns[size_t(x)].Run, 0) << x;
    for (int x = 26; x < 29; ++x) {
        const TTakenColumn& c = trace.Columns[size_t(x)];
        ASSERT_GE(c.Run, 0) << x;
        EXPECT_EQ(c.ClipTop, 120) << x; // the bar's foot
        EXPECT_EQ(c.ClipBottom, 120 + 30 * (x - 25)) << x;
    }
    EXPECT_GE(trace.Columns[19].Run, 0);
    EXPECT_GE(trace.Columns[34].Run, 0);
}

// Two ways through touching ink join the same columns: a QRS tip, and a
// printed letter's stroke touching the QRS's flanks near the baseline.
// The pen drew the tip.
TEST(TraceFollow, TakesTheQrsTipRatherThanALetterTouchingItsFlanks)
{
    std::vector<std::vector<TColumnRun>> columns(60);
    Flat(columns, 0, 20, 100);
    columns[20].push_back({100, 160}); // down stroke
    for (int x = 21; x < 26; ++x) {
        columns[size_t(x)].push_back({112, 116});         // the letter's bar, 1.2 mm below the baseline
        columns[size_t(x)].push_back({150, 300 - 4 * x}); // the narrow tip's flanks, 15 mm deep
    }
    columns[26].push_back({100, 160}); // up stroke
    Flat(columns, 27, 60, 100);
    const TInkRuns runs = Sheet(columns, 300);
    TFollowBand band;
    band.Y = 100;
    band.Top = 0;
    band.Bottom = 300;
    band.Left = 0;
    band.Right = 60;

    const std::vector<int32_t> taken = FollowTrace(runs, band, PxPerMm, PxPerMm);

    ASSERT_EQ(taken.size(), 60u);
    for (int x = 21; x < 26; ++x) {
        ASSERT_GE(taken[size_t(x)], 0) << x;
        EXPECT_EQ(runs.Runs[size_t(taken[size_t(x)])].Top, 150) << x;
    }
    EXPECT_GE(taken[0], 0);
    EXPECT_GE(taken[59], 0);
}

// A pulse whose falling stroke fades over a last column that no longer
// reaches its top: that column is still the pulse's, not the trace's start.
TEST(Pulse, TheFallsFaintLastColumnIsThePulses)
{
    std::vector<std::vector<TColumnRun>> columns(120);
    Flat(columns, 0, 10, 200);
    for (int x = 10; x < 13; ++x)
        columns[size_t(x)].push_back({99, 202}); // rise: 10 mm
    for (int x = 13; x < 47; ++x)
        columns[size_t(x)].push_back({99, 102}); // top line: 0.2 s at 25 mm/s and 10 px/mm, roughly
    for (int x = 47; x < 50; ++x)
        columns[size_t(x)].push_back({99, 202}); // fall
    columns[50].push_back({170, 202});           // its faint edge
    Flat(columns, 51, 120, 200);
    const TInkRuns runs = Sheet(columns, 300);

    const TPulse p = FindPulse(runs, 50, 240, 0, 120, PxPerMm, PxPerMm);

    ASSERT_TRUE(p.Found);
    EXPECT_NEAR(p.HeightPx(), 100, 2);
    EXPECT_EQ(p.Right, 51);
}
