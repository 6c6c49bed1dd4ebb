/*
 * Scans the ink once, top down, remembering each column's last inked row, and fills a short break
 * in place once the chart proves dark all through it.
 */
#include "UInkCrossings.h"

#include "UInkMap.h"

#include <algorithm>
#include <vector>

void JoinAcrossLines(TPlane& ink, const TChartMaps& maps, const TPaperShade& shade, uint8_t level, int gap)
{
    const int w = ink.Width, h = ink.Height;
    // Per column, the last row holding the pen's ink, -1 for none yet.
    std::vector<int> last(size_t(w), -1);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = ink.Row(y);
        for (int x = 0; x < w; ++x) {
            if (row[x] < level)
                continue;
            // Ink at rows 10 and 13 gives from 11 and a break of y - from = 2 rows; from is 0
            // until the column has ink.
            const int from = last[size_t(x)] + 1;
            last[size_t(x)] = y;
            if (from == 0 || y - from < 1 || y - from > gap)
                continue;
            bool dark = true;
            for (int v = from; v < y && dark; ++v) {
                const float paper = PaperLightAt(maps, shade, x + 0.5, v + 0.5);
                // No paper light fails the break; paper at 200 needs a brightest channel below
                // 100.
                dark = paper > 0 && 2.f * float(maps.Brightest.At(x, v)) < paper;
            }
            if (!dark)
                continue;
            const uint8_t lesser = std::min(row[x], ink.At(x, from - 1));
            for (int v = from; v < y; ++v)
                ink.Row(v)[x] = std::max(ink.Row(v)[x], lesser);
        }
    }
}
