#include "UTraceRows.h"

#include "UInkComponents.h"
#include "UMedian.h"

#include <algorithm>
#include <cmath>

namespace {

// A trace runs on for seconds; a printed word or a grid mark is a few
// millimetres long at most.
constexpr double LongInkMm = 8;
// The breaks of a trace that are bridged: along the row a grid line taken
// out with the grid or a faint stretch of print; across it, where a steep
// stroke crosses a grid line, that line's width.
constexpr double BreakMm = 1;
constexpr double StrokeBreakMm = 0.3;
// A line of printed text (the patient's data above the traces) joins into
// long ink too once its letters' gaps are bridged; but it stays within a
// letter's height, and its letters' strokes lie above one another (e, a, s,
// B, E) where a trace crosses each column once. Rules are no text.
constexpr double TextLineMm = 4;
constexpr double StackedShare = 0.2;
// Rows of a chart lie a centimetre or more apart (12 leads on a page).
constexpr double MinRowPitchMm = 7;
// The densest lines of a row: its baseline, within this much of the peak.
constexpr double RowSmoothMm = 1;
// A row whose baseline holds less than this share of the densest row's ink
// is text or a rule, not a trace.
constexpr double WeakRowShare = 0.3;
// Gaps within one row's ink: a column break or a faint stretch, never this long.
constexpr double RowGapMm = 25;
// A pen line that stays on one pixel row this long is a ruled line (a frame,
// a box round the chart), not a trace: a trace has noise and wander.
constexpr double RuleMm = 20;
constexpr double RuleThicknessMm = 0.5;
// Noise takes single pixels out of a line, now and then two side by side.
constexpr int NoiseHolePx = 2;
// A trace leaves its level with every beat (its QRS and T wave, a tenth of
// each second and more) within this reach of it; a line that leaves it
// over less than this share of its length is a rule.
constexpr double LevelReachMm = 3.5;
constexpr double LeavingShare = 0.02;
// A row of ink much shorter than the longest one is a stray mark or shadow.
constexpr double ShortRowShare = 0.3;
// No pen is this thick; a run this tall on a baseline is a shadow or a block.
constexpr double ThickPenMm = 1.2;
// How far from its baseline a row's ink is looked for when measuring its span.
constexpr double RowReachMm = 6;

// Thin runs that continue unchanged (within a pixel of where the line began,
// as a straightened line wavers) through the neighbouring columns for RuleMm
// or more. A line keeps on across the holes noise leaves in it.
std::vector<bool> RuledRuns(const TInkRuns& runs, double pxPerMmX, double pxPerMmY)
{
    const int32_t thin = std::max(2, int(std::lround(RuleThicknessMm * pxPerMmY)));
    struct TChain {
        int32_t Count = 0; // columns of the chain before this run
        int32_t Top = 0;   // where the chain began
        int32_t Bottom = 0;
    };
    std::vector<TChain> left(runs.Runs.size()), right(runs.Runs.size());
    std::vector<bool> joined(runs.Runs.size());
    auto chain = [&](int from, int to, int step, std::vector<TChain>& chains) {
        for (int x = from; x != to; x += step)
            for (int32_t i = runs.First(x); i < runs.First(x + 1); ++i)
                chains[size_t(i)] = {0, runs.Runs[size_t(i)].Top, runs.Runs[size_t(i)].Bottom};
        std::fill(joined.begin(), joined.end(), false);
        for (int x = from + step; x != to; x += step)
            // The column before first; one further back only for a run that
            // the column before left unjoined, across a hole.
            for (int back = 1; back <= NoiseHolePx + 1; ++back) {
                const int p = x - back * step;
                if ((step > 0 && p < from) || (step < 0 && p > from))
                    break;
                int32_t i = runs.First(x), j = runs.First(p);
                const int32_t iEnd = runs.First(x + 1), jEnd = runs.First(p + 1);
                while (i < iEnd && j < jEnd) {
                    const TColumnRun& a = runs.Runs[size_t(i)];
                    const TColumnRun& b = runs.Runs[size_t(j)];
                    const TChain& c = chains[size_t(j)];
                    if ((back == 1 || !joined[size_t(i)]) && a.Length() <= thin && b.Length() <= thin
                        && std::abs(a.Top - c.Top) <= 1 && std::abs(a.Bottom - c.Bottom) <= 1) {
                        chains[size_t(i)] = {c.Count + back, c.Top, c.Bottom};
                        joined[size_t(i)] = true;
                    }
                    if (a.Bottom < b.Bottom)
                        ++i;
                    else
                        ++j;
                }
            }
    };
    if (runs.Width > 0) {
        chain(0, runs.Width, 1, left);
        chain(runs.Width - 1, -1, -1, right);
    }
    std::vector<bool> ruled(runs.Runs.size());
    const double rule = RuleMm * pxPerMmX;
    for (size_t i = 0; i < runs.Runs.size(); ++i)
        ruled[i] = left[i].Count + right[i].Count + 1 >= rule;
    return ruled;
}

// Box filter of half-width r, twice (a triangle).
std::vector<double> Smooth(const std::vector<double>& v, int r)
{
    std::vector<double> a(v), b(v.size());
    for (int pass = 0; pass < 2; ++pass) {
        double sum = 0;
        const int n = int(a.size());
        for (int i = 0; i < std::min(n, r); ++i)
            sum += a[size_t(i)];
        for (int i = 0; i < n; ++i) {
            if (i + r < n)
                sum += a[size_t(i + r)];
            if (i - r - 1 >= 0)
                sum -= a[size_t(i - r - 1)];
            b[size_t(i)] = sum / (2 * r + 1);
        }
        std::swap(a, b);
    }
    return a;
}

// The span of columns where the row's long ink lies within `reach` rows of
// its baseline: the longest stretch, bridging gaps shorter than `gap`. A
// ruled line on the baseline itself bridges any gap: a lead printed flat
// draws its level line there, and it joins the trace on either side; it
// never widens the span beyond that ink, as a frame's edge would.
void RowSpan(TTraceRow& row, const TInkRuns& runs, const std::vector<bool>& longRun, const std::vector<bool>& ruled,
             double reach, int gap, double level)
{
    int bestLeft = 0, bestRight = 0, bestCount = 0;
    int left = -1, last = -1, reached = -1, count = 0;
    for (int x = 0; x <= runs.Width; ++x) {
        bool covered = false, flat = false;
        if (x < runs.Width)
            for (int32_t i = runs.First(x); i < runs.First(x + 1) && !covered; ++i) {
                // A run that passes through the whole reach is a line across
                // the rows (a frame's side), unless the row's own ink ends in it.
                const TColumnRun& r = runs.Runs[size_t(i)];
                const bool endsNear = std::abs(r.Top - row.Y) < reach || std::abs(r.Bottom - row.Y) < reach;
                covered = longRun[size_t(i)] && endsNear;
                flat = flat || (ruled[size_t(i)] && std::abs((r.Top + r.Bottom) / 2.0 - row.Y) <= level);
            }
        if (flat && left >= 0 && x - reached <= 1)
            reached = x;
        if (covered && left >= 0 && x - reached > gap) {
            if (count > bestCount)
                bestLeft = left, bestRight = last + 1, bestCount = count;
            left = -1;
        }
        if (covered) {
            if (left < 0)
                left = x, count = 0;
            last = reached = x;
            ++count;
        }
    }
    if (left >= 0 && count > bestCount)
        bestLeft = left, bestRight = last + 1;
    row.Left = bestLeft;
    row.Right = bestRight;
}

// Whether the long ink crossing line y is a line of text: each of its
// pieces no taller than a letter, and their columns often crossed twice.
bool IsTextLine(const TInkRuns& runs, const TInkComponents& components, const std::vector<bool>& longRun, int y,
                double pxPerMmY)
{
    std::vector<bool> crossing(components.Items.size());
    bool any = false;
    for (int x = 0; x < runs.Width; ++x)
        for (int32_t i = runs.First(x); i < runs.First(x + 1); ++i) {
            const TColumnRun& r = runs.Runs[size_t(i)];
            if (!longRun[size_t(i)] || r.Top > y || r.Bottom <= y)
                continue;
            const int32_t c = components.OfRun[size_t(i)];
            if (components.Items[size_t(c)].Height() > TextLineMm * pxPerMmY)
                return false;
            crossing[size_t(c)] = any = true;
        }
    if (!any)
        return false;
    int inked = 0, stacked = 0;
    for (int x = 0; x < runs.Width; ++x) {
        int n = 0;
        for (int32_t i = runs.First(x); i < runs.First(x + 1); ++i)
            n += longRun[size_t(i)] && crossing[size_t(components.OfRun[size_t(i)])];
        inked += n > 0;
        stacked += n > 1;
    }
    return stacked > StackedShare * inked;
}

// Whether the long ink about line y never leaves it: a rule (a frame's
// side the picture's scale or turn left in dashes, each shorter than a
// rule, bridged into one long piece) rather than a trace, which leaves its
// level with every beat.
bool IsRule(const TInkRuns& runs, const std::vector<bool>& longRun, int y, double pxPerMmY)
{
    const double reach = LevelReachMm * pxPerMmY, level = RuleThicknessMm * pxPerMmY;
    int inked = 0, leaving = 0;
    for (int x = 0; x < runs.Width; ++x) {
        bool any = false, off = false;
        for (int32_t i = runs.First(x); i < runs.First(x + 1); ++i) {
            const TColumnRun& r = runs.Runs[size_t(i)];
            if (!longRun[size_t(i)] || r.Bottom <= y - reach || r.Top > y + reach)
                continue;
            any = true;
            off = off || r.Top < y - level || r.Bottom > y + 1 + level;
        }
        inked += any;
        leaving += off;
    }
    return leaving < LeavingShare * inked;
}

} // namespace

