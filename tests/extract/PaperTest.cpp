#include "UImageFile.h"
#include "UPaper.h"

#include "GridSheet.h"
#include "TestData.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// One chart of the dev set as its index describes it.
struct TDevChart {
    std::string File;
    double Dpi = 0;
    double Rotation = 0;
};

std::vector<TDevChart> DevCharts()
{
    std::vector<TDevChart> charts;
    std::ifstream in(SharedTestData("ecg/truth/index.csv"));
    std::string line;
    std::getline(in, line); // header: stem,file,group,record,seed,dpi,grid,...,rotation_deg,...
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, ',');)
            f.push_back(cell);
        if (f.size() < 12)
            continue;
        charts.push_back({f[1], std::stod(f[5]), std::stod(f[11])});
    }
    return charts;
}

TBitmap WhiteSheet(int w, int h)
{
    TBitmap b(w, h, TPixelFormat::pf24bit, true);
    b.FillBytes(255);
    return b;
}

void Ink(TBitmap& b, int x, int y)
{
    uint8_t* p = b.ScanLine(y) + 3 * x;
    p[0] = p[1] = p[2] = 20;
}

} // namespace

// Every dev chart: the sheet's turn within 0.02°, the grid's pitch within
// 0.05 % of the printing resolution (a tenth of a millimetre over the 10 s
// of a rhythm strip), the grid's colour not taken for ink.
TEST(Paper, DevChartsGiveTheirTurnAndPitch)
{
    REQUIRE_SHARED_TESTDATA();
    const auto charts = DevCharts();
    ASSERT_FALSE(charts.empty());
    for (const TDevChart& c : charts) {
        SCOPED_TRACE(c.File);
        const TPaper paper = FindPaper(LoadImageFile(SharedTestData("ecg/truth/" + c.File).string()));
        ASSERT_TRUE(paper.GridFound);
        const double expected = c.Dpi / 25.4;
        EXPECT_NEAR(paper.PxPerMmX / expected, 1.0, 5e-4);
        EXPECT_NEAR(paper.PxPerMmY / expected, 1.0, 1e-3);
        EXPECT_NEAR(paper.Turn.Degrees, c.Rotation, 0.02);
        // Paper and grid give no ink: a grid covers a fifth of the sheet or
        // more, the pen and the text a few hundredths.
        size_t inked = 0;
        for (uint8_t v : paper.Ink.Pixels)
            inked += v > 128;
        EXPECT_LT(double(inked) / double(paper.Ink.Pixels.size()), 0.06);
    }
}

// A sheet without a grid: a few pen lines turned by 4°. The turn is read from
// them, no grid is claimed, and the lines are ink on the straightened sheet,
// horizontal there.
TEST(Paper, SheetWithoutGridIsStraightenedByItsLines)
{
    const int w = 1200, h = 900;
    TBitmap chart = WhiteSheet(w, h);
    const double t = 4 * M_PI / 180;
    for (int line = 0; line < 5; ++line)
        for (int i = -500; i <= 500; ++i) {
            const double y0 = 150.0 + line * 150 - h / 2.0;
            // Turned anticlockwise as seen: going right, the line rises.
            const double x = w / 2.0 + i * std::cos(t) + y0 * std::sin(t);
            const double y = h / 2.0 - i * std::sin(t) + y0 * std::cos(t);
            for (int d = 0; d < 3; ++d)
                Ink(chart, int(x), int(y) + d);
        }
    const TPaper paper = FindPaper(chart);
    EXPECT_FALSE(paper.GridFound);
    EXPECT_NEAR(paper.Turn.Degrees, 4.0, 0.05);
    // The middle line's row on the straightened sheet is inked across most
    // of its length, in one place.
    const TPointD mid = paper.Turn.ToStraight({w / 2.0, 450.0 + 1});
    int inkedColumns = 0;
    for (int x = int(mid.X) - 400; x < int(mid.X) + 400; ++x) {
        bool inked = false;
        for (int dy = -3; dy <= 3; ++dy)
            inked |= paper.Ink.At(x, int(mid.Y) + dy) > 100;
        inkedColumns += inked;
    }
    EXPECT_GT(inkedColumns, 780);
}

