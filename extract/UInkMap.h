#pragma once
// The pen's ink on a chart: dark in every colour channel, where the grid's
// lines are coloured (dark in some channels only) or lighter than the pen.

#include "UBitmap.h"
#include "UChartMaps.h"
#include "UColor.h"
#include "UPaper.h"
#include "UPaperShade.h"
#include "UPlane.h"

// ink = (darkness − Chroma · colourfulness − Floor) / (1 − Floor), clamped,
// with darkness 1 − brightest channel / paper and colourfulness the spread of
// the channels / paper. Chroma and Floor are chosen so that the grid's own
// colour gives no ink at all.
struct TInkRule {
    double Chroma = 0;
    double Floor = 0.1;
    // A coloured grid's: ink is also what is darker in its brightest channel
    // than the grid is by more than this floor (darkness − GreyFloor, as
    // above with no colourfulness), whichever says more. 0 for none.
    double GreyFloor = 0;
};

TInkRule InkRuleFor(bool gridFound, TColor gridColour);

// A grey grid as dark as the pen, read with its large squares' lines kept
// as ink for their pattern to take them out; `smallLines` is the colour of
// the small squares' lines.
TInkRule GridKeptRuleFor(TColor gridColour, TColor smallLines);

// The paper's shade under the pen, what ink and the grid's colour are
// measured against: what is broader than the widest pen stroke is paper.
// `pxPerMm` sizes the pen (the grid's pitch, or a guess without a grid).
TPaperShade PaperShadeOf(const TChartMaps& maps, double pxPerMm);

// The paper's light the ink at chart point (x, y) is measured against, 0
// where there is no paper.
float PaperLightAt(const TChartMaps& maps, const TPaperShade& shade, double x, double y);

// On the chart as it lies.
TPlane ChartInk(const TChartMaps& maps, const TPaperShade& shade, const TInkRule& rule);

// The plane turned straight onto a canvas of `width` x `height`.
TPlane Straighten(const TPlane& plane, const TSheetTurn& turn, int width, int height);
