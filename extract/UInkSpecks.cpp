/*
 * Levels single-pixel outliers of an ink plane in place, leaving its outermost pixels as given.
 */
#include "UInkSpecks.h"

#include <algorithm>

void RemoveSpecks(TPlane& ink)
{
    const int w = ink.Width, h = ink.Height;
    if (w < 3 || h < 3)
        return;
    // Neighbours are read from this copy, so changed pixels cannot sway later ones.
    const TPlane given = ink;
    for (int y = 1; y + 1 < h; ++y) {
        const uint8_t* up = given.Row(y - 1);
        const uint8_t* at = given.Row(y);
        const uint8_t* down = given.Row(y + 1);
        uint8_t* out = ink.Row(y);
        for (int x = 1; x + 1 < w; ++x) {
            const int v = at[x];
            const int around = std::max({up[x - 1], up[x], up[x + 1], at[x - 1], at[x + 1], down[x - 1], down[x],
                                         down[x + 1]});
            // Beside a darkest neighbour of 10, 41 drops to 10; 40 stays.
            if (4 * around < v) {
                out[x] = uint8_t(around);
                continue;
            }
            // Sides only: a blank corner does not stop the filling.
            const int across = std::min({up[x], down[x], at[x - 1], at[x + 1]});
            if (4 * v < across)
                out[x] = uint8_t(across);
        }
    }
}
