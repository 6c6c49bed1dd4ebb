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
// Columns of one bar start and end within a pixel of each other, or this
// share of the pen's width where the sheet was blurred or turned.
constexpr int32_t BarEdgePx = 1;
constexpr double BarEdgePens = 0.5;
// A bar's breaks that still hold faint ink and are no longer than this are
// the picture's (noise a compressed picture smeared), not the bar's end.
constexpr double BarBreakMm = 0.5;
// No separator is wider than this.
constexpr double MaxBarMm = 1.5;
// A lifted pen leaves at least this much paper between two leads, and no
// more than this (a longer gap is faint print or the end of the trace).
constexpr double MinBreakMm = 0.3;
constexpr double MaxBreakMm = 3;
// A column's run this many pens tall holds a steep stroke.
constexpr double SteepStrokePens = 1.6;

// The centre of the nearest taken column met walking from column `from` by
// `step` (-1 to the left, 1 to the right), if any within `reach` columns.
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

// The run of column x the trace took, carried on through the column's
// runs beyond its ends across breaks of at most `join` rows that still
// hold faint ink: grains of noise a compressed picture smeared into a bar.
TColumnRun Through(const TInkRuns& runs, int x, int32_t taken, int32_t join)
{
    const int32_t first = runs.First(x), end = runs.First(x + 1);
    TColumnRun r = runs.Runs[size_t(taken)];
    for (int32_t i = taken + 1; i < end; ++i) {
        const TColumnRun& n = runs.Runs[size_t(i)];
        if (n.Top - r.Bottom > join || r.ReachBottom() < n.ReachTop())
            break;
        r.Bottom = n.Bottom;
        r.FaintBelow = n.FaintBelow;
    }
    for (int32_t i = taken - 1; i >= first; --i) {
        const TColumnRun& n = runs.Runs[size_t(i)];
        if (r.Top - n.Bottom > join || n.ReachBottom() < r.ReachTop())
            break;
        r.Top = n.Top;
        r.FaintAbove = n.FaintAbove;
    }
    return r;
}

