#include "UTraceFollow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Costs in millimetres of the sheet: a jump of the pen between columns costs
// its height; skipping a column of the trace costs SkipPerMm for each
// millimetre skipped; straying from the baseline costs StrayPerMm2 for each
// millimetre beyond StrayFreeMm, per millimetre along. A tall QRS strays for
// a fraction of a millimetre and is kept; another row's trace would stray
// for its whole length.
constexpr double JumpPerMm = 1;
constexpr double SkipPerMm = 3;
constexpr double StrayPerMm2 = 0.08;
constexpr double StrayFreeMm = 3;
// Taking ink earns InkPerMm2 for each millimetre of a run's height, per
// millimetre along: where two ways through the ink join the same ends, the
// pen took the one with more ink (a QRS's tip, not a letter touching it).
constexpr double InkPerMm2 = 0.12;
// Taking a letter's stroke costs this per millimetre along: less than a
// skip, so that a trace running through a name still goes on, more than
// any way around it through the trace's own ink.
constexpr double LetterPerMm = 1.5;
// A break in the trace longer than this ends it (a column gap, its end).
constexpr double MaxBreakMm = 3;
// During a break the pen may drift this much per column.
constexpr double BreakDriftPx = 0.5;
// More runs than this in one column's band are noise; the nearest are kept.
constexpr size_t MaxCandidates = 16;
// States carried on through a break from one column to the next.
constexpr size_t CarriedBreaks = 4;

constexpr double Infinite = std::numeric_limits<double>::infinity();

struct TState {
    int32_t Run = -1;      // the run taken here; -1 while in a break or before the start
    int32_t LastRun = -1;  // the last run taken (for a break), -1 before the start
    int32_t Broken = 0;    // columns since LastRun
    int32_t Parent = -1;   // state index in the previous column
    double Cost = 0;
};

// The pen's jump between runs. Between two columns of one steep stroke it
// is what the runs' dim reaches leave between them: a thin stroke crossing
// from one column to the next leaves each only part of its ink there, and
// the thinnest little more than an eighth of the pen. Only runs of a steep
// stroke (each, faint ink counted, this many pens tall)
// that keep to the row's own part of the sheet join so: a flat stroke's
// faint edge joins nothing (a letter just under the trace), and a stroke
// reaching past halfway to the next row may be that row's (its tall R
// touching this row's S).
constexpr double SteepPens = 1.6;

struct TFaintJoin {
    double SteepRows = 0;
    double Top = 0; // the row's own part of the sheet: [Top, Bottom)
    double Bottom = 0;

    bool Joins(const TColumnRun& r) const
    {
        return r.ReachBottom() - r.ReachTop() >= SteepRows && r.DimTop() >= Top && r.DimBottom() <= Bottom;
    }
};

double Gap(const TColumnRun& a, const TColumnRun& b, const TFaintJoin& faint)
{
    if (faint.Joins(a) && faint.Joins(b))
        return std::max({0, b.DimTop() - a.DimBottom(), a.DimTop() - b.DimBottom()});
    return std::max({0, b.Top - a.Bottom, a.Top - b.Bottom});
}

} // namespace

