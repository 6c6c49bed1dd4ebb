// The extraction on 12-lead charts drawn from known signals by the sample
// drawer: each lead's extracted signal against the drawn one (SNR with the
// best shift within 0.1 s and the best offset, as the dev charts are
// scored), and what the report must say about the paper, across layouts
// and what spoils a chart: a turn, scanner noise, JPEG at a low
// resolution, a faint print, another gain, a neighbour's QRS reaching into
// a panel, a photo taken at a slant and off the sheet's axis, a grey copy.

#include "UErrors.h"
#include "UExtract.h"
#include "UImageFile.h"
#include "UJpegWriter.h"
#include "ULeadChart.h"
#include "USignalTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double RateHz = 500;
constexpr int MaxShiftRows = 50; // 0.1 s

struct TLeadScore {
    double SnrDb = -INFINITY;
    double Covered = 0;  // share of the drawn rows with an extracted value
    double MaxErrorMv = 0; // after the best offset
    int Shift = 0;         // the best shift, rows of the extracted signal after the drawn one
};

// The drawn lead against the extracted one at the shift that scores best.
TLeadScore Score(TSignalTable& truth, TSignalTable& out, TLead lead)
{
    TLeadScore best;
    bool found = false;
    for (int shift = -MaxShiftRows; shift <= MaxShiftRows; ++shift) {
        std::vector<std::pair<double, double>> pairs;
        size_t drawn = 0;
        for (size_t row = 0; row < truth.Rows(); ++row) {
            const double t = truth.Value(lead, row);
            if (std::isnan(t))
                continue;
            ++drawn;
            const long at = long(row) + shift;
            const double o = at < 0 || size_t(at) >= out.Rows() ? NAN : out.Value(lead, size_t(at));
            if (!std::isnan(o))
                pairs.emplace_back(t, o);
        }
        if (pairs.size() < 10)
            continue;
        double meanT = 0, meanE = 0;
        for (const auto& [t, o] : pairs) {
            meanT += t;
            meanE += o - t;
        }
        meanT /= double(pairs.size());
        meanE /= double(pairs.size());
        double signal = 0, error = 0, maxError = 0;
        for (const auto& [t, o] : pairs) {
            signal += (t - meanT) * (t - meanT);
            error += (o - t - meanE) * (o - t - meanE);
            maxError = std::max(maxError, std::fabs(o - t - meanE));
        }
        const double snr = error > 0 ? 10 * std::log10(signal / error) : INFINITY;
        const double covered = double(pairs.size()) / double(drawn);
        // A flat lead fixes no shift: the one with the least error, then the most overlap.
        const bool better = signal > 0 ? snr > best.SnrDb
                                       : !found || maxError < best.MaxErrorMv - 1e-9
                                             || (maxError <= best.MaxErrorMv + 1e-9 && covered > best.Covered);
        if (better)
            best = {snr, covered, maxError, shift};
        found = true;
    }
    return best;
}

// How a camera sees a flat sheet: a picture point d from the picture's
// centre shows the sheet's point (d.x + Lean d.y, d.y) / (1 + p d.x + q d.y)
// from the sheet's centre, p and q such that the scale changes by SlantX and
// SlantY of itself between the centre and the picture's sides. The centre
// keeps the sheet's scale, and its level lines stay level there, the upright
// ones lean by Lean: a homography of all eight of its parameters. Beyond
// the sheet the picture shows the table it lies on, white or dark.
struct TView {
    double SlantX = 0;
    double SlantY = 0;
    double Lean = 0;
    uint8_t Ground = 255;
};

TBitmap SeenAs(const TBitmap& sheet, const TView& view)
{
    const int w = sheet.Width(), h = sheet.Height();
    const double p = view.SlantX / (w / 2.0), q = view.SlantY / (h / 2.0);
    TBitmap picture(w, h, TPixelFormat::pf24bit, true);
    for (int y = 0; y < h; ++y) {
        uint8_t* out = picture.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0, d = 1 + p * dx + q * dy;
            const double sx = (dx + view.Lean * dy) / d + w / 2.0 - 0.5, sy = dy / d + h / 2.0 - 0.5;
            const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            for (int c = 0; c < 3; ++c) {
                if (ix < 0 || iy < 0 || ix + 1 >= w || iy + 1 >= h) {
                    out[3 * x + c] = view.Ground;
                    continue;
                }
                const double fx = sx - ix, fy = sy - iy;
                auto at = [&](int px, int py) { return double(sheet.ScanLineRead(py)[3 * px + c]); };
                const double top = at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx;
                const double bottom = at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx;
                out[3 * x + c] = uint8_t(std::lround(top * (1 - fy) + bottom * fy));
            }
        }
    }
    return picture;
}

