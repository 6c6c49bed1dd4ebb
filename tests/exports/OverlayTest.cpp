// The overlay: the trace drawn where the path lies (through the sheet's turn),
// boxes and names in their colours, the chart faded beneath, and the file
// written in the format its name asks for.

#include "UBmpFile.h"
#include "UOverlay.h"
#include "UPng.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TBitmap Paper(int w, int h)
{
    TBitmap b(w, h, TPixelFormat::pf24bit, true);
    b.FillBytes(255);
    return b;
}

int Distance2(TColor a, TColor b)
{
    const int r = RedOf(a) - RedOf(b), g = GreenOf(a) - GreenOf(b), bl = BlueOf(a) - BlueOf(b);
    return r * r + g * g + bl * bl;
}

// Pixels of the rectangle within `near` of the colour.
int CountNear(const TBitmap& b, int left, int top, int right, int bottom, TColor colour, int near = 40)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += Distance2(b.GetColor(x, y), colour) < near * near;
    return n;
}

TExtraction TwoPanels(double degrees)
{
    TExtraction e;
    e.Width = 300;
    e.Height = 200;
    e.GridFound = true;
    e.GridColour = RGB(240, 60, 60);
    e.PxPerMmX = e.PxPerMmY = 4;
    e.Turn = {degrees, 150, 100, 150, 100};
    e.Layout = "3x4+1";
    TPanel read;
    read.Lead = TLead::II;
    read.NameRead = true;
    read.Box = {20, 30, 280, 110};
    for (double x = 30; x <= 270; x += 2)
        read.Path.push_back({x, 80.5});
    TPanel assumed;
    assumed.Lead = TLead::V1;
    assumed.Box = {20, 120, 280, 190};
    assumed.Path = {{30, 180}, {270, 140}};
    e.Panels = {read, assumed};
    return e;
}

} // namespace

TEST(Overlay, DrawsWhatWasFound)
{
    TBitmap chart = Paper(300, 200);
    chart.SetColor(5, 195, clBlack); // ink away from every drawing
    const TExtraction e = TwoPanels(0);
    const TOverlayColours colours = OverlayColours(e.GridColour);
    const TBitmap overlay = DrawOverlay(chart, e);
    ASSERT_EQ(overlay.Width(), 300);
    ASSERT_EQ(overlay.Height(), 200);

    // The trace, on its row and nowhere far from it.
    for (int x : {60, 150, 260})
        EXPECT_EQ(overlay.GetColor(x, 80), colours.Trace) << x;
    EXPECT_EQ(CountNear(overlay, 60, 84, 260, 108, colours.Trace), 0);
    for (int x = 100; x < 200; ++x) { // the second, slanting
        const int y = int(180 - 40 * (x + 0.5 - 30) / 240);
        EXPECT_LT(Distance2(overlay.GetColor(x, y), colours.Trace), 80 * 80) << x;
    }
    // The box's edges, both panels; its inside left alone.
    for (int x = 100; x < 200; x += 10) {
        EXPECT_EQ(overlay.GetColor(x, 30), colours.Box);
        EXPECT_EQ(overlay.GetColor(x, 189), colours.Box);
    }
    EXPECT_EQ(overlay.GetColor(279, 70), colours.Box);
    EXPECT_EQ(overlay.GetColor(20, 70), colours.Box);
    EXPECT_EQ(overlay.GetColor(150, 60), clWhite);
    // The names: read in the boxes' colour, assumed in orange.
    EXPECT_GT(CountNear(overlay, 20, 30, 60, 50, colours.Box), 10);
    EXPECT_EQ(CountNear(overlay, 20, 30, 60, 50, colours.Assumed), 0);
    EXPECT_GT(CountNear(overlay, 20, 120, 70, 140, colours.Assumed), 10);
    // The chart beneath, faded.
    const TColor ink = overlay.GetColor(5, 195);
    EXPECT_GT(RedOf(ink), 100);
    EXPECT_LT(RedOf(ink), 160);
    // Colours apart from the grid's: never the red of a red grid.
    EXPECT_GT(Distance2(colours.Trace, e.GridColour), 200 * 200);
    EXPECT_NE(colours.Trace, colours.Box);
}

// The path and the boxes are on the straightened sheet: drawn where the
// turn puts them on the chart.
TEST(Overlay, FollowsTheTurnOfTheSheet)
{
    TExtraction e = TwoPanels(8);
    e.PxPerMmX = e.PxPerMmY = 12; // a trace 3 px wide: whole pixels along its middle
    const TBitmap overlay = DrawOverlay(Paper(300, 200), e);
    const TOverlayColours colours = OverlayColours(e.GridColour);
    for (double x : {60.0, 150.0, 240.0}) {
        const TPointD p = e.Turn.ToChart({x, 80.5});
        EXPECT_EQ(overlay.GetColor(int(std::floor(p.X)), int(std::floor(p.Y))), colours.Trace) << x;
    }
    // Where the unturned path would lie, 240 px along: 15 px off.
    EXPECT_NE(overlay.GetColor(240, 80), colours.Trace);
}

TEST(Overlay, FileFormatByName)
{
    EXPECT_EQ(OverlayFormatOf("out/a.overlay.png"), TOverlayFormat::Png);
    EXPECT_EQ(OverlayFormatOf("A.PNG"), TOverlayFormat::Png);
    EXPECT_EQ(OverlayFormatOf("a.Bmp"), TOverlayFormat::Bmp);
    EXPECT_EQ(OverlayFormatOf("a.jpg"), std::nullopt);
    EXPECT_EQ(OverlayFormatOf("png"), std::nullopt);

    const TBitmap overlay = DrawOverlay(Paper(61, 47), TwoPanels(0));
    for (const TOverlayFormat format : {TOverlayFormat::Png, TOverlayFormat::Bmp}) {
        const std::vector<uint8_t> bytes = EncodeOverlay(overlay, format);
        const TBitmap back = format == TOverlayFormat::Png ? DecodePng(bytes.data(), bytes.size())
                                                           : DecodeBitmap(bytes.data(), bytes.size());
        ASSERT_EQ(back.Width(), 61);
        ASSERT_EQ(back.Height(), 47);
        int differing = 0;
        for (int y = 0; y < 47; ++y)
            for (int x = 0; x < 61; ++x)
                differing += back.GetColor(x, y) != overlay.GetColor(x, y);
        EXPECT_EQ(differing, 0);
    }
}
