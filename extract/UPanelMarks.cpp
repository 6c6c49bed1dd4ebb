#include "UPanelMarks.h"

#include <algorithm>
#include <cmath>

namespace {

// A separator bar stands at least this tall. A bar wider than the pen is a
// bar whatever the trace does there; one as thin as the pen is told from a
// steep stroke by the trace entering and leaving it this far inside its
// ends (a QRS stroke is entered at one end and left at the other).
constexpr double MinBarMm = 2;
constexpr double BarInsideMm = 0.5;
constexpr double WideBarPens = 1.6;
// Columns of one bar start and end within this many pixels of each other.
constexpr int32_t BarEdgePx = 1;
// No separator is wider than this.
constexpr double MaxBarMm = 1.5;
// A lifted pen leaves at least this much paper between two leads, and no
// more than this (a longer gap is faint print or the end of the trace).
constexpr double MinBreakMm = 0.3;
constexpr double MaxBreakMm = 3;

// The centre of the nearest taken column on one side of [from, to), if any
// within `reach` columns.
bool Neighbour(const TTakenTrace& trace, const TInkRuns& runs, int from, int step, int reach, double& centre)
{
    const int n = int(trace.Columns.size());
    for (int j = from, k = 0; j >= 0 && j < n && k < reach; j += step, ++k)
        if (trace.Columns[size_t(j)].Run >= 0) {
            const TColumnRun& r = runs.Runs[size_t(trace.Columns[size_t(j)].Run)];
            centre = 0.5 * (r.Top + r.Bottom);
            return true;
        }
    return false;
}

} // namespace

TPanelMarks TakeOutPanelMarks(TTakenTrace& trace, const TInkRuns& runs, double penWidth, double pxPerMmX,
                              double pxPerMmY)
{
    TPanelMarks marks;
    const int n = int(trace.Columns.size());
    const int32_t minBar = int32_t(std::lround(MinBarMm * pxPerMmY));
    const double inside = BarInsideMm * pxPerMmY;
    const int maxBar = std::max(2, int(std::lround(MaxBarMm * pxPerMmX)));
    const int reach = maxBar;
    for (int i = 0; i < n;) {
        const TTakenColumn& c = trace.Columns[size_t(i)];
        if (c.Run < 0 || runs.Runs[size_t(c.Run)].Length() < minBar) {
            ++i;
            continue;
        }
        const TColumnRun first = runs.Runs[size_t(c.Run)];
        int j = i + 1;
        while (j < n && trace.Columns[size_t(j)].Run >= 0) {
            const TColumnRun& r = runs.Runs[size_t(trace.Columns[size_t(j)].Run)];
            if (std::abs(r.Top - first.Top) > BarEdgePx || std::abs(r.Bottom - first.Bottom) > BarEdgePx)
                break;
            ++j;
        }
        double before = 0, after = 0;
        const bool wide = j - i >= WideBarPens * penWidth;
        const bool crossed = Neighbour(trace, runs, i - 1, -1, reach, before)
                             && Neighbour(trace, runs, j, 1, reach, after) && before > first.Top + inside
                             && before < first.Bottom - inside && after > first.Top + inside
                             && after < first.Bottom - inside;
        const bool bar = j - i >= 2 && j - i <= maxBar && (wide || crossed);
        if (bar) {
            marks.Bars.push_back(trace.Left + 0.5 * (i + j));
            // The bar's anti-aliased edge columns, where the trace may run
            // on out of it, still show one of its ends: they are the bar's.
            auto edge = [&](int k) {
                if (k < 0 || k >= n || trace.Columns[size_t(k)].Run < 0)
                    return false;
                const TColumnRun& r = runs.Runs[size_t(trace.Columns[size_t(k)].Run)];
                return r.Length() >= minBar
                       && (std::abs(r.Top - first.Top) <= BarEdgePx || std::abs(r.Bottom - first.Bottom) <= BarEdgePx);
            };
            int from = i, to = j;
            while (to - from < maxBar && edge(from - 1))
                --from;
            while (to - from < maxBar && edge(to))
                ++to;
            for (int k = from; k < to; ++k)
                trace.Columns[size_t(k)].Run = -1;
        }
        i = j;
    }
    // Breaks between two stretches of trace.
    const int minBreak = std::max(1, int(std::lround(MinBreakMm * pxPerMmX)));
    const int maxBreak = int(std::lround(MaxBreakMm * pxPerMmX));
    int lastInk = -1;
    for (int i = 0; i < n; ++i) {
        if (trace.Columns[size_t(i)].Run < 0)
            continue;
        const int gap = i - lastInk - 1;
        if (lastInk >= 0 && gap >= minBreak && gap <= maxBreak)
            marks.Breaks.push_back(trace.Left + 0.5 * (lastInk + 1 + i));
        lastInk = i;
    }
    // Bars leave breaks of their own: those are not breaks of the pen.
    std::erase_if(marks.Breaks, [&](double b) {
        return std::any_of(marks.Bars.begin(), marks.Bars.end(), [&](double bar) { return std::abs(bar - b) <= maxBar; });
    });
    return marks;
}
