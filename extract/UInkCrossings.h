#pragma once
// Where a coloured grid's line crosses a stroke of the pen, a compressed
// picture gives the crossing the line's colour: colour is kept at half
// resolution, and the line's on either side of the stroke outweighs the
// pen's. The ink map reads the line there, not the pen, and a steep stroke
// comes apart at every millimetre. The pen runs on under the line: a break
// of a few pixels between the pen's ink above and below that is still dark,
// not paper, is the pen's.

#include "UChartMaps.h"
#include "UPaperShade.h"
#include "UPlane.h"

// Each break of at most `gap` rows in a column between pixels of at least
// `level` ink, all of whose pixels are darker in every channel than half
// the paper's light, takes the lesser ink of its two ends. On the chart as
// it lies, with the maps and shade the ink was read with.
void JoinAcrossLines(TPlane& ink, const TChartMaps& maps, const TPaperShade& shade, uint8_t level, int gap);
