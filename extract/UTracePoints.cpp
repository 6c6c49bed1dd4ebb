#include "UTracePoints.h"

#include "UMedian.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// A column whose ink is this many pen widths tall holds a steep stretch.
constexpr double SteepPens = 1.6;
// A steep stroke crosses a pixel row in a pen's width (and its anti-aliased
// edges); wider, two strokes run together there (a narrow spike's flanks).
constexpr double StrokeSlackPx = 0.5;
// A column's stretch of a steep stroke this many pen widths long is read in
// the pen's order (shorter ones are a turn's thick ink, with no order).
constexpr double LongStrokePens = 2;
// A stroke this steep or less (rows per column) runs near level: its
// column holds at most 3 % more ink than its width across.
constexpr double LevelSlope = 0.25;
// The ink's end falling back by more than this many pen widths between
// two columns says the pen turned back in between.
constexpr double TurnBackPens = 1;
// What a row keeps of a shared run beyond its own neighbours' ink, in pixels.
constexpr int32_t SharedPad = 1;

// The ink of one column between two rows, as a share of the pen's darkness:
// how much of it there is, its centre, and where its ends lie (sub-pixel).
struct TProfile {
    double Mass = 0;
    double Centre = 0;
    double TopEdge = 0;
    double BottomEdge = 0;
};

double Share(const TPlane& ink, int x, int y, double penLevel)
{
    if (y < 0 || y >= ink.Height)
        return 0;
    return std::min(1.0, ink.At(x, y) / penLevel);
}

// The run's pixels [top, bottom) and the one pixel either side that the
// pen's edge half covers, within [clipTop, clipBottom).
TProfile Measure(const TPlane& ink, int x, int32_t top, int32_t bottom, int32_t clipTop, int32_t clipBottom,
                 double penLevel)
{
    TProfile p;
    const int32_t from = std::max(top - 1, clipTop), to = std::min(bottom + 1, clipBottom);
    double moment = 0;
    for (int32_t y = from; y < to; ++y) {
        const double w = Share(ink, x, y, penLevel);
        p.Mass += w;
        moment += w * (y + 0.5);
    }
    if (p.Mass <= 0) {
        p.Centre = p.TopEdge = p.BottomEdge = 0.5 * (top + bottom);
        return p;
    }
    p.Centre = moment / p.Mass;
    // An end pixel covered by a share s puts the edge s into it from the inside.
    const int32_t t = std::max(top, clipTop), b = std::min(bottom, clipBottom);
    const double above = t - 1 >= from ? Share(ink, x, t - 1, penLevel) : 0;
    const double below = b < to ? Share(ink, x, b, penLevel) : 0;
    p.TopEdge = t + (1 - Share(ink, x, t, penLevel)) - above;
    p.BottomEdge = b - (1 - Share(ink, x, b - 1, penLevel)) + below;
    return p;
}

TProfile MeasureTaken(const TPlane& ink, const TInkRuns& runs, int x, const TTakenColumn& c)
{
    const TColumnRun& r = runs.Runs[size_t(c.Run)];
    return Measure(ink, x, r.Top, r.Bottom, c.ClipTop, c.ClipBottom, runs.PenLevel);
}

// The rows a steep column's stroke covers. Where its run ends in faint ink
// beside faint ink of a neighbouring column, the stroke goes on there: a
// thin stroke's tip, or where it crosses into the next column, leaves each
// column less than half the pen's darkness. Faint ink beside a neighbour's
// full ink is the edge of the stroke there, not this column's. An end
// another row's trace cut off stays where it was cut.
TColumnRun StrokeSpan(const TPlane& ink, const TInkRuns& runs, int x, const TTakenColumn& c)
{
    const TColumnRun& r = runs.Runs[size_t(c.Run)];
    TColumnRun span = OwnSpan(c, runs);
    auto beside = [&](int32_t y) {
        uint8_t most = 0;
        for (const int cx : {x - 1, x + 1})
            if (cx >= 0 && cx < ink.Width)
                most = std::max(most, ink.At(cx, y));
        return most >= runs.FaintThreshold && most < runs.Threshold;
    };
    if (c.ClipTop <= r.Top)
        while (span.Top > r.ReachTop() && beside(span.Top - 1))
            --span.Top;
    if (c.ClipBottom >= r.Bottom)
        while (span.Bottom < r.ReachBottom() && beside(span.Bottom))
            ++span.Bottom;
    return span;
}

