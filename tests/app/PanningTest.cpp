// Dragging the chart view through the image control's mouse events.

#include "AppHarness.h"
#include "UQPixels.h"

namespace {

// Sends presses, moves and releases to the chart view and compares the shown picture with the
// source chart shifted modulo its size. A move redraws the picture, while the release settles PanX
// and PanY, which hold press minus release and so have the opposite sign to the visible shift. The
// first release after installing an image just clears FreshImage, so tests that need a working
// drag click once beforehand. Presses near the edges are refused and leave DownPoint as it was.
constexpr int W = 40;
constexpr int H = 30;

// Every pixel a colour of its own, so a shift shows exactly.
TBitmap NumberedChart(int w = W, int h = H, TPixelFormat format = TPixelFormat::pf24bit)
{
    TBitmap b(w, h, TPixelFormat::pf24bit);
    // The largest components are 39 * 6 = 234 and 29 * 8 = 232, so both fit in a byte and no two
    // pixels share a colour at 24 bits.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetColor(x, y, RGB(uint32_t(x * 6), uint32_t(y * 8), 77));
    // Drawing happens at 24 bits and the conversion comes last, so each depth starts from the same
    // colours.
    if (format != TPixelFormat::pf24bit)
        b.SetPixelFormat(format);
    return b;
}

// The state for presses and moves. Releases pass an empty state, as the button is up by then.
TShiftState LeftHeld()
{
    TShiftState s;
    s.Left = true;
    return s;
}

// The % operator keeps the sign of the dividend, so a plain -7 % 40 is -7. Adding m gives 33, a
// valid column.
int Mod(int a, int m) { return ((a % m) + m) % m; }

} // namespace

class PanningTest : public AppTest {
protected:
    void Install(const TBitmap& chart)
    {
        *form->SourceBitmap = chart;
        // Running through the application puts an error raised by InstallImage into
        // dialogs.Errors, where the last test looks for it.
        application->Run([&] { form->InstallImage(); });
    }
    // On a fresh image this clears FreshImage; on a panned one it puts the chart back to its
    // unshifted place.
    void Click(int x, int y)
    {
        form->Img.MouseDown(TMouseButton::mbLeft, LeftHeld(), x, y);
        form->Img.MouseUp(TMouseButton::mbLeft, {}, x, y);
    }
    void Drag(int x0, int y0, int x1, int y1)
    {
        form->Img.MouseDown(TMouseButton::mbLeft, LeftHeld(), x0, y0);
        form->Img.MouseMove(LeftHeld(), x1, y1);
        form->Img.MouseUp(TMouseButton::mbLeft, {}, x1, y1);
    }
    // The shown picture is the chart moved right by dx and down by dy, but
    // for its last column and row; each pixel as a read of the chart and a
    // write into the view store it (a 5-6-5 green of 62 comes back as 63).
    void ExpectShifted(int dx, int dy)
    {
        const TBitmap& shown = *form->Img.Picture();
        const TBitmap& chart = *form->SourceBitmap;
        const int w = form->ImageWidth, h = form->ImageHeight;
        // Pixel (0, 0) of this copy is scratch space: a colour written there and read back goes
        // through the same rounding or palette choice as one stored in the view.
        TBitmap written = chart;
        for (int y = 0; y < h - 1; ++y)
            for (int x = 0; x < w - 1; ++x) {
                // The source column is x - dx, wrapped. With dx = 10 and w = 40, shown column 3
                // comes from Mod(-7, 40) = 33.
                written.SetColor(0, 0, chart.GetColor(Mod(x - dx, w), Mod(y - dy, h)));
                ASSERT_EQ(shown.GetColor(x, y), written.GetColor(0, 0)) << "at " << x << "," << y;
            }
    }
};

TEST_F(PanningTest, DragsAddUpWithWrapAroundAndAClickRestores)
{
    Install(NumberedChart());
    Click(20, 15); // the first release after installing only clears the block
    Drag(20, 15, 30, 15);
    ExpectShifted(10, 0);
    EXPECT_EQ(form->PanX, -10);
    Drag(20, 15, 30, 18);
    // The second drag adds to the first: 10 + 10 across and 0 + 3 down.
    ExpectShifted(20, 3);
    EXPECT_EQ(application->Cursor(), crDefault);

    Click(12, 12);
    EXPECT_EQ(form->PanX, 0);
    EXPECT_EQ(form->PanY, 0);
    ExpectShifted(0, 0);
}

TEST_F(PanningTest, TheFirstDragAfterInstallingScrollsNothing)
{
    Install(NumberedChart());
    form->Img.MouseDown(TMouseButton::mbLeft, LeftHeld(), 20, 15);
    // The press itself is accepted, as the cursor shows; it is the fresh image that keeps the move
    // from scrolling.
    EXPECT_EQ(application->Cursor(), crSizeAll);
    form->Img.MouseMove(LeftHeld(), 30, 15);
    EXPECT_FALSE(form->Dragged);
    ExpectShifted(0, 0);
    form->Img.MouseUp(TMouseButton::mbLeft, {}, 30, 15);
    EXPECT_FALSE(form->FreshImage);
    EXPECT_EQ(form->PanX, 0);
}

