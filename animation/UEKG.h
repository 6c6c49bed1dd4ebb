#pragma once
// The hexaxial animator: plays the lead table row by row as a red triangle
// (I, II, III) and a green one (aVR, aVF, aVL) on six axes 30 degrees apart.

#include "UBitmap.h"
#include "UImage.h"
#include "UTimer.h"

#include <cstdint>
#include <memory>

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

private:
    bool TryProject(int32_t axis, double value, TPoint& point) const;
    bool TryPointAtDistance(int32_t axis, double r, TPoint& point) const;
    void DrawAxes(TCanvas& canvas) const;
    void DrawTriangles(TCanvas& canvas) const;
    void ShowFrame();

    TData& FData;
};

// The one animator, from module start-up to module shutdown.
extern std::unique_ptr<TEKG> EKG;
void UEKG_Initialize(std::unique_ptr<ITimer> timer);
void UEKG_Finalize();
