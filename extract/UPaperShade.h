#pragma once
// The paper's own brightness under and around the pen: what a pixel would
// show with nothing printed on it. A photo's light falls unevenly, a creased
// sheet has shadows with sharp edges and a scan may show holes or a dark
// border; all are broader than a pen line, which is what tells them apart.

#include "UPlane.h"

#include <vector>

class TPaperShade {
public:
    TPaperShade() = default;
    // From the brightest channel of the chart: every dark stroke narrower
    // than `strokePx` (the pen, grid lines, text) is taken away, broad dark
    // areas stay: they are the paper's shade, not ink.
    TPaperShade(const TPlane& brightest, double strokePx);
    // The shade at the centres of chart row y's pixels, 1..255, or 0 where
    // the chart shows no paper at all (the black around a scanned sheet, a
    // hole): nothing there can be told from the pen. True when some of the
    // row is no paper.
    bool Row(int y, float* out) const;
    // The shade at one chart point (pixel centres at half-integers), 0 where
    // the chart shows no paper near it.
    float At(double x, double y) const;

private:
    TPlane FShade; // at half the chart's resolution, 0 where no paper
    std::vector<bool> FPaperless; // per shade row: some of it is no paper
    int FWidth = 0; // the chart
    int FHeight = 0;
};
