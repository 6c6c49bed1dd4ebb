#include "UPaper.h"

#include "UChartMaps.h"
#include "UGridFind.h"
#include "UGridLines.h"
#include "UGridTiles.h"
#include "UInkMap.h"
#include "UInkCrossings.h"
#include "UInkDust.h"
#include "UInkRuns.h"
#include "UMedian.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// A point (u, v) of the straightened sheet, from its centre, turned back by
// a sheet turn's angles: where it lies before the turn.
TPointD Unturn(const TSheetTurn& turn, double u, double v)
{
    const double a = Radians(turn.Degrees), c = std::cos(a), s = std::sin(a);
    const double cu = std::cos(a + Radians(turn.Shear)), su = std::sin(a + Radians(turn.Shear));
    // Exactly 1 without a shear, for a scan's positions to come out as a turn's.
    const double det = turn.Shear == 0 ? 1 : cu * c + su * s;
    return {(u * c + v * su) / det, (-u * s + v * cu) / det};
}

// Scans and prints keep a millimetre the same along both axes within this
// share; more, and the sheet was photographed at a slant.
constexpr double SquareAgreement = 0.015;
// The most rows a compressed picture's colour takes out of a stroke where
// a grid's line crosses it: colour kept for blocks of two pixels, smeared
// over a pixel or two beyond.
constexpr int CrossingPx = 4;
// The ink of a pen's core that stands clear of the grid's floor: half the
// full darkness.
constexpr double FaintPenLevel = 128;
// No chart sheet is a metre long: 10 s at 50 mm/s fill half of one.
constexpr double MaxSheetMm = 1000;
// The paper finder's maps are scaled for small squares about this far apart.
constexpr double SmallSquareMapPx = 4;

// A sheet photographed at a slant: the canvas holds the chart's corners
// made flat and turned.
TSheetTurn SlantOf(double degrees, double shear, const TPerspective& perspective, int scale, int width, int height,
                   int& outWidth, int& outHeight)
{
    TSheetTurn turn;
    turn.Degrees = degrees;
    turn.Shear = shear;
    turn.CentreX = width / 2.0;
    turn.CentreY = height / 2.0;
    turn.P = perspective.P / scale;
    turn.Q = perspective.Q / scale;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const TPointD corner : {TPointD{0, 0}, TPointD{double(width), 0}, TPointD{0, double(height)},
                                 TPointD{double(width), double(height)}}) {
        const TPointD p = turn.ToStraight(corner);
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    }
    outWidth = int(std::ceil(maxX - minX));
    outHeight = int(std::ceil(maxY - minY));
    turn.OutCentreX = -minX;
    turn.OutCentreY = -minY;
    return turn;
}

TSheetTurn TurnOf(double degrees, int width, int height, int& outWidth, int& outHeight)
{
    TSheetTurn turn;
    turn.Degrees = degrees;
    const double c = std::abs(std::cos(Radians(degrees))), s = std::abs(std::sin(Radians(degrees)));
    outWidth = int(std::ceil(width * c + height * s - 1e-9));
    outHeight = int(std::ceil(width * s + height * c - 1e-9));
    turn.CentreX = width / 2.0;
    turn.CentreY = height / 2.0;
    turn.OutCentreX = outWidth / 2.0;
    turn.OutCentreY = outHeight / 2.0;
    return turn;
}

// The map the grid is read on, and its two families of lines there.
struct TGridMap {
    int Scale = 1; // chart pixels per map pixel
    TPlane Printed;
    TProfile Down;
    TProfile Across;
    TGridPitch Rows;
    TGridPitch Columns;

