#include "UPaper.h"

#include "GridSheet.h"
#include "TestJpeg.h"
#include "UImageFile.h"
#include "UInkMap.h"
#include "UGridLines.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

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

// Where trace k crosses picture column x on an unturned sheet, in pixels
// (on a sheet bent across, where it crosses the sheet's column there).
double TraceRow(const TGridSheet& s, size_t k, double x)
{
    auto row = [&](double sheetX) {
        return (s.Traces[k].BaselineMm - s.Traces[k].Wave(sheetX / s.PxPerMm)) * s.PxPerMm;
    };
    double y = row(x);
    if (s.PictureToSheet)
        for (int i = 0; i < 3; ++i)
            y = row(s.PictureToSheet(x, y).X);
    return y;
}

// The most ink of column x within `reach` pixels of row y.
int InkNear(const TPaper& paper, int x, double y, int reach)
{
    int most = 0;
    for (int dy = -reach; dy <= reach; ++dy)
        most = std::max<int>(most, paper.Ink.At(x, int(std::lround(y)) + dy));
    return most;
}

// The ink on each trace's path, in rising order, and the most ink halfway
// between two rows, where the sheet holds only grid and paper.
struct TPenAndGrid {
    std::vector<int> Pen;
    int Grid = 0;
};

TPenAndGrid PenAndGridOf(const TPaper& paper, const TGridSheet& s)
{
    TPenAndGrid ink;
    for (int x = 60; x < 1040; ++x) {
        for (size_t k = 0; k < s.Traces.size(); ++k)
            ink.Pen.push_back(InkNear(paper, x, TraceRow(s, k, x + 0.5), 1));
        for (int y = 280; y < 300; ++y)
            ink.Grid = std::max<int>(ink.Grid, paper.Ink.At(x, y));
    }
    std::sort(ink.Pen.begin(), ink.Pen.end());
    return ink;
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

// Impulse noise on a dim sheet with a fold's shadow: one pixel in twelve
// has a channel at full light or none. The lit grains are no paper: the
// sheet and its shadow stay paper, not ink, and the pen keeps its ink.
TEST(InkMap, ImpulseNoiseDoesNotLiftThePaper)
{
    TGridSheet s = ThreeRows();
    s.Light = [](double x, double) { return x >= 400 && x < 700 ? 0.5 : 0.8; };
    TBitmap chart = DrawGridSheet(s);
    uint64_t seed = 0x5A17;
    for (int y = 0; y < chart.Height(); ++y) {
        uint8_t* p = chart.ScanLine(y);
        for (int x = 0; x < chart.Width(); ++x) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const unsigned r = unsigned(seed >> 33);
            if (r % 12 == 0)
                p[3 * x + (r >> 8) % 3] = (r >> 12) % 2 ? 255 : 0;
        }
    }
    const TPaper paper = FindPaper(chart);
    ASSERT_TRUE(paper.GridFound);
    double paperInk = 0;
    int counted = 0;
    for (int x = 60; x < 1040; ++x)
        for (int y = 0; y < paper.Ink.Height; ++y) {
            bool nearPen = false;
            for (size_t k = 0; k < s.Traces.size(); ++k)
                nearPen = nearPen || std::abs(y - TraceRow(s, k, x + 0.5)) < 6;
            if (!nearPen) {
                paperInk += paper.Ink.At(x, y);
                ++counted;
            }
        }
    EXPECT_LT(paperInk / counted, 3);
    const TPenAndGrid ink = PenAndGridOf(paper, s);
    EXPECT_GT(ink.Pen[ink.Pen.size() / 100], 150);
}