struct TCase {
    std::string Name;
    std::function<void(TLeadChartSettings&, THeartSignals&)> Spoil;
    double MinSnrDb = 0; // every lead
    double Gain = 10;
    TScaleSource GainSource = TScaleSource::Pulse;
    std::optional<TLead> Flat = std::nullopt; // a lead drawn flat: checked by its largest error instead
    int JpegQuality = 0; // the chart read back from a JPEG of this quality; 0: as drawn
    std::optional<TView> View = std::nullopt; // the chart photographed so
    bool GreyCopy = false; // the chart copied or scanned in grey
};

// The picture as a grey copier or scanner gives it: each pixel's luma.
TBitmap InGrey(const TBitmap& picture)
{
    TBitmap grey(picture.Width(), picture.Height(), TPixelFormat::pf24bit, true);
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* in = picture.ScanLineRead(y);
        uint8_t* out = grey.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const uint8_t* p = in + 3 * x; // blue, green, red
            const uint8_t luma = uint8_t(std::lround(0.0722 * p[0] + 0.7152 * p[1] + 0.2126 * p[2]));
            std::fill_n(out + 3 * x, 3, luma);
        }
    }
    return grey;
}

void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

class SyntheticChart : public testing::TestWithParam<TCase> {};

TEST_P(SyntheticChart, ExtractedLeadsMatchTheDrawnOnes)
{
    const TCase& c = GetParam();
    TLeadChartSettings settings;
    THeartSignals signals(1);
    c.Spoil(settings, signals);
    TLeadChart chart = DrawLeadChart(settings, signals);
    if (c.JpegQuality > 0) {
        const std::vector<uint8_t> jpeg = EncodeJpeg(chart.Picture, c.JpegQuality);
        chart.Picture = DecodeImage(jpeg.data(), jpeg.size());
    }
    if (c.View)
        chart.Picture = SeenAs(chart.Picture, *c.View);
    if (c.GreyCopy)
        chart.Picture = InGrey(chart.Picture);
    const TExtraction e = ExtractLeads(chart.Picture);

    EXPECT_EQ(e.Layout, settings.Layout);
    EXPECT_EQ(e.GridFound, settings.Grid);
    EXPECT_NEAR(e.PxPerMmX, settings.Dpi / 25.4, 0.01 * settings.Dpi / 25.4);
    EXPECT_NEAR(e.PxPerMmY, settings.Dpi / 25.4, 0.01 * settings.Dpi / 25.4);
    EXPECT_NEAR(e.Turn.Degrees, settings.TurnDegrees, 0.2);
    EXPECT_EQ(e.GainSource, c.GainSource);
    EXPECT_NEAR(e.GainMmPerMv, c.Gain, 0.03 * c.Gain);
    EXPECT_NEAR(e.SpeedMmPerS, settings.SpeedMmPerS, 0.02 * settings.SpeedMmPerS);

    // I + III - II where the three are printed at once: the report's
    // self-check stays near the pen's width, which it cannot know.
    if (e.EinthovenResidualMv) {
        EXPECT_LT(*e.EinthovenResidualMv, 0.05);
    }

    TSignalTable truth(chart.TrueLeads(signals, RateHz), RateHz, 1.5 / RateHz);
    TSignalTable out(e, RateHz);
    for (const TLead lead : AllLeads) {
        SCOPED_TRACE(std::string(LeadName(lead)));
        // A lead the layout does not print is not given either.
        if (!truth.Printed(lead)) {
            EXPECT_FALSE(out.Printed(lead));
            continue;
        }
        const TLeadScore s = Score(truth, out, lead);
        EXPECT_GE(s.Covered, 0.98);
        if (lead == c.Flat) {
            EXPECT_LT(s.MaxErrorMv, 0.05);
        } else {
            EXPECT_GE(s.SnrDb, c.MinSnrDb) << "largest error " << s.MaxErrorMv << " mV";
            // Record time 0 is where the trace starts (the pulse's fall, or
            // where the pen set down without one), to a pixel column, where
            // the grid gives the time scale (the pulse's width is coarser).
            if (settings.Grid) {
                const double columnS = 25.4 / settings.Dpi / settings.SpeedMmPerS;
                EXPECT_LE(std::abs(s.Shift) / RateHz, columnS) << s.Shift << " rows";
            }
        }
    }
}