// How many rows of [span.Top, span.Bottom) column x's ink covers.
int32_t Covered(const TInkRuns& runs, int x, const TColumnRun& span)
{
    int32_t rows = 0;
    for (const TColumnRun& r : runs.Column(x))
        rows += std::max(0, std::min(r.Bottom, span.Bottom) - std::max(r.Top, span.Top));
    return rows;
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
    // The trace entering and leaving a bar is looked for within a bar's width.
    const int reach = maxBar;
    const int32_t edgeTol = std::max(BarEdgePx, int32_t(std::lround(BarEdgePens * penWidth)));
    const int32_t join = int32_t(std::lround(BarBreakMm * pxPerMmY));
    // A line the pen's width covers one column more than its width where it
    // falls between columns: on a coarse sheet a QRS tip two columns wide is
    // no wide bar.
    const double wideBar = std::max(WideBarPens * penWidth, std::ceil(penWidth) + 2);
    for (int i = 0; i < n;) {
        const TTakenColumn& c = trace.Columns[size_t(i)];
        if (c.Run < 0 || Through(runs, trace.Left + i, c.Run, join).Length() < minBar) {
            ++i;
            continue;
        }
        // The columns from i as a bar, each read by the run the trace took,
        // or carried on through the breaks in its column (`carried`).
        struct TCandidate {
            TColumnRun First;
            int End = 0;
            bool Bar = false;
        };
        auto candidate = [&](bool carried) {
            const auto runOf = [&](int k) {
                const int32_t run = trace.Columns[size_t(k)].Run;
                return carried ? Through(runs, trace.Left + k, run, join) : runs.Runs[size_t(run)];
            };
            TCandidate t;
            t.First = runOf(i);
            const TColumnRun& first = t.First;
            // Columns from i whose ends lie within `tolerance` of the first's.
            auto alike = [&](int32_t tolerance) {
                int j = i + 1;
                while (j < n && trace.Columns[size_t(j)].Run >= 0) {
                    const TColumnRun r = runOf(j);
                    if (std::abs(r.Top - first.Top) > tolerance || std::abs(r.Bottom - first.Bottom) > tolerance)
                        break;
                    ++j;
                }
                return j;
            };
            // A bar wider than the pen may be blurred; one as thin as the pen
            // is told from a steep stroke only where its ends are sharp.
            const int loose = alike(edgeTol), strict = alike(BarEdgePx);
            const bool wide = loose - i >= wideBar && loose - i <= maxBar;
            t.End = wide ? loose : strict;
            double before = 0, after = 0;
            const bool crossed = Neighbour(trace, runs, i - 1, -1, reach, before)
                                 && Neighbour(trace, runs, t.End, 1, reach, after) && before > first.Top + inside
                                 && before < first.Bottom - inside && after > first.Top + inside
                                 && after < first.Bottom - inside;
            // Carried through breaks, a spike's two strokes may pass for a
            // thin bar's columns: a bar is then one wider than the pen that
            // the trace crosses.
            t.Bar = first.Length() >= minBar && t.End - i >= 2 && t.End - i <= maxBar
                    && (carried ? wide && crossed : wide || crossed);
            return t;
        };
        // A bar is read by its runs as taken; only where they make none, by
        // the runs carried through their breaks.
        TCandidate found = candidate(false);
        if (!found.Bar) {
            const TCandidate carried = candidate(true);
            if (carried.Bar)
                found = carried;
        }
        const TColumnRun first = found.First;
        const int j = found.End;
        const bool bar = found.Bar;
        if (bar) {
            marks.Bars.push_back(trace.Left + 0.5 * (i + j));
            // Beside the bar's core, columns that share one of its ends hold
            // the bar and the trace running on out of it (a QRS leaving the
            // bar's foot): the trace keeps what lies beyond the bar's end.
            const int32_t pen = int32_t(std::ceil(penWidth));
            auto edge = [&](int k) {
                if (k < 0 || k >= n || trace.Columns[size_t(k)].Run < 0)
                    return false;
                TTakenColumn& e = trace.Columns[size_t(k)];
                const TColumnRun& r = runs.Runs[size_t(e.Run)];
                const bool tall = r.Length() >= minBar;
                const bool sameTop = tall && std::abs(r.Top - first.Top) <= edgeTol;
                const bool sameBottom = tall && std::abs(r.Bottom - first.Bottom) <= edgeTol;
                if (sameTop && sameBottom)
                    e.Run = -1;
                else if (sameTop && r.Bottom > first.Bottom + pen)
                    e.ClipTop = std::max(e.ClipTop, first.Bottom);
                else if (sameBottom && r.Top < first.Top - pen)
                    e.ClipBottom = std::min(e.ClipBottom, first.Top);
                else if (sameTop || sameBottom)
                    e.Run = -1;
                else if (r.Top >= first.Top - edgeTol && r.Bottom <= first.Bottom + edgeTol
                         && 2 * Covered(runs, trace.Left + k, first) >= first.Length())
                    e.Run = -1; // a faint edge, its ink broken: the bar's still
                else
                    return false;
                return true;
            };
            for (int k = i; k < j; ++k)
                trace.Columns[size_t(k)].Run = -1;
            int from = i - 1, to = j;
            while (to - from <= maxBar && edge(from))
                --from;
            while (to - from <= maxBar && edge(to))
                ++to;
        }
        i = j;
    }
    // Breaks between two stretches of trace.
    const int minBreak = std::max(1, int(std::lround(MinBreakMm * pxPerMmX)));
    const int maxBreak = int(std::lround(MaxBreakMm * pxPerMmX));
    // Where the trace runs steep into the gap and steep out of it, its
    // faint ink joining across, the follower left out a column of one
    // stroke: the pen did not lift there.
    const double steep = SteepStrokePens * runs.PenRows;
    auto oneStroke = [&](int a, int b) {
        const TColumnRun& p = runs.Runs[size_t(trace.Columns[size_t(a)].Run)];
        const TColumnRun& q = runs.Runs[size_t(trace.Columns[size_t(b)].Run)];
        return p.ReachBottom() - p.ReachTop() >= steep && q.ReachBottom() - q.ReachTop() >= steep
               && p.ReachTop() <= q.ReachBottom() && q.ReachTop() <= p.ReachBottom();
    };
    int lastInk = -1;
    for (int i = 0; i < n; ++i) {
        if (trace.Columns[size_t(i)].Run < 0)
            continue;
        const int gap = i - lastInk - 1;
        if (lastInk >= 0 && gap >= minBreak && gap <= maxBreak && !(gap == 1 && oneStroke(lastInk, i)))
            marks.Breaks.push_back(trace.Left + 0.5 * (lastInk + 1 + i));
        lastInk = i;
    }
    // Bars leave breaks of their own: those are not breaks of the pen.
    std::erase_if(marks.Breaks, [&](double b) {
        return std::any_of(marks.Bars.begin(), marks.Bars.end(), [&](double bar) { return std::abs(bar - b) <= maxBar; });
    });
    return marks;
}
