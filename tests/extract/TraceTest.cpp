#include "UInkRuns.h"
#include "UPanelMarks.h"
#include "UPulse.h"
#include "USheetLines.h"
#include "UTracePoints.h"
#include "UTraceFollow.h"

#include <algorithm>
#include <cmath>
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

// A 1 mV pulse 10 px/mm high on a baseline at y 200: rise over columns
// 10-12, top line to 46, fall over 47-49, the trace on from 50; a test
// changes the columns it is about.
std::vector<std::vector<TColumnRun>> PulseColumns()
{
    std::vector<std::vector<TColumnRun>> columns(120);
    Flat(columns, 0, 10, 200);
    for (int x : {10, 11, 12, 47, 48, 49})
        columns[size_t(x)].push_back({99, 202});
    for (int x = 13; x < 47; ++x)
        columns[size_t(x)].push_back({99, 102});
    Flat(columns, 50, 120, 200);
    return columns;
}

// The runs the follower chose, one a column (-1: none), as the trace taken.
TTakenTrace Taken(const TInkRuns& runs, const std::vector<int32_t>& chosen)
{
    TTakenTrace t;
    t.Columns.resize(chosen.size());
    for (size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i] >= 0)
            t.Columns[i] = {chosen[i], runs.Runs[size_t(chosen[i])].Top, runs.Runs[size_t(chosen[i])].Bottom};
    return t;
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

