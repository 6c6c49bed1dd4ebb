#pragma once
// Disjoint sets of the items 0 .. n-1, joined pairwise: the pieces of ink
// that touch, the letters of one word. Each set is named by its smallest
// item, so that the sets come out in the order of their first items.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

class TUnionFind {
public:
    explicit TUnionFind(size_t n) : FParent(n) { std::iota(FParent.begin(), FParent.end(), 0); }
    // The smallest item of i's set; halves the paths walked on the way.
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