    // Both families, agreeing on a millimetre within a tenth: a sheet is
    // printed on square paper, and a lone family is more likely text.
    bool Square() const { return Rows.Found && Columns.Found && std::abs(Rows.SmallPitch / Columns.SmallPitch - 1) < 0.1; }
    bool SmallSquaresShow() const { return Rows.FiveFold || Columns.FiveFold; }
    // Whether the lines seen may be large squares whose small squares this
    // map blurs: of one kind, their fifths closer than the four map pixels
    // the maps are scaled for, and so few along the sheet that they may lie
    // 5 mm apart on a sheet under a metre long (a millimetre grid puts more
    // than that across any page).
    bool MayHideSmallSquares() const
    {
        if (Square() && SmallSquaresShow())
            return false;
        if (!Rows.Found && !Columns.Found)
            return true;
        double mostLines = 0;
        for (const auto& [pitch, profile] : {std::pair{&Rows, &Down}, std::pair{&Columns, &Across}})
            if (pitch->Found && !pitch->FiveFold && pitch->LinePeriod / 5 < SmallSquareMapPx)
                mostLines = std::max(mostLines, double(profile->Values.size()) / profile->BinsPerPixel / pitch->LinePeriod);
        return mostLines > 0 && mostLines <= MaxSheetMm / 5;
    }
};

TGridMap LinesOn(TPlane printed, int scale, double degrees)
{
    TGridMap map;
    map.Scale = scale;
    map.Printed = std::move(printed);
    map.Down = LineProfile(map.Printed, degrees, false);
    map.Across = LineProfile(map.Printed, degrees, true);
    map.Rows = FindPitch(map.Down, double(map.Down.Values.size()) / map.Down.BinsPerPixel);
    map.Columns = FindPitch(map.Across, double(map.Across.Values.size()) / map.Across.BinsPerPixel);
    return map;
}

// The maps keep a 280 mm sheet's small squares some four map pixels apart.
// A longer sheet's (a fast paper speed, a large gain) fall below what the
// pitch search resolves: its large squares pass for millimetres on one side
// or both, or no grid shows. Where that may be, a map at half the scale is
// searched too, and taken when it shows square paper with both kinds of
// lines, or square paper where the first did not.
TGridMap GridMapOf(const TChartMaps& maps, TPlane printed, double degrees)
{
    TGridMap coarse = LinesOn(std::move(printed), maps.Scale, degrees);
    if (maps.Scale == 1 || !coarse.MayHideSmallSquares())
        return coarse;
    const TMinMap finer = MinMapAt(maps, maps.Scale / 2);
    TGridMap fine = LinesOn(PrintedMap(finer.MinChannel, finer.LightMin, finer.Scale), finer.Scale, degrees);
    if (fine.Square() && (fine.SmallSquaresShow() || !coarse.Square()))
        return fine;
    return coarse;
}

// Whether a floor above the grid kept less than half of the ink the
// lattice's reading (the grid kept, its lines taken out) holds as pen.
bool PenLostUnderFloor(const TPlane& floored, const TPlane& lattice)
{
    const double floorLevel = PenLevelOf(floored) / 2, latticeLevel = PenLevelOf(lattice) / 2;
    size_t pen = 0, keptToo = 0;
    for (size_t i = 0; i < lattice.Pixels.size(); ++i)
        if (lattice.Pixels[i] >= latticeLevel) {
            ++pen;
            keptToo += floored.Pixels[i] >= floorLevel;
        }
    return 2 * keptToo < pen;
}

// The colour of the grid's darkest lines as on paper in full light: each
// sample against the paper's light where it lies, the light the ink is
// measured against, since a dim scan or a photo's falling light darkens grid
// and pen alike. Along a vertical line the chart is mostly line (the pen
// crosses it only briefly, where a horizontal line may be a baseline for its
// whole length), so each line's middle colour is its own; of those, the dark
// tenth are the large squares' lines, the middle one a small square's (four
// lines in five).
struct TLineColours {
    TColor Large = clWhite;
    TColor Small = clWhite;
};

