#include "UExtract.h"

#include "UErrors.h"
#include "UInkRuns.h"
#include "ULayout.h"
#include "ULeadSignals.h"
#include "UMedian.h"
#include "UPanelMarks.h"
#include "UPanelTiming.h"
#include "UPulse.h"
#include "USheetLines.h"
#include "UStrings.h"
#include "UTraceFollow.h"
#include "UTracePoints.h"
#include "UTraceRows.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace {

// The usual paper: what a chart is read at unless its pulse or the user
// says otherwise.
constexpr double DefaultSpeed = 25; // mm/s
constexpr double DefaultGain = 10;  // mm/mV
constexpr double PulseMv = 1;
constexpr double PulseS = 0.2;
// Gains and speeds printers use; a pulse within these shares of one is taken as it.
constexpr double UsualGains[] = {5, 10, 20};
constexpr double GainSnap = 0.04;
// A pulse further than this share from every usual gain was measured wrong
// (an upright in pieces) or is no pulse: its gain is not taken.
constexpr double GainUsualShare = 0.15;
constexpr double UsualSpeeds[] = {12.5, 25, 50};
constexpr double SpeedSnap = 0.12;
// A sheet without a grid: a page is about this many millimetres across
// (A4 and US letter, landscape), which sizes what to look for until the
// pulse gives the scale.
constexpr double PageWidthMm = 280;
// Where a row's pulse may lie about the row's densest line (its baseline):
// its top at most this far above (2 mV at 10 mm/mV, 1 mV at 20); its foot
// within this far of the line, and within this share of the way to a
// neighbouring row's line (rows of a 12x1 sheet stand 15 mm apart).
constexpr double PulseReachMm = 22;
constexpr double PulseFootMm = 4;
constexpr double PulseFootShare = 0.25;
// How far beyond its neighbours' baselines a row's trace is followed, and
// how far out at the top and bottom of the sheet.
constexpr double NeighbourMarginMm = 1;
constexpr double OuterReachMm = 30;
// How far beyond the row's ink span the follower may look for its ends.
constexpr double SpanSlackMm = 5;
// Breaks in a panel's trace are bridged with points this far apart, well
// under the millimetre beyond which the signal files leave points unjoined.
constexpr double BridgeStepMm = 0.5;
// The columns beside a boundary between panels that the pen's jump from one
// lead to the next takes.
constexpr double JumpMm = 0.1;
// A shared run is split by what the row holds this far on either side.
constexpr double ShareReachMm = 1;

class TStepClock {
public:
    explicit TStepClock(std::vector<TStepTime>& steps) : FSteps(steps), FStart(std::chrono::steady_clock::now()) {}
    void Done(const char* step)
    {
        const auto now = std::chrono::steady_clock::now();
        FSteps.push_back({step, std::chrono::duration<double, std::milli>(now - FStart).count()});
        FStart = now;
    }

private:
    std::vector<TStepTime>& FSteps;
    std::chrono::steady_clock::time_point FStart;
};

// The first usual value within `share` of a measured one, if any.
std::optional<double> UsualNear(double measured, std::span<const double> usual, double share)
{
    for (const double u : usual)
        if (std::abs(measured / u - 1) <= share)
            return u;
    return std::nullopt;
}

// The usual value within `share` of a measured one, else the measured one.
double Snap(double measured, std::span<const double> usual, double share)
{
    return UsualNear(measured, usual, share).value_or(measured);
}

// One row of traces on its way to panels.
struct TRowWork {
    TTraceRow Row;
    TPulse Pulse;
    TTakenTrace Taken;
    TPanelMarks Marks;
    std::vector<TPointD> Points;
    double StartX = 0;
    double EndX = 0;
    double ZeroY = 0; // 0 mV
};

// What the sheet's rows may hold of each row: down to the neighbours' baselines.
void RowBounds(const std::vector<TRowWork>& rows, size_t k, double pxPerMmY, int height, double& above, double& below)
{
    const double margin = NeighbourMarginMm * pxPerMmY, outer = OuterReachMm * pxPerMmY;
    above = k > 0 ? rows[k - 1].Row.Y + margin : std::max(0.0, rows[k].Row.Y - outer);
    below = k + 1 < rows.size() ? rows[k + 1].Row.Y - margin : std::min<double>(height, rows[k].Row.Y + outer);
}

