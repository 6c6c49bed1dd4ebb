#pragma once
// What the benchmarks share: the A4 sample chart and its JPEG and bitmap
// files, the floors every figure is compared with, and the per-iteration
// timing that leaves the set-up of an iteration out of its figure.

#include "UBitmap.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TBenchChart {
    TBitmap Bitmap;             // 3508 x 2480, 24 bits
    std::vector<uint8_t> Jpeg;  // as `tavellin-cli sample --jpeg` writes it
    std::vector<uint8_t> Bmp;   // as `tavellin-cli sample` writes it
};

// Made once, on first use.
const TBenchChart& BenchChart();

// The lowest address of a bitmap's pixel memory, whatever its row order.
const uint8_t* PixelMemory(const TBitmap& bitmap);

// The chart the extraction is timed on: a dev chart at 200 dpi (2200 x
// 1700 PNG) when the shared test files are there; no bytes otherwise.
struct TExtractBenchChart {
    std::string Path;
    std::vector<uint8_t> Png;
};
const TExtractBenchChart& ExtractBenchChart();

enum class TFloor { ReadPass, Memcpy, JpegDecode, PngDecode };
const char* FloorName(TFloor floor);

// Mean seconds per run of a floor: the figure its own benchmark reported
// last in this run, or (when that benchmark was filtered out) a few runs
// measured on the spot.
double FloorSeconds(TFloor floor);
void RecordFloor(TFloor floor, double seconds);

// The floor operations themselves.
uint64_t ReadPass(const TBitmap& bitmap);
void CopyPixels(const TBitmap& bitmap, std::vector<uint8_t>& to);
// libjpeg alone: RGB rows into one buffer that is reused between calls.
void PlainJpegDecode(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& rgb);

// What a figure is held to; an unset part is not shown.
struct TTarget {
    std::optional<double> Ratio;
    std::optional<double> Ms;
};
inline TTarget RatioTarget(std::optional<double> ratio) { return {ratio, std::nullopt}; }
inline TTarget MsTarget(double ms) { return {std::nullopt, ms}; }

// Runs `work` once per iteration and times only it (the benchmarks use
// manual time); `prepare` runs before each iteration, untimed. Gives the
// mean seconds per iteration.
template <class Prepare, class Work>
double TimeIterations(benchmark::State& state, Prepare&& prepare, Work&& work)
{
    using Clock = std::chrono::steady_clock;
    double total = 0;
    for (auto _ : state) {
        prepare();
        const auto begin = Clock::now();
        work();
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    return state.iterations() ? total / double(state.iterations()) : 0.0;
}

template <class Work>
double TimeIterations(benchmark::State& state, Work&& work)
{
    return TimeIterations(state, [] {}, work);
}

// Counters and label of a figure: its ratio to the floor and its target.
void Report(benchmark::State& state, double seconds, TFloor floor, const TTarget& target = {});

// Registration of each group, in the order the table shows them.
void RegisterFloorBenchmarks();
void RegisterChartRoadBenchmarks();
void RegisterPanningBenchmarks();
void RegisterLeadBenchmarks();
void RegisterExtractBenchmarks();
void RegisterReaderBenchmarks();
