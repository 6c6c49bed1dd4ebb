#pragma once
// The hexaxial animator: plays the lead table row by row as a red triangle
// (I, II, III) and a green one (aVR, aVF, aVL) on six axes 30 degrees apart.

#include "UBitmap.h"
#include "UImage.h"
#include "UTimer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TData;

class TEKG {
public:
    explicit TEKG(TData& data, std::unique_ptr<ITimer> timer = nullptr);
    ~TEKG();
    TEKG(const TEKG&) = delete;
    TEKG& operator=(const TEKG&) = delete;

    TImageControl* Target = nullptr;
    TBitmap BackBitmap;
    std::unique_ptr<ITimer> Timer;
    int32_t Frame = 0;
    int32_t CentreX = 0;
    int32_t CentreY = 0;
    int32_t Size = 0;
    double MinValue = 0.0;
    double MaxValue = 1.0;

    void Start(TImageControl& image);
    void Stop();
    void Reset();
    void Layout();
    void Paint();
    void Tick();
    // Pixel x and y of a value on an axis. They raise
    // Msg::InvalidFloatOperation when the value range gives the value no
    // place on the pixel plane (no range at all, or one so narrow that the
    // point leaves the range of double or of 32-bit integers); Paint draws
    // the axes alone then and raises nothing.
    int32_t ProjectX(int32_t axis, double value) const;
    int32_t ProjectY(int32_t axis, double value) const;

    // Steering, for the controls beside Анимация and Остановка. At the
    // defaults (60 ms a frame, no trail, no arrow) every frame is exactly
    // the plain animation's.

    static constexpr uint32_t DefaultFrameInterval = 60; // ms
    static constexpr uint32_t MaxFrameInterval = 60000;
    // The time between frames, 1 ... MaxFrameInterval ms (clamped); it
    // takes effect at once, running or not.
    void SetFrameInterval(uint32_t ms);
    uint32_t FrameInterval() const { return Timer->Interval(); }
    // The same as frames per second: the interval is 1000 / fps rounded to
    // whole milliseconds. A rate that is not positive changes nothing.
    void SetFramesPerSecond(double fps);
    double FramesPerSecond() const { return 1000.0 / FrameInterval(); }

    bool Running() const { return Timer->Enabled(); }
    // One row on (after the last, the first) or back (before the first, the
    // last), shown at once on the image, laid out anew for the table as it
    // is now. Only while stopped: while running they change nothing and
    // give false.
    bool StepForward(TImageControl& image);
    bool StepBack(TImageControl& image);

    // The trail: the frontal vector's tip of each of the last `rows` rows
    // up to the one shown, joined into a fading line (0: none). The tip of
    // a row is where the perpendiculars from its lead I point (axis 0) and
    // its aVF point (axis 9) meet, as one reads a vector off the hexaxial
    // figure; over the rows of a QRS complex the tips draw its loop. Rows
    // before row 0 are not wrapped round: the table's end is no part of its
    // start's loop.
    void SetTrailLength(int32_t rows);
    int32_t TrailLength() const { return FTrailLength; }

    // The electrical axis drawn as a thick arrow from the centre, over the
    // triangles, in degrees clockwise from lead I (UAxis); none: no arrow.
    void SetAxisArrow(std::optional<double> degrees);
    std::optional<double> AxisArrow() const { return FAxisArrow; }

    // The table's sample rate, when known (a table from Отведения); it gives
    // the current row its time.
    void SetSampleRate(std::optional<double> hz);
    std::optional<double> SampleRate() const { return FSampleRate; }
    // The row the last frame showed (Frame; the grid numbers it Frame + 1)
    // and its time in seconds from row 0, when the rate is known.
    int32_t CurrentRow() const { return Frame; }
    std::optional<double> CurrentTime() const;
    // "Строка 13 из 5000, 0,024 с" (without the rate: "Строка 13 из 5000");
    // empty for an empty table.
    std::string PositionText() const;
    // Called after each frame is shown (Tick, a step, Paint), for a label
    // that follows the row.
    std::function<void()> OnFrame;

private:
    bool TryProject(int32_t axis, double value, TPoint& point) const;
    bool TryPointAtDistance(int32_t axis, double r, TPoint& point) const;
    void DrawAxes(TCanvas& canvas) const;
    void DrawTriangles(TCanvas& canvas) const;
    void DrawTrail(TCanvas& canvas) const;
    void DrawAxisArrow(TCanvas& canvas) const;
    void ShowFrame();
    bool Step(TImageControl& image, int32_t delta);

    TData& FData;
    int32_t FTrailLength = 0;
    std::optional<double> FAxisArrow;
    std::optional<double> FSampleRate;
};

// The one animator, from module start-up to module shutdown.
extern std::unique_ptr<TEKG> EKG;
void UEKG_Initialize(std::unique_ptr<ITimer> timer);
void UEKG_Finalize();