// The scale of the sheet: the grid's pitch, or the pulse's size on a sheet
// without a grid (which then says 10 mm/mV and 25 mm/s).
struct TScale {
    double PxPerMmX = 0;
    double PxPerMmY = 0;
    double Speed = DefaultSpeed;
    double Gain = DefaultGain;
    TScaleSource SpeedSource = TScaleSource::Default;
    TScaleSource GainSource = TScaleSource::Default;
    std::optional<double> PulseGainNotTaken;
};

TScale ScaleOf(const TPaper& paper, const std::vector<TRowWork>& rows, const TExtractOptions& options,
               double provisional)
{
    // A pulse cut by the picture's edge gives neither its height nor its width.
    std::vector<double> heights, widths;
    for (const TRowWork& r : rows)
        if (r.Pulse.Found && !r.Pulse.Cut) {
            heights.push_back(r.Pulse.HeightPx());
            widths.push_back(r.Pulse.WidthPx());
        }
    TScale s;
    if (paper.GridFound) {
        s.PxPerMmX = paper.PxPerMmX;
        s.PxPerMmY = paper.PxPerMmY;
        // Only pulses of a usual gain are pulses read right.
        std::vector<double> gains, usualGains, usualWidths;
        for (size_t i = 0; i < heights.size(); ++i) {
            const double gain = heights[i] / s.PxPerMmY / PulseMv;
            gains.push_back(gain);
            if (UsualNear(gain, UsualGains, GainUsualShare)) {
                usualGains.push_back(gain);
                usualWidths.push_back(widths[i]);
            }
        }
        if (usualGains.empty()) {
            if (!gains.empty())
                s.PulseGainNotTaken = MedianOf(gains);
        } else {
            s.Gain = Snap(MedianOf(usualGains), UsualGains, GainSnap);
            s.GainSource = TScaleSource::Pulse;
            // A pulse of no usual width is a printer's own shape, not a speed.
            const double speed = MedianOf(usualWidths) / s.PxPerMmX / PulseS;
            const double snapped = Snap(speed, UsualSpeeds, SpeedSnap);
            if (snapped != speed) {
                s.Speed = snapped;
                s.SpeedSource = TScaleSource::Pulse;
            }
        }
    } else {
        if (heights.empty())
            RaiseError(Msg::NoGridFound);
        // The pulse is the scale: its height is 1 mV, its width 0.2 s.
        s.PxPerMmY = MedianOf(heights) / PulseMv / DefaultGain;
        s.PxPerMmX = MedianOf(widths) / PulseS / DefaultSpeed;
        if (s.PxPerMmX <= 0 || std::abs(s.PxPerMmX / provisional - 1) > 4)
            s.PxPerMmX = s.PxPerMmY;
        s.GainSource = s.SpeedSource = TScaleSource::Pulse;
    }
    if (options.GainMmPerMv) {
        s.Gain = *options.GainMmPerMv;
        s.GainSource = TScaleSource::Option;
    }
    if (options.SpeedMmPerS) {
        s.Speed = *options.SpeedMmPerS;
        s.SpeedSource = TScaleSource::Option;
    }
    return s;
}