// A sheet longer than a page (a fast paper speed, a large gain), whose small
// squares the paper finder's first, coarse maps blur away: the large squares
// alone, more than sixty along both sides, would pass for millimetres. The
// millimetre is read from the small squares still, both ways.
TEST(Paper, LongSheetGivesItsSmallSquares)
{
    TGridSheet s;
    s.PxPerMm = 3.5;
    s.Width = int(530 * s.PxPerMm);
    s.Height = int(330 * s.PxPerMm);
    s.Traces.push_back({165, 10, 520, [](double mm) { return 4 * std::sin(mm / 7); }});
    const TPaper paper = FindPaper(DrawGridSheet(s));
    ASSERT_TRUE(paper.GridFound);
    EXPECT_NEAR(paper.PxPerMmX / s.PxPerMm, 1.0, 2e-3);
    EXPECT_NEAR(paper.PxPerMmY / s.PxPerMm, 1.0, 2e-3);
}

// A turn, and a sheet seen at a slant off its axis (its upright lines
// turned apart from its level ones): the chart point comes back from the
// straight sheet, and the projective map the straightening walks gives the
// same point as ToChart.
TEST(Paper, TurnMapsBackAndForth)
{
    struct TCase {
        const char* Name;
        double Degrees, P, Q, Shear;
    };
    for (const TCase& c : {TCase{"turned", -7.5, 0, 0, 0}, TCase{"at a slant, off its axis", 2.5, 3e-4, -2e-4, -1.4}}) {
        SCOPED_TRACE(c.Name);
        TSheetTurn turn;
        turn.Degrees = c.Degrees;
        turn.CentreX = 100;
        turn.CentreY = 50;
        turn.OutCentreX = 120;
        turn.OutCentreY = 70;
        turn.P = c.P;
        turn.Q = c.Q;
        turn.Shear = c.Shear;
        const TPointD p = turn.ToChart(turn.ToStraight({33.25, -4.5}));
        EXPECT_NEAR(p.X, 33.25, 1e-9);
        EXPECT_NEAR(p.Y, -4.5, 1e-9);
        const std::array<double, 9> h = turn.ToChartMap();
        for (const TPointD s : {TPointD{0, 0}, TPointD{230.5, 12}, TPointD{-40, 155.25}}) {
            const TPointD expected = turn.ToChart(s);
            const double w = h[6] * s.X + h[7] * s.Y + h[8];
            EXPECT_NEAR((h[0] * s.X + h[1] * s.Y + h[2]) / w, expected.X, 1e-9);
            EXPECT_NEAR((h[3] * s.X + h[4] * s.Y + h[5]) / w, expected.Y, 1e-9);
        }
    }
}

// A square grid is the same turned by a right angle: a sheet may lie at
// any turn within ±45° of the picture's axes, well beyond a scanner's few
// degrees, and is read at it.
TEST(Paper, SheetTurnedFarIsReadAtItsTurn)
{
    for (const double degrees : {-40.0, -25.0, 13.0, 30.0}) {
        SCOPED_TRACE(degrees);
        TGridSheet s;
        for (double base : {60.0, 100.0, 140.0})
            s.Traces.push_back({base, 30, 250, [](double mm) { return 3 * std::sin(mm / 5); }});
        s.PictureToSheet = TurnedSheet(degrees, s.Width, s.Height);
        const TPaper paper = FindPaper(DrawGridSheet(s));
        ASSERT_TRUE(paper.GridFound);
        EXPECT_NEAR(paper.Turn.Degrees, degrees, 0.1);
        EXPECT_NEAR(paper.PxPerMmX / s.PxPerMm, 1.0, 5e-3);
    }
}

// An unturned sheet is read unturned whatever the picture's size: a size
// that put the reduced maps' pixels between the profiles' bins read such a
// sheet a tenth of a degree off, its rows drifting pixels over the width.
TEST(Paper, AStraightSheetIsStraightAtAnySize)
{
    for (const int width : {1100, 1102, 1106}) {
        for (const int height : {850, 854}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            TGridSheet s;
            s.Width = width;
            s.Height = height;
            for (double base : {60.0, 100.0, 140.0})
                s.Traces.push_back({base, 30, 250, [](double mm) { return 3 * std::sin(mm / 5); }});
            const TPaper paper = FindPaper(DrawGridSheet(s));
            ASSERT_TRUE(paper.GridFound);
            EXPECT_NEAR(paper.Turn.Degrees, 0, 0.02);
        }
    }
}
