/*
 * Measures the floors that benchmark figures are divided by, and builds the charts they run on.
 * Mean times live in one file-wide table: a floor's benchmark overwrites its slot when it ends,
 * and a lookup that finds the slot empty measures the floor on the spot and keeps the result.
 * Report turns a figure into a ratio through that lookup, so a floor's benchmark has to run before
 * the figures that should use its longer measurement. The charts are function-local statics that
 * callers share read-only.
 */
#include "BenchSupport.h"

#include "UBmpFile.h"
#include "UFileIO.h"
#include "UPng.h"
#include "UJpegWriter.h"
#include "USampleChart.h"

#include <algorithm>
#include <array>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <filesystem>
#include <string>

#include <jpeglib.h>

namespace {

constexpr int ChartStrips = 5;
constexpr int ChartJpegQuality = 90; // the quality of `tavellin-cli sample --jpeg`

// Indexed by the value of TFloor, so the size has to follow that enum. An empty slot means not
// measured yet, which is different from a recorded 0.
std::array<std::optional<double>, 4> RecordedFloors;

double MeasureFloor(TFloor floor)
{
    const TBenchChart& chart = BenchChart();
    std::vector<uint8_t> buffer;
    auto once = [&] {
        switch (floor) {
        // The sum is used nowhere else; without DoNotOptimize the compiler could drop the whole
        // pass.
        case TFloor::ReadPass: benchmark::DoNotOptimize(ReadPass(chart.Bitmap)); break;
        case TFloor::Memcpy: CopyPixels(chart.Bitmap, buffer); break;
        case TFloor::JpegDecode: PlainJpegDecode(chart.Jpeg, buffer); break;
        case TFloor::PngDecode: {
            const std::vector<uint8_t>& png = ExtractBenchChart().Png;
            if (png.empty())
                return; // no such chart: no figure is held to it
            benchmark::DoNotOptimize(DecodePng(png.data(), png.size()));
            break;
        }
        }
        benchmark::ClobberMemory();
    };
    once(); // the buffer is allocated and touched outside the figure
    constexpr int Runs = 10;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < Runs; ++i)
        once();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / Runs;
}

void BM_ReadPass(benchmark::State& state)
{
    const TBitmap& bitmap = BenchChart().Bitmap;
    const double seconds = TimeIterations(state, [&] { benchmark::DoNotOptimize(ReadPass(bitmap)); });
    // Recorded before Report, which would otherwise find the slot empty and measure the floor
    // again. The figure is thus divided by itself, and x_floor comes out as 1.
    RecordFloor(TFloor::ReadPass, seconds);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bitmap.PixelBytes()));
    Report(state, seconds, TFloor::ReadPass);
}

void BM_Memcpy(benchmark::State& state)
{
    const TBitmap& bitmap = BenchChart().Bitmap;
    // Filling the buffer touches its memory before the clock starts. CopyPixels then resizes it to
    // the size it already has, so no iteration allocates.
    std::vector<uint8_t> to(bitmap.PixelBytes(), 1);
    const double seconds = TimeIterations(state, [&] {
        CopyPixels(bitmap, to);
        benchmark::ClobberMemory();
    });
    RecordFloor(TFloor::Memcpy, seconds);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bitmap.PixelBytes()));
    Report(state, seconds, TFloor::Memcpy);
}

void BM_LibjpegDecode(benchmark::State& state)
{
    const TBenchChart& chart = BenchChart();
    std::vector<uint8_t> rgb;
    // An untimed first decode sizes the buffer, so that the timed ones reuse it.
    PlainJpegDecode(chart.Jpeg, rgb);
    const double seconds = TimeIterations(state, [&] {
        PlainJpegDecode(chart.Jpeg, rgb);
        benchmark::ClobberMemory();
    });
    RecordFloor(TFloor::JpegDecode, seconds);
    Report(state, seconds, TFloor::JpegDecode);
}

} // namespace

const TBenchChart& BenchChart()
{
    static const TBenchChart chart = [] {
        TSampleSettings settings; // A4 landscape at 300 dpi
        settings.Strips = ChartStrips;
        TBenchChart c;
        c.Bitmap = MakeSampleChart(settings);
        c.Jpeg = EncodeJpeg(c.Bitmap, ChartJpegQuality);
        c.Bmp = EncodeBitmap(c.Bitmap);
        return c;
    }();
    return chart;
}