void FollowRows(std::vector<TRowWork>& rows, const TPaper& paper, const TInkRuns& runs, const TScale& scale,
                const std::vector<TLabelRead>& labels)
{
    std::vector<TTextBox> text;
    for (const TLabelRead& l : labels)
        text.push_back({l.Left, l.Top, l.Right, l.Bottom});
    const double slack = SpanSlackMm * scale.PxPerMmX;
    std::vector<TTakenTrace> taken;
    for (size_t k = 0; k < rows.size(); ++k) {
        TRowWork& w = rows[k];
        TFollowBand band;
        band.Y = w.Row.Y;
        RowBounds(rows, k, scale.PxPerMmY, runs.Height, band.Top, band.Bottom);
        if (k > 0)
            band.OwnTop = 0.5 * (rows[k - 1].Row.Y + band.Y);
        if (k + 1 < rows.size())
            band.OwnBottom = 0.5 * (band.Y + rows[k + 1].Row.Y);
        band.Left = int(std::floor(w.Row.Left - slack));
        band.Right = int(std::ceil(w.Row.Right + slack));
        // The pulse is not part of the signal.
        if (w.Pulse.Found && !w.Pulse.AtEnd)
            band.Left = std::max(band.Left, w.Pulse.Right);
        if (w.Pulse.Found && w.Pulse.AtEnd)
            band.Right = std::min(band.Right, w.Pulse.Left);
        band.Left = std::max(0, band.Left);
        band.Right = std::min(runs.Width, band.Right);
        band.Text = text;
        const std::vector<int32_t> chosen = FollowTrace(runs, band, scale.PxPerMmX, scale.PxPerMmY);
        TTakenTrace t;
        t.Left = band.Left;
        t.Columns.resize(chosen.size());
        for (size_t i = 0; i < chosen.size(); ++i)
            if (chosen[i] >= 0)
                t.Columns[i] = {chosen[i], runs.Runs[size_t(chosen[i])].Top, runs.Runs[size_t(chosen[i])].Bottom};
        taken.push_back(std::move(t));
    }
    SplitSharedRuns(taken, runs, std::max(1, int(std::lround(ShareReachMm * scale.PxPerMmX))));
    const double pen = PenWidth(taken, paper.Ink, runs);
    for (size_t k = 0; k < rows.size(); ++k) {
        rows[k].Taken = std::move(taken[k]);
        rows[k].Marks = TakeOutPanelMarks(rows[k].Taken, runs, pen, scale.PxPerMmX, scale.PxPerMmY);
        ClipSheetLines(rows[k].Taken, runs, scale.PxPerMmX, scale.PxPerMmY);
    }
    for (TRowWork& w : rows) {
        w.Points = TracePoints(w.Taken, paper.Ink, runs, pen);
        w.ZeroY = w.Pulse.Found && !w.Pulse.Cut ? w.Pulse.FootY : w.Row.Y;
        if (!w.Points.empty()) {
            w.StartX = w.Pulse.Found && !w.Pulse.AtEnd ? w.Pulse.FallX : TraceStartX(w.Taken, paper.Ink, runs, pen);
            w.EndX = std::floor(w.Points.back().X) + 1;
        }
    }
}

// The boxes of the pulses found: from a pen's width before the rise (a soft
// edge left alone reads as a bar) to the fall's last column, from a pen's
// width above the top line to a pen's width under the foot.
struct TPulseBox {
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // Right, Bottom exclusive
};
std::vector<TPulseBox> PulseBoxes(const std::vector<TRowWork>& rows, double penRows)
{
    std::vector<TPulseBox> boxes;
    for (const TRowWork& w : rows)
        if (w.Pulse.Found)
            boxes.push_back({w.Pulse.Left - int(std::ceil(penRows)), int(std::floor(w.Pulse.TopY - penRows)),
                             w.Pulse.FallRight, int(std::ceil(w.Pulse.FootY + penRows))});
    return boxes;
}

// The ink with the pulses' boxes cleared: a name printed beside its row's
// pulse may touch the pulse's strokes where the picture's edges are soft or
// blocky, and pulse and name would be read as one shape.
TPlane WithoutPulses(const TPlane& ink, const std::vector<TPulseBox>& boxes)
{
    TPlane out = ink;
    for (const TPulseBox& b : boxes) {
        const int left = std::clamp(b.Left, 0, out.Width), right = std::clamp(b.Right, left, out.Width);
        for (int y = std::max(0, b.Top); y < std::min(out.Height, b.Bottom); ++y)
            std::fill(out.Row(y) + left, out.Row(y) + right, uint8_t(0));
    }
    return out;
}

