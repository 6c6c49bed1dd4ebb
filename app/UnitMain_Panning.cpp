// Dragging the chart view: the loaded chart scrolls with wrap-around, the
// offsets add up over drags, and a click puts the unscrolled chart back.

#include "UnitMain.h"

#include "UApplication.h"
#include "UCanvas.h"
#include "UPanView.h"
#include "UQPixels.h"

// After a chart whose format the accessors cannot read, they are not
// attached (or still describe the previous bitmaps): then nothing is read
// or written until a chart that attaches is installed.
bool TFormMain::PanningReady() const
{
    return SourcePixels && ViewPixels && SourcePixels->Attached() && ViewPixels->Attached()
        && SourcePixels->Width() == SourceBitmap->Width() && SourcePixels->Height() == SourceBitmap->Height()
        && ViewPixels->Width() == ViewBitmap->Width() && ViewPixels->Height() == ViewBitmap->Height();
}

void TFormMain::ImgMouseDown(TMouseButton, TShiftState shift, int32_t x, int32_t y)
{
    Dragged = false;
    if (PtInRect(GrabRect, {x, y}) && shift.Left) {
        DownPoint = {x, y};
        FApplication.SetCursor(crSizeAll);
    }
}

void TFormMain::ImgMouseMove(TShiftState shift, int32_t x, int32_t y)
{
    if (FreshImage || !shift.Left || !PtInRect(DragRect, {x, y}) || !PanningReady())
        return;
    Dragged = true;
    int64_t bx = int64_t(PanX) + DownPoint.X - x;
    int64_t by = int64_t(PanY) + DownPoint.Y - y;
    // Adding the period until the offset is non-negative is a remainder.
    if (bx < 0)
        bx = (bx % ImageWidth + ImageWidth) % ImageWidth;
    if (by < 0)
        by = (by % ImageHeight + ImageHeight) % ImageHeight;
    ComposeWrappedView(*SourcePixels, *ViewPixels, int32_t(bx % ImageWidth), int32_t(by % ImageHeight));
    // The last column and row of the shown picture keep what they showed.
    Img.Canvas().CopyRect(0, 0, ImageWidth - 1, ImageHeight - 1, *ViewBitmap, 0, 0);
    Img.Repaint();
}

void TFormMain::ImgMouseUp(TMouseButton, TShiftState, int32_t x, int32_t y)
{
    if (FreshImage)
        FreshImage = false;
    // Offsets wrap around in 32 bits rather than overflow after endless drags.
    PanX = int32_t(uint32_t(PanX) + uint32_t(DownPoint.X) - uint32_t(x));
    PanY = int32_t(uint32_t(PanY) + uint32_t(DownPoint.Y) - uint32_t(y));
    if (!Dragged) {
        Img.Canvas().Draw(0, 0, *SourceBitmap);
        Img.Repaint();
        PanX = 0;
        PanY = 0;
    }
    FApplication.SetCursor(crDefault);
}