// The columns [from, to) of a 24-bit picture.
TBitmap PictureColumns(const TBitmap& picture, int32_t from, int32_t to)
{
    TBitmap part(to - from, picture.Height(), TPixelFormat::pf24bit, true);
    for (int32_t y = 0; y < picture.Height(); ++y)
        std::copy_n(picture.ScanLineRead(y) + 3 * size_t(from), 3 * size_t(to - from), part.ScanLine(y));
    return part;
}

// A chart whose picture cuts the record off (a crop, a scan of part of the
// sheet, a photo): the columns keep their 2.5 s, a column ends at the
// picture's edge, and each lead as far as it is printed is the drawn one;
// beyond the edge the leads are not printed, not held or stretched. Cut at
// the left, the pulses go with it, and the record ends where the rows do;
// cut through the pulses, their falls still mark time 0, though the rows
// run to the picture's right edge too.
TEST(CroppedChart, TheRecordCutOffByThePicturesEdgeKeepsItsTime)
{
    TLeadChartSettings settings;
    settings.Layout = "3x4";
    const THeartSignals signals(1);
    const TLeadChart chart = DrawLeadChart(settings, signals);
    const TExtraction whole = ExtractLeads(chart.Picture);
    ASSERT_EQ(whole.Layout, "3x4");
    // The chart column at time t of the record, by the first row's panels.
    const auto columnAt = [&](double t) {
        const TPanel& p = whole.Panels[size_t(std::min(3, int(t / 2.5)))];
        return int32_t(p.Box.Left + (p.Box.Right - p.Box.Left) * (t - p.StartS) / (p.EndS - p.StartS));
    };
    struct TCut {
        double FromS, ToS; // 0 and 10: the picture's own edge
    };
    for (const TCut c : {TCut{0, 8.5}, TCut{1.3, 10}, TCut{-0.1, 8.5}}) {
        SCOPED_TRACE(std::to_string(c.FromS) + " to " + std::to_string(c.ToS));
        const int32_t from = c.FromS != 0 ? columnAt(c.FromS) : 0;
        const int32_t to = c.ToS < 10 ? columnAt(c.ToS) : chart.Picture.Width();
        const TExtraction e = ExtractLeads(PictureColumns(chart.Picture, from, to));
        ASSERT_EQ(e.Layout, "3x4");
        ASSERT_EQ(e.Panels.size(), 12u);
        for (size_t i = 0; i < e.Panels.size(); ++i) {
            SCOPED_TRACE(std::string(LeadName(e.Panels[i].Lead)));
            const double startS = 2.5 * double(i % 4);
            EXPECT_NEAR(e.Panels[i].StartS, std::max(startS, c.FromS), 0.05);
            EXPECT_NEAR(e.Panels[i].EndS, std::min(startS + 2.5, c.ToS), 0.05);
        }
        TSignalTable truth(chart.TrueLeads(signals, RateHz), RateHz, 1.5 / RateHz);
        TSignalTable out(e, RateHz);
        for (const TLead lead : AllLeads) {
            SCOPED_TRACE(std::string(LeadName(lead)));
            const TLeadScore s = Score(truth, out, lead);
            const auto panel = std::find_if(e.Panels.begin(), e.Panels.end(), [&](const TPanel& p) { return p.Lead == lead; });
            ASSERT_NE(panel, e.Panels.end());
            const double startS = 2.5 * double((panel - e.Panels.begin()) % 4);
            const double shown = std::min(startS + 2.5, c.ToS) - std::max(startS, c.FromS);
            EXPECT_NEAR(s.Covered, shown / 2.5, 0.03);
            EXPECT_GE(s.SnrDb, 15);
        }
    }
}

// The part [left, right) x [top, bottom) of a 24-bit picture.
TBitmap PicturePart(const TBitmap& picture, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    TBitmap part(right - left, bottom - top, TPixelFormat::pf24bit, true);
    for (int32_t y = top; y < bottom; ++y)
        std::copy_n(picture.ScanLineRead(y) + 3 * size_t(left), 3 * size_t(right - left), part.ScanLine(y - top));
    return part;
}

