/*
 * Draws a lead chart in millimetres and seconds, which TSheet converts to pixels. DrawLeadChart
 * resolves the layout, sizes the sheet, lays the grid and then inks each row over it, recording in
 * Panels which stretch of which lead every panel shows. The finished picture is turned first and
 * given noise afterwards, since the turn's interpolation would smooth the noise. TrueLeads later
 * samples the signals over the recorded spans, so it must be given the same signals as the
 * drawing.
 */
#include "ULeadChart.h"

#include "UErrors.h"
#include "ULayout.h"
#include "UPen.h"
#include "USplitMix64.h"
#include "UStrings.h"
#include "UStrokeFont.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace {

constexpr double LetterWidthMm = 279.4, LetterHeightMm = 215.9;
constexpr double RecordS = 10;
constexpr double HeaderMm = 20;  // left blank above the rows, where a header goes
constexpr double LeftMm = 8;     // paper edge to the row's start
constexpr double PulseLeadMm = 1; // baseline before the pulse; the trace starts as it falls
constexpr double PulseS = 0.2;
constexpr double NameHeightMm = 3;
constexpr double MarkMm = 2;     // the panel change mark reaches this far each side of the baseline

const TColor PaperColour = RGB(252, 250, 246);
const TColor MinorColour = RGB(246, 196, 196);
const TColor MajorColour = RGB(232, 104, 104);
const TColor InkColour = RGB(20, 20, 24);

// An unknown name raises an error whose text lists the accepted names, separated by commas.
TLayoutShape ShapeOf(const std::string& layout)
{
    TLayoutShape shape;
    if (!ParseLayoutName(layout, shape)) {
        std::string list;
        for (const std::string& n : LayoutNames())
            list += (list.empty() ? "" : ", ") + n;
        RaiseError(FormatText(Msg::UnknownLayout, {layout, list}));
    }
    return shape;
}

// The leads of panel row r and column c, as printers order them.
TLead PanelLead(const TLayoutShape& s, int r, int c)
{
    using enum TLead;
    // Indexed by row, then column. Layouts of four or five columns must therefore have no more
    // than three panel rows.
    static constexpr TLead Four[3][4] = {{I, aVR, V1, V4}, {II, aVL, V2, V5}, {III, aVF, V3, V6}};
    if (s.Columns == 4 || s.Columns == 5)
        return Four[r][std::min(c, 3)]; // a 15-lead sheet's fifth column stands in with its row's fourth
    // Counts down the columns: with six rows, column 1 and row 2 give index 1 * 6 + 2 = 8. With a
    // single column the index is just the row.
    return AllLeads[size_t(c * s.PanelRows + r)]; // limb leads down the first column, chest leads the second
}

// The names of a 15-lead sheet's fifth column, top down.
constexpr std::string_view ExtraNames[3] = {"V4R", "V8", "V9"};

TLead StripLead(int strips, int k)
{
    using enum TLead;
    // Listed top down. Any strip count other than 1 or 2 indexes this table directly, so k must
    // stay below 3.
    static constexpr TLead Three[3] = {V1, II, V5};
    return strips == 1 ? II : strips == 2 ? (k == 0 ? V1 : II) : Three[k];
}

// The ink laid on the paper at `darkness` (1: full).
TColor Faded(TColor ink, double darkness)
{
    // Moves from paper towards ink in proportion: ink 20 on paper 252 at darkness 0.5 gives 252 -
    // 232 * 0.5 = 136. The clamp keeps the result between the two colours.
    const auto mix = [&](uint8_t i, uint8_t p) { return uint8_t(std::lround(p + (i - p) * std::clamp(darkness, 0.0, 1.0))); };
    return RGB(mix(RedOf(ink), RedOf(PaperColour)), mix(GreenOf(ink), GreenOf(PaperColour)), mix(BlueOf(ink), BlueOf(PaperColour)));
}

// Rows further apart where there are fewer of them, as printers space them,
// and further still at a gain above 10 mm/mV.
double RowPitchMm(int rows, double gain) { return (rows <= 4 ? 40 : rows <= 7 ? 26 : 20) * std::max(1.0, gain / 10); }

