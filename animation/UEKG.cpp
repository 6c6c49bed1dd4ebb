#include "UEKG.h"

#include "UData.h"
#include "UEKGOverlay.h"
#include "UErrors.h"
#include "UStrings.h"
#include "UText.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

std::unique_ptr<TEKG> EKG;

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double AxisStep = Pi / 6; // 30 degrees between neighbouring axes

// The leads in table order, each on its axis: I 0, II 10 (300 degrees
// anticlockwise, +60 in the clinical clockwise drawing), III 8, aVR 5,
// aVL 1, aVF 9.
constexpr int32_t LeadAxis[6] = {0, 10, 8, 5, 1, 9};

// The triangles join their leads in this order and close on the first.
constexpr int StandardLeads[3] = {0, 1, 2}; // I, II, III
constexpr int AugmentedLeads[3] = {3, 5, 4}; // aVR, aVF, aVL

constexpr int32_t AxisCount = 6; // axes k and k + 6 share a line

// An integer-valued coordinate that fits an int32; false also for NaN and
// the infinities.
bool FitsInt32(long double v) { return v >= INT32_MIN && v <= INT32_MAX; }

} // namespace

TEKG::TEKG(TData& data, std::unique_ptr<ITimer> timer) : Timer(std::move(timer)), FData(data)
{
    if (!Timer)
        Timer = std::make_unique<TManualTimer>();
    Timer->SetEnabled(false);
    Timer->SetInterval(DefaultFrameInterval); // about 16.7 frames a second
    Timer->OnTimer = [this] { Tick(); };
    Reset();
}

TEKG::~TEKG()
{
    Target = nullptr;
    BackBitmap = TBitmap();
    Timer->SetEnabled(false);
    Timer->OnTimer = nullptr;
    Frame = 0;
    Timer.reset();
}

void TEKG::Start(TImageControl& image)
{
    Target = &image;
    Layout();
    Timer->SetEnabled(true);
}

void TEKG::Stop() { Timer->SetEnabled(false); }

void TEKG::Reset()
{
    Layout();
    Timer->SetEnabled(false);
    Frame = 0;
}

void TEKG::Layout()
{
    if (!Target)
        return;
    const int32_t w = Target->ClientWidth(), h = Target->ClientHeight();
    BackBitmap.SetSize(w, h);
    CentreX = w / 2;
    CentreY = h / 2;
    Size = w > h ? h : w;
    MinValue = FData.MinValue();
    MaxValue = FData.MaxValue();
}

// The point at the signed distance r - Size/2 from the centre along axis k:
// past the middle it lies on the side that axis k points to, short of it on
// the opposite side.
bool TEKG::TryPointAtDistance(int32_t axis, double r, TPoint& point) const
{
    const double h = Size / 2.0;
    long double length, angle;
    if (r > h) {
        length = static_cast<long double>(r) - h;
        angle = axis * AxisStep;
    } else {
        length = static_cast<long double>(h) - r;
        angle = axis * AxisStep + Pi;
    }
    // Screen y grows downwards, so the vertical part is subtracted.
    const long double x = CentreX + std::nearbyint(length * std::cos(angle));
    const long double y = CentreY - std::nearbyint(length * std::sin(angle));
    if (!FitsInt32(x) || !FitsInt32(y))
        return false;
    point = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    return true;
}

// The value itself is scaled by the range (not its distance from MinValue),
// so a table whose minimum is 0 puts MinValue and MaxValue at the two ends of
// a diameter. The range is taken in long double: -1e308 to 1e308 is a range.
bool TEKG::TryProject(int32_t axis, double value, TPoint& point) const
{
    const long double range = static_cast<long double>(MaxValue) - MinValue;
    if (range == 0 || !std::isfinite(value))
        return false;
    const long double scaled = value / range * Size;
    if (!(std::fabs(scaled) <= DBL_MAX))
        return false;
    return TryPointAtDistance(axis, static_cast<double>(scaled), point);
}

int32_t TEKG::ProjectX(int32_t axis, double value) const
{
    TPoint p;
    if (!TryProject(axis, value, p))
        RaiseError(Msg::InvalidFloatOperation);
    return p.X;
}

int32_t TEKG::ProjectY(int32_t axis, double value) const
{
    TPoint p;
    if (!TryProject(axis, value, p))
        RaiseError(Msg::InvalidFloatOperation);
    return p.Y;
}

// Each axis runs from the point of MinValue to that of MaxValue. A range
// that places them nowhere (no range, or one too narrow) still shows the
// axes: as diameters of length Size through the centre, where a table from
// 0 to 1 puts them.
void TEKG::DrawAxes(TCanvas& canvas) const
{
    TPoint from[AxisCount], to[AxisCount];
    bool scaled = true;
    for (int32_t k = 0; k < AxisCount && scaled; ++k)
        scaled = TryProject(k, MinValue, from[k]) && TryProject(k, MaxValue, to[k]);
    if (!scaled)
        for (int32_t k = 0; k < AxisCount; ++k)
            if (!TryPointAtDistance(k, 0.0, from[k]) || !TryPointAtDistance(k, Size, to[k]))
                to[k] = from[k]; // nothing to draw
    canvas.PenColor = clBlue;
    for (int32_t k = 0; k < AxisCount; ++k) {
        canvas.MoveTo(from[k].X, from[k].Y);
        canvas.LineTo(to[k].X, to[k].Y);
    }
}