TLineColours LineColours(const TBitmap& chart, const TChartMaps& maps, const TPaperShade& shade, const TGridMap& grid,
                  const TSheetTurn& mapTurn, const std::vector<double>& lines, double spanHalf)
{
    const double cx = grid.Printed.Width / 2.0, cy = grid.Printed.Height / 2.0;
    // Some sixty lines, a point every few pixels along each, are plenty.
    const double step = 4.0 / grid.Scale;
    const size_t every = std::max<size_t>(1, lines.size() / 60);
    std::vector<TColor> lineColours;
    std::vector<uint8_t> reds, greens, blues;
    for (size_t li = 0; li < lines.size(); li += every) {
        const double u = lines[li];
        reds.clear();
        greens.clear();
        blues.clear();
        for (double v = -spanHalf; v <= spanHalf; v += step) {
            // Straight map coordinates back to the map, then to the chart.
            const TPointD f = Unturn(mapTurn, u, v);
            const double d = 1 / (1 - mapTurn.P * f.X - mapTurn.Q * f.Y);
            const double mx = cx + f.X * d, my = cy + f.Y * d;
            const int x = int(mx * grid.Scale), y = int(my * grid.Scale);
            if (x < 1 || y < 1 || x + 1 >= chart.Width() || y + 1 >= chart.Height())
                continue;
            const float paper = PaperLightAt(maps, shade, x + 0.5, y + 0.5);
            if (paper <= 0)
                continue;
            // The line's core: the darkest pixel across it.
            int bestLo = 256;
            const uint8_t* best = nullptr;
            const uint8_t* row = chart.ScanLineRead(y);
            for (int dx = -1; dx <= 1; ++dx) {
                const uint8_t* p = row + 3 * (x + dx);
                const int lo = std::min({p[0], p[1], p[2]});
                if (lo < bestLo) {
                    bestLo = lo;
                    best = p;
                }
            }
            const float lift = 255.f / paper;
            auto balanced = [&](int c) { return uint8_t(std::min(255.f, best[c] * maps.Gains[size_t(c)] * lift)); };
            blues.push_back(balanced(0));
            greens.push_back(balanced(1));
            reds.push_back(balanced(2));
        }
        if (reds.size() < 8)
            continue;
        lineColours.push_back(RGB(MedianInPlace(reds), MedianInPlace(greens), MedianInPlace(blues)));
    }
    if (lineColours.empty())
        return {};
    auto darkness = [](TColor col) { return std::max({RedOf(col), GreenOf(col), BlueOf(col)}) + std::min({RedOf(col), GreenOf(col), BlueOf(col)}); };
    std::sort(lineColours.begin(), lineColours.end(), [&](TColor x, TColor y) { return darkness(x) < darkness(y); });
    return {lineColours[lineColours.size() / 10], lineColours[lineColours.size() / 2]};
}

} // namespace

TPointD TSheetTurn::ToChart(TPointD straight) const
{
    const TPointD f = Unturn(*this, straight.X - OutCentreX, straight.Y - OutCentreY);
    const double d = 1 / (1 - P * f.X - Q * f.Y);
    return {CentreX + f.X * d, CentreY + f.Y * d};
}

std::array<double, 9> TSheetTurn::ToChartMap() const
{
    // Unturn is linear: f = A (x, y) + b from the straight point.
    const TPointD ax = Unturn(*this, 1, 0), ay = Unturn(*this, 0, 1);
    const TPointD b = Unturn(*this, -OutCentreX, -OutCentreY);
    // w = 1 - P fx - Q fy; the chart point is the centre plus f / w.
    const double w[3] = {-P * ax.X - Q * ax.Y, -P * ay.X - Q * ay.Y, 1 - P * b.X - Q * b.Y};
    return {CentreX * w[0] + ax.X, CentreX * w[1] + ay.X, CentreX * w[2] + b.X,
            CentreY * w[0] + ax.Y, CentreY * w[1] + ay.Y, CentreY * w[2] + b.Y,
            w[0], w[1], w[2]};
}

