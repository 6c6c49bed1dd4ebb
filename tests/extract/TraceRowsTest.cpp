#include "UInkRuns.h"
#include "UTraceRows.h"

#include "FontText.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Charts scanned at 100 and 300 dpi.
constexpr double Resolutions[] = {4, 12}; // px/mm
constexpr double WidthMm = 250;
// mm from the top, between the grid's lines, as a trace most often runs
constexpr double Baselines[] = {40.5, 80.5, 120.5};

// A trace of one beat a second at 25 mm/s: a QRS `qrsMm` tall and a T wave.
double TraceMm(double xMm, double qrsMm)
{
    const double t = std::fmod(xMm / 25, 1.0);
    return qrsMm * std::exp(-std::pow((t - 0.3) / 0.012, 2)) + 2 * std::exp(-std::pow((t - 0.6) / 0.06, 2));
}

// Three rows of a trace `mmAbove(x)` above its line (mm, along x in mm),
// drawn with a pen of 0.3 mm (a pixel at least). With `faint` > 0 each
// column holds the pen's core only where the trace passes it and `faint`
// over the rest of the stroke's way from the column before, as a photo of
// a thin pen shows a steep stroke.
TPlane DrawWaveRows(const std::function<double(double)>& mmAbove, double pxPerMm, uint8_t faint = 0)
{
    TPlane ink(int(WidthMm * pxPerMm), int(150 * pxPerMm));
    const int pen = std::max(1, int(std::lround(0.3 * pxPerMm)));
    for (const double baseline : Baselines) {
        int last = -1;
        for (int x = int(10 * pxPerMm); x < int((WidthMm - 10) * pxPerMm); ++x) {
            const int y = int(std::lround((baseline - mmAbove(x / pxPerMm)) * pxPerMm));
            const int from = last < 0 ? y : std::min(last, y), to = last < 0 ? y : std::max(last, y);
            for (int z = from; z < to + pen; ++z)
                ink.Row(z)[x] = faint > 0 && (z < y || z >= y + pen) ? faint : 255;
            last = y;
        }
    }
    return ink;
}

// Three rows of traces, trembling `tremorMm` about their line (a noisy
// recording).
TPlane DrawRows(double qrsMm, double pxPerMm, double tremorMm = 0)
{
    return DrawWaveRows(
        [&](double mm) { return TraceMm(mm, qrsMm) + tremorMm * std::sin(2 * 3.14159265 * mm / 1.3); }, pxPerMm);
}

// What taking out a grid of the pen's darkness leaves: the trace cut at
// every millimetre line, along and across, into pieces under a millimetre.
void CutByGrid(TPlane& ink, double pxPerMm)
{
    const int step = int(pxPerMm);
    for (int y = 0; y < ink.Height; ++y)
        for (int x = 0; x < ink.Width; ++x)
            if (x % step == 0 || y % step == 0)
                ink.Row(y)[x] = 0;
}

// A fast rhythm (a beat every 6 mm) of deep, narrow S waves drawn by a thin
// pen, its steep strokes faint (well under half the pen's ink) between
// their cores, which lie apart from one column to the next.
TPlane DrawFaintSteepRows(double pxPerMm)
{
    return DrawWaveRows(
        [](double mm) {
            const double beat = std::fmod(mm, 6.0) - 3;
            return -8 * std::exp(-beat * beat / 0.25);
        },
        pxPerMm, 90);
}

std::vector<double> RowBaselines(const TPlane& ink, double pxPerMm)
{
    std::vector<double> ys;
    for (const TTraceRow& row : FindTraceRows(FindInkRuns(ink), pxPerMm, pxPerMm))
        ys.push_back(row.Y / pxPerMm);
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
    for (const double pxPerMm : Resolutions)
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name + (" at " + std::to_string(pxPerMm)));
            TPlane ink = DrawRows(c.QrsMm, pxPerMm);
            if (c.Cut)
                CutByGrid(ink, pxPerMm);
            ExpectTheThreeRows(RowBaselines(ink, pxPerMm));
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
        for (const double pxPerMm : Resolutions)
            for (const bool cut : {false, true}) {
                SCOPED_TRACE(std::to_string(pxPerMm) + (cut ? " px/mm, cut by the grid" : " px/mm"));
                TPlane ink = DrawRows(10, pxPerMm);
                text.Draw(ink, "Vent. rate 47 BPM   PR interval 166 ms   QRS duration 94 ms   QT/QTc 464/410 ms",
                          15 * pxPerMm, 15 * pxPerMm, 2.5 * pxPerMm, 0);
                text.Draw(ink, "Sinus rhythm with 2nd degree A-V block, consider anterolateral ischemia",
                          15 * pxPerMm, 20 * pxPerMm, 2.5 * pxPerMm, 0);
                if (cut)
                    CutByGrid(ink, pxPerMm);
                ExpectTheThreeRows(RowBaselines(ink, pxPerMm));
            }
    }
}

