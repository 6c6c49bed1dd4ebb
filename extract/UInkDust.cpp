#include "UInkDust.h"

#include <algorithm>

namespace {

// Half the darkest ink: what a pen's core holds, as the runs count it.
constexpr int PenCore = 128;

} // namespace

void RemoveDust(TPlane& ink)
{
    const int w = ink.Width, h = ink.Height;
    if (w < 3 || h < 3)
        return;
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
            if (8 * around < v) {
                out[x] = uint8_t(around);
                continue;
            }
            // Paper between ink above and below is never the pen's: a trace
            // crosses each column once per stroke, so no two of its runs lie
            // a pixel apart in one column. Between ink left and right it may
            // be, where a spike's two strokes meet, and stays unless closed.
            // Only a hole in the pen's core is filled: faint ink above and
            // below is a stroke's grey edge or a grid left in the ink. The
            // hole need not be paper: an impulse softened by the lens or a
            // JPEG is grey, and short of half the core's ink it still cuts
            // the stroke where the pen's level halved divides ink from paper
            // (a name's bar then falls apart and its letters with it).
            const int across = std::min(up[x], down[x]);
            if (2 * v < across && across >= PenCore) {
                out[x] = uint8_t(across);
                continue;
            }
            // Noise now and then takes two pixels one above the other: a
            // hole of two rows in the pen's core, closed as one of one.
            if (y >= 2 && 4 * v < PenCore && 4 * up[x] < PenCore) {
                const int closed = std::min<int>(given.Row(y - 2)[x], down[x]);
                if (4 * v < closed && 4 * up[x] < closed && closed >= PenCore)
                    out[x] = uint8_t(closed);
            } else if (y + 2 < h && 4 * v < PenCore && 4 * down[x] < PenCore) {
                const int closed = std::min<int>(up[x], given.Row(y + 2)[x]);
                if (4 * v < closed && 4 * down[x] < closed && closed >= PenCore)
                    out[x] = uint8_t(closed);
            }
        }
    }
}
