#pragma once
// The trace bands of a picture and their thinning. A band is a maximal run
// of rows that hold a pure black pixel (blue = green = red = 0); thinning
// leaves one black pixel per column of a band, in the middle of its run.

#include "UBitmap.h"

#include <cstdint>
#include <vector>

// One trace band: rows Top to Bottom inclusive.
struct TZone {
    int32_t Top = 0;
    int32_t Bottom = 0;
    friend bool operator==(const TZone&, const TZone&) = default;
};

class TZones {
public:
    std::vector<TZone> Items; // top to bottom

    void Clear() { Items.clear(); }
    // Appends a band 0 to 0.
    TZone& Add();
    // Replaces the bands with those of the bitmap; none for nullptr. Threads
    // as in Parallel::RangesFor; the bands do not depend on them.
    void Detect(const TBitmap* bitmap, unsigned threads = 0);
};

// Each column of each band of a 24-bit bitmap: white, but for a black pixel
// in the middle of the column's black run. Row 0 never counts as black.
void ThinBands(TBitmap& bitmap, const TZones& bands, unsigned threads = 0);