// Names read on the ink as it is and without the pulses: of the latter,
// those beside a pulse's box (on its rows, before or after it within
// `reach` pixels) where they read more clearly than what overlaps them.
// Clearing a pulse only tells of the names beside it, and not of names of
// bars: beside, within its columns (a pulse measured short) or elsewhere
// it may leave a stroke of its edge standing alone that reads as one.
std::vector<TLabelRead> ClearerReadings(std::vector<TLabelRead> a, const std::vector<TLabelRead>& b,
                                        const std::vector<TPulseBox>& boxes, double reach)
{
    auto overlap = [](const TLabelRead& x, const TLabelRead& y) {
        return x.Left < y.Right && y.Left < x.Right && x.Top < y.Bottom && y.Top < x.Bottom;
    };
    auto beside = [&](const TLabelRead& r) {
        for (const TPulseBox& p : boxes) {
            const bool rows = r.Top < p.Bottom && r.Bottom > p.Top;
            const bool after = r.Left >= p.Right && r.Left < p.Right + reach;
            const bool before = r.Right <= p.Left && r.Right > p.Left - reach;
            if (rows && (after || before))
                return true;
        }
        return false;
    };
    for (const TLabelRead& r : b) {
        // Names of bars only are what a pulse's edge left standing reads as.
        const bool bars = r.Lead == TLead::I || r.Lead == TLead::II || r.Lead == TLead::III;
        bool clearer = !bars && beside(r);
        for (const TLabelRead& q : a)
            clearer = clearer && (!overlap(q, r) || r.Confidence > q.Confidence);
        if (!clearer)
            continue;
        std::erase_if(a, [&](const TLabelRead& q) { return overlap(q, r); });
        a.push_back(r);
    }
    std::sort(a.begin(), a.end(), [](const TLabelRead& x, const TLabelRead& y) {
        return x.Top != y.Top ? x.Top < y.Top : x.Left < y.Left;
    });
    return a;
}

// The panel's stretch of its row's points, in record time and millivolts,
// held at its ends so that it covers the panel's whole span, its breaks
// (faint print, a separator left out) bridged by straight lines.
void FillPanel(TPanel& panel, const TLayoutPanel& lp, const TRowWork& row, double pxPerSecond, double pxPerMv,
               double pxPerMmX)
{
    const double bridge = BridgeStepMm * pxPerMmX;
    const double zeroX = lp.ZeroX;
    // Where two panels meet, the pen's jump between their leads is neither's;
    // nor is the pulse's fall where a row's record starts.
    const double jump = JumpMm * pxPerMmX;
    const double left = lp.Left + jump, right = lp.Right - (lp.MeetsRight ? jump : 0);
    for (const TPointD& p : row.Points) {
        if (p.X < left || p.X >= right)
            continue;
        if (!panel.Path.empty() && p.X - panel.Path.back().X > bridge) {
            const TPointD a = panel.Path.back();
            const int steps = int(std::ceil((p.X - a.X) / bridge));
            for (int k = 1; k < steps; ++k) {
                const double f = double(k) / steps;
                const TPointD q = {a.X + (p.X - a.X) * f, a.Y + (p.Y - a.Y) * f};
                panel.Path.push_back(q);
                panel.Signal.push_back({(q.X - zeroX) / pxPerSecond, (row.ZeroY - q.Y) / pxPerMv});
            }
        }
        panel.Path.push_back(p);
        panel.Signal.push_back({(p.X - zeroX) / pxPerSecond, (row.ZeroY - p.Y) / pxPerMv});
    }
    if (panel.Signal.empty())
        return;
    // Held in steps as a bridge is, so that the signal files join them.
    const double stepS = bridge / pxPerSecond;
    std::vector<TSamplePoint> before;
    for (double t = panel.StartS; t < panel.Signal.front().T; t += stepS)
        before.push_back({t, panel.Signal.front().Mv});
    panel.Signal.insert(panel.Signal.begin(), before.begin(), before.end());
    const TSamplePoint last = panel.Signal.back();
    for (double t = last.T + stepS; t < panel.EndS; t += stepS)
        panel.Signal.push_back({t, last.Mv});
    if (panel.Signal.back().T < panel.EndS)
        panel.Signal.push_back({panel.EndS, last.Mv});
}

