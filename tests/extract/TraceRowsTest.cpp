#include "UInkRuns.h"
#include "UTraceRows.h"

#include "FontText.h"

#include <cmath>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double PxPerMm = 4; // a chart scanned at 100 dpi
constexpr double WidthMm = 250;
// mm from the top, between the grid's lines, as a trace most often runs
constexpr double Baselines[] = {40.5, 80.5, 120.5};

// A trace of one beat a second at 25 mm/s: a QRS `qrsMm` tall and a T wave.
double TraceMm(double xMm, double qrsMm)
{
    const double t = std::fmod(xMm / 25, 1.0);
    return qrsMm * std::exp(-std::pow((t - 0.3) / 0.012, 2)) + 2 * std::exp(-std::pow((t - 0.6) / 0.06, 2));
}

// Three rows of traces with a pen of 0.3 mm, trembling `tremorMm` about
// their line (a noisy recording).
TPlane DrawRows(double qrsMm, double tremorMm = 0)
{
    TPlane ink(int(WidthMm * PxPerMm), int(150 * PxPerMm));
    const int pen = std::max(1, int(std::lround(0.3 * PxPerMm)));
    for (const double baseline : Baselines) {
        int last = -1;
        for (int x = int(10 * PxPerMm); x < int((WidthMm - 10) * PxPerMm); ++x) {
            const double tremor = tremorMm * std::sin(2 * 3.14159265 * x / (1.3 * PxPerMm));
            const int y = int(std::lround((baseline - TraceMm(x / PxPerMm, qrsMm) - tremor) * PxPerMm));
            const int from = last < 0 ? y : std::min(last, y), to = last < 0 ? y : std::max(last, y);
            for (int z = from; z < to + pen; ++z)
                ink.Row(z)[x] = 255;
            last = y;
        }
    }
    return ink;
}

// What taking out a grid of the pen's darkness leaves: the trace cut at
// every millimetre line, along and across, into pieces under a millimetre.
void CutByGrid(TPlane& ink)
{
    const int step = int(PxPerMm);
    for (int y = 0; y < ink.Height; ++y)
        for (int x = 0; x < ink.Width; ++x)
            if (x % step == 0 || y % step == 0)
                ink.Row(y)[x] = 0;
}

std::vector<double> RowBaselines(const TPlane& ink)
{
    std::vector<double> ys;
    for (const TTraceRow& row : FindTraceRows(FindInkRuns(ink), PxPerMm, PxPerMm))
        ys.push_back(row.Y / PxPerMm);
    return ys;
}

void ExpectTheThreeRows(const std::vector<double>& found)
{
    ASSERT_EQ(found.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(found[k], Baselines[k], 1) << "row " << k;
}

} // namespace

// A trace broken into pieces shorter than any printed word, by the grid's
// removal or by faint print, is still one row; so is a low trace whose QRS
// barely leaves its baseline.
TEST(TraceRows, BrokenOrLowTracesStillMakeRows)
{
    struct TCase {
        const char* Name;
        double QrsMm;
        bool Cut;
    };
    const TCase cases[] = {{"whole", 10, false}, {"cut by the grid", 10, true}, {"low and cut", 2, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlane ink = DrawRows(c.QrsMm);
        if (c.Cut)
            CutByGrid(ink);
        ExpectTheThreeRows(RowBaselines(ink));
    }
}

// The patient's data printed above the traces in a small type: once the
// gaps between its letters are bridged it is as long as a trace, but it is
// no row of traces.
TEST(TraceRows, AHeaderOfPrintedTextIsNoRow)
{
    const char* fonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf"};
    for (const char* font : fonts) {
        SCOPED_TRACE(font);
        TFontText text(font);
        if (!text.Loaded())
            GTEST_SKIP() << "font not installed";
        for (const bool cut : {false, true}) {
            TPlane ink = DrawRows(10);
            text.Draw(ink, "Vent. rate 47 BPM   PR interval 166 ms   QRS duration 94 ms   QT/QTc 464/410 ms",
                      15 * PxPerMm, 15 * PxPerMm, 2.5 * PxPerMm, 0);
            text.Draw(ink, "Sinus rhythm with 2nd degree A-V block, consider anterolateral ischemia", 15 * PxPerMm,
                      20 * PxPerMm, 2.5 * PxPerMm, 0);
            if (cut)
                CutByGrid(ink);
            ExpectTheThreeRows(RowBaselines(ink));
        }
    }
}

// A noisy recording: every trace trembles half a millimetre about its line,
// and one lead of the top row, its noise drawn dense, is a band 2 mm tall
// over a third of the row. That row is still a row of traces, not a shadow.
TEST(TraceRows, ALeadDrawnDenseLeavesItsRowARow)
{
    TPlane ink = DrawRows(10, 0.5);
    for (int x = int(90 * PxPerMm); x < int(170 * PxPerMm); ++x)
        for (int y = int((Baselines[0] - 1) * PxPerMm); y < int((Baselines[0] + 1) * PxPerMm); ++y)
            ink.Row(y)[x] = 255;
    ExpectTheThreeRows(RowBaselines(ink));
}
