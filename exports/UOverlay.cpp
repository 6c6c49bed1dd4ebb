/*
 * Draws the result of an extraction over a faded copy of its chart and encodes the picture as PNG
 * or BMP. DrawOverlay picks colours far from the grid's, then lays down the panel boxes, the lead
 * names, the legend and last the traces, so that nothing covers a trace. Panel boxes and paths are
 * in the coordinates of the straightened chart, and Turn.ToChart takes each point back to the
 * pixels of the chart as given. One pen serves all steps, and its colour and width carry over from
 * one to the next.
 */
#include "UOverlay.h"

#include "UBmpFile.h"
#include "UFixedText.h"
#include "UPen.h"
#include "UPngWriter.h"
#include "UScaleSource.h"
#include "UStrokeFont.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace {

// The chart keeps this share of its darkness: the ink stays plain to see
// under the drawing, the grid turns pale.
constexpr int KeptDarkness = 115; // of 256
// Fixed for assumed names: it takes no part in the ranking by distance from the grid.
constexpr TColor Orange = RGB(235, 110, 0);
constexpr std::array<TColor, 3> Candidates = {RGB(0, 80, 255), RGB(0, 150, 0), RGB(200, 0, 200)};

// The squared distance is enough to rank colours; at most 3 * 255 * 255 = 195075, it fits an int.
int Distance2(TColor a, TColor b)
{
    const int r = RedOf(a) - RedOf(b), g = GreenOf(a) - GreenOf(b), bl = BlueOf(a) - BlueOf(b);
    return r * r + g * g + bl * bl;
}

TBitmap FadedCopy(const TBitmap& chart)
{
    TBitmap out = chart;
    // The loop below takes three bytes per pixel, and TPen needs a 24-bit target as well.
    if (out.PixelFormat() != TPixelFormat::pf24bit)
        out.SetPixelFormat(TPixelFormat::pf24bit);
    for (int32_t y = 0; y < out.Height(); ++y) {
        uint8_t* row = out.ScanLine(y);
        // Scales the distance from white, with 128 added to round to nearest: white stays 255, a
        // channel of 200 becomes 230 and black becomes 140.
        for (size_t i = 0; i < size_t(out.Width()) * 3; ++i)
            row[i] = uint8_t(255 - ((255 - row[i]) * KeptDarkness + 128) / 256);
    }
    return out;
}

// The font has capitals only.
std::string SourceName(TScaleSource s)
{
    std::string name = ScaleSourceName(s);
    // Taken as unsigned char because std::toupper is undefined for negative values other than EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return name;
}

// With no layout, a default speed of 25 and a gain of 10 from the pulse this gives "?  25 MM/S
// DEFAULT  10 MM/MV PULSE  TURN 0".
std::string Legend(const TExtraction& e)
{
    return (e.Layout.empty() ? std::string("?") : e.Layout) + "  " + FixedText(e.SpeedMmPerS, 2) + " MM/S "
        + SourceName(e.SpeedSource) + "  " + FixedText(e.GainMmPerMv, 2) + " MM/MV " + SourceName(e.GainSource)
        + "  TURN " + FixedText(e.Turn.Degrees, 2);
}

// A text on a pale plate, so it reads over traces and grid alike.
void Label(TPen& pen, TColor colour, const std::string& text, TPointD topLeft, double height)
{
    // The margin runs round all four sides, so the plate is one and a half times as high as the
    // text, which starts one margin in from the plate's corner.
    const double margin = height / 4;
    pen.SetColour(clWhite);
    pen.Fill(topLeft.X, topLeft.Y, topLeft.X + StrokeTextWidth(text, height) + 2 * margin,
        topLeft.Y + height + 2 * margin, 0.8);
    pen.SetColour(colour);
    DrawStrokeText(pen, text, {topLeft.X + margin, topLeft.Y + margin}, height);
}

} // namespace

