// One accepted move of a drag over the chart view: the wrapped-around view
// recomposed through the accessors and the block copy of all but its last
// column and row onto the picture, as the window's mouse-move handler does.

#include "BenchSupport.h"

#include "UCanvas.h"
#include "UChartRoad.h"
#include "UImage.h"
#include "UPanView.h"
#include "UQPixels.h"

#include <chrono>
#include <map>
#include <string>

namespace {

// The chart at 8 bits: a grey palette indexed by the green byte, which is
// quick to make and gives the view varied indices.
TBitmap GreyChart(const TBitmap& chart)
{
    TBitmap grey(chart.Width(), chart.Height(), TPixelFormat::pf8bit);
    std::vector<TPaletteEntry> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    grey.SetPalette(std::move(palette));
    for (int32_t y = 0; y < chart.Height(); ++y) {
        const uint8_t* from = chart.ScanLineRead(y);
        uint8_t* to = grey.ScanLine(y);
        for (int32_t x = 0; x < chart.Width(); ++x)
            to[x] = from[3 * x + 1];
    }
    return grey;
}

// The chart at a depth, made once per depth.
const TBitmap& ChartAt(int bits)
{
    static std::map<int, TBitmap> charts;
    auto it = charts.find(bits);
    if (it != charts.end())
        return it->second;
    const TBitmap& chart = BenchChart().Bitmap;
    TBitmap made;
    if (bits == 8) {
        made = GreyChart(chart);
    } else {
        made = chart;
        made.SetPixelFormat(bits == 16 ? TPixelFormat::pf16bit : bits == 32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
        made.ScanLine(0); // pixels of its own
    }
    return charts.emplace(bits, std::move(made)).first->second;
}

// Mean seconds of one memcpy of the bitmap's pixel memory.
double MemcpySeconds(const TBitmap& bitmap)
{
    std::vector<uint8_t> to;
    CopyPixels(bitmap, to);
    constexpr int Runs = 20;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < Runs; ++i) {
        CopyPixels(bitmap, to);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / Runs;
}

void BM_PanMove(benchmark::State& state, int bits, unsigned threads)
{
    TBitmap source = ChartAt(bits);
    TBitmap view;
    TImageControl img("Img");
    ShowChart(source, view, img);
    TQuickPixels sourcePixels, viewPixels;
    sourcePixels.Attach(source);
    viewPixels.Attach(view);
    const int32_t w = sourcePixels.Width(), h = sourcePixels.Height();

    int64_t move = 0;
    const double seconds = TimeIterations(state, [&] {
        // A different offset every move, as a drag gives.
        ++move;
        const int32_t bx = int32_t((move * 37) % w), by = int32_t((move * 23) % h);
        ComposeWrappedView(sourcePixels, viewPixels, bx, by, threads);
        img.Canvas().CopyRect(0, 0, w - 1, h - 1, view, 0, 0);
        img.Repaint();
    });
    // The depths store 1 to 4 bytes a pixel: also held to a memcpy of the
    // same number of bytes.
    state.counters["x_depth_memcpy"] = seconds / MemcpySeconds(source);
    TTarget target;
    if (bits == 24)
        target = {8.0, 16.0};
    Report(state, seconds, TFloor::Memcpy, target);
}

} // namespace

void RegisterPanningBenchmarks()
{
    for (const int bits : {8, 16, 24, 32})
        for (const unsigned threads : {1u, 2u}) {
            const std::string name = "pan_move/bits:" + std::to_string(bits) + "/threads:" + std::to_string(threads);
            benchmark::RegisterBenchmark(name.c_str(), [bits, threads](benchmark::State& s) { BM_PanMove(s, bits, threads); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
}
