/*
 * Finds the palette entry that stands in for a colour by a linear search over the entries.
 */
#include "UColor.h"

uint32_t NearestPaletteIndex(const TPaletteEntry* entries, size_t count, TColor c)
{
    const int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    uint32_t best = 0;
    int bestDistance = -1;
    for (size_t i = 0; i < count; ++i) {
        const int dr = entries[i].Red - r, dg = entries[i].Green - g, db = entries[i].Blue - b;
        const int d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the earlier of two equally near entries; -1 means none is
        // measured yet.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = uint32_t(i);
            if (d == 0)
                break;
        }
    }
    return best;
}
