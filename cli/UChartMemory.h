#pragma once
// How many charts of a batch may be in flight at once: each one's memory is
// estimated from its file before it is decoded, and together they stay
// within a share of the physical memory.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

// The most that the chart road holds for the chart in this file: the file's
// bytes and the pictures it makes from them, from the size in the header.
// A file whose header cannot be read ahead (standard input, a FIFO, an
// unknown format) counts as the largest chart the readers take.
uint64_t ChartMemoryEstimate(const std::string& path);

// Half of the physical memory: what a batch may hold in all.
uint64_t BatchMemoryBudget();

// Admits charts while their estimates fit in the budget together; a chart
// larger than the whole budget is admitted alone.
class TMemoryGate {
public:
    explicit TMemoryGate(uint64_t budget) : FBudget(budget) {}
    void Acquire(uint64_t bytes);
    void Release(uint64_t bytes);

private:
    std::mutex FLock;
    std::condition_variable FFreed;
    uint64_t FBudget;
    uint64_t FInUse = 0;
};