// Sheets in the colours printers and cameras give them, in the light a
// scanner or camera gives them: the grid found, the pen inked along its whole
// length at least half as dark as its middle (the level the ink runs read),
// the grid's lines and the paper far lighter. A dim scan or a photo whose
// light falls off across the sheet darkens grid and pen alike: the grid is
// told from the pen by its shade against the paper around it, not against
// white.
TEST(InkMap, EachPaperKeepsThePenAndDropsTheGrid)
{
    struct TCase {
        const char* Name;
        TColor Paper, Minor, Major, Pen;
        double LeftLight = 1; // the light falls evenly from the left edge to the right
        double RightLight = 1;
        double BendPx = 0; // a photographed sheet's vertical lines bow by this much
        bool BlackText = false; // bars of black print between the rows, as a lead name's "I"
        double MajorMm = 0.25;  // the large squares' lines' width
    };
    const TCase cases[] = {
        {"red grid", RGB(255, 255, 255), RGB(250, 200, 200), RGB(240, 90, 90), RGB(30, 30, 30)},
        {"black and white", RGB(255, 255, 255), RGB(200, 200, 200), RGB(120, 120, 120), RGB(10, 10, 10)},
        {"green grid", RGB(255, 255, 255), RGB(190, 235, 200), RGB(40, 150, 70), RGB(30, 30, 30)},
        // A photo under a warm lamp: the paper more tinted than its faint
        // grid, the pen a brownish grey.
        {"warm light", RGB(232, 204, 186), RGB(215, 195, 182), RGB(185, 170, 158), RGB(95, 80, 72)},
        {"dim scan, grey grid, faint pen", RGB(255, 255, 255), RGB(215, 215, 215), RGB(150, 150, 150),
         RGB(70, 70, 70), 0.6, 0.6},
        {"photo in falling light, grey grid", RGB(255, 255, 255), RGB(215, 215, 215), RGB(150, 150, 150),
         RGB(70, 70, 70), 1.0, 0.55},
        // A black-and-white printout whose large squares are as dark as
        // its faint pen: darkness cannot part them, the grid's pattern does.
        {"grey grid as dark as the pen", RGB(255, 255, 255), RGB(185, 185, 185), RGB(95, 95, 95), RGB(85, 85, 85)},
        {"grey grid as dark as the pen, on a bent sheet", RGB(255, 255, 255), RGB(185, 185, 185), RGB(95, 95, 95),
         RGB(85, 85, 85), 1, 1, 5},
        {"grey grid darker than the pen", RGB(255, 255, 255), RGB(185, 185, 185), RGB(75, 75, 75), RGB(85, 85, 85)},
        {"photo in falling light, pale red grid", RGB(255, 255, 255), RGB(250, 215, 215), RGB(235, 150, 150),
         RGB(60, 60, 60), 1.0, 0.5},
        // A red grid copied in grey: its large squares' lines (the luma of
        // pure red) a shade lighter than the grey pen, the text black. Under
        // a floor above the lines the pen is lost whole while the text keeps
        // the pen's level up.
        {"red grid copied in grey, black text", RGB(255, 255, 255), RGB(229, 229, 229), RGB(54, 54, 54),
         RGB(43, 43, 43), 1, 1, 0, true, 0.4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGridSheet s = ThreeRows();
        s.Paper = c.Paper;
        s.Minor = c.Minor;
        s.Major = c.Major;
        s.Pen = c.Pen;
        s.MajorMm = c.MajorMm;
        s.Light = [&](double x, double) { return c.LeftLight + (c.RightLight - c.LeftLight) * x / s.Width; };
        if (c.BendPx > 0)
            s.PictureToSheet = [&](double x, double y) {
                return TSheetPoint{x + c.BendPx * std::sin(Pi * y / s.Height), y};
            };
        TBitmap drawn = DrawGridSheet(s);
        if (c.BlackText)
            for (const int x0 : {100, 400, 700, 1000})
                for (int y = 330; y < 350; ++y)
                    std::fill_n(drawn.ScanLine(y) + 3 * x0, 3 * 2, uint8_t(0));
        const TPaper paper = FindPaper(drawn);
        ASSERT_TRUE(paper.GridFound);
        const TPenAndGrid ink = PenAndGridOf(paper, s);
        const int middle = ink.Pen[ink.Pen.size() / 2];
        EXPECT_GT(middle, 80);
        EXPECT_GE(ink.Pen.front(), middle / 2) << "of " << ink.Pen.size() << " trace columns";
        EXPECT_LT(ink.Grid, middle / 4);
        // Where the grid's lines were taken out of the pen's reading, the
        // text is read where the floor left it whole.
        if (c.BlackText) {
            ASSERT_FALSE(paper.NameInk.Empty());
            for (const int x0 : {100, 400, 700, 1000})
                for (int y = 331; y < 349; ++y)
                    ASSERT_GT(paper.NameInk.At(x0, y), 200) << x0 << "," << y;
        }
    }
}

// A pale grid measured a shade darker or paler (a photo's small dots,
// blurred into the paper, sampled nearer or further from their cores)
// keeps nearly the same floor: from a grey grid to a clearly tinted one,
// tint by tint, the floor never jumps, lest a pen's faint thin strokes
// drop under it at once. Both ends keep their meaning: a grey grid is
// told from the pen only by lying under the floor, a tinted one is
// cancelled by its colour and leaves the floor at the paper's.
TEST(InkMap, APaleGridsFloorFollowsItsTintWithoutAJump)
{
    for (const int grey : {215, 200, 180}) {
        SCOPED_TRACE("grey " + std::to_string(grey));
        auto floorAt = [&](int tint) { return InkRuleFor(true, RGB(grey, grey - tint / 2, grey - tint)).Floor; };
        // The whole drop is spread over several tints, a few levels each.
        const double drop = floorAt(0) - floorAt(40);
        double last = -1;
        for (int tint = 0; tint <= 40; ++tint) {
            const TInkRule rule = InkRuleFor(true, RGB(grey, grey - tint / 2, grey - tint));
            if (last >= 0) {
                EXPECT_LT(std::abs(rule.Floor - last), drop / 4) << "tint " << tint;
            }
            last = rule.Floor;
            if (tint == 0) {
                EXPECT_GT(rule.Floor, 1 - grey / 255.0);
            }
            if (tint == 40) {
                EXPECT_NEAR(rule.Floor, 0.1, 0.02);
            }
        }
    }
}

// A compressed picture keeps its colours at half the resolution of its
// light: beside a dark red line the pen takes on the line's colour, and
// taking the grid's colour out must not take the pen with it.
TEST(InkMap, ThePenKeepsItsInkWhereACompressedGridsColourRunsIntoIt)
{
    TGridSheet s = ThreeRows();
    s.Minor = RGB(245, 190, 200);
    s.Major = RGB(190, 50, 80);
    s.Pen = RGB(45, 40, 45);
    const TBitmap drawn = DrawGridSheet(s);
    TTestJpeg jpeg;
    jpeg.Width = JDIMENSION(drawn.Width());
    jpeg.Height = JDIMENSION(drawn.Height());
    jpeg.Sample = [&](int x, int y, int c) { return drawn.ScanLineRead(y)[3 * x + 2 - c]; };
    const std::vector<uint8_t> file = EncodeTestJpeg(jpeg);
    const TPaper paper = FindPaper(DecodeImage(file.data(), file.size()));
    ASSERT_TRUE(paper.GridFound);
    const TPenAndGrid ink = PenAndGridOf(paper, s);
    const int middle = ink.Pen[ink.Pen.size() / 2];
    EXPECT_GT(middle, 80);
    EXPECT_GE(ink.Pen[ink.Pen.size() / 100], middle / 2) << "of " << ink.Pen.size() << " trace columns";
    EXPECT_LT(ink.Grid, middle / 4);
}

// A dark blue grid in a compressed picture: where its lines cross the
// pen's steep strokes, the crossing takes the line's colour (colour is kept
// at half resolution, the line's on either side outweighs the pen's) and
// reads as the line. The strokes stay whole across every line: on each row
// a spike's flank crosses, its ink stays at least half the pen's.
TEST(InkMap, SteepStrokesStayWholeAcrossADarkGridsLinesInACompressedPicture)
{
    TGridSheet s;
    s.PxPerMm = 8;
    s.Width = 1000;
    s.Height = 500;
    s.Minor = RGB(0, 0, 179);
    s.Major = RGB(0, 0, 102);
    s.Pen = RGB(13, 13, 13);
    s.MinorMm = 0.25;
    s.MajorMm = 0.25;
    s.PenMm = 0.3;
    // A spike every 10 mm, 12 mm tall over 0.6 mm either way.
    auto spike = [](double mm) {
        const double d = std::abs(std::fmod(mm, 10) - 5);
        return d < 0.6 ? 12 * (1 - d / 0.6) : 0;
    };
    s.Traces.push_back({47.6, 5, 120, spike});
    const TBitmap drawn = DrawGridSheet(s);
    TTestJpeg jpeg;
    jpeg.Width = JDIMENSION(drawn.Width());
    jpeg.Height = JDIMENSION(drawn.Height());
    jpeg.Quality = 50;
    jpeg.Sample = [&](int x, int y, int c) { return drawn.ScanLineRead(y)[3 * x + 2 - c]; };
    const std::vector<uint8_t> file = EncodeTestJpeg(jpeg);
    const TPaper paper = FindPaper(DecodeImage(file.data(), file.size()));
    ASSERT_TRUE(paper.GridFound);
    ASSERT_EQ(paper.Ink.Width, s.Width);
    std::vector<int> flat;
    for (int x = 60; x < 940; ++x)
        if (spike((x + 0.5) / s.PxPerMm) == 0)
            flat.push_back(InkNear(paper, x, 47.6 * s.PxPerMm, 2));
    std::sort(flat.begin(), flat.end());
    const int middle = flat[flat.size() / 2];
    int rows = 0, broken = 0;
    for (double peakMm = 15; peakMm < 120; peakMm += 10)
        for (const double side : {-1.0, 1.0})
            for (double mv = 1.5; mv <= 10.5; mv += 1 / s.PxPerMm) {
                // The flank's column at this height, and its row.
                const double xMm = peakMm + side * 0.6 * (1 - mv / 12);
                const int y = int(std::floor((47.6 - mv) * s.PxPerMm));
                const int x = int(std::floor(xMm * s.PxPerMm));
                int most = 0;
                for (int dx = -2; dx <= 2; ++dx)
                    most = std::max<int>(most, paper.Ink.At(x + dx, y));
                ++rows;
                broken += most < middle / 2;
            }
    EXPECT_GT(middle, 60);
    EXPECT_GT(rows, 1000);
    EXPECT_EQ(broken, 0) << "of " << rows << " rows the flanks cross";
}

// A sheet photographed at a slant, turned a little: its squares shrink
// towards the far edge of the picture and grow towards the near one (by a
// share of the scale between the centre and the edge: beyond a tenth, no
// pitch holds over the middle half of the picture), so its traces (flat
// lines on the sheet) converge in the picture. Straightened, the sheet's
// millimetre is read at the picture's centre on both axes, each trace runs
// level again and the traces lie as far apart as on the sheet.
TEST(InkMap, SlantedPhotoIsMadeFlat)
{
    struct TCase {
        const char* Name;
        double AlongX, AlongY; // the scale's share off the centre's at the picture's edge
    };
    const TCase cases[] = {{"4 % along", 0.04, 0}, {"8 % along", 0.08, 0}, {"16 % along", 0.16, 0}, {"14 % down", 0, 0.14},
                           {"10 % along and 8 % down", 0.10, 0.08}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGridSheet s;
        s.PxPerMm = 6;
        for (double base : {35.0, 70.0, 105.0})
            s.Traces.push_back({base, -40, 240, [](double) { return 0.0; }});
        const double p = c.AlongX / (s.Width / 2.0), q = c.AlongY / (s.Height / 2.0), a = 1.5 * Pi / 180;
        s.PictureToSheet = [&](double x, double y) {
            const double dx = x - s.Width / 2.0, dy = y - s.Height / 2.0, w = 1 + p * dx + q * dy;
            const double fx = dx / w, fy = dy / w;
            return TSheetPoint{s.Width / 2.0 + fx * std::cos(a) - fy * std::sin(a),
                               s.Height / 2.0 + fx * std::sin(a) + fy * std::cos(a)};
        };
        const TPaper paper = FindPaper(DrawGridSheet(s));
        ASSERT_TRUE(paper.GridFound);
        EXPECT_NEAR(paper.PxPerMmX / s.PxPerMm, 1, 0.01);
        EXPECT_NEAR(paper.PxPerMmY / s.PxPerMm, 1, 0.01);
        // Each trace's row on the straightened sheet, at its left and right
        // end: the ink's centre in the columns there.
        auto rowOf = [&](double pictureX, double pictureY) {
            const TPointD at = paper.Turn.ToStraight({pictureX, pictureY});
            double sum = 0, weight = 0;
            for (int y = int(at.Y) - 12; y <= int(at.Y) + 12; ++y)
                for (int x = int(at.X) - 3; x <= int(at.X) + 3; ++x) {
                    sum += (y + 0.5) * paper.Ink.At(x, y);
                    weight += paper.Ink.At(x, y);
                }
            return weight > 0 ? sum / weight : -1;
        };
        std::vector<double> lefts;
        for (const TGridSheet::TTrace& t : s.Traces) {
            // Where the trace crosses the picture's columns 150 and 950.
            auto pictureRow = [&](double x) {
                double lo = 0, hi = s.Height;
                for (int i = 0; i < 50; ++i) {
                    const double mid = (lo + hi) / 2;
                    (s.PictureToSheet(x, mid).Y < t.BaselineMm * s.PxPerMm ? lo : hi) = mid;
                }
                return lo;
            };
            const double left = rowOf(150, pictureRow(150)), right = rowOf(950, pictureRow(950));
            ASSERT_GT(left, 0);
            ASSERT_GT(right, 0);
            EXPECT_NEAR(left, right, 1.0) << "trace at " << t.BaselineMm << " mm";
            lefts.push_back(left);
        }
        EXPECT_NEAR((lefts.back() - lefts.front()) / paper.PxPerMmY, 70, 0.7);
    }
}

namespace {

// An ink plane of eight rows 15 mm apart at 6 px per mm: each row's
// baseline wanders a little beside a large square's line, its pulse stands
// at the same place as every other row's and its beats line up with theirs
// (the leads are recorded at once), their tall strokes upright on the places
// of the grid's lines.
struct TInkSheet {
    static constexpr int Px = 6;
    TPlane Ink{1100, 850};
    std::vector<double> Baselines;

    void Dot(double x, double y, uint8_t v)
    {
        const int ix = int(std::floor(x)), iy = int(std::floor(y));
        if (ix >= 0 && iy >= 0 && ix < Ink.Width && iy < Ink.Height)
            Ink.Pixels[size_t(iy) * size_t(Ink.Width) + size_t(ix)] = std::max(Ink.At(ix, iy), v);
    }
    // A pen stroke two pixels wide from (x0, y0) to (x1, y1).
    void Stroke(double x0, double y0, double x1, double y1)
    {
        const int steps = int(std::ceil(4 * std::hypot(x1 - x0, y1 - y0))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
            for (int d = 0; d < 2; ++d) {
                Dot(x + d, y, 220);
                Dot(x, y + d, 220);
            }
        }
    }
    TInkSheet()
    {
        for (int r = 0; r < 8; ++r) {
            const double base = (15 + 15 * r) * Px + 3;
            Baselines.push_back(base);
            Stroke(66, base, 66, base - 60); // the pulse: 10 mm high, 5 mm wide
            Stroke(66, base - 60, 96, base - 60);
            Stroke(96, base - 60, 96, base);
            double y = base;
            for (int x = 96; x < 1060; ++x) {
                const double next = base + 2 * std::sin(x / 40.0);
                Stroke(x, y, x + 1, next);
                y = next;
            }
            for (const int x : {301, 481, 661, 841}) { // beats, on large squares' lines
                Stroke(x, base, x, base - 48);
                Stroke(x + 1, base - 48, x + 2, base + 10);
            }
        }
    }
};

} // namespace

// Ink without the grid in it (a coloured grid cancelled by its colour) is
// left as it is, though its pulses and beats line up on the grid's places
// from row to row as lines do.
TEST(GridLines, InkWithoutTheGridIsLeftAlone)
{
    TInkSheet sheet;
    TPlane ink = sheet.Ink;
    EraseGridLines(ink, TInkSheet::Px, TInkSheet::Px);
    EXPECT_TRUE(ink.Pixels == sheet.Ink.Pixels);
}

// The large squares' lines inked as dark as the pen (the small ones printed
// too faint to ink): every line is gone away from the pen, the pen keeps its
// ink where it crosses them and its beats keep their full height.
TEST(GridLines, LinesAsDarkAsThePenAreTakenOut)
{
    TInkSheet sheet;
    TPlane ink = sheet.Ink;
    const int major = 5 * TInkSheet::Px;
    for (int y = 0; y < ink.Height; ++y)
        for (int x = 0; x < ink.Width; ++x)
            if (x % major < 2 || y % major < 2)
                ink.Pixels[size_t(y) * size_t(ink.Width) + size_t(x)] =
                    std::max<uint8_t>(ink.At(x, y), uint8_t(150 + (x * 7 + y * 13) % 40));
    EraseGridLines(ink, TInkSheet::Px, TInkSheet::Px);
    auto nearPen = [&](int x, int y) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < ink.Width && y + dy < ink.Height &&
                    sheet.Ink.At(x + dx, y + dy) > 0)
                    return true;
        return false;
    };
    int left = 0;
    for (int y = 0; y < ink.Height; ++y)
        for (int x = 0; x < ink.Width; ++x)
            left += ink.At(x, y) > 0 && !nearPen(x, y);
    EXPECT_LT(left, ink.Width * ink.Height / 2000) << "line pixels left";
    for (size_t r = 0; r < sheet.Baselines.size(); ++r) {
        const int base = int(sheet.Baselines[r]);
        int inked = 0;
        for (int x = 100; x < 1055; ++x) {
            bool any = false;
            for (int y = base - 4; y <= base + 4 && !any; ++y)
                any = ink.At(x, y) > 0;
            inked += any;
        }
        EXPECT_GE(inked, 955 - 955 / 50) << "row " << r;
        for (const int x : {301, 481, 661, 841})
            EXPECT_GT(ink.At(x, base - 47), 0) << "beat at " << x << " of row " << r;
    }
}