double InkShare(const TRowWork& row, double left, double right)
{
    int inked = 0, all = 0;
    for (size_t i = 0; i < row.Taken.Columns.size(); ++i) {
        const double x = row.Taken.Left + double(i) + 0.5;
        if (x < left || x >= right)
            continue;
        ++all;
        inked += row.Taken.Columns[i].Run >= 0;
    }
    return all > 0 ? double(inked) / all : 0;
}

// Where the picture's edge at chart column x crosses the straightened
// sheet's row y.
double PictureEdgeAt(const TSheetTurn& turn, double x, int height, double y)
{
    const TPointD a = turn.ToStraight({x, 0}), b = turn.ToStraight({x, double(height)});
    return b.Y == a.Y ? a.X : a.X + (b.X - a.X) * (y - a.Y) / (b.Y - a.Y);
}

// Each panel's time by its beats: the layout reads a column as continuing
// its row's record, or, on a sheet whose columns all restart, as showing
// what the row's first column shows. A column is placed as a whole.
void PlaceInTime(std::vector<TPanel>& panels, const TLayout& layout)
{
    std::vector<std::vector<double>> starts;
    std::vector<int> columns;
    for (size_t i = 0; i < panels.size(); ++i) {
        starts.push_back({panels[i].StartS});
        columns.push_back(layout.Panels[i].Column);
        for (size_t j = 0; j < i; ++j)
            if (layout.Panels[j].Row == layout.Panels[i].Row) {
                if (panels[j].StartS != panels[i].StartS)
                    starts.back().push_back(panels[j].StartS);
                break;
            }
    }
    const std::vector<double> placed = PanelStarts(panels, starts, columns);
    for (size_t i = 0; i < panels.size(); ++i) {
        const double shift = placed[i] - panels[i].StartS;
        if (shift == 0)
            continue;
        panels[i].StartS += shift;
        panels[i].EndS += shift;
        for (TSamplePoint& p : panels[i].Signal)
            p.T += shift;
    }
}

} // namespace

const std::vector<std::string>& LayoutNames() { return LayoutShapeNames(); }

