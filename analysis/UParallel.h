#pragma once
// Splitting the whole-picture loops of the analysis into contiguous ranges
// run on threads of their own. Every range writes only its own part of the
// output; the caller merges per-range results in range order, so results
// never depend on the number of threads.

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace Parallel {

// How many ranges to cut `count` items into. An explicit thread count is
// taken as given (so that it can be tested on small pictures); 0 gives one
// range per core, but only as many as `work` (pixels touched) pays for.
inline unsigned RangesFor(unsigned threads, int64_t work, int64_t count)
{
    constexpr int64_t WorkPerThread = 1 << 17;
    unsigned n = threads;
    if (n == 0) {
        const int64_t affordable = std::max<int64_t>(1, work / WorkPerThread);
        n = unsigned(std::min<int64_t>(std::max(1u, std::thread::hardware_concurrency()), affordable));
    }
    return unsigned(std::clamp<int64_t>(count, 1, n));
}

// Runs f(range, begin, end) for `ranges` contiguous parts of [0, count);
// range 0 runs on the calling thread. f must not throw.
template <class F>
void ForRanges(int64_t count, unsigned ranges, F&& f)
{
    auto bound = [count, ranges](unsigned r) { return count * int64_t(r) / int64_t(ranges); };
    if (ranges <= 1) {
        f(0u, int64_t(0), count);
        return;
    }
    std::vector<std::jthread> workers;
    workers.reserve(ranges - 1);
    for (unsigned r = 1; r < ranges; ++r)
        workers.emplace_back([&f, r, b = bound(r), e = bound(r + 1)] { f(r, b, e); });
    f(0u, int64_t(0), bound(1));
}

} // namespace Parallel