// Owns the picture and the geometry that all drawing shares. Rows count from 0 at the top, panel
// rows and rhythm strips alike; times are seconds along the paper, which need not be the times in
// the record.
class TSheet {
public:
    // The paper grows beyond letter size only when the content needs it. At 25 mm/s the width
    // needed is 8 + 1 + 10.2 * 25 + 8 = 272 mm, so letter width stays; at 50 mm/s it is 527 mm.
    // Twelve rows at 10 mm/mV need 20 + 12 * 20 + 10 = 270 mm of height.
    TSheet(const TLeadChartSettings& s, int rows)
        : FPxPerMm(s.Dpi / 25.4), FPitchMm(RowPitchMm(rows, s.GainMmPerMv)),
          FWidthMm(std::max(LetterWidthMm, LeftMm + PulseLeadMm + (PulseS + RecordS) * s.SpeedMmPerS + LeftMm)),
          FHeightMm(std::max(LetterHeightMm, HeaderMm + rows * FPitchMm + 10)),
          FPicture(int32_t(std::lround(FWidthMm * FPxPerMm)), int32_t(std::lround(FHeightMm * FPxPerMm)),
              TPixelFormat::pf24bit, true),
          FSpeed(s.SpeedMmPerS), FGain(s.GainMmPerMv), FPenMm(s.PenMm), FInk(Faded(InkColour, s.InkDarkness))
    {
        TPen paper(FPicture, PaperColour, 1);
        paper.Fill(0, 0, FPicture.Width(), FPicture.Height(), 1);
    }

    TBitmap& Picture() { return FPicture; }
    TPointD At(double xMm, double yMm) const { return {xMm * FPxPerMm, yMm * FPxPerMm}; }
    double Px(double mm) const { return mm * FPxPerMm; }
    // The baseline sits a little below the middle of its row, leaving more room above for R waves
    // and the name. With a 40 mm pitch, row 0 has it at 20 + 22 = 42 mm.
    double BaselineMm(int row) const { return HeaderMm + FPitchMm * (row + 0.55); }
    // The start leaves room for the pulse even when no pulse is drawn, so traces keep their place.
    // At 25 mm/s it is 8 + 1 + 5 = 14 mm.
    double TraceStartMm() const { return LeftMm + PulseLeadMm + PulseS * FSpeed; }
    double XMm(double t) const { return TraceStartMm() + t * FSpeed; }
    // Paper y grows downwards, so a positive voltage is subtracted: 1 mV at 10 mm/mV lies 10 mm
    // above the baseline.
    double YMm(int row, double mv) const { return BaselineMm(row) - mv * FGain; }