// The pen moves on in time along a stroke: where the read centres of its
// rows step back (a near-vertical stroke's centres scatter by more than it
// moves on per row), they are pooled to their mean, so that the points keep
// the stroke's order when they are put in order along the sheet.
template <typename TPoint>
void Forward(std::vector<TPoint>& points, size_t from)
{
    struct TPool {
        double Sum;
        size_t Count;
    };
    std::vector<TPool> pools;
    for (size_t k = from; k < points.size(); ++k) {
        pools.push_back({points[k].X, 1});
        while (pools.size() > 1 && pools[pools.size() - 2].Sum / double(pools[pools.size() - 2].Count)
                                       > pools.back().Sum / double(pools.back().Count)) {
            pools[pools.size() - 2].Sum += pools.back().Sum;
            pools[pools.size() - 2].Count += pools.back().Count;
            pools.pop_back();
        }
    }
    size_t k = from;
    for (const TPool& p : pools)
        for (size_t j = 0; j < p.Count; ++j)
            points[k++].X = p.Sum / double(p.Count);
}

} // namespace

void SplitSharedRuns(std::vector<TTakenTrace>& traces, const TInkRuns& runs, int reachColumns)
{
    std::vector<uint8_t> takers(runs.Runs.size(), 0);
    for (const TTakenTrace& t : traces)
        for (const TTakenColumn& c : t.Columns)
            if (c.Run >= 0 && takers[size_t(c.Run)] < 255)
                ++takers[size_t(c.Run)];
    for (TTakenTrace& t : traces) {
        const int n = int(t.Columns.size());
        auto ownAt = [&](int j) -> const TColumnRun* {
            if (j < 0 || j >= n)
                return nullptr;
            const TTakenColumn& c = t.Columns[size_t(j)];
            return c.Run >= 0 && takers[size_t(c.Run)] == 1 ? &runs.Runs[size_t(c.Run)] : nullptr;
        };
        // The column of the row's own run nearest to column i on one side,
        // shared by no other row; -1 if none within reach.
        auto own = [&](int i, int step) {
            for (int j = i + step, k = 0; j >= 0 && j < n && k < reachColumns; j += step, ++k)
                if (ownAt(j))
                    return j;
            return -1;
        };
        // Where the row's stroke, steep into the shared ink from column j
        // (its own, with its next own column beyond), reaches at column i:
        // its ends run on in a straight line.
        auto onward = [&](int j, int step, int i, bool bottom) -> std::optional<double> {
            const int k = own(j, step);
            if (k < 0)
                return std::nullopt;
            const TColumnRun* a = ownAt(j);
            const TColumnRun* b = ownAt(k);
            const double ea = bottom ? a->Bottom : a->Top, eb = bottom ? b->Bottom : b->Top;
            return ea + (ea - eb) * std::abs(i - j) / std::abs(j - k);
        };
        std::vector<TTakenColumn> split(t.Columns);
        for (int i = 0; i < n; ++i) {
            const TTakenColumn& c = t.Columns[size_t(i)];
            if (c.Run < 0 || takers[size_t(c.Run)] < 2)
                continue;
            const int before = own(i, -1);
            const int after = own(i, 1);
            if (before < 0 && after < 0)
                continue;
            int32_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
            for (int j : {before, after})
                if (j >= 0) {
                    lo = std::min(lo, ownAt(j)->Top);
                    hi = std::max(hi, ownAt(j)->Bottom);
                }
            // A spike of this row and one of another run together here (a
            // deep S into the next row's tall R): where the row's stroke
            // comes in steep on both sides, its tip lies where the strokes'
            // lines meet, within the shared ink.
            double top = lo, bottom = hi;
            if (before >= 0 && after >= 0) {
                const auto downIn = onward(before, -1, i, true), downOut = onward(after, 1, i, true);
                if (downIn && downOut)
                    bottom = std::max(bottom, std::min(*downIn, *downOut));
                const auto upIn = onward(before, -1, i, false), upOut = onward(after, 1, i, false);
                if (upIn && upOut)
                    top = std::min(top, std::max(*upIn, *upOut));
            }
            TTakenColumn& s = split[size_t(i)];
            s.ClipTop = std::max(c.ClipTop, int32_t(std::floor(top)) - SharedPad);
            s.ClipBottom = std::min(c.ClipBottom, int32_t(std::ceil(bottom)) + SharedPad);
            if (s.ClipBottom <= s.ClipTop)
                s.Run = -1;
        }
        t.Columns = std::move(split);
    }
}