// A pen `width` pixels wide drawn along the polyline, each pixel darkened
// by how near its centre lies to the line, over a smoothed edge a pixel
// wide (as renderers smooth a line).
void Stroke(TPlane& ink, const std::vector<TPointD>& line, double width)
{
    for (int y = 0; y < ink.Height; ++y)
        for (int x = 0; x < ink.Width; ++x) {
            double nearest = INFINITY;
            for (size_t k = 1; k < line.size(); ++k) {
                const TPointD a = line[k - 1], b = line[k];
                const double dx = b.X - a.X, dy = b.Y - a.Y, px = x + 0.5, py = y + 0.5;
                const double t = std::clamp(((px - a.X) * dx + (py - a.Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                nearest = std::min(nearest, std::hypot(px - a.X - t * dx, py - a.Y - t * dy));
            }
            ink.Row(y)[x] = uint8_t(std::lround(255 * std::clamp(width / 2 + 0.5 - nearest, 0.0, 1.0)));
        }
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

// A bar on a blurred, turned sheet: its columns' ends wander by a few
// pixels, and its faint edge columns hold it in pieces, one of them the
// trace's. All of it is taken out; the trace either side stays.
TEST(PanelMarks, ABlurredBarGoesWithItsBrokenEdges)
{
    std::vector<std::vector<TColumnRun>> columns(60);
    Flat(columns, 0, 20, 100);
    columns[20] = {{62, 80}, {81, 95}, {96, 104}, {106, 128}}; // faint edge in pieces
    for (int x = 21; x < 29; ++x)
        columns[size_t(x)].push_back({60 + (x % 3), 140 - (x % 2) * 2}); // the bar, 8 px wide
    columns[29] = {{63, 97}, {98, 107}, {109, 137}};
    Flat(columns, 30, 60, 100);
    const TInkRuns runs = Sheet(columns, 300);
    TTakenTrace trace = TakeAll(runs);
    trace.Columns[20] = {runs.First(20) + 2, 96, 104}; // the piece the trace runs through
    trace.Columns[29] = {runs.First(29) + 1, 98, 107};

    const TPanelMarks marks = TakeOutPanelMarks(trace, runs, 5, PxPerMm, PxPerMm);

    ASSERT_EQ(marks.Bars.size(), 1u);
    for (int x = 20; x < 30; ++x)
        EXPECT_LT(trace.Columns[size_t(x)].Run, 0) << x;
    EXPECT_GE(trace.Columns[19].Run, 0);
    EXPECT_GE(trace.Columns[30].Run, 0);
}

// A bar of a noisy picture compressed: grains of noise smeared into breaks
// of a few rows that still hold faint ink, in every other column, the
// trace taking the piece it runs through. All of it is one bar, taken out.
TEST(PanelMarks, ABarBrokenBySmearedNoiseIsOneBar)
{
    std::vector<std::vector<TColumnRun>> columns(60);
    Flat(columns, 0, 20, 100);
    for (int x = 20; x < 28; ++x)
        if (x % 2)
            columns[size_t(x)] = {{60, 70 + 5 * (x % 4), 0, 2}, {73 + 5 * (x % 4), 140, 2, 0}};
        else
            columns[size_t(x)].push_back({60, 140});
    Flat(columns, 28, 60, 100);
    const TInkRuns runs = Sheet(columns, 300);
    TTakenTrace trace = TakeAll(runs);
    for (int x = 21; x < 28; x += 2)
        trace.Columns[size_t(x)] = {runs.First(x) + 1, runs.Runs[size_t(runs.First(x) + 1)].Top, 140};

    const TPanelMarks marks = TakeOutPanelMarks(trace, runs, 5, PxPerMm, PxPerMm);

    ASSERT_EQ(marks.Bars.size(), 1u);
    EXPECT_NEAR(marks.Bars[0], 24, 1);
    for (int x = 20; x < 28; ++x)
        EXPECT_LT(trace.Columns[size_t(x)].Run, 0) << x;
    EXPECT_GE(trace.Columns[19].Run, 0);
    EXPECT_GE(trace.Columns[28].Run, 0);
}

// On a coarse sheet (70 dpi) with a pen a pixel wide, a QRS's tip fills two
// columns alike, taller than a bar must be: it is the pen's line falling
// between two columns, no bar wider than the pen, and it stays.
TEST(PanelMarks, AThinPensQrsTipIsNoBar)
{
    std::vector<std::vector<TColumnRun>> columns(40);
    for (int x = 0; x < 40; ++x)
        if (x < 14 || x > 17)
            columns[size_t(x)].push_back({162, 163});
    columns[14] = {{151, 162}};
    columns[15] = {{141, 149}};
    columns[16] = {{141, 149}};
    columns[17] = {{150, 162}};
    const TInkRuns runs = Sheet(columns, 300);
    TTakenTrace trace = TakeAll(runs);

    const TPanelMarks marks = TakeOutPanelMarks(trace, runs, 1, 2.67, 2.67);

    EXPECT_TRUE(marks.Bars.empty());
    for (int x = 14; x < 18; ++x)
        EXPECT_GE(trace.Columns[size_t(x)].Run, 0) << x;
}

// A line of the sheet left in the ink, crossing a flat trace within a
// line's width and reaching far beyond it on both sides, is cut to the
// trace's path (a column of it wholly off the path holds nothing of the
// trace); a peak on one side, a QRS between steep strokes and a wide block
// are the pen's, and stay.
TEST(SheetLines, ALineCrossingAFlatTraceIsCutToItsPath)
{
    struct TCase {
        const char* What;
        std::vector<std::vector<TColumnRun>> Middle; // columns 20 on
        std::vector<TColumnRun> Expected;            // their spans after; Top > Bottom: no run
    };
    // A sharp QRS: up 7 mm, down 14 mm within a column, back up; beside
    // its peak and trough the strokes run steep.
    const std::vector<int32_t> ys = {100, 75, 50, 30, 170, 150, 120, 100};
    std::vector<std::vector<TColumnRun>> qrs;
    std::vector<TColumnRun> qrsSpans;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        qrsSpans.push_back({std::min(ys[k], ys[k + 1]), std::max(ys[k], ys[k + 1]) + 1});
        qrs.push_back({qrsSpans.back()});
    }
    const TCase cases[] = {
        {"a straight line", {{{10, 200}}}, {{99, 102}}},
        {"a slanting line over two columns", {{{60, 140}}, {{5, 95}}}, {{99, 102}, {1, 0}}},
        {"a sharp peak", {{{40, 102}}, {{40, 102}}}, {{40, 102}, {40, 102}}},
        {"a sharp QRS", qrs, qrsSpans},
        {"a block wider than a line", std::vector<std::vector<TColumnRun>>(8, {{20, 180}}),
         std::vector<TColumnRun>(8, {20, 180})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const int end = 20 + int(c.Middle.size());
        std::vector<std::vector<TColumnRun>> columns(size_t(end) + 20);
        Flat(columns, 0, 20, 100);
        for (size_t k = 0; k < c.Middle.size(); ++k)
            columns[20 + k] = c.Middle[k];
        Flat(columns, end, end + 20, 100);
        const TInkRuns runs = Sheet(columns, 300);
        TTakenTrace trace = TakeAll(runs);

        ClipSheetLines(trace, runs, PxPerMm, PxPerMm);

        for (size_t k = 0; k < c.Middle.size(); ++k) {
            const TTakenColumn& col = trace.Columns[20 + k];
            if (c.Expected[k].Top > c.Expected[k].Bottom) {
                EXPECT_LT(col.Run, 0) << k;
                continue;
            }
            ASSERT_GE(col.Run, 0) << k;
            const TColumnRun& r = runs.Runs[size_t(col.Run)];
            EXPECT_EQ(std::max(r.Top, col.ClipTop), c.Expected[k].Top) << k;
            EXPECT_EQ(std::min(r.Bottom, col.ClipBottom), c.Expected[k].Bottom) << k;
        }
        for (const int x : {19, end})
            EXPECT_EQ(trace.Columns[size_t(x)].ClipTop, 99) << x;
    }
}

// A column left out of a trace (70 dpi, 0.1 mm a column): inside a steep
// stroke whose faint ink joins across it, the follower skipped a column of
// the stroke and the pen did not lift there; between two flat stretches
// the pen lifted, as between two leads.
TEST(PanelMarks, AColumnLeftOutOfAStrokeIsNoBreak)
{
    struct TCase {
        const char* What;
        TColumnRun Before;
        TColumnRun After;
        bool Break;
    } cases[] = {
        {"inside a steep stroke", {100, 130, 0, 4}, {140, 170, 6, 0}, false},
        {"between flat stretches", {100, 102}, {100, 102}, true},
    };
    for (const TCase& c : cases) {
        std::vector<std::vector<TColumnRun>> columns(40);
        Flat(columns, 0, 19, 100);
        columns[19] = {c.Before};
        columns[21] = {c.After};
        Flat(columns, 22, 40, 100);
        TInkRuns runs = Sheet(columns, 300);
        runs.PenRows = 3;
        TTakenTrace trace = TakeAll(runs);

        const TPanelMarks marks = TakeOutPanelMarks(trace, runs, 3, 2.76, 2.76);

        EXPECT_EQ(marks.Breaks.size(), c.Break ? 1u : 0u) << c.What;
    }
}

// A row at 100 px on a sheet of 300 rows and `width` columns, free to reach
// the sheet's top and bottom.
TFollowBand BandOver(int width)
{
    TFollowBand band;
    band.Y = 100;
    band.Top = 0;
    band.Bottom = 300;
    band.Left = 0;
    band.Right = width;
    return band;
}

// Two ways through touching ink join the same columns: a QRS tip, and a
// printed letter's stroke touching the QRS's flanks near the baseline. The
// pen drew the tip: a tall one by its ink, a short one by the letter's
// stroke lying in a name the reader found.
TEST(TraceFollow, TakesTheQrsTipRatherThanALetterTouchingItsFlanks)
{
    struct TCase {
        const char* What;
        int32_t TipTop;
        int32_t TipBottom;
        bool NameFound;
    } cases[] = {
        {"a narrow tip's flanks, 15 mm deep", 150, 220, false},
        {"a short tip, by the name's box", 170, 180, true},
    };
    for (const TCase& c : cases) {
        std::vector<std::vector<TColumnRun>> columns(60);
        Flat(columns, 0, 20, 100);
        columns[20].push_back({100, c.TipTop + 1}); // down stroke
        for (int x = 21; x < 26; ++x) {
            columns[size_t(x)].push_back({112, 116}); // the letter's bar, 1.2 mm below the baseline
            columns[size_t(x)].push_back({c.TipTop, c.TipBottom});
        }
        columns[26].push_back({100, c.TipTop + 1}); // up stroke
        Flat(columns, 27, 60, 100);
        const TInkRuns runs = Sheet(columns, 300);
        TFollowBand band = BandOver(60);
        if (c.NameFound)
            band.Text.push_back({21, 105, 40, 125});

        const std::vector<int32_t> taken = FollowTrace(runs, band, PxPerMm, PxPerMm);

        ASSERT_EQ(taken.size(), 60u) << c.What;
        for (int x = 21; x < 26; ++x) {
            ASSERT_GE(taken[size_t(x)], 0) << c.What << " " << x;
            EXPECT_EQ(runs.Runs[size_t(taken[size_t(x)])].Top, c.TipTop) << c.What << " " << x;
        }
        EXPECT_GE(taken[0], 0) << c.What;
        EXPECT_GE(taken[59], 0) << c.What;
    }
}

// A flat trace running through a name keeps its own ink there.
TEST(TraceFollow, ATraceThroughANameGoesOn)
{
    std::vector<std::vector<TColumnRun>> columns(80);
    Flat(columns, 0, 80, 100);
    const TInkRuns runs = Sheet(columns, 300);
    TFollowBand band = BandOver(80);
    band.Text.push_back({20, 90, 70, 110}); // wider than any break the follower bridges

    const std::vector<int32_t> taken = FollowTrace(runs, band, PxPerMm, PxPerMm);

    ASSERT_EQ(taken.size(), 80u);
    for (int x = 0; x < 80; ++x)
        EXPECT_GE(taken[size_t(x)], 0) << x;
}

// A pulse whose falling stroke fades over its last columns, which no longer
// reach its top (the last one holds full ink only in a short piece, the rest
// down to the foot faint): they are still the pulse's, not the trace's start.
TEST(Pulse, TheFallsFaintLastColumnIsThePulses)
{
    std::vector<std::vector<TColumnRun>> columns = PulseColumns();
    columns[50] = {{170, 202}};        // the fall's faint edge
    columns[51] = {{180, 186, 0, 16}}; // fainter still
    const TInkRuns runs = Sheet(columns, 300);

    const TPulse p = FindPulse(runs, {50, 240}, 0, 120, PxPerMm, PxPerMm);

    ASSERT_TRUE(p.Found);
    EXPECT_NEAR(p.HeightPx(), 100, 2);
    EXPECT_EQ(p.Right, 52);
}

// A pulse printed lighter than the trace, in a photo's uneven light: its
// uprights dip under the cut for most of a millimetre, where their ink
// stays faint. They are whole, the pulse 10 mm tall on its foot; where the
// gap is paper, the pen left it there and the upright ends, unless the gap
// is a single pixel, a grain of the picture's noise.
TEST(Pulse, AFaintUprightsPiecesAreOneStroke)
{
    struct TCase {
        const char* What;
        uint16_t FaintBelow; // of the upper piece, rows
        int32_t LowerTop;    // where the lower piece starts, the upper ending at 150
        bool Whole;
    } cases[] = {
        {"faint ink between the pieces", 8, 158, true},
        {"paper between the pieces", 0, 158, false},
        {"one pixel of paper between the pieces", 0, 151, true},
    };
    for (const TCase& c : cases) {
        std::vector<std::vector<TColumnRun>> columns(120);
        Flat(columns, 0, 10, 200);
        for (int x : {10, 11, 12, 47, 48, 49}) {
            columns[size_t(x)].push_back({99, 150, 0, c.FaintBelow}); // 0.8 mm under the cut
            columns[size_t(x)].push_back({c.LowerTop, 202});
        }
        for (int x = 13; x < 47; ++x)
            columns[size_t(x)].push_back({99, 102});
        Flat(columns, 50, 120, 200);
        const TInkRuns runs = Sheet(columns, 300);

        const TPulse p = FindPulse(runs, {50, 240}, 0, 120, PxPerMm, PxPerMm);

        if (c.Whole) {
            ASSERT_TRUE(p.Found) << c.What;
            EXPECT_NEAR(p.HeightPx(), 100, 2) << c.What;
            EXPECT_NEAR(p.FootY, 200, 2) << c.What;
        } else {
            EXPECT_TRUE(!p.Found || p.FootY < 160) << c.What;
        }
    }
}

// An upright's edge column, half covered, breaks into short pieces with
// faint ink between while the column beside it holds the stroke whole:
// those are the stroke's edge, not a dip of the stroke, and the rise's
// place is its whole columns'.
TEST(Pulse, AnUprightsBrokenEdgeIsNotJoined)
{
    std::vector<std::vector<TColumnRun>> columns = PulseColumns();
    columns[10] = {{99, 120, 0, 5}, {125, 150, 0, 5}, {155, 180, 0, 5}, {185, 202}};
    const TInkRuns runs = Sheet(columns, 300);

    const TPulse p = FindPulse(runs, {50, 240}, 0, 120, PxPerMm, PxPerMm);

    ASSERT_TRUE(p.Found);
    EXPECT_EQ(p.RiseX, 12);
    EXPECT_EQ(p.FallX, 48.5);
}

// A thin pulse on a sheet still a little turned: each upright steps across
// three columns, each column holding a third of its height. Its uprights
// are whole, the pulse 10 mm tall on its foot.
TEST(Pulse, AThinUprightSteppingAcrossColumnsIsWhole)
{
    std::vector<std::vector<TColumnRun>> columns(120);
    Flat(columns, 0, 10, 200);
    const TColumnRun steps[] = {{99, 137}, {131, 169}, {163, 202}};
    for (int k = 0; k < 3; ++k) {
        columns[size_t(10 + k)].push_back(steps[k]);
        columns[size_t(47 + k)].push_back(steps[k]);
    }
    for (int x = 13; x < 47; ++x)
        columns[size_t(x)].push_back({99, 102});
    Flat(columns, 50, 120, 200);
    const TInkRuns runs = Sheet(columns, 300);

    const TPulse p = FindPulse(runs, {50, 240}, 0, 120, PxPerMm, PxPerMm);

    ASSERT_TRUE(p.Found);
    EXPECT_NEAR(p.HeightPx(), 100, 2);
    EXPECT_NEAR(p.FootY, 200, 2);
    EXPECT_NEAR(p.FallX - p.RiseX, 37, 1);
}

// A pulse drawn with its uprights on a coloured grid's lines, read from a
// compressed picture: where each line crosses a stroke, its colour bled
// into the pen and the ink map lost it across the whole stroke, a gap
// every millimetre. On the ink the runs came from, the strokes are joined
// again over breaks a few pixels wide: the pulse stands on its foot, its
// time origin the falling stroke's middle. Breaks as wide as a third of a
// millimetre are paper the pen left, not the picture's.
TEST(Pulse, StrokesBrokenByAGridsBleedAreWhole)
{
    struct TCase {
        int Gap; // pixels lost at each crossing
        bool Found;
    } cases[] = {{2, true}, {4, true}, {7, false}};
    for (const TCase& c : cases) {
        TPlane ink(160, 300, 0);
        auto fill = [&](int x0, int x1, int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    ink.Row(y)[x] = 240;
        };
        fill(0, 10, 199, 202);   // the baseline before the pulse
        fill(10, 13, 99, 202);   // rise: 10 mm
        fill(13, 47, 99, 102);   // top line: 0.2 s at 25 mm/s
        fill(47, 50, 99, 202);   // fall
        fill(50, 160, 199, 202); // the trace
        // The grid's lines every millimetre cross the strokes, its large
        // squares' lines down the uprights' middles.
        for (int y = 105; y < 195; y += 10)
            for (int x : {10, 11, 12, 47, 48, 49})
                for (int g = 0; g < c.Gap; ++g)
                    ink.Row(y + g)[x] = 0;
        for (int x = 15; x < 45; x += 10)
            for (int y = 99; y < 102; ++y)
                for (int g = 0; g < c.Gap; ++g)
                    ink.Row(y)[x + g] = 0;
        const TInkRuns runs = FindInkRuns(ink);

        const TPulse p = FindPulse(runs, {50, 240, 190, 210}, 0, 160, PxPerMm, PxPerMm, &ink);

        EXPECT_EQ(p.Found, c.Found) << c.Gap << " px";
        if (c.Found && p.Found) {
            EXPECT_NEAR(p.FootY, 200.5, 1) << c.Gap << " px";
            EXPECT_NEAR(p.HeightPx(), 100, 1.5) << c.Gap << " px";
            EXPECT_NEAR(p.RiseX, 11.5, 0.5) << c.Gap << " px";
            EXPECT_NEAR(p.FallX, 48.5, 0.5) << c.Gap << " px";
            EXPECT_NEAR(p.WidthPx(), 37, 0.3) << c.Gap << " px";
        }
    }
}

// A rectangle standing 5 mm above the row's baseline (a box of a
// photographed grid, a pulse of the row above) comes first along the row:
// the pulse is the one whose foot stands on the baseline.
TEST(Pulse, ARectangleOffTheBaselineIsNotThePulse)
{
    std::vector<std::vector<TColumnRun>> columns(140);
    Flat(columns, 0, 140, 200);
    auto rectangle = [&](int left, int32_t top, int32_t foot) {
        for (int x = left; x < left + 3; ++x)
            columns[size_t(x)].push_back({top, foot});
        for (int x = left + 3; x < left + 37; ++x)
            columns[size_t(x)].insert(columns[size_t(x)].begin(), TColumnRun{top, top + 3});
        for (int x = left + 37; x < left + 40; ++x)
            columns[size_t(x)].push_back({top, foot});
    };
    rectangle(10, 99, 152);
    for (int x = 10; x < 50; ++x)
        std::sort(columns[size_t(x)].begin(), columns[size_t(x)].end(),
                  [](const TColumnRun& a, const TColumnRun& b) { return a.Top < b.Top; });
    for (int x = 60; x < 100; ++x)
        columns[size_t(x)].clear();
    rectangle(60, 99, 202);
    const TInkRuns runs = Sheet(columns, 300);

    const TPulse p = FindPulse(runs, {50, 240, 190, 210}, 0, 140, PxPerMm, PxPerMm);

    ASSERT_TRUE(p.Found);
    EXPECT_NEAR(p.FootY, 200, 2);
    EXPECT_NEAR(p.RiseX, 61.5, 1);
}

// A deep S of the upper row runs into the lower row's tall R: in the
// columns where their ink is one run, each row keeps its own stroke on to
// where its flanks' lines meet, not only what its own columns show.
TEST(SharedRuns, EachRowKeepsItsSpikeIntoTheOtherRowsInk)
{
    // Columns 10-14 and 22-26 (mirrored about 18): the S's flanks, 30 px a
    // column from the upper baseline 100, and the R's, 15 px a column from
    // the lower baseline 400; columns 15-21 hold both spikes as one run.
    std::vector<std::vector<TColumnRun>> columns(37);
    std::vector<int> upperRun(37, 0), lowerRun(37, 1);
    for (int x = 0; x < 37; ++x) {
        const int k = x <= 18 ? x - 10 : 26 - x;
        if (k < 0) {
            columns[size_t(x)] = {{99, 102}, {399, 402}};
        } else if (k <= 4) {
            columns[size_t(x)] = {{100 + 30 * k, 131 + 30 * k}, {390 - 15 * k, 401 - 15 * k}};
        } else {
            columns[size_t(x)] = {{240, 330}};
            lowerRun[size_t(x)] = 0;
        }
    }
    const TInkRuns runs = Sheet(columns, 500);
    std::vector<TTakenTrace> traces(2);
    for (int x = 0; x < 37; ++x)
        for (int row = 0; row < 2; ++row) {
            const int32_t i = runs.First(x) + (row == 0 ? upperRun : lowerRun)[size_t(x)];
            traces[size_t(row)].Columns.push_back({i, runs.Runs[size_t(i)].Top, runs.Runs[size_t(i)].Bottom});
        }

    SplitSharedRuns(traces, runs, 10);

    struct TCase {
        int Row;
        int X;
        int32_t ClipTop;
        int32_t ClipBottom;
    } cases[] = {
        {0, 18, 240, 330}, // the S's tip lies beyond the shared ink: all of it
        {0, 15, 240, 282}, // beside its own columns the S reaches one step on
        {1, 18, 269, 330}, // the R's flanks meet 270 up, inside the shared ink
        {1, 15, 314, 330},
    };
    for (const TCase& c : cases) {
        const TTakenColumn& t = traces[size_t(c.Row)].Columns[size_t(c.X)];
        ASSERT_GE(t.Run, 0) << c.Row << " " << c.X;
        EXPECT_EQ(t.ClipTop, c.ClipTop) << c.Row << " " << c.X;
        EXPECT_EQ(t.ClipBottom, c.ClipBottom) << c.Row << " " << c.X;
    }
}

// A near-vertical stroke moves on by less than a pixel in its whole height:
// the read centres of its rows scatter by more than that (uneven ink), yet
// its points keep the pen's order, so the signal falls without zigzags.
TEST(TracePoints, ANearVerticalStrokeKeepsThePensOrder)
{
    TPlane ink(40, 160, 0);
    auto dab = [&](double cx, int y) {
        // A pen 3 px wide about cx, its left edge's darkness uneven row by row.
        for (int x = int(std::floor(cx - 1.5)); x <= int(std::ceil(cx + 1.5)); ++x) {
            const double cover = std::clamp(std::min(x + 1.0, cx + 1.5) - std::max(double(x), cx - 1.5), 0.0, 1.0);
            const double uneven = x < cx - 0.5 ? 0.6 + 0.4 * ((y * 7) % 5) / 4.0 : 1.0;
            ink.Row(y)[x] = std::max(ink.Row(y)[x], uint8_t(std::lround(200 * cover * uneven)));
        }
    };
    for (int x = 0; x < 15; ++x)
        for (int y = 19; y < 22; ++y)
            ink.Row(y)[x] = 200;
    for (int y = 20; y <= 130; ++y)
        dab(15 + 0.8 * (y - 20) / 110.0, y); // 0.8 px along over 110 rows
    for (int x = 17; x < 40; ++x)
        for (int y = 129; y < 132; ++y)
            ink.Row(y)[x] = 200;
    const TInkRuns runs = FindInkRuns(ink);
    const TTakenTrace trace = TakeAll(runs);

    const std::vector<TPointD> points = TracePoints(trace, ink, runs, 3);

    std::vector<double> ys;
    for (const TPointD& p : points)
        if (p.Y > 30 && p.Y < 120)
            ys.push_back(p.Y);
    ASSERT_GT(ys.size(), 60u); // the stroke's rows are read
    for (size_t k = 1; k < ys.size(); ++k)
        EXPECT_GE(ys[k], ys[k - 1]) << k;
    for (size_t k = 1; k < points.size(); ++k)
        ASSERT_GE(points[k].X, points[k - 1].X);
}

// A QRS drawn with a pen thinner than a pixel on a coarse sheet (70 dpi,
// rows 40 mm apart): where its uprights cross from one column to the next,
// and at the R's tip between two columns, each column holds only part of
// the pen's ink, under half its darkness. The trace still goes up to the
// R's tip and down to the S, rather than cutting across its foot.
TEST(TracePoints, AThinPensUprightsReachTheirTips)
{
    TPlane ink(60, 120, 0);
    Stroke(ink, {{0, 90.5}, {24.5, 90.5}, {26, 45.5}, {27.5, 100.5}, {29, 90.5}, {60, 90.5}}, 0.45);
    const TInkRuns runs = FindInkRuns(ink);
    constexpr double CoarsePxPerMm = 2.76;
    TFollowBand band;
    band.Y = 90;
    band.Top = band.Y - 40 * CoarsePxPerMm; // the neighbouring rows' baselines
    band.Bottom = band.Y + 40 * CoarsePxPerMm;
    band.OwnTop = band.Y - 20 * CoarsePxPerMm;
    band.OwnBottom = band.Y + 20 * CoarsePxPerMm;
    band.Left = 0;
    band.Right = 60;
    const std::vector<int32_t> chosen = FollowTrace(runs, band, CoarsePxPerMm, CoarsePxPerMm);
    const TTakenTrace trace = Taken(runs, chosen);

    const std::vector<TPointD> points = TracePoints(trace, ink, runs, 1);

    double top = INFINITY, bottom = -INFINITY;
    for (const TPointD& p : points) {
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    EXPECT_NEAR(top, 45.5, 1);
    EXPECT_NEAR(bottom, 100.5, 1);
    for (int x : {0, 59})
        EXPECT_GE(chosen[size_t(x)], 0) << x;
}

// The thinnest strokes of a QRS (a fifth of a pixel), slanting over several
// columns each: where the stroke passes from one column to the next, each
// holds little more than an eighth of the pen. The trace still climbs to
// the tip and back, as the pen went; a speck above the flat trace, dim ink
// smeared down from it, stays out of it.
TEST(TraceFollow, AThinSlantingQrsReachesItsTip)
{
    TPlane ink(80, 160, 0);
    Stroke(ink, {{0, 120.5}, {30.5, 120.5}, {35.5, 60.5}, {40.5, 125.5}, {42, 120.5}, {80, 120.5}}, 0.2);
    // A speck 5 mm above the flat trace, a smear of dim ink down to it.
    for (int y = 100; y < 120; ++y)
        ink.Row(y)[60] = std::max<uint8_t>(ink.Row(y)[60], y < 103 ? 255 : 30);
    const TInkRuns runs = FindInkRuns(ink);
    constexpr double CoarsePxPerMm = 3.46;
    TFollowBand band;
    band.Y = 120;
    band.Top = 0;
    band.Bottom = 160;
    band.Left = 0;
    band.Right = 80;
    const std::vector<int32_t> chosen = FollowTrace(runs, band, CoarsePxPerMm, CoarsePxPerMm);

    int32_t top = 1 << 30;
    for (int x = 30; x < 42; ++x)
        if (chosen[size_t(x)] >= 0)
            top = std::min(top, runs.Runs[size_t(chosen[size_t(x)])].Top);
    EXPECT_LE(top, 64);
    for (int x = 55; x < 66; ++x)
        if (chosen[size_t(x)] >= 0) {
            EXPECT_GE(runs.Runs[size_t(chosen[size_t(x)])].Top, 115) << x;
        }
    for (int x : {0, 79})
        EXPECT_GE(chosen[size_t(x)], 0) << x;
}

// A row whose pulse the picture's edge cut through: its top line runs from
// the edge to its fall, which still marks the row's time 0; its width is
// not the pulse's. The crest of a wave cut at the edge, round where a
// pulse's top is flat, and an upright standing apart from the edge are no
// such pulse.
TEST(Pulse, APulseCutByThePicturesEdgeGivesItsFall)
{
    struct TCase {
        const char* What;
        int TopFrom; // where the top line begins
        int FallAt;  // the falling upright's first column
        bool Found;
    };
    const TCase cases[] = {{"cut through its top", 0, 20, true},
                           {"a crest at the edge", 0, 2, false},
                           {"an upright off the edge", 12, 20, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::vector<TColumnRun>> columns(120);
        for (int x = c.TopFrom; x < c.FallAt; ++x)
            columns[size_t(x)].push_back({99, 102});
        for (int x = c.FallAt; x < c.FallAt + 2; ++x)
            columns[size_t(x)].push_back({99, 202});
        Flat(columns, c.FallAt + 2, 120, 200);
        const TInkRuns runs = Sheet(columns, 300);
        TPulseWindow window{50, 240};
        window.PictureLeft = 0;

        const TPulse p = FindPulse(runs, window, c.TopFrom, 120, PxPerMm, PxPerMm);

        EXPECT_EQ(p.Found, c.Found);
        if (c.Found) {
            EXPECT_TRUE(p.Cut);
            EXPECT_FALSE(p.AtEnd);
            EXPECT_EQ(p.FallX, c.FallAt + 1);
        }
    }
}

// Impulse noise punched two pixels of bare paper through the rise's edge
// column, whose neighbours hold the stroke whole: still one stroke, and
// the pulse stands on its foot, not on the hole.
TEST(Pulse, AStrokeHoledByNoiseIsWhole)
{
    std::vector<std::vector<TColumnRun>> columns = PulseColumns();
    columns[10] = {{99, 150}, {152, 202}};
    const TInkRuns runs = Sheet(columns, 300);

    const TPulse p = FindPulse(runs, {50, 240}, 0, 120, PxPerMm, PxPerMm);

    ASSERT_TRUE(p.Found);
    EXPECT_NEAR(p.FootY, 200, 2);
    EXPECT_EQ(p.RiseX, 11.5);
}

// A narrow R whose flanks run a faint pixel apart below its tip: that pixel
// holds both pens' edges. Each flank is read on its own centre line, not
// pulled toward the other (which would make the R late to rise and early
// to fall, its tip reached by a spike too thin for a sampled signal).
TEST(TracePoints, ANarrowSpikesFlanksKeepTheirCentres)
{
    constexpr double Pen = 2.6, Foot = 130.5, Tip = 30.5, Half = 3; // the tip's centre 3 px from either foot
    // A renderer covers the pixel between the flanks by both their edges'
    // areas: the flanks are drawn apart and their inks added.
    TPlane ink(60, 160, 0), right(60, 160, 0);
    Stroke(ink, {{0, Foot}, {20.5, Foot}, {20.5 + Half, Tip}}, Pen);
    Stroke(right, {{20.5 + Half, Tip}, {20.5 + 2 * Half, Foot}, {60, Foot}}, Pen);
    for (int y = 0; y < ink.Height; ++y)
        for (int x = 0; x < ink.Width; ++x)
            ink.Row(y)[x] = uint8_t(std::min(255, ink.Row(y)[x] + right.Row(y)[x]));
    const TInkRuns runs = FindInkRuns(ink);
    TFollowBand band = BandOver(60);
    band.Y = 130;
    band.Bottom = 160;
    const std::vector<int32_t> chosen = FollowTrace(runs, band, PxPerMm, PxPerMm);
    const TTakenTrace trace = Taken(runs, chosen);

    const std::vector<TPointD> points = TracePoints(trace, ink, runs, Pen);

    // Rows where the flanks' centres lie 2.7 to 5 px apart: a faint pixel or
    // two between their inks.
    int read = 0;
    for (const TPointD& p : points) {
        if (p.Y < 75 || p.Y > 115)
            continue;
        const double in = Half * (Foot - p.Y) / (Foot - Tip);
        const double off = std::min(std::abs(p.X - (20.5 + in)), std::abs(p.X - (20.5 + 2 * Half - in)));
        EXPECT_LT(off, 0.08) << p.X << " " << p.Y;
        ++read;
    }
    EXPECT_GT(read, 40); // both flanks' rows are read
}

// A fast wiggle (a tremor's or fibrillation's), its peaks a pen's width or
// two apart: within a pen's reach of one peak the ink reaches nearly as
// far at the next, beyond a valley. Each peak and trough is read, close to
// the pen's turn.
TEST(TracePoints, AFastWigglesPeaksAreEachRead)
{
    struct TCase {
        double Period; // px per wiggle
        double Pen;
    };
    for (const TCase c : {TCase{3.0, 2.0}, TCase{4.0, 2.6}, TCase{5.0, 3.5}, TCase{6.0, 3.5}}) {
        // Peaks and troughs drifting apart, so that no two are level.
        std::vector<TPointD> line{{0, 80.5}, {20, 80.5}};
        for (double x = 20 + c.Period / 2; x < 100; x += c.Period / 2)
            line.push_back({x, line.size() % 2 ? 60.5 + 0.1 * x : 95.5 - 0.1 * x});
        line.push_back({120, 80.5});
        TPlane ink(120, 160, 0);
        Stroke(ink, line, c.Pen);
        const TInkRuns runs = FindInkRuns(ink);
        TFollowBand band = BandOver(120);
        band.Y = 80;
        band.Bottom = 160;
        const std::vector<int32_t> chosen = FollowTrace(runs, band, PxPerMm, PxPerMm);
        const TTakenTrace trace = Taken(runs, chosen);

        const std::vector<TPointD> points = TracePoints(trace, ink, runs, c.Pen);

        // Each turn's nearest read point within a column and a half of it.
        double sum = 0;
        for (size_t k = 2; k + 1 < line.size(); ++k) {
            double nearest = INFINITY;
            for (const TPointD& p : points)
                if (std::abs(p.X - line[k].X) < 1.5)
                    nearest = std::min(nearest, std::abs(p.Y - line[k].Y));
            sum += nearest * nearest;
        }
        EXPECT_LT(std::sqrt(sum / double(line.size() - 3)), 0.35) << c.Period << " " << c.Pen;
    }
}
