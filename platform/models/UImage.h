#pragma once
// The model of an image control: its picture (a bitmap or none), display
// flags, visibility, size and mouse events. The Qt view in app/ shows it;
// tests drive it without a screen.

#include "UBitmap.h"
#include "UCanvas.h"
#include "UTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Which buttons are held and which modifier keys are down during an event.
struct TShiftState {
    bool Left = false;
    bool Right = false;
    bool Middle = false;
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};

class TImageControl {
public:
    explicit TImageControl(std::string name = {}) : Name(std::move(name)) {}

    std::string Name;

    bool HasPicture() const { return FPicture.has_value(); }
    // The picture, or nullptr when there is none.
    TBitmap* Picture() { return FPicture ? &*FPicture : nullptr; }
    const TBitmap* Picture() const { return FPicture ? &*FPicture : nullptr; }
    void SetPicture(const TBitmap& picture);
    void ClearPicture();

    // The canvas of the picture. Without a picture it first makes one of the
    // control's client size, white, device-dependent.
    TCanvas Canvas();

    // Client size in pixels, kept up to date by the view.
    int32_t ClientWidth() const { return FClientWidth; }
    int32_t ClientHeight() const { return FClientHeight; }
    void SetClientSize(int32_t width, int32_t height);

    bool Stretch() const { return FStretch; }
    void SetStretch(bool on);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool on);

    bool Visible() const { return FVisible; }
    void SetVisible(bool on);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    // Repaint at once: the view redraws from the picture now.
    void Repaint();
    int RepaintCount() const { return FRepaintCount; }

    // Where the picture is drawn in the client area: from the top-left
    // corner; stretched to fill; proportional shrinks a larger picture to
    // fit; both together scale up or down to fit, keeping the aspect.
    TRect DisplayRect() const;

    // Called whenever something the view shows has changed.
    std::function<void()> OnChange;

    std::function<void(TMouseButton, TShiftState, int32_t, int32_t)> OnMouseDown;
    std::function<void(TShiftState, int32_t, int32_t)> OnMouseMove;
    std::function<void(TMouseButton, TShiftState, int32_t, int32_t)> OnMouseUp;

    // The view (and tests) deliver pointer events through these.
    void MouseDown(TMouseButton b, TShiftState s, int32_t x, int32_t y) { if (OnMouseDown) OnMouseDown(b, s, x, y); }
    void MouseMove(TShiftState s, int32_t x, int32_t y) { if (OnMouseMove) OnMouseMove(s, x, y); }
    void MouseUp(TMouseButton b, TShiftState s, int32_t x, int32_t y) { if (OnMouseUp) OnMouseUp(b, s, x, y); }

private:
    void Changed() { if (OnChange) OnChange(); }

    std::optional<TBitmap> FPicture;
    int32_t FClientWidth = 0;
    int32_t FClientHeight = 0;
    bool FStretch = false;
    bool FProportional = false;
    bool FVisible = true;
    int FRepaintCount = 0;
};