double PenWidth(const std::vector<TTakenTrace>& traces, const TPlane& ink, const TInkRuns& runs)
{
    // A column's ink is the pen's width only where the stroke crosses it
    // level: a stroke at slope s holds sqrt(1 + s^2) widths, and a trace
    // spends much of its length on the slopes of its waves. Where it runs
    // near level, its ink (its faint edges counted by their share of the
    // pen's darkness) over that factor is the width across the stroke.
    std::vector<double> level, masses;
    std::vector<TProfile> profiles;
    for (const TTakenTrace& t : traces) {
        const size_t n = t.Columns.size();
        profiles.assign(n, TProfile{});
        for (size_t i = 0; i < n; ++i)
            if (t.Columns[i].Run >= 0) {
                profiles[i] = MeasureTaken(ink, runs, t.Left + int(i), t.Columns[i]);
                masses.push_back(profiles[i].Mass);
            }
        for (size_t i = 1; i + 1 < n; ++i) {
            if (t.Columns[i - 1].Run < 0 || t.Columns[i].Run < 0 || t.Columns[i + 1].Run < 0)
                continue;
            const double slope = 0.5 * (profiles[i + 1].Centre - profiles[i - 1].Centre);
            if (std::abs(slope) > LevelSlope)
                continue;
            // The run ends where the pen's edge covers half a pixel; the
            // pixel beyond each end holds the rest of that edge, unless
            // another row's trace took it.
            const TTakenColumn& c = t.Columns[i];
            const TColumnRun& r = runs.Runs[size_t(c.Run)];
            const int32_t clipTop = c.ClipTop <= r.Top ? r.Top - 1 : c.ClipTop;
            const int32_t clipBottom = c.ClipBottom >= r.Bottom ? r.Bottom + 1 : c.ClipBottom;
            const double mass =
                Measure(ink, t.Left + int(i), r.Top, r.Bottom, clipTop, clipBottom, runs.PenLevel).Mass;
            level.push_back(mass / std::sqrt(1 + slope * slope));
        }
    }
    // A trace with no level stretch (all broken up) says what its columns hold.
    std::vector<double>& widths = level.empty() ? masses : level;
    if (widths.empty())
        return 1;
    return std::max(1.0, MedianInPlace(widths));
}

double TraceStartX(const TTakenTrace& trace, const TPlane& ink, const TInkRuns& runs, double penWidth)
{
    const auto first = std::find_if(trace.Columns.begin(), trace.Columns.end(),
                                    [](const TTakenColumn& c) { return c.Run >= 0; });
    if (first == trace.Columns.end())
        return trace.Left;
    const int x = trace.Left + int(first - trace.Columns.begin());
    const TTakenColumn& c = *first;
    const TColumnRun& r = runs.Runs[size_t(c.Run)];
    // A column the stroke crosses flat holds a pen's worth of ink where the
    // stroke covers all of it; a cap ending inside it leaves it that much
    // less, and the column before keeps the cap's faint edge.
    const double inside = std::min(1.0, MeasureTaken(ink, runs, x, c).Mass / penWidth);
    const double before =
        x > 0 ? std::min(1.0, Measure(ink, x - 1, r.Top, r.Bottom, c.ClipTop, c.ClipBottom, runs.PenLevel).Mass / penWidth)
              : 0;
    return x + 1 - inside - before + penWidth / 2;
}

