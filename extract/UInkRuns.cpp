#include "UInkRuns.h"

#include "ULevelCounts.h"
#include "UMedian.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Pixels this dark are something printed, whatever the pen's own darkness.
constexpr int SomethingPrinted = 32;

// Of everything clearly printed (trace, text, the odd shadow), the trace's
// core is the bulk, so its upper quartile is the pen at full darkness. Every
// fourth row is plenty to read it.
double PenCore(const TPlane& ink)
{
    // Only what is printed counts, and most of a sheet is bare: eight
    // pixels at a time are passed over while none of them is printed.
    static_assert(SomethingPrinted == 32, "the mask below keeps the bits of 32 and up");
    constexpr uint64_t PrintedBits = 0xE0E0E0E0E0E0E0E0ull;
    TLevelCounts levels;
    for (int y = 0; y < ink.Height; y += 4) {
        const uint8_t* row = ink.Row(y);
        int x = 0;
        for (uint64_t word = 0; x + 8 <= ink.Width; x += 8) {
            std::memcpy(&word, row + x, 8);
            if (word & PrintedBits)
                levels.Add(row + x, 8);
        }
        levels.Add(row + x, size_t(ink.Width - x));
    }
    const std::array<size_t, 256> hist = levels.Counts();
    uint64_t printed = 0;
    for (int v = SomethingPrinted; v < 256; ++v)
        printed += hist[size_t(v)];
    // Nothing printed: no pen, only what the floor below leaves.
    if (printed == 0)
        return 0;
    const uint64_t wanted = printed * 3 / 4;
    uint64_t seen = 0;
    for (int v = SomethingPrinted; v < 256; ++v) {
        seen += hist[size_t(v)];
        if (seen >= wanted)
            return v;
    }
    return 255;
}

// How many rows from `from` on, stepping by `step`, stay at `faint` or darker.
uint16_t FaintRows(const TPlane& ink, int x, int32_t from, int step, uint8_t faint)
{
    uint16_t n = 0;
    for (int32_t y = from; y >= 0 && y < ink.Height && n < UINT16_MAX && ink.At(x, y) >= faint; y += step)
        ++n;
    return n;
}

} // namespace

double PenLevelOf(const TPlane& ink) { return std::max<double>(2 * SomethingPrinted, PenCore(ink)); }

TInkRuns FindInkRuns(const TPlane& ink) { return FindInkRuns(ink, PenLevelOf(ink)); }

TInkRuns FindInkRuns(const TPlane& ink, double penLevel)
{
    TInkRuns runs;
    runs.Width = ink.Width;
    runs.Height = ink.Height;
    runs.PenLevel = penLevel;
    runs.Threshold = uint8_t(std::lround(runs.PenLevel / 2));
    runs.FaintThreshold = uint8_t(std::lround(runs.PenLevel / 4));
    runs.DimThreshold = uint8_t(std::lround(runs.PenLevel / 8));
    const uint8_t threshold = runs.Threshold;

    // One pass down the rows with an open run per column; runs come out in
    // the order they close and are then sorted into their columns.
    struct TClosed {
        int32_t X;
        TColumnRun Run;
    };
    std::vector<TClosed> closed;
    closed.reserve(size_t(ink.Width) * 16);
    std::vector<int32_t> open(size_t(ink.Width), -1);
    // Open runs per block of 32 columns: a block with no ink and no open run
    // is passed over whole.
    constexpr int Block = 32;
    const int blocks = (ink.Width + Block - 1) / Block;
    std::vector<int32_t> openInBlock(size_t(blocks), 0);
    for (int y = 0; y <= ink.Height; ++y) {
        const uint8_t* row = y < ink.Height ? ink.Row(y) : nullptr;
        for (int b = 0; b < blocks; ++b) {
            const int x0 = b * Block, x1 = std::min(ink.Width, x0 + Block);
            if (row) {
                uint8_t most = 0;
                for (int x = x0; x < x1; ++x)
                    most = std::max(most, row[x]);
                if (most < threshold && openInBlock[size_t(b)] == 0)
                    continue;
            } else if (openInBlock[size_t(b)] == 0) {
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                const bool inked = row && row[x] >= threshold;
                int32_t& start = open[size_t(x)];
                if (inked && start < 0) {
                    start = y;
                    ++openInBlock[size_t(b)];
                } else if (!inked && start >= 0) {
                    closed.push_back({x, {start, y}});
                    start = -1;
                    --openInBlock[size_t(b)];
                }
            }
        }
    }

    runs.ColumnStart.assign(size_t(ink.Width) + 1, 0);
    for (const TClosed& c : closed)
        ++runs.ColumnStart[size_t(c.X) + 1];
    for (int x = 0; x < ink.Width; ++x)
        runs.ColumnStart[size_t(x) + 1] += runs.ColumnStart[size_t(x)];
    runs.Runs.resize(closed.size());
    std::vector<int32_t> next(runs.ColumnStart.begin(), runs.ColumnStart.end() - 1);
    // Within a column runs close top down, so the counting sort keeps them in order.
    for (const TClosed& c : closed)
        runs.Runs[size_t(next[size_t(c.X)]++)] = c.Run;
    for (int x = 0; x < ink.Width; ++x)
        for (int32_t i = runs.First(x); i < runs.First(x + 1); ++i) {
            TColumnRun& r = runs.Runs[size_t(i)];
            r.FaintAbove = FaintRows(ink, x, r.Top - 1, -1, runs.FaintThreshold);
            r.FaintBelow = FaintRows(ink, x, r.Bottom, 1, runs.FaintThreshold);
            r.DimAbove = FaintRows(ink, x, r.Top - 1, -1, runs.DimThreshold);
            r.DimBelow = FaintRows(ink, x, r.Bottom, 1, runs.DimThreshold);
        }
    if (!runs.Runs.empty()) {
        std::vector<int32_t> lengths(runs.Runs.size());
        for (size_t i = 0; i < runs.Runs.size(); ++i)
            lengths[i] = runs.Runs[i].Length();
        runs.PenRows = std::max(1, MedianInPlace(lengths));
    }
    return runs;
}