// A piece of a 6x2 sheet: its fourth and fifth rows from the middle of the
// left column on. The names printed on the piece (V4, V5) say which rows
// of the layout these are, so the left column's panels are aVR and aVL, not
// the top rows' I and II; each lead read is the drawn one, and no other
// lead is written.
TEST(CroppedChart, APieceOfASheetIsNamedByItsPrintedNames)
{
    TLeadChartSettings settings;
    settings.Layout = "6x2";
    const THeartSignals signals(3);
    const TLeadChart chart = DrawLeadChart(settings, signals);
    const int w = chart.Picture.Width(), h = chart.Picture.Height();
    const TExtraction e = ExtractLeads(PicturePart(chart.Picture, int32_t(0.32 * w), int32_t(0.424 * h), w,
                                                   int32_t(0.718 * h)));
    ASSERT_EQ(e.Layout, "6x2");
    std::string leads;
    for (const TPanel& p : e.Panels)
        leads += std::string(LeadName(p.Lead)) + (p.NameRead ? "* " : " ");
    EXPECT_EQ(leads, "aVR V4* aVL V5* ");
    TSignalTable truth(chart.TrueLeads(signals, RateHz), RateHz, 1.5 / RateHz);
    TSignalTable out(e, RateHz);
    using enum TLead;
    for (const TLead lead : AllLeads) {
        SCOPED_TRACE(std::string(LeadName(lead)));
        const bool shown = lead == aVR || lead == aVL || lead == V4 || lead == V5;
        EXPECT_EQ(!e.Leads[size_t(LeadIndex(lead))].empty(), shown);
        if (shown) {
            EXPECT_GE(Score(truth, out, lead).SnrDb, 15);
        }
    }
}

// The drawn limb leads keep the laws an electrocardiograph's do, so that
// the extraction's self-checks mean the same on them.
TEST(HeartSignals, LimbLeadsKeepEinthovensLaw)
{
    for (const uint64_t seed : {1u, 7u}) {
        const THeartSignals h(seed);
        for (double t = 0; t < 10; t += 0.0037) {
            using enum TLead;
            const double i = h.Mv(I, t), ii = h.Mv(II, t);
            ASSERT_NEAR(i + h.Mv(III, t), ii, 1e-9) << t;
            ASSERT_NEAR(h.Mv(aVR, t), -(i + ii) / 2, 1e-9) << t;
            ASSERT_NEAR(h.Mv(aVL, t), i - ii / 2, 1e-9) << t;
            ASSERT_NEAR(h.Mv(aVF, t), ii - i / 2, 1e-9) << t;
        }
    }
}

using TSettings = TLeadChartSettings;
using THeart = THeartSignals;