    void Grid()
    {
        // At least one pixel wide: at 200 dpi, 0.1 mm is only about 0.79 pixels.
        TPen pen(FPicture, MinorColour, std::max(1.0, Px(0.1)));
        // The first pass draws the 1 mm lines and the second the 5 mm lines, so that the heavy
        // ones lie on top at the crossings.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                pen.SetColour(MajorColour);
                pen.SetWidth(std::max(1.0, Px(0.2)));
            }
            for (int k = 0; k <= int(FWidthMm); ++k)
                if ((k % 5 == 0) == (pass == 1))
                    pen.Line(At(k, 0), At(k, FHeightMm));
            for (int k = 0; k <= int(FHeightMm); ++k)
                if ((k % 5 == 0) == (pass == 1))
                    pen.Line(At(0, k), At(FWidthMm, k));
        }
    }

    void Pulse(int row)
    {
        TPen pen(FPicture, FInk, Px(FPenMm));
        // The pulse is 1 mV high and PulseS long, hence it scales with gain and speed as the
        // traces do: 10 mm by 5 mm at the default settings. Its falling edge stands exactly at
        // time 0 of the row.
        const double y0 = BaselineMm(row), y1 = YMm(row, 1), x0 = LeftMm, x1 = x0 + PulseLeadMm;
        const double x2 = TraceStartMm();
        const TPointD shape[] = {At(x0, y0), At(x1, y0), At(x1, y1), At(x2, y1), At(x2, y0)};
        pen.Polyline(shape);
    }

    // The trace of one panel, a point every quarter pixel column.
    // The record from `from` to `to`, drawn from the paper's time `atS` on.
    void Trace(int row, TLead lead, double from, double to, double atS, const THeartSignals& signals)
    {
        TPen pen(FPicture, FInk, Px(FPenMm));
        // Px(FSpeed) is pixels per second: about 197 at 200 dpi and 25 mm/s, which makes the step
        // about 1.3 ms.
        const double step = 1 / (4 * Px(FSpeed));
        std::vector<TPointD> points;
        // The small tolerance keeps a last point that accumulated rounding has pushed just past
        // the end. Subtracting `from` below separates record time from paper time, so a column can
        // show the record from 0 s and still be drawn further right.
        for (double t = from; t <= to + 1e-9; t += step)
            points.push_back(At(XMm(atS + t - from), YMm(row, signals.Mv(lead, t))));
        pen.Polyline(points);
    }

    void Mark(int row, double t)
    {
        TPen pen(FPicture, FInk, Px(FPenMm));
        pen.Line(At(XMm(t), BaselineMm(row) - MarkMm), At(XMm(t), BaselineMm(row) + MarkMm));
    }

    void Name(int row, double t, std::string_view name)
    {
        TPen pen(FPicture, FInk, Px(FPenMm));
        // Placed 1.5 mm right of the panel's start and 0.3 of the row pitch above the baseline,
        // which is 12 mm at a pitch of 40 mm.
        DrawStrokeText(pen, name, At(XMm(t) + 1.5, BaselineMm(row) - 0.3 * FPitchMm), Px(NameHeightMm));
    }

private:
    // These four must stay declared before FPicture: members are initialised in declaration order,
    // and the picture's size is computed from them.
    double FPxPerMm, FPitchMm, FWidthMm, FHeightMm;
    TBitmap FPicture;
    double FSpeed, FGain, FPenMm;
    TColor FInk;
};

// The sheet as a scanner sees it turned by `degrees` anticlockwise about
// its centre; what comes in from beyond the edges is paper.
TBitmap Turned(const TBitmap& sheet, double degrees)
{
    const int32_t w = sheet.Width(), h = sheet.Height();
    // The output keeps the sheet's size, so corners that turn beyond its edges are cut off.
    TBitmap out(w, h, TPixelFormat::pf24bit, true);
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const double cx = w / 2.0, cy = h / 2.0;
    const uint8_t paper[3] = {BlueOf(PaperColour), GreenOf(PaperColour), RedOf(PaperColour)};
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* o = out.ScanLine(y);
        for (int32_t x = 0; x < w; ++x, o += 3) {
            // On screen (y down) an anticlockwise turn maps the sheet's
            // (dx, dy) to (dx c + dy s, -dx s + dy c); this is its inverse.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Walks the output and looks up where each pixel came from, so no output pixel is left
            // unfilled. The half pixels make the turn act on pixel centres.
            const double sx = cx + dx * c - dy * s - 0.5, sy = cy + dx * s + dy * c - 0.5;
            // Floor, not a plain cast: for sx = -0.3 it gives x0 = -1 and fx = 0.7, while
            // truncation would give 0 and a negative weight.
            const int32_t x0 = int32_t(std::floor(sx)), y0 = int32_t(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            for (int ch = 0; ch < 3; ++ch) {
                auto at = [&](int32_t px, int32_t py) {
                    return px < 0 || py < 0 || px >= w || py >= h ? double(paper[ch])
                                                                  : double(sheet.ScanLineRead(py)[3 * size_t(px) + size_t(ch)]);
                };
                // Blends the four nearest pixels, first across and then down: values 100 and 200
                // with fx = 0.25 give 125.
                const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
                const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
                o[ch] = uint8_t(std::lround(top * (1 - fy) + bottom * fy));
            }
        }
    }
    return out;
}