TPointD TSheetTurn::ToStraight(TPointD chart) const
{
    const double a = Radians(Degrees), c = std::cos(a), s = std::sin(a);
    const double cu = std::cos(a + Radians(Shear)), su = std::sin(a + Radians(Shear));
    const double w = 1 + P * (chart.X - CentreX) + Q * (chart.Y - CentreY);
    const double dx = (chart.X - CentreX) / w, dy = (chart.Y - CentreY) / w;
    return {OutCentreX + dx * cu - dy * su, OutCentreY + dx * s + dy * c};
}

TPaper FindPaper(const TBitmap& source)
{
    const TBitmap chart = source.PixelFormat() == TPixelFormat::pf24bit ? source : ConvertTo24(source);
    TPaper paper;
    const TChartMaps maps = ReadChartMaps(chart);
    TPlane mapPrinted = PrintedMap(maps.MinChannel, maps.LightMin, maps.Scale);
    double degrees = FindTurn(mapPrinted);

    TGridMap grid = GridMapOf(maps, std::move(mapPrinted), degrees);
    const TPlane& printed = grid.Printed;
    TProfile down = std::move(grid.Down);
    TProfile across = std::move(grid.Across);
    TGridPitch rows = grid.Rows;
    TGridPitch columns = grid.Columns;
    // Square paper whose two families of lines disagree on a millimetre, or
    // whose halves do, was photographed at a slant: its squares shrink
    // towards the far edge.
    // A strong slant smears the pitch over the whole sheet until a family
    // is not found at all; tile by tile it still shows, and how it changes
    // across the tiles is the slant's first guess.
    TPerspective perspective;
    double shear = 0;
    if (!rows.Found || !columns.Found || std::abs(rows.SmallPitch / columns.SmallPitch - 1) > SquareAgreement ||
        PitchVaries(printed, degrees, columns.LinePeriod, rows.LinePeriod)) {
        TSlantGuess guess = GuessSlant(printed, degrees);
        // The turn that lines up everything printed may be neither family's
        // on a sheet seen off its axis (its edge against a dark ground, its
        // upright lines apart from its level ones): the tiles are read
        // again at the level lines' own turn.
        if (!guess.Found)
            if (const double level = FindLevelTurn(printed); level != degrees)
                guess = GuessSlant(printed, level);
        if (guess.Found) {
            double slantTurn = guess.Degrees, slantShear = 0;
            perspective = FindPerspective(printed, slantTurn, slantShear, guess.PeriodAcross, guess.PeriodDown,
                                          guess.Perspective);
            if (!perspective.Flat()) {
                degrees = slantTurn;
                shear = slantShear;
            }
        }
        if (!perspective.Flat()) {
            down = LineProfile(printed, degrees, false, perspective);
            across = LineProfile(printed, degrees + shear, true, perspective);
            rows = FindPitch(down, double(down.Values.size()) / down.BinsPerPixel);
            columns = FindPitch(across, double(across.Values.size()) / across.BinsPerPixel);
        }
    }

    // Lines as far apart both ways on square paper are one kind of line.
    // Fewer than sixty across a side can only be 5 mm apart; more, along a
    // sheet wider than 300 mm (a fast paper speed), could be either, so the
    // side that can tell says it for both.
    if (rows.Found && columns.Found && std::abs(rows.LinePeriod / columns.LinePeriod - 1) < SquareAgreement) {
        const bool rowsLarge = rows.SmallPitch < 0.5 * rows.LinePeriod;
        const bool columnsLarge = columns.SmallPitch < 0.5 * columns.LinePeriod;
        if (rowsLarge && !columnsLarge)
            columns.SmallPitch = columns.LinePeriod / 5;
        else if (columnsLarge && !rowsLarge)
            rows.SmallPitch = rows.LinePeriod / 5;
    }

    int outWidth = 0, outHeight = 0;
    paper.Turn = perspective.Flat()
                     ? TurnOf(degrees, chart.Width(), chart.Height(), outWidth, outHeight)
                     : SlantOf(degrees, shear, perspective, grid.Scale, chart.Width(), chart.Height(), outWidth, outHeight);
    // Both line families must agree on a millimetre within a tenth: a sheet
    // is printed on square paper, and a lone family is more likely text.
    const bool gridFound = rows.Found && columns.Found && std::abs(rows.SmallPitch / columns.SmallPitch - 1) < 0.1;
    // Without a grid the sheet is taken for a page some 280 mm across.
    const double pxPerMm = gridFound ? std::min(columns.SmallPitch, rows.SmallPitch) * grid.Scale
                                     : std::max(chart.Width(), chart.Height()) / 280.0;
    const TPaperShade shade = PaperShadeOf(maps, pxPerMm);
    TLineColours lines;
    if (gridFound) {
        paper.GridFound = true;
        paper.PxPerMmX = columns.SmallPitch * grid.Scale;
        paper.PxPerMmY = rows.SmallPitch * grid.Scale;
        int outMapW = 0, outMapH = 0;
        TSheetTurn mapTurn = TurnOf(degrees, printed.Width, printed.Height, outMapW, outMapH);
        mapTurn.P = perspective.P;
        mapTurn.Q = perspective.Q;
        mapTurn.Shear = shear;
        lines = LineColours(chart, maps, shade, grid, mapTurn, LinePositions(across, columns.SmallPitch),
                            double(down.Values.size()) / down.BinsPerPixel / 2);
        paper.GridColour = lines.Large;
    }
    const TInkRule rule = InkRuleFor(paper.GridFound, paper.GridColour);
    const TInkRule gridKept = GridKeptRuleFor(lines.Large, lines.Small);
    // Only a grey grid's lines can be kept for their pattern; a coloured
    // grid's colour takes them out whatever the floor.
    const bool linesKept = gridKept.Floor < rule.Floor;
    TPlane ink = ChartInk(maps, shade, rule);
    // A pen whose core hardly clears the grid's floor is about as dark as
    // the grid: it is read again with the grid left in, for its pattern to
    // tell it from the pen.
    bool kept = false;
    if (paper.GridFound && PenLevelOf(ink) < FaintPenLevel) {
        if (linesKept)
            ink = ChartInk(maps, shade, gridKept);
        kept = true;
    }
    // A turn that moves the sheet's corners by less than a quarter pixel is
    // left alone: straightening would only blur the ink.
    const bool level = perspective.Flat() && std::abs(Radians(degrees)) * std::max(chart.Width(), chart.Height()) / 2 < 0.25;
    if (level)
        paper.Turn = TurnOf(0, chart.Width(), chart.Height(), outWidth, outHeight);
    auto onSheet = [&](TPlane plane) {
        RemoveDust(plane);
        if (paper.GridFound)
            JoinAcrossLines(plane, maps, shade, uint8_t(std::lround(PenLevelOf(plane) / 2)), CrossingPx);
        if (!level)
            plane = Straighten(plane, paper.Turn, outWidth, outHeight);
        if (paper.GridFound)
            EraseGridLines(plane, paper.PxPerMmX, paper.PxPerMmY);
        return plane;
    };
    paper.Ink = onSheet(std::move(ink));
    // A pen may be lost whole under a floor above a grey grid's darkest
    // lines (a red grid scanned or copied in grey is nearly as dark as
    // the pen), leaving only what is darker still (black text), so the
    // pen's level above says nothing. Read with the grid kept and its
    // lines taken out by their pattern, the pen shows again: where the
    // floor keeps little of that, the pen was lost under it.
    if (!kept && linesKept && rule.Floor >= FaintPenLevel / 255.0) {
        TPlane lattice = onSheet(ChartInk(maps, shade, gridKept));
        if (PenLostUnderFloor(paper.Ink, lattice)) {
            paper.NameInk = std::move(paper.Ink);
            paper.Ink = std::move(lattice);
        }
    }
    return paper;
}
