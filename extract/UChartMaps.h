#pragma once
// What the paper finder reads of a chart's colours, at a reduced scale: the
// darkest and the brightest channel of each pixel, and the paper's own
// brightness around it. The darkest channel shows everything printed (grid,
// trace, text); the brightest one shows only what is dark in every channel:
// a red or pink grid vanishes in it, a black pen does not.

#include "UBitmap.h"
#include "UPlane.h"

#include <array>

// A smooth estimate of the paper's brightness, from tiles: a photo's light
// falls unevenly and a creased sheet has shadows.
class TPaperLight {
public:
    TPaperLight() = default;
    // `plane` at `scale` chart pixels per plane pixel; tiles of about `tile`
    // chart pixels.
    TPaperLight(const TPlane& plane, int scale, int tile);
    // The paper's brightness at chart height y, at `count` points spaced
    // `step` chart pixels apart from x = step / 2 (the centres of a row of
    // pixels `step` chart pixels wide).
    void Row(double y, int count, double step, float* out) const;
    float At(double x, double y) const;

private:
    int FTile = 1;
    int FColumns = 0;
    int FRows = 0;
    std::vector<float> FLevels; // FRows x FColumns, one per tile centre
};

struct TChartMaps {
    int Width = 0; // the chart
    int Height = 0;
    // Blue, green and red scaled by these so that tinted paper is grey.
    bool Balanced = false;
    std::array<float, 3> Gains{1, 1, 1};
    TPlane Darkest;   // the chart's darkest channel, pixel for pixel
    TPlane Brightest; // and its brightest
    int Scale = 1;    // chart pixels per map pixel along each axis
    TPlane MinChannel; // the darkest channel, reduced (mean of each block)
    TPlane MaxChannel;
    TPaperLight LightMin;
    TPaperLight LightMax;
};

// `chart` must be 24 bits per pixel.
TChartMaps ReadChartMaps(const TBitmap& chart);

// The darkest channel at another scale than the maps' own, with the paper's
// light on it: a finer look for a grid whose small squares the maps blur.
struct TMinMap {
    int Scale = 1;
    TPlane MinChannel;
    TPaperLight LightMin;
};
TMinMap MinMapAt(const TChartMaps& maps, int scale);