// A noisy recording: every trace trembles half a millimetre about its line,
// and one lead of the top row, its noise drawn dense, is a band 2 mm tall
// over a third of the row. That row is still a row of traces, not a shadow.
TEST(TraceRows, ALeadDrawnDenseLeavesItsRowARow)
{
    const double pxPerMm = Resolutions[0];
    TPlane ink = DrawRows(10, pxPerMm, 0.5);
    for (int x = int(90 * pxPerMm); x < int(170 * pxPerMm); ++x)
        for (int y = int((Baselines[0] - 1) * pxPerMm); y < int((Baselines[0] + 1) * pxPerMm); ++y)
            ink.Row(y)[x] = 255;
    ExpectTheThreeRows(RowBaselines(ink, pxPerMm));
}

// A frame ruled round the sheet's edge, its lines holed by impulse noise
// (single pixels lost, now and then two side by side, every few
// millimetres), or left in dashes by a picture scaled and turned (2 mm
// pieces, gaps up to most of a millimetre): still ruled lines, no rows of
// traces.
TEST(TraceRows, AFrameHoledOrDashedIsNoRow)
{
    struct TCase {
        const char* Name;
        int MinRun, RunSpread; // pixels of line between holes
        int MinHoleMm10, HoleSpreadMm10; // the holes, in tenths of a millimetre (at least a pixel)
    };
    const TCase cases[] = {{"holed by noise", 3, 32, 0, 0}, {"in dashes", 0, 0, 3, 6}};
    for (const TCase& c : cases)
        for (const double pxPerMm : Resolutions) {
            SCOPED_TRACE(c.Name + (" at " + std::to_string(pxPerMm)));
            TPlane ink = DrawRows(10, pxPerMm);
            const int w = ink.Width, h = ink.Height;
            for (int x = 0; x < w; ++x)
                ink.Row(0)[x] = ink.Row(h - 1)[x] = 255;
            for (int y = 0; y < h; ++y)
                ink.Row(y)[0] = ink.Row(y)[w - 1] = 255;
            uint32_t seed = 12345;
            for (const int y : {0, h - 1})
                for (int x = 0; x < w;) {
                    seed = seed * 1664525u + 1013904223u;
                    const int dash = c.RunSpread > 0 ? c.MinRun + int(seed >> 27) : int(2 * pxPerMm);
                    int hole = (seed >> 8) % 5 == 0 ? 2 : 1;
                    if (c.HoleSpreadMm10 > 0)
                        hole = std::max(1, int((c.MinHoleMm10 + (seed >> 12) % c.HoleSpreadMm10) * pxPerMm / 10));
                    x += dash;
                    for (int k = 0; k < hole && x + k < w; ++k)
                        ink.Row(y)[x + k] = 0;
                    x += hole;
                }
            ExpectTheThreeRows(RowBaselines(ink, pxPerMm));
        }
}

// Between its steep strokes such a trace holds no piece as long as a word
// is: it is one line through its strokes' faint ink, and each row is found.
TEST(TraceRows, AThinPensSteepStrokesJoinThroughTheirFaintInk)
{
    for (const double pxPerMm : Resolutions) {
        SCOPED_TRACE(std::to_string(pxPerMm) + " px/mm");
        const TPlane ink = DrawFaintSteepRows(pxPerMm);
        ExpectTheThreeRows(RowBaselines(ink, pxPerMm));
        for (const TTraceRow& row : FindTraceRows(FindInkRuns(ink), pxPerMm, pxPerMm))
            EXPECT_GT(row.Right - row.Left, (WidthMm - 30) * pxPerMm);
    }
}
