#include "UImage.h"

#include <algorithm>

namespace {

// a * b / c rounded to nearest, a half up; all non-negative, c > 0.
int32_t ScaleRounded(int64_t a, int64_t b, int64_t c) { return int32_t((2 * a * b + c) / (2 * c)); }

// The largest rectangle of the picture's aspect that fits the client: the
// side that limits takes the client's extent, the other is rounded to the
// nearest pixel and kept at one pixel at least.
TRect FitKeepingAspect(int64_t w, int64_t h, int64_t cw, int64_t ch)
{
    if (cw <= 0 || ch <= 0)
        return {};
    if (cw * h <= ch * w)
        return {0, 0, int32_t(cw), std::max(1, ScaleRounded(h, cw, w))};
    return {0, 0, std::max(1, ScaleRounded(w, ch, h)), int32_t(ch)};
}

} // namespace

void TImageControl::SetPicture(const TBitmap& picture)
{
    FPicture = picture;
    Changed();
}

void TImageControl::ClearPicture()
{
    FPicture.reset();
    Changed();
}

TCanvas TImageControl::Canvas()
{
    if (!FPicture) {
        FPicture.emplace(FClientWidth, FClientHeight, TPixelFormat::pfDevice);
        TCanvas fresh(*FPicture);
        fresh.BrushColor = clWhite;
        fresh.FillRect(fresh.ClipRect());
        Changed();
    }
    return TCanvas(*FPicture);
}

void TImageControl::SetClientSize(int32_t width, int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FClientWidth && height == FClientHeight)
        return;
    FClientWidth = width;
    FClientHeight = height;
    Changed();
}

void TImageControl::SetStretch(bool on)
{
    if (on == FStretch)
        return;
    FStretch = on;
    Changed();
}

void TImageControl::SetProportional(bool on)
{
    if (on == FProportional)
        return;
    FProportional = on;
    Changed();
}

void TImageControl::SetVisible(bool on)
{
    if (on == FVisible)
        return;
    FVisible = on;
    Changed();
}

void TImageControl::Repaint()
{
    ++FRepaintCount;
    Changed();
}

TRect TImageControl::DisplayRect() const
{
    if (!FPicture || FPicture->Empty())
        return {};
    const int32_t w = FPicture->Width(), h = FPicture->Height();
    if (FStretch && !FProportional)
        return {0, 0, FClientWidth, FClientHeight};
    const bool larger = w > FClientWidth || h > FClientHeight;
    if (FProportional && (FStretch || larger))
        return FitKeepingAspect(w, h, FClientWidth, FClientHeight);
    return {0, 0, w, h};
}
