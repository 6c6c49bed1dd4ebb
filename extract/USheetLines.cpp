#include "USheetLines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A grid line is a few pixels wide, slanting across a column or two on a
// turned sheet; the pen never runs up and down beyond its path on both
// sides within this much paper (a QRS takes millimetres).
constexpr double MaxLineMm = 0.6;
// The line reaches at least this far beyond the trace beside it, above and
// below: well past the pen's width and a wave's rounding.
constexpr double BeyondMm = 2;
// ... where the trace beside it runs flat, each column there spanning no
// more than this: beside a steep stroke a QRS's peak and trough may follow
// each other within a line's width.
constexpr double FlatMm = 1;

} // namespace

void ClipSheetLines(TTakenTrace& trace, const TInkRuns& runs, double pxPerMmX, double pxPerMmY)
{
    const int n = int(trace.Columns.size());
    const int maxLine = std::max(1, int(std::lround(MaxLineMm * pxPerMmX)));
    const int32_t beyond = int32_t(std::lround(BeyondMm * pxPerMmY));
    const int32_t flat = int32_t(std::lround(FlatMm * pxPerMmY));
    const auto taken = [&](int k) { return k >= 0 && k < n && trace.Columns[size_t(k)].Run >= 0; };
    for (int i = 1; i < n; ++i) {
        if (!taken(i - 1) || !taken(i))
            continue;
        // The narrowest stretch from i whose columns leave the trace beside
        // it (the columns just before and after), together on both sides.
        const TColumnRun a = OwnSpan(trace.Columns[size_t(i - 1)], runs);
        if (a.Bottom - a.Top > flat)
            continue;
        TColumnRun out{INT32_MAX, INT32_MIN};
        for (int b = i + 1; b <= i + maxLine && taken(b - 1); ++b) {
            const TColumnRun s = OwnSpan(trace.Columns[size_t(b - 1)], runs);
            out = {std::min(out.Top, s.Top), std::max(out.Bottom, s.Bottom)};
            if (!taken(b))
                break;
            const TColumnRun c = OwnSpan(trace.Columns[size_t(b)], runs);
            if (c.Bottom - c.Top > flat)
                continue;
            const TColumnRun beside{std::min(a.Top, c.Top), std::max(a.Bottom, c.Bottom)};
            if (out.Top > beside.Top - beyond || out.Bottom < beside.Bottom + beyond)
                continue;
            for (int k = i; k < b; ++k) {
                TTakenColumn& col = trace.Columns[size_t(k)];
                col.ClipTop = std::max(col.ClipTop, beside.Top);
                col.ClipBottom = std::min(col.ClipBottom, beside.Bottom);
                // A column wholly off the trace's path holds nothing of it.
                if (col.ClipBottom <= std::max(col.ClipTop, runs.Runs[size_t(col.Run)].Top)
                    || col.ClipTop >= runs.Runs[size_t(col.Run)].Bottom)
                    col.Run = -1;
            }
            i = b - 1;
            break;
        }
    }
}