std::vector<TTraceRow> FindTraceRows(const TInkRuns& runs, double pxPerMmX, double pxPerMmY)
{
    // A trace is continuous in time: where faint print or the grid's removal
    // breaks it, its pieces are still one line.
    const TInkComponents components = FindInkComponents(runs, int(std::lround(BreakMm * pxPerMmX)),
                                                        int(std::lround(StrokeBreakMm * pxPerMmY)), true);
    const std::vector<bool> ruled = RuledRuns(runs, pxPerMmX, pxPerMmY);
    std::vector<bool> longRun(runs.Runs.size());
    for (size_t i = 0; i < runs.Runs.size(); ++i)
        longRun[i] = !ruled[i] && components.Items[size_t(components.OfRun[i])].Width() >= LongInkMm * pxPerMmX;

    // How many columns hold long ink at each row of the sheet.
    std::vector<double> density(size_t(runs.Height) + 1, 0);
    for (size_t i = 0; i < runs.Runs.size(); ++i)
        if (longRun[i]) {
            density[size_t(runs.Runs[i].Top)] += 1;
            density[size_t(runs.Runs[i].Bottom)] -= 1;
        }
    for (size_t y = 1; y < density.size(); ++y)
        density[y] += density[y - 1];
    density.pop_back();
    const std::vector<double> smooth = Smooth(density, std::max(1, int(std::lround(RowSmoothMm * pxPerMmY))));

    const int half = std::max(2, int(std::lround(MinRowPitchMm * pxPerMmY / 2)));
    std::vector<int> peaks;
    const double top = smooth.empty() ? 0 : *std::max_element(smooth.begin(), smooth.end());
    for (int y = 0; y < runs.Height; ++y) {
        const double v = smooth[size_t(y)];
        if (v <= 0 || v < WeakRowShare * top)
            continue;
        bool highest = true;
        for (int d = -half; d <= half && highest; ++d) {
            const int z = y + d;
            if (z < 0 || z >= runs.Height || z == y)
                continue;
            // The first of equal values wins, so a flat top gives one peak.
            highest = smooth[size_t(z)] < v || (smooth[size_t(z)] == v && z > y);
        }
        if (highest)
            peaks.push_back(y);
    }

    std::vector<TTraceRow> rows;
    std::vector<int32_t> lengths;
    for (const int y : peaks) {
        // A pen passes near its baseline as thin runs; a shadow or a block of
        // print lies on it as tall ones. Near, not across: a thin pen
        // wanders off the line, where a thick one (a noisy lead drawn dense)
        // still covers it, and would outvote it.
        lengths.clear();
        const int near = std::max(1, int(std::lround(RowSmoothMm * pxPerMmY)));
        for (int x = 0; x < runs.Width; ++x)
            for (int32_t i = runs.First(x); i < runs.First(x + 1); ++i)
                if (longRun[size_t(i)] && runs.Runs[size_t(i)].Top <= y + near && runs.Runs[size_t(i)].Bottom > y - near)
                    lengths.push_back(runs.Runs[size_t(i)].Length());
        if (lengths.empty())
            continue;
        if (MedianInPlace(lengths) > ThickPenMm * pxPerMmY)
            continue;
        if (IsTextLine(runs, components, longRun, y, pxPerMmY))
            continue;
        // The peak's centre of mass within the smoothing width: sub-pixel.
        const int r = std::max(1, int(std::lround(RowSmoothMm * pxPerMmY)));
        double sum = 0, moment = 0;
        for (int z = std::max(0, y - r); z <= std::min(runs.Height - 1, y + r); ++z) {
            sum += density[size_t(z)];
            moment += density[size_t(z)] * z;
        }
        TTraceRow row;
        row.Y = sum > 0 ? moment / sum : y;
        // Measured about where its ink lies: by the sheet's edge the
        // smoothing moves the peak off it.
        if (IsRule(runs, longRun, int(std::lround(row.Y)), pxPerMmY))
            continue;
        rows.push_back(row);
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        double reach = RowReachMm * pxPerMmY;
        if (k > 0)
            reach = std::min(reach, (rows[k].Y - rows[k - 1].Y) / 2.5);
        if (k + 1 < rows.size())
            reach = std::min(reach, (rows[k + 1].Y - rows[k].Y) / 2.5);
        RowSpan(rows[k], runs, longRun, ruled, reach, int(std::lround(RowGapMm * pxPerMmX)),
                std::max(1.0, RuleThicknessMm * pxPerMmY));
    }
    int longest = 0;
    for (const TTraceRow& row : rows)
        longest = std::max(longest, row.Right - row.Left);
    std::erase_if(rows, [&](const TTraceRow& row) { return row.Right - row.Left < ShortRowShare * longest; });
    return rows;
}