// The floors sit about 1.5 dB under what the road reaches on each chart.
INSTANTIATE_TEST_SUITE_P(Charts, SyntheticChart,
    testing::Values(
        TCase{"Layout3x4_1", [](TSettings&, THeart&) {}, 17.5},
        TCase{"Layout3x4", [](TSettings& s, THeart&) { s.Layout = "3x4"; }, 17},
        TCase{"Layout3x4_3", [](TSettings& s, THeart&) { s.Layout = "3x4+3"; }, 17.5},
        TCase{"Layout6x2_1", [](TSettings& s, THeart&) { s.Layout = "6x2+1"; }, 17.5},
        TCase{"Layout12x1_1", [](TSettings& s, THeart&) { s.Layout = "12x1+1"; }, 18},
        // Five 2-s columns, the fifth of leads beyond the twelve: its marks
        // say so, with or without the names; the twelve keep their times.
        TCase{"Layout3x5", [](TSettings& s, THeart&) { s.Layout = "3x5"; }, 17},
        TCase{"Layout3x5WithoutNames", [](TSettings& s, THeart&) { s.Layout = "3x5"; s.Names = false; }, 17},
        // No strip: six rows, whose names at their starts are those of six
        // full-length rows; the marks at the halves tell them apart.
        TCase{"Layout6x2", [](TSettings& s, THeart&) { s.Layout = "6x2"; }, 18},
        // Six full-length rows, the limb leads only.
        TCase{"Layout6x1", [](TSettings& s, THeart&) { s.Layout = "6x1"; }, 18.5},
        // Both columns show 0-5 s: the beats, not the layout, place them.
        TCase{"Layout6x2_1ColumnsRestart", [](TSettings& s, THeart&) { s.Layout = "6x2+1"; s.ColumnsRestart = true; }, 17.5},
        TCase{"Turned4Degrees", [](TSettings& s, THeart&) { s.TurnDegrees = 4; }, 16.5},
        TCase{"Turned7DegreesAt300Dpi", [](TSettings& s, THeart&) { s.Dpi = 300; s.TurnDegrees = -7; }, 19},
        TCase{"ScannerNoise", [](TSettings& s, THeart&) { s.Noise = 60; }, 16.5},
        // Thin lines at a low resolution, and blurred and blocky as a phone's
        // picture sent on.
        TCase{"Dpi100", [](TSettings& s, THeart&) { s.Dpi = 100; }, 13},
        TCase{"ThinPen", [](TSettings& s, THeart&) { s.PenMm = 0.15; }, 20},
        TCase{"FaintPrint", [](TSettings& s, THeart&) { s.InkDarkness = 0.45; }, 18},
        // Both: the thin strokes' crossings between columns fall under half
        // the pen's darkness.
        TCase{"FaintThinPrint", [](TSettings& s, THeart&) { s.PenMm = 0.15; s.InkDarkness = 0.45; }, 15},
        TCase{"Dpi150Jpeg70", [](TSettings& s, THeart&) { s.Dpi = 150; }, 15, 10, TScaleSource::Pulse, std::nullopt, 70},
        TCase{"GainFromThePulse", [](TSettings& s, THeart&) { s.GainMmPerMv = 5; }, 13.5, 5},
        TCase{"NoPulse", [](TSettings& s, THeart&) { s.Pulse = false; }, 18, 10, TScaleSource::Default},
        // A slow rhythm: a level baseline for over 20 mm between the pulse and the first beat.
        TCase{"LongBaselineAfterThePulse", [](TSettings& s, THeart& h) { s.Seed = 7; h = THeartSignals(7); }, 18},
        // V5's R waves reach 4 mV, up to the baseline of V4 in the row above:
        // V4 keeps its own trace, V5 its peaks.
        TCase{"NeighboursQrsInThePanel", [](TSettings&, THeart& h) { h.SetScale(TLead::V5, 2.9); }, 17.5},
        // V3 drawn flat: its level line, as straight as a ruled one, still
        // joins its row's trace, and V6 after it is read.
        TCase{"FlatLead", [](TSettings&, THeart& h) { h.SetScale(TLead::V3, 0); }, 17, 10, TScaleSource::Pulse, TLead::V3},
        // No grid: the pulse's width is the time scale, read on its grey
        // edges to a few hundredths of a pixel; what is left of that still
        // moves the rhythm strip's end by some milliseconds.
        TCase{"NoGrid", [](TSettings& s, THeart&) { s.Grid = false; }, 13.5},
        // JPEG at quality 40: its blocks break the pulse's uprights and the
        // QRS strokes, which are still read whole.
        TCase{"Jpeg40", [](TSettings&, THeart&) {}, 17.5, 10, TScaleSource::Pulse, std::nullopt, 40},
        // 50 mm/s on a sheet 530 mm wide, the grid seen only in its 5 mm
        // lines: over a hundred of them across, yet they are not millimetres.
        TCase{"SpeedFromThePulse", [](TSettings& s, THeart&) { s.SpeedMmPerS = 50; }, 20},
        // Photographed at a slant, off the sheet's axis: the squares shrink
        // by 3 % towards the right, 4 % towards the top, and the upright
        // lines lean by 1.4 degrees against the level ones. Read on one turn
        // for both families, the time scale was off by per cents.
        TCase{"SeenAtASlantOffItsAxis", [](TSettings&, THeart&) {}, 16.5, 10, TScaleSource::Pulse, std::nullopt, 0,
              TView{-0.03, 0.04, 0.025}},
        // The same on a dark table: the sheet's edges, the strongest lines
        // in the picture, lean apart from both families of the grid.
        TCase{"SeenAtASlantOnADarkTable", [](TSettings&, THeart&) {}, 16, 10, TScaleSource::Pulse, std::nullopt, 0,
              TView{-0.03, 0.04, 0.025, 40}},
        // A faint print copied in grey: the red grid's large lines turn as
        // dark as the pen, and only their pattern tells them from it.
        TCase{"GreyCopyOfAFaintPrint", [](TSettings& s, THeart&) { s.InkDarkness = 0.5; }, 13.5, 10,
              TScaleSource::Pulse, std::nullopt, 0, std::nullopt, true}),
    [](const testing::TestParamInfo<TCase>& info) { return info.param.Name; });

} // namespace