// The triangles of row Frame; none when that row has no place on the plane
// (a range that the axes could not use either).
void TEKG::DrawTriangles(TCanvas& canvas) const
{
    const TArrData& values = FData.Values;
    if (Frame < 0 || static_cast<size_t>(Frame) >= values.size())
        return;
    const std::vector<double>& row = values[static_cast<size_t>(Frame)];
    if (row.size() < 6)
        return;
    TPoint lead[6];
    for (int i = 0; i < 6; ++i)
        if (!TryProject(LeadAxis[i], row[static_cast<size_t>(i)], lead[i]))
            return;
    auto triangle = [&](const int (&order)[3], TColor colour) {
        canvas.PenColor = colour;
        canvas.MoveTo(lead[order[0]].X, lead[order[0]].Y);
        for (int i = 1; i <= 3; ++i)
            canvas.LineTo(lead[order[i % 3]].X, lead[order[i % 3]].Y);
    };
    triangle(StandardLeads, clRed);
    triangle(AugmentedLeads, clGreen);
}

// One block copy of the whole frame onto the target's picture, then one
// repaint. The picture takes the frame's size, so that it follows the
// control's size from the next layout on.
void TEKG::ShowFrame()
{
    TCanvas target = Target->Canvas();
    TBitmap& picture = target.Bitmap();
    if (picture.Width() != BackBitmap.Width() || picture.Height() != BackBitmap.Height())
        picture.SetSize(BackBitmap.Width(), BackBitmap.Height());
    target.CopyRect(0, 0, BackBitmap.Width(), BackBitmap.Height(), BackBitmap, 0, 0);
    Target->Repaint();
}

void TEKG::Paint()
{
    if (!Target)
        return;
    TCanvas canvas(BackBitmap);
    canvas.BrushColor = clWhite;
    canvas.FillRect(canvas.ClipRect());
    DrawAxes(canvas);
    DrawTrail(canvas);
    DrawTriangles(canvas);
    DrawAxisArrow(canvas);
    ShowFrame();
    if (OnFrame)
        OnFrame();
}

void TEKG::Tick()
{
    const int64_t next = int64_t(Frame) + 1;
    Frame = next >= static_cast<int64_t>(FData.Values.size()) ? 0 : static_cast<int32_t>(next);
    Paint();
}

void TEKG::SetFrameInterval(uint32_t ms) { Timer->SetInterval(std::clamp<uint32_t>(ms, 1, MaxFrameInterval)); }

void TEKG::SetFramesPerSecond(double fps)
{
    if (!(fps > 0))
        return;
    const double ms = std::round(1000 / fps);
    SetFrameInterval(ms >= MaxFrameInterval ? MaxFrameInterval : static_cast<uint32_t>(ms));
}

bool TEKG::Step(TImageControl& image, int32_t delta)
{
    if (Running())
        return false;
    Target = &image;
    Layout();
    const int64_t rows = static_cast<int64_t>(FData.Values.size());
    const int64_t row = int64_t(Frame) + delta;
    Frame = rows == 0 ? 0 : static_cast<int32_t>(row < 0 || row >= rows ? (delta > 0 ? 0 : rows - 1) : row);
    Paint();
    return true;
}

bool TEKG::StepForward(TImageControl& image) { return Step(image, 1); }

bool TEKG::StepBack(TImageControl& image) { return Step(image, -1); }

void TEKG::SetTrailLength(int32_t rows) { FTrailLength = std::max(0, rows); }

void TEKG::SetAxisArrow(std::optional<double> degrees)
{
    FAxisArrow = degrees && std::isfinite(*degrees) ? degrees : std::nullopt;
}

void TEKG::SetSampleRate(std::optional<double> hz) { FSampleRate = hz && *hz > 0 && std::isfinite(*hz) ? hz : std::nullopt; }

std::optional<double> TEKG::CurrentTime() const
{
    if (!FSampleRate || FData.Values.empty())
        return std::nullopt;
    return Frame / *FSampleRate;
}

std::string TEKG::PositionText() const
{
    if (FData.Values.empty())
        return {};
    const std::string row = std::to_string(int64_t(Frame) + 1), rows = std::to_string(FData.Values.size());
    const std::optional<double> time = CurrentTime();
    if (!time)
        return FormatText(Msg::AnimationRow, {row, rows});
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", *time);
    std::string text = seconds;
    std::replace(text.begin(), text.end(), '.', DecimalSeparator());
    return FormatText(Msg::AnimationRowTime, {row, rows, text});
}

// The tips of the trail's rows, oldest first; none when the range gives
// the rows no place.
void TEKG::DrawTrail(TCanvas& canvas) const
{
    const TArrData& values = FData.Values;
    if (FTrailLength == 0 || Frame < 0 || static_cast<size_t>(Frame) >= values.size())
        return;
    std::vector<TPoint> tips;
    for (int64_t row = std::max<int64_t>(0, int64_t(Frame) - FTrailLength + 1); row <= Frame; ++row) {
        const std::vector<double>& r = values[static_cast<size_t>(row)];
        TPoint onI, onAVF;
        if (r.size() < 6 || !TryProject(LeadAxis[0], r[0], onI) || !TryProject(LeadAxis[5], r[5], onAVF))
            return;
        tips.push_back({onI.X, onAVF.Y});
    }
    ::DrawTrail(canvas, tips);
}

// From the centre to two fifths of the figure's size, where the axes of a
// table from 0 to 1 end at one half.
void TEKG::DrawAxisArrow(TCanvas& canvas) const
{
    if (FAxisArrow)
        ::DrawAxisArrow(canvas, {CentreX, CentreY}, Size * 2 / 5, *FAxisArrow);
}

void UEKG_Initialize(std::unique_ptr<ITimer> timer)
{
    if (!Data)
        throw std::logic_error("UEKG_Initialize: the lead table must be created first");
    EKG = std::make_unique<TEKG>(*Data, std::move(timer));
}

void UEKG_Finalize() { EKG.reset(); }
