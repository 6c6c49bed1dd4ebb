#pragma once
// A synthetic ECG chart drawn from a known signal: cream paper, a red
// millimetre grid with heavier 5 mm lines, strips of black traces (P, QRS
// and T waves after a 1 mV calibration pulse, 25 mm/s) and blue lead
// names, with a little scanner noise. The paper is 297 mm wide whatever
// the width in pixels. The same settings always give the same pixels.

#include "UBitmap.h"

#include <cstdint>

struct TSampleSettings {
    int32_t Width = 3508; // A4 landscape at 300 dpi
    int32_t Height = 2480;
    int32_t Strips = 4;
    uint64_t Seed = 1;
};

// The smallest strip that still keeps its trace apart from its neighbours'.
inline constexpr int32_t MinStripHeight = 8;

// A 24-bit chart.
TBitmap MakeSampleChart(const TSampleSettings& settings);