std::vector<TPointD> TracePoints(const TTakenTrace& trace, const TPlane& ink, const TInkRuns& runs, double penWidth)
{
    const int n = int(trace.Columns.size());
    std::vector<TProfile> profiles(static_cast<size_t>(n));
    std::vector<bool> steep(static_cast<size_t>(n), false);
    // The rows each column's stroke is read over: its run's part, a steep
    // stroke's faint ends added.
    std::vector<TColumnRun> spans(static_cast<size_t>(n));
    const double steepMass = SteepPens * penWidth, half = penWidth / 2;
    for (int i = 0; i < n; ++i) {
        const TTakenColumn& c = trace.Columns[size_t(i)];
        if (c.Run < 0)
            continue;
        TProfile& p = profiles[size_t(i)];
        p = MeasureTaken(ink, runs, trace.Left + i, c);
        steep[size_t(i)] = p.Mass > steepMass;
        spans[size_t(i)] = OwnSpan(c, runs);
        if (steep[size_t(i)]) {
            const TColumnRun s = StrokeSpan(ink, runs, trace.Left + i, c);
            if (s.Top != spans[size_t(i)].Top || s.Bottom != spans[size_t(i)].Bottom)
                p = Measure(ink, trace.Left + i, s.Top, s.Bottom, s.Top, s.Bottom, runs.PenLevel);
            spans[size_t(i)] = s;
        }
    }
    // Whether the row's own ink (its faint ends aside) covers pixel row y of column i.
    auto inked = [&](int i, int32_t y) {
        if (i < 0 || i >= n)
            return false;
        const TTakenColumn& c = trace.Columns[size_t(i)];
        if (c.Run < 0)
            return false;
        const TColumnRun own = OwnSpan(c, runs);
        return y >= own.Top && y < own.Bottom;
    };
    // A wider stretch is a turn of the curve, a flat part joining it or two
    // strokes run together.
    const int strokeWidth = std::max(1, int(std::lround(penWidth + StrokeSlackPx)));

    struct TOrdered {
        double X;
        double Y;
    };
    std::vector<TOrdered> points;
    points.reserve(size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        const TTakenColumn& c = trace.Columns[size_t(i)];
        if (c.Run < 0)
            continue;
        const TProfile& p = profiles[size_t(i)];
        const double x = trace.Left + i;
        if (!steep[size_t(i)]) {
            // Flat: the ink's centre is the pen's, whatever its width.
            points.push_back({x + 0.5, p.Centre});
            continue;
        }
        // Steep: each pixel row the stroke crosses holds the pen's width of
        // ink centred on the curve; read the curve there, once per row
        // (at the row's first steep column), leaving out the caps.
        const int32_t top = spans[size_t(i)].Top, bottom = spans[size_t(i)].Bottom;
        // The stroke's direction orders pixel rows read at the same column.
        double before = p.Centre, after = p.Centre;
        for (int j = i - 1; j >= std::max(0, i - 3); --j)
            if (trace.Columns[size_t(j)].Run >= 0) {
                before = profiles[size_t(j)].Centre;
                break;
            }
        for (int j = i + 1; j < std::min(n, i + 4); ++j)
            if (trace.Columns[size_t(j)].Run >= 0) {
                after = profiles[size_t(j)].Centre;
                break;
            }
        const bool down = after >= before;
        const size_t firstOfColumn = points.size();
        for (int32_t y = top; y < bottom; ++y) {
            if (y + 0.5 < p.TopEdge + half || y + 0.5 > p.BottomEdge - half)
                continue;
            int left = i, right = i;
            while (left > i - strokeWidth && inked(left - 1, y))
                --left;
            while (right < i + strokeWidth && inked(right + 1, y))
                ++right;
            if (right - left + 1 > strokeWidth || inked(left - 1, y) || inked(right + 1, y))
                continue;
            bool seen = false;
            for (int j = left; j < i && !seen; ++j)
                seen = steep[size_t(j)];
            if (seen)
                continue;
            double mass = 0, moment = 0;
            for (int j = left - 1; j <= right + 1; ++j) {
                const int cx = trace.Left + j;
                if (cx < 0 || cx >= ink.Width)
                    continue;
                // A faint pixel between this stroke and another close beside
                // it (a narrow spike's flanks) holds both their edges.
                const bool between = (j == left - 1 && inked(j - 1, y)) || (j == right + 1 && inked(j + 1, y));
                const double w = std::min(1.0, ink.At(cx, y) / runs.PenLevel) * (between ? 0.5 : 1.0);
                mass += w;
                moment += w * (cx + 0.5);
            }
            if (mass > 0)
                points.push_back({moment / mass, y + 0.5});
        }
        if (!down)
            std::reverse(points.begin() + std::ptrdiff_t(firstOfColumn), points.end());
        if (double(points.size() - firstOfColumn) >= LongStrokePens * penWidth)
            Forward(points, firstOfColumn);
        // A peak or a trough: the column whose ink reaches furthest among its
        // neighbours holds the turn, half a pen inside the ink's end. Where
        // the ink's end falls back on the way to a neighbour (TurnBackPens),
        // the pen turned back in between: that neighbour's reach is a turn
        // of its own (a fast wiggle's next peak), not this one's.
        const int reach = int(std::ceil(penWidth));
        bool highest = true, lowest = true;
        for (const int step : {-1, 1}) {
            bool upOpen = true, downOpen = true;
            for (int j = i + step; j >= std::max(0, i - reach) && j <= std::min(n - 1, i + reach); j += step) {
                if (trace.Columns[size_t(j)].Run < 0)
                    continue;
                const TProfile& q = profiles[size_t(j)];
                upOpen = upOpen && q.TopEdge - p.TopEdge <= TurnBackPens * penWidth;
                downOpen = downOpen && p.BottomEdge - q.BottomEdge <= TurnBackPens * penWidth;
                if (upOpen)
                    highest = highest && (q.TopEdge > p.TopEdge || (q.TopEdge == p.TopEdge && j > i));
                if (downOpen)
                    lowest = lowest && (q.BottomEdge < p.BottomEdge || (q.BottomEdge == p.BottomEdge && j > i));
            }
        }
        if (highest)
            points.push_back({x + 0.5, p.TopEdge + half});
        if (lowest)
            points.push_back({x + 0.5, p.BottomEdge - half});
    }
    std::stable_sort(points.begin(), points.end(), [](const TOrdered& a, const TOrdered& b) { return a.X < b.X; });
    std::vector<TPointD> out;
    out.reserve(points.size());
    for (const TOrdered& q : points)
        out.push_back({q.X, q.Y});
    return out;
}
