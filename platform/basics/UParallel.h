#pragma once
// Splitting a loop into contiguous ranges run on threads of their own, and
// the number of threads a loop takes by default. Every range writes only
// its own part of the output; a caller that merges per-range results does
// so in range order, so results never depend on the number of threads.

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace Parallel {

// One thread per core, at least one.
inline unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// How many ranges to cut `count` items into. An explicit thread count is
// taken as given (so that it can be tested on small inputs); 0 gives one
// range per core, but only as many as `work` pays for at `workPerRange`
// each.
inline unsigned RangesFor(unsigned threads, int64_t work, int64_t count, int64_t workPerRange = int64_t(1) << 17)
{
    unsigned n = threads;
    if (n == 0) {
        const int64_t affordable = std::max<int64_t>(1, work / workPerRange);
        n = unsigned(std::min<int64_t>(Cores(), affordable));
    }
    return unsigned(std::clamp<int64_t>(count, 1, n));
}

// Runs f(range, begin, end) for `ranges` contiguous parts of [0, count),
// range r from count * r / ranges on; range 0 runs on the calling thread.
// f must not throw.
template <class F>
void ForRanges(int64_t count, unsigned ranges, F&& f)
{
    auto bound = [count, ranges](unsigned r) { return count * int64_t(r) / int64_t(ranges); };
    if (ranges <= 1) {
        f(0u, int64_t(0), count);
        return;
    }
    // jthreads join when they go, also when starting a later one fails.
    std::vector<std::jthread> workers;
    workers.reserve(ranges - 1);
    for (unsigned r = 1; r < ranges; ++r)
        workers.emplace_back([&f, r, b = bound(r), e = bound(r + 1)] { f(r, b, e); });
    f(0u, int64_t(0), bound(1));
}

} // namespace Parallel