const TExtractBenchChart& ExtractBenchChart()
{
    static const TExtractBenchChart chart = [] {
        TExtractBenchChart c;
        c.Path = std::string(TAVELLIN_TESTDATA_DIR) + "/ecg/truth/dc002.png";
        // A missing file leaves Png empty but Path set; users of the chart have to test Png before
        // decoding.
        if (std::filesystem::exists(c.Path))
            c.Png = ReadFileBytes(c.Path);
        return c;
    }();
    return chart;
}

const uint8_t* PixelMemory(const TBitmap& bitmap)
{
    // The first row is lowest in a top-down bitmap and the last row in a bottom-up one, so the
    // smaller address fits both. The bitmap needs at least one row.
    return std::min(bitmap.ScanLineRead(0), bitmap.ScanLineRead(bitmap.Height() - 1));
}

const char* FloorName(TFloor floor)
{
    switch (floor) {
    case TFloor::ReadPass: return "read_pass";
    case TFloor::Memcpy: return "memcpy";
    case TFloor::JpegDecode: return "libjpeg_decode";
    case TFloor::PngDecode: return "png_decode";
    }
    return "";
}

double FloorSeconds(TFloor floor)
{
    auto& recorded = RecordedFloors[size_t(floor)];
    if (!recorded)
        recorded = MeasureFloor(floor);
    return *recorded;
}

// The library may call a benchmark function several times with growing iteration counts; each call
// overwrites the slot, so the last one counts.
void RecordFloor(TFloor floor, double seconds) { RecordedFloors[size_t(floor)] = seconds; }

uint64_t ReadPass(const TBitmap& bitmap)
{
    // Blocks of 256 bytes sum without overflow in 16 bits, which the
    // compiler turns into wide vector adds: the pass is bound by memory, not
    // by widening every byte to 64 bits.
    constexpr size_t Block = 256;
    const uint8_t* p = PixelMemory(bitmap);
    const size_t n = bitmap.PixelBytes();
    uint64_t sum = 0;
    size_t i = 0;
    for (; i + Block <= n; i += Block) {
        // At most 256 * 255 = 65280, below the 16-bit limit of 65535. Blocks of 258 bytes could
        // reach 65790 and wrap.
        uint16_t part = 0;
        for (size_t j = 0; j < Block; ++j)
            part = uint16_t(part + p[i + j]);
        sum += part;
    }
    // The tail that fills no block: of 600 bytes, two blocks take 512 and this loop the other 88.
    for (; i < n; ++i)
        sum += p[i];
    return sum;
}

void CopyPixels(const TBitmap& bitmap, std::vector<uint8_t>& to)
{
    to.resize(bitmap.PixelBytes());
    std::memcpy(to.data(), PixelMemory(bitmap), to.size());
}

void PlainJpegDecode(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& rgb)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be set before jpeg_create_decompress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors); // the bench's own JPEG: an error ends the run
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // Reading the header sets the default output format and starting the decoder fixes it, so the
    // choice belongs between the two. The 3 bytes per pixel below depend on it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * 3;
    rgb.resize(stride * info.output_height);
    std::array<JSAMPROW, 16> rows{};
    // The library may return fewer rows than asked for, so progress is read from output_scanline.
    // The last request is cut to the rows left, which keeps the row pointers inside the buffer.
    while (info.output_scanline < info.output_height) {
        const JDIMENSION count = std::min<JDIMENSION>(JDIMENSION(rows.size()), info.output_height - info.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = rgb.data() + stride * (info.output_scanline + i);
        jpeg_read_scanlines(&info, rows.data(), count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

void Report(benchmark::State& state, double seconds, TFloor floor, const TTarget& target)
{
    // This may run the floor itself if nothing is recorded. A figure of 0.030 s against a floor of
    // 0.012 s gives x_floor 2.5; a floor of 0 leaves the counter out.
    const double floorSeconds = FloorSeconds(floor);
    if (floorSeconds > 0)
        state.counters["x_floor"] = seconds / floorSeconds;
    if (target.Ratio)
        state.counters["target_x"] = *target.Ratio;
    if (target.Ms)
        state.counters["target_ms"] = *target.Ms;
    state.SetLabel(FloorName(floor));
}

// Manual time is required, because TimeIterations reports each iteration through SetIterationTime.
void RegisterFloorBenchmarks()
{
    // Longer runs: every ratio in the table divides by these.
    benchmark::RegisterBenchmark("floor/read_pass", BM_ReadPass)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("floor/memcpy", BM_Memcpy)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("floor/libjpeg_decode", BM_LibjpegDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
}