TOverlayColours OverlayColours(TColor grid)
{
    std::array<TColor, 3> order = Candidates;
    // The farthest candidate goes to the traces, the next to the boxes. For a pale red grid (255,
    // 150, 150) the squared distances are 80950 for blue, 87525 for green and 28025 for magenta:
    // green traces, blue boxes. The stable sort keeps the order of Candidates on a tie.
    std::stable_sort(order.begin(), order.end(),
        [grid](TColor a, TColor b) { return Distance2(a, grid) > Distance2(b, grid); });
    return {order[0], order[1], Orange};
}

TBitmap DrawOverlay(const TBitmap& chart, const TExtraction& e)
{
    TBitmap out = FadedCopy(chart);
    const TOverlayColours colours = OverlayColours(e.GridFound ? e.GridColour : clWhite);
    // Sizes in millimetres of paper; a chart without a grid counts 200 mm high.
    const double mm = e.PxPerMmY > 0 ? e.PxPerMmY : std::max(1, out.Height()) / 200.0;
    // Three millimetres of paper, but at least 7 pixels so that the names stay legible on a coarse
    // scan; at 10 pixels per millimetre it is 30.
    const double textHeight = std::max(7.0, 3 * mm);
    TPen pen(out, colours.Box, std::max(1.0, 0.15 * mm));

    for (const TPanel& panel : e.Panels) {
        // Along the centres of the box's outermost pixels: a thin line
        // covers whole pixels there.
        const TBox b = {panel.Box.Left + 0.5, panel.Box.Top + 0.5, panel.Box.Right - 0.5, panel.Box.Bottom - 0.5};
        // Each corner is turned by itself, so on a tilted chart the box is drawn tilted with it.
        const std::array<TPointD, 4> corners = {e.Turn.ToChart({b.Left, b.Top}), e.Turn.ToChart({b.Right, b.Top}),
            e.Turn.ToChart({b.Right, b.Bottom}), e.Turn.ToChart({b.Left, b.Bottom})};
        pen.SetColour(colours.Box);
        pen.SetWidth(std::max(1.0, 0.15 * mm));
        pen.Polyline(corners, true);
    }
    // The names under the traces: no label hides where a trace went.
    for (const TPanel& panel : e.Panels) {
        // Only the anchor is turned; the label itself is drawn level.
        const TPointD corner = e.Turn.ToChart({panel.Box.Left, panel.Box.Top});
        // A name that was read stands alone, one assumed gets the mark ("V1?"), and an unnamed
        // panel whose name was not read shows just "?".
        const std::string name = (panel.Unnamed ? "" : std::string(LeadName(panel.Lead))) + (panel.NameRead ? "" : "?");
        Label(pen, panel.NameRead ? colours.Box : colours.Assumed, name, {corner.X + mm / 2, corner.Y + mm / 2},
            textHeight);
    }
    Label(pen, colours.Box, Legend(e), {mm, mm}, textHeight);
    pen.SetColour(colours.Trace);
    // Has to be set again here: DrawStrokeText has left the pen at the width of the lettering.
    pen.SetWidth(std::max(1.5, 0.25 * mm));
    for (const TPanel& panel : e.Panels) {
        std::vector<TPointD> path;
        path.reserve(panel.Path.size());
        for (const TPointD& p : panel.Path)
            path.push_back(e.Turn.ToChart(p));
        pen.Polyline(path);
    }
    return out;
}

std::optional<TOverlayFormat> OverlayFormatOf(const std::string& path)
{
    // Only the last extension counts: "a.png.bmp" is a BMP, and a name without an extension gives
    // none.
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".png")
        return TOverlayFormat::Png;
    if (ext == ".bmp")
        return TOverlayFormat::Bmp;
    return std::nullopt;
}

std::vector<uint8_t> EncodeOverlay(const TBitmap& overlay, TOverlayFormat format)
{
    return format == TOverlayFormat::Png ? EncodePng(overlay) : EncodeBitmap(overlay);
}
