#include "UInkComponents.h"

#include <algorithm>
#include <numeric>

namespace {

class TUnion {
public:
    explicit TUnion(size_t n) : FParent(n) { std::iota(FParent.begin(), FParent.end(), 0); }
    int32_t Find(int32_t i)
    {
        while (FParent[size_t(i)] != i) {
            FParent[size_t(i)] = FParent[size_t(FParent[size_t(i)])];
            i = FParent[size_t(i)];
        }
        return i;
    }
    void Join(int32_t a, int32_t b)
    {
        a = Find(a);
        b = Find(b);
        if (a != b)
            FParent[size_t(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<int32_t> FParent;
};

} // namespace

TInkComponents FindInkComponents(const TInkRuns& runs)
{
    TUnion sets(runs.Runs.size());
    // Runs of neighbouring columns touch when they overlap or meet at a corner.
    for (int x = 0; x + 1 < runs.Width; ++x) {
        int32_t i = runs.First(x), j = runs.First(x + 1);
        const int32_t iEnd = runs.First(x + 1), jEnd = runs.First(x + 2);
        while (i < iEnd && j < jEnd) {
            const TColumnRun& a = runs.Runs[size_t(i)];
            const TColumnRun& b = runs.Runs[size_t(j)];
            if (a.Top <= b.Bottom && b.Top <= a.Bottom)
                sets.Join(i, j);
            if (a.Bottom < b.Bottom)
                ++i;
            else
                ++j;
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