TExtraction ExtractLeads(const TBitmap& chart, const TExtractOptions& options)
{
    TExtraction out;
    out.Width = chart.Width();
    out.Height = chart.Height();
    TStepClock clock(out.Steps);
    const TPaper paper = FindPaper(chart);
    out.Turn = paper.Turn;
    out.GridFound = paper.GridFound;
    out.GridColour = paper.GridColour;
    clock.Done("paper");
    const double provisional = std::max(paper.Ink.Width, paper.Ink.Height) / PageWidthMm;
    const double sx = paper.GridFound ? paper.PxPerMmX : provisional;
    const double sy = paper.GridFound ? paper.PxPerMmY : provisional;
    const TInkRuns runs = FindInkRuns(paper.Ink);
    std::vector<TRowWork> rows;
    for (const TTraceRow& row : FindTraceRows(runs, sx, sy))
        rows.push_back({row, {}, {}, {}, {}, 0, 0, 0});
    if (rows.empty())
        RaiseError(paper.GridFound ? FormatText(Msg::NoLayoutFound, {Msg::NoTraceRows}) : std::string(Msg::NoGridFound));
    clock.Done("rows");

    for (size_t k = 0; k < rows.size(); ++k) {
        // The pulse stands on its row's baseline and rises at most 2 mV at
        // 10 mm/mV; the next row's pulse may stand within the same reach.
        const double y = rows[k].Row.Y;
        TPulseWindow window;
        RowBounds(rows, k, sy, runs.Height, window.Above, window.Below);
        window.Above = std::max(window.Above, y - PulseReachMm * sy);
        window.Below = std::min(window.Below, y + PulseFootMm * sy);
        double foot = PulseFootMm * sy;
        if (k > 0)
            foot = std::min(foot, PulseFootShare * (y - rows[k - 1].Row.Y));
        if (k + 1 < rows.size())
            foot = std::min(foot, PulseFootShare * (rows[k + 1].Row.Y - y));
        window.FootAbove = y - foot;
        window.FootBelow = y + foot;
        window.PictureLeft = PictureEdgeAt(paper.Turn, 0, chart.Height(), y);
        rows[k].Pulse = FindPulse(runs, window, rows[k].Row.Left, rows[k].Row.Right, sx, sy, &paper.Ink);
    }
    const TScale scale = ScaleOf(paper, rows, options, provisional);
    out.PxPerMmX = scale.PxPerMmX;
    out.PxPerMmY = scale.PxPerMmY;
    out.SpeedMmPerS = scale.Speed;
    out.GainMmPerMv = scale.Gain;
    out.SpeedSource = scale.SpeedSource;
    out.GainSource = scale.GainSource;
    if (!options.GainMmPerMv)
        out.PulseGainNotTaken = scale.PulseGainNotTaken;
    clock.Done("pulse");
    const double labelScale = paper.GridFound ? paper.PxPerMmX : 0;
    const std::vector<TPulseBox> pulseBoxes = PulseBoxes(rows, runs.PenRows);
    const TPlane& nameInk = paper.NameInk.Empty() ? paper.Ink : paper.NameInk;
    std::vector<TLabelRead> read = FindLeadLabels(nameInk, labelScale);
    if (!pulseBoxes.empty())
        read = ClearerReadings(std::move(read), FindLeadLabels(WithoutPulses(nameInk, pulseBoxes), labelScale),
                               pulseBoxes, 2 * runs.PenRows);
    const std::vector<TLabelRead> labels = WholeLabels(std::move(read), paper.Turn, chart.Width(), chart.Height());
    clock.Done("labels");

    FollowRows(rows, paper, runs, scale, labels);
    std::erase_if(rows, [](const TRowWork& w) { return w.Points.empty(); });
    clock.Done("traces");

    const double pxPerSecond = scale.Speed * scale.PxPerMmX;
    const double pxPerMv = scale.Gain * scale.PxPerMmY;
    std::vector<TLayoutRow> layoutRows;
    for (const TRowWork& w : rows) {
        TLayoutRow r;
        r.Y = w.Row.Y;
        r.StartX = w.StartX;
        r.StartFromPulse = w.Pulse.Found && !w.Pulse.AtEnd;
        r.EndX = w.EndX;
        r.PictureLeft = PictureEdgeAt(paper.Turn, 0, chart.Height(), w.Row.Y);
        r.PictureRight = PictureEdgeAt(paper.Turn, chart.Width(), chart.Height(), w.Row.Y);
        r.Marks = w.Marks.Bars;
        r.Marks.insert(r.Marks.end(), w.Marks.Breaks.begin(), w.Marks.Breaks.end());
        layoutRows.push_back(std::move(r));
    }
    const TLayout layout = FindLayout(layoutRows, labels, options.Layout, scale.PxPerMmX, pxPerSecond);
    out.Layout = layout.Name;
    for (const TLayoutPanel& lp : layout.Panels) {
        const TRowWork& row = rows[size_t(lp.Row)];
        TPanel panel;
        panel.Lead = lp.Lead;
        panel.NameRead = lp.NameRead;
        panel.Unnamed = lp.Unnamed;
        panel.Rhythm = lp.Rhythm;
        panel.StartS = (lp.Left - lp.ZeroX) / pxPerSecond;
        panel.EndS = (lp.Right - lp.ZeroX) / pxPerSecond;
        panel.BaselineY = row.ZeroY;
        panel.Box = {lp.Left, row.Row.Y, lp.Right, row.Row.Y};
        FillPanel(panel, lp, row, pxPerSecond, pxPerMv, scale.PxPerMmX);
        for (const TPointD& p : panel.Path) {
            panel.Box.Top = std::min(panel.Box.Top, p.Y);
            panel.Box.Bottom = std::max(panel.Box.Bottom, p.Y + 1);
        }
        panel.InkShare = InkShare(row, lp.Left, lp.Right);
        out.Panels.push_back(std::move(panel));
    }
    PlaceInTime(out.Panels, layout);
    clock.Done("layout");

    out.Leads = LeadSignals(out.Panels);
    out.EinthovenResidualMv = EinthovenResidual(out.Leads);
    clock.Done("leads");
    return out;
}
