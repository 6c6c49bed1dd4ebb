#include "UInkComponents.h"

#include "UUnionFind.h"

#include <algorithm>

TInkComponents FindInkComponents(const TInkRuns& runs, int gapX, int gapY, bool faintReach)
{
    auto top = [&](const TColumnRun& r) { return faintReach ? r.ReachTop() : r.Top; };
    auto bottom = [&](const TColumnRun& r) { return faintReach ? r.ReachBottom() : r.Bottom; };
    TUnionFind sets(runs.Runs.size());
    // Within a column, runs split by a short gap.
    for (int x = 0; x < runs.Width; ++x)
        for (int32_t i = runs.First(x); i + 1 < runs.First(x + 1); ++i)
            if (runs.Runs[size_t(i) + 1].Top - runs.Runs[size_t(i)].Bottom <= gapY)
                sets.Join(i, i + 1);
    // Runs of columns up to gapX + 1 apart, when their rows overlap, meet at
    // a corner or lie within gapY of each other.
    for (int x = 0; x + 1 < runs.Width; ++x) {
        const int32_t iEnd = runs.First(x + 1);
        for (int d = 1; d <= gapX + 1 && x + d < runs.Width; ++d) {
            const int32_t jBegin = runs.First(x + d), jEnd = runs.First(x + d + 1);
            int32_t j = jBegin;
            for (int32_t i = runs.First(x); i < iEnd; ++i) {
                const TColumnRun& a = runs.Runs[size_t(i)];
                // Both columns are top down: what lies above this run stays
                // above the next one.
                while (j < jEnd && bottom(runs.Runs[size_t(j)]) + gapY < top(a))
                    ++j;
                for (int32_t k = j; k < jEnd && top(runs.Runs[size_t(k)]) <= bottom(a) + gapY; ++k)
                    sets.Join(i, k);
            }
        }
    }
    TInkComponents out;
    out.OfRun.resize(runs.Runs.size());
    std::vector<int32_t> index(runs.Runs.size(), -1);
    for (int x = 0; x < runs.Width; ++x)
        for (int32_t i = runs.First(x); i < runs.First(x + 1); ++i) {
            const int32_t root = sets.Find(i);
            if (index[size_t(root)] < 0) {
                index[size_t(root)] = int32_t(out.Items.size());
                out.Items.push_back({x, x + 1, runs.Runs[size_t(i)].Top, runs.Runs[size_t(i)].Bottom});
            }
            const int32_t c = index[size_t(root)];
            out.OfRun[size_t(i)] = c;
            TInkComponent& item = out.Items[size_t(c)];
            item.Right = x + 1;
            item.Top = std::min(item.Top, runs.Runs[size_t(i)].Top);
            item.Bottom = std::max(item.Bottom, runs.Runs[size_t(i)].Bottom);
        }
    return out;
}