std::vector<int32_t> FollowTrace(const TInkRuns& runs, const TFollowBand& band, double pxPerMmX, double pxPerMmY)
{
    const int left = std::clamp(band.Left, 0, runs.Width), right = std::clamp(band.Right, left, runs.Width);
    std::vector<int32_t> taken(size_t(right - left), -1);
    if (right <= left)
        return taken;
    const double jump = JumpPerMm / pxPerMmY;
    const double skip = SkipPerMm / pxPerMmX;
    const double stray = StrayPerMm2 / pxPerMmX / pxPerMmY;
    const double strayFree = StrayFreeMm * pxPerMmY;
    const double ink = InkPerMm2 / pxPerMmX / pxPerMmY;
    const double letter = LetterPerMm / pxPerMmX;
    const TFaintJoin faint{SteepPens * runs.PenRows, band.OwnTop, band.OwnBottom};
    std::vector<const TTextBox*> text;
    const int maxBreak = std::max(2, int(std::lround(MaxBreakMm * pxPerMmX)));

    std::vector<TState> states;
    std::vector<int32_t> columnStart;
    states.reserve(size_t(right - left) * 4);
    columnStart.reserve(size_t(right - left) + 1);
    std::vector<std::pair<double, int32_t>> candidates;
    std::vector<TState> breaks;
    double bestEnd = Infinite;
    int32_t bestEndState = -1;
    int bestEndColumn = -1;

    for (int x = left; x < right; ++x) {
        const int32_t prevBegin = columnStart.empty() ? 0 : columnStart.back();
        const int32_t prevEnd = int32_t(states.size());
        columnStart.push_back(prevEnd);
        const bool first = x == left;

        text.clear();
        for (const TTextBox& b : band.Text)
            if (x + 0.5 >= b.Left && x + 0.5 < b.Right)
                text.push_back(&b);
        // This column's runs that reach into the band, nearest the baseline first.
        candidates.clear();
        for (int32_t i = runs.First(x); i < runs.First(x + 1); ++i) {
            const TColumnRun& r = runs.Runs[size_t(i)];
            if (r.Bottom <= band.Top || r.Top >= band.Bottom)
                continue;
            const double off = std::max({0.0, r.Top - band.Y, band.Y - (r.Bottom - 1)});
            candidates.push_back({off, i});
        }
        if (candidates.size() > MaxCandidates) {
            std::nth_element(candidates.begin(), candidates.begin() + MaxCandidates, candidates.end());
            candidates.resize(MaxCandidates);
        }

        // Before the start: nothing taken yet, each column skipped.
        {
            TState none;
            double cost = first ? 0 : Infinite;
            for (int32_t p = prevBegin; p < prevEnd && !first; ++p)
                if (states[size_t(p)].Run < 0 && states[size_t(p)].LastRun < 0 && states[size_t(p)].Cost + skip < cost) {
                    cost = states[size_t(p)].Cost + skip;
                    none.Parent = p;
                }
            none.Cost = cost;
            states.push_back(none);
        }
        for (const auto& [off, i] : candidates) {
            const TColumnRun& r = runs.Runs[size_t(i)];
            const bool lettered = std::any_of(text.begin(), text.end(),
                                              [&](const TTextBox* b) { return r.Top >= b->Top && r.Bottom <= b->Bottom; });
            const double unary = stray * std::max(0.0, off - strayFree) - ink * r.Length() + (lettered ? letter : 0);
            TState s;
            s.Run = i;
            s.LastRun = i;
            s.Cost = Infinite;
            if (first)
                s.Cost = unary;
            for (int32_t p = prevBegin; p < prevEnd; ++p) {
                const TState& q = states[size_t(p)];
                if (q.Cost == Infinite)
                    continue;
                double c = q.Cost;
                if (q.LastRun >= 0) {
                    const double g = Gap(runs.Runs[size_t(q.LastRun)], r, faint) - BreakDriftPx * q.Broken;
                    c += jump * std::max(0.0, g);
                }
                if (c < s.Cost) {
                    s.Cost = c;
                    s.Parent = p;
                }
            }
            if (s.Cost == Infinite)
                continue;
            s.Cost += unary;
            states.push_back(s);
        }
        // Breaks: the best few states of the previous column carried on
        // without ink, each column costing a skip.
        breaks.clear();
        for (int32_t p = prevBegin; p < prevEnd && !first; ++p) {
            const TState& q = states[size_t(p)];
            if (q.LastRun < 0 || q.Cost == Infinite || q.Broken + 1 > maxBreak)
                continue;
            TState b;
            b.LastRun = q.LastRun;
            b.Broken = q.Broken + 1;
            b.Parent = p;
            b.Cost = q.Cost + skip;
            breaks.push_back(b);
        }
        if (breaks.size() > CarriedBreaks) {
            std::partial_sort(breaks.begin(), breaks.begin() + CarriedBreaks, breaks.end(),
                              [](const TState& a, const TState& b) { return a.Cost < b.Cost; });
            breaks.resize(CarriedBreaks);
        }
        states.insert(states.end(), breaks.begin(), breaks.end());

        // The trace may end here: every later column is skipped.
        for (int32_t s = prevEnd; s < int32_t(states.size()); ++s) {
            const TState& q = states[size_t(s)];
            if (q.Run < 0 || q.Cost == Infinite)
                continue;
            const double c = q.Cost + skip * (right - 1 - x);
            if (c < bestEnd) {
                bestEnd = c;
                bestEndState = s;
                bestEndColumn = x;
            }
        }
    }
    columnStart.push_back(int32_t(states.size()));
    if (bestEndState < 0)
        return taken;
    int32_t s = bestEndState;
    for (int x = bestEndColumn; x >= left && s >= 0; --x) {
        taken[size_t(x - left)] = states[size_t(s)].Run;
        s = states[size_t(s)].Parent;
    }
    return taken;
}