TEST_F(PanningTest, PressesOnTheMarginsAreRefusedAndTheOlderPressCounts)
{
    Install(NumberedChart());
    Click(20, 15);
    // One point for each edge, then one outside the picture. For 40 x 30 the far limits are x = 34
    // and y = 24, so (33, 23) below is still accepted.
    const TPoint refused[] = {{4, 15}, {20, 4}, {W - 6, 15}, {20, H - 6}, {W + 3, 15}};
    for (TPoint p : refused) {
        SCOPED_TRACE(std::to_string(p.X) + "," + std::to_string(p.Y));
        form->Img.MouseDown(TMouseButton::mbLeft, LeftHeld(), p.X, p.Y);
        EXPECT_EQ(form->DownPoint, (TPoint{20, 15}));
        EXPECT_EQ(application->Cursor(), crDefault);
    }
    form->Img.MouseDown(TMouseButton::mbLeft, LeftHeld(), W - 7, H - 7); // the last accepted corner
    EXPECT_EQ(form->DownPoint, (TPoint{W - 7, H - 7}));
    form->Img.MouseUp(TMouseButton::mbLeft, {}, W - 7, H - 7);

    // A drag that starts on the margin scrolls relative to the older press.
    form->Img.MouseDown(TMouseButton::mbLeft, LeftHeld(), 2, 2);
    // The press at (2, 2) was refused, so the distance runs from (33, 23) to (36, 26), which is 3
    // each way.
    form->Img.MouseMove(LeftHeld(), W - 4, H - 4);
    ExpectShifted(3, 3);
}

TEST_F(PanningTest, MovesOverTheLastColumnOrRowDoNotScrollButTheReleaseCounts)
{
    Install(NumberedChart());
    Click(20, 15);
    form->Img.MouseDown(TMouseButton::mbLeft, LeftHeld(), 20, 15);
    form->Img.MouseMove(LeftHeld(), W - 1, 15);
    form->Img.MouseMove(LeftHeld(), 20, H - 1);
    EXPECT_FALSE(form->Dragged);
    form->Img.MouseMove(LeftHeld(), 25, 15);
    form->Img.MouseUp(TMouseButton::mbLeft, {}, W + 10, 15);
    // The release lies outside the picture at x = 50, yet it counts in full: 20 - 50 = -30. The
    // picture keeps the shift of 5 from the last accepted move until something redraws it.
    EXPECT_EQ(form->PanX, 20 - (W + 10));
    ExpectShifted(5, 0);
}

TEST_F(PanningTest, TheLastColumnAndRowOfTheShownPictureKeepWhatTheyShowed)
{
    Install(NumberedChart());
    Click(20, 15);
    Drag(20, 15, 27, 19);
    const TBitmap& shown = *form->Img.Picture();
    // These edges stay unshifted, which is why ExpectShifted leaves them out.
    for (int y = 0; y < H; ++y)
        EXPECT_EQ(shown.GetColor(W - 1, y), form->SourceBitmap->GetColor(W - 1, y));
    for (int x = 0; x < W; ++x)
        EXPECT_EQ(shown.GetColor(x, H - 1), form->SourceBitmap->GetColor(x, H - 1));
}

TEST_F(PanningTest, EveryDepthScrollsAsTheAccessorsReadIt)
{
    for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf15bit,
             TPixelFormat::pf16bit, TPixelFormat::pf32bit}) {
        SCOPED_TRACE(int(f));
        Install(NumberedChart(W, H, f));
        Click(20, 15);
        Drag(20, 15, 29, 13);
        // The drag goes from y = 15 up to 13, so this also covers a negative shift at each depth
        // listed.
        ExpectShifted(9, -2);
    }
}

TEST_F(PanningTest, NarrowChartsAcceptNoPress)
{
    Install(NumberedChart(11, 30));
    // With a width of 11 the last acceptable x would be 11 - 7 = 4, and 4 already belongs to the
    // left margin. The height of 30 allows y = 15, so it is the width that refuses these presses.
    for (int x = -1; x <= 12; ++x)
        form->Img.MouseDown(TMouseButton::mbLeft, LeftHeld(), x, 15);
    EXPECT_EQ(application->Cursor(), crDefault);
}

TEST_F(PanningTest, AChartTheAccessorsCannotReadIsNeverPanned)
{
    Install(NumberedChart());
    Click(20, 15);
    TBitmap odd(W, H, TPixelFormat::pf24bit);
    // A 32-bit layout with its own channel masks; the middle one covers bits 4 to 11 and so
    // straddles two bytes.
    odd.SetCustomFormat({32, BI_BITFIELDS, 0xFF000000u, 0x00000FF0u, 0x00FF0000u});
    *form->SourceBitmap = odd;
    dialogs.Errors.clear();
    application->Run([&] { form->InstallImage(); });
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(dialogs.Errors[0].startsWith("Bitmap format is not supported")) << dialogs.Errors[0].toStdString();
    EXPECT_TRUE(form->Img.Visible());
    // The click above had cleared the flag, so finding it set shows that the failed install marked
    // the image as fresh again.
    EXPECT_TRUE(form->FreshImage);

    const TBitmap before = *form->Img.Picture();
    Click(20, 15);
    Drag(20, 15, 30, 15);
    EXPECT_FALSE(form->Dragged);
    // Nothing may have moved, so the last column and row are compared here too.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(form->Img.Picture()->GetColor(x, y), before.GetColor(x, y));
}