void AddNoise(TBitmap& bitmap, int spread, uint64_t seed)
{
    // The seed is changed first so that the noise does not replay the random sequence that a
    // THeartSignals with the same seed has drawn from.
    TSplitMix64 random(seed ^ 0x6E0153ull);
    const unsigned span = unsigned(2 * spread + 1);
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        uint8_t* p = bitmap.ScanLine(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x, p += 3) {
            // One draw serves all three channels, 16 bits each. A spread of 6 gives span 13, a
            // remainder of 0 to 12 and so a shift of -6 to 6; the clamp stops bright or dark
            // values from wrapping round.
            uint64_t r = random.Next();
            for (int ch = 0; ch < 3; ++ch, r >>= 16)
                p[ch] = uint8_t(std::clamp(int(p[ch]) + int(unsigned(r & 0xFFFF) % span) - spread, 0, 255));
        }
    }
}

} // namespace

// Goes through the panels in drawing order. A lead shown by no panel other than an Extra one stays
// empty.
std::array<std::vector<TSamplePoint>, LeadCount> TLeadChart::TrueLeads(const THeartSignals& signals, double rateHz) const
{
    std::array<std::vector<TSamplePoint>, LeadCount> leads;
    std::array<bool, LeadCount> fromStrip{};
    for (const TLeadChartPanel& p : Panels) {
        const size_t i = size_t(LeadIndex(p.Lead));
        if (fromStrip[i] || p.Extra)
            continue;
        // A strip replaces what the lead's panel has already given, and the flag makes later
        // panels of that lead be passed over, so the two never mix in one signal.
        if (p.Rhythm) {
            leads[i].clear();
            fromStrip[i] = true;
        }
        // Samples fall on whole multiples of 1 / rateHz, both ends included: 2.5 s to 5 s at 500
        // Hz gives k = 1250 to 2500. The tolerances keep an end that rounding has moved slightly
        // off its multiple.
        for (long k = std::lround(std::ceil(p.StartS * rateHz - 1e-9)); k <= std::lround(std::floor(p.EndS * rateHz + 1e-9)); ++k) {
            const double t = double(k) / rateHz;
            leads[i].push_back({t, signals.Mv(p.Lead, t)});
        }
    }
    return leads;
}

TLeadChart DrawLeadChart(const TLeadChartSettings& settings, const THeartSignals& signals)
{
    // Comes first so that an unknown layout raises before a sheet is allocated.
    const TLayoutShape shape = ShapeOf(settings.Layout);
    TSheet sheet(settings, shape.PanelRows + shape.RhythmRows);
    if (settings.Grid)
        sheet.Grid();
    TLeadChart chart;
    // Four columns get 2.5 s each, five get 2 s.
    const double columnS = RecordS / shape.Columns;
    for (int row = 0; row < shape.PanelRows + shape.RhythmRows; ++row) {
        if (settings.Pulse)
            sheet.Pulse(row);
        const bool strip = row >= shape.PanelRows;
        const int columns = strip ? 1 : shape.Columns;
        for (int c = 0; c < columns; ++c) {
            TLeadChartPanel p;
            p.Rhythm = strip;
            p.Lead = strip ? StripLead(shape.RhythmRows, row - shape.PanelRows) : PanelLead(shape, row, c);
            p.Extra = !strip && shape.Columns == 5 && c == 4;
            // atS is the place on the paper and StartS the time in the record. They differ only
            // when columns restart: the second of two columns is then drawn from 5 s on but shows
            // 0 to 5 s.
            const double atS = strip ? 0 : c * columnS;
            p.StartS = settings.ColumnsRestart ? 0 : atS;
            p.EndS = p.StartS + (strip ? RecordS : columnS);
            sheet.Trace(row, p.Lead, p.StartS, p.EndS, atS, signals);
            if (c > 0)
                sheet.Mark(row, atS);
            if (settings.Names)
                sheet.Name(row, atS, p.Extra ? ExtraNames[row] : LeadName(p.Lead));
            chart.Panels.push_back(p);
        }
    }
    // The sheet is not used after this, so an unturned picture can be moved out of it.
    chart.Picture = settings.TurnDegrees != 0 ? Turned(sheet.Picture(), settings.TurnDegrees) : std::move(sheet.Picture());
    if (settings.Noise > 0)
        AddNoise(chart.Picture, settings.Noise, settings.Seed);
    return chart;
}
