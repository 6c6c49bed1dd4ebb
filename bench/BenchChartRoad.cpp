// The chart road: Open as the window runs it (decode and InstallImage),
// Clustering with all four buttons down, Filtration and Digitization on the
// bitmap of the shown picture (the analysis core the tool runs), and the
// memory the window holds for an open, clustered chart.

#include "BenchSupport.h"

#include "UBmpFile.h"
#include "UChartRoad.h"
#include "UCluster.h"
#include "UDigitize.h"
#include "UJpeg.h"
#include "UQPixels.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr TClusterButtons AllButtons{true, true, true, true};

// The window's chart state: the loaded chart, the view, the chart control
// and the two accessors.
struct TWindowChart {
    TBitmap Source;
    TBitmap View;
    TImageControl Img{"Img"};
    TQuickPixels SourcePixels;
    TQuickPixels ViewPixels;

    // The steps of InstallImage that touch pixels.
    void Install()
    {
        ShowChart(Source, View, Img);
        SourcePixels.Attach(Source);
        ViewPixels.Attach(View);
    }
};

std::string ThreadsName(unsigned threads) { return threads == 0 ? "all" : std::to_string(threads); }

// Held to a multiple of the read pass on one thread and on all cores.
TTarget ClusteringTarget(unsigned threads)
{
    if (threads == 1)
        return RatioTarget(25.0);
    if (threads == 0)
        return RatioTarget(10.0);
    return {};
}

// Where the time of Open goes: the decoder, and InstallImage (whose two
// Attach calls each give a bitmap pixels of its own).
class TOpenSplit {
public:
    template <class Decode, class Install>
    void Run(Decode&& decode, Install&& install)
    {
        using Clock = std::chrono::steady_clock;
        const auto begin = Clock::now();
        decode();
        const auto decoded = Clock::now();
        install();
        FDecode += std::chrono::duration<double>(decoded - begin).count();
        FInstall += std::chrono::duration<double>(Clock::now() - decoded).count();
        ++FRuns;
    }

    void Report(benchmark::State& state) const
    {
        if (FRuns == 0)
            return;
        state.counters["decode_ms"] = FDecode / double(FRuns) * 1e3;
        state.counters["install_ms"] = FInstall / double(FRuns) * 1e3;
    }

private:
    double FDecode = 0;
    double FInstall = 0;
    int64_t FRuns = 0;
};

void BM_OpenJpeg(benchmark::State& state)
{
    const std::vector<uint8_t>& jpeg = BenchChart().Jpeg;
    TWindowChart window;
    TOpenSplit split;
    const double seconds = TimeIterations(state, [&] {
        split.Run([&] { window.Source = DecodeJpeg(jpeg.data(), jpeg.size()); }, [&] { window.Install(); });
    });
    split.Report(state);
    Report(state, seconds, TFloor::JpegDecode, RatioTarget(1.3));
}

void BM_OpenBmp(benchmark::State& state)
{
    const std::vector<uint8_t>& bmp = BenchChart().Bmp;
    TWindowChart window;
    TOpenSplit split;
    const double seconds = TimeIterations(state, [&] {
        split.Run([&] { window.Source = DecodeBitmap(bmp.data(), bmp.size()); }, [&] { window.Install(); });
    });
    split.Report(state);
    Report(state, seconds, TFloor::Memcpy);
}

// Each iteration clusters into a fresh copy of the chart that still shares
// its pixels, so the copy-on-write detach of the picture is timed too.
void BM_ClusteringFresh(benchmark::State& state, unsigned threads)
{
    const TBitmap& chart = BenchChart().Bitmap;
    TClusters clusters;
    clusters.Threads = threads;
    TBitmap picture;
    const double seconds = TimeIterations(
        state, [&] { picture = chart; }, [&] { ClusterPicture(clusters, chart, picture, AllButtons); });
    Report(state, seconds, TFloor::ReadPass, ClusteringTarget(threads));
}

// As the picture is after Open: InstallImage's two Attach calls leave it
// with pixels of its own, so nothing is detached.
void BM_ClusteringAfterOpen(benchmark::State& state, unsigned threads)
{
    TWindowChart window;
    window.Source = BenchChart().Bitmap;
    window.Install();
    TBitmap& picture = *window.Img.Picture();
    TClusters clusters;
    clusters.Threads = threads;
    const double seconds = TimeIterations(state, [&] { ClusterPicture(clusters, window.Source, picture, AllButtons); });
    Report(state, seconds, TFloor::ReadPass, ClusteringTarget(threads));
}

// The picture after Clustering, with pixels of its own.
TBitmap ClusteredPicture()
{
    const TBitmap& chart = BenchChart().Bitmap;
    TBitmap picture = chart;
    TClusters clusters;
    ClusterPicture(clusters, chart, picture, AllButtons);
    return picture;
}

void BM_Filtration(benchmark::State& state, unsigned threads)
{
    const TBitmap clustered = ClusteredPicture();
    TBitmap picture;
    TZones bands;
    const double seconds = TimeIterations(
        state,
        [&] {
            picture = clustered;
            picture.ScanLine(0); // pixels of its own, as after Clustering
        },
        [&] { bands = FilterPicture(picture, threads); });
    state.counters["bands"] = double(bands.Items.size());
    Report(state, seconds, TFloor::ReadPass, RatioTarget(8.0));
}

void BM_Digitization(benchmark::State& state, unsigned threads)
{
    TBitmap picture = ClusteredPicture();
    const TZones bands = FilterPicture(picture, threads);
    std::string text;
    const double seconds = TimeIterations(state, [&] { text = TBandValues(picture, bands, threads).Text(); });
    state.counters["lines"] = double(std::count(text.begin(), text.end(), '\n'));
    Report(state, seconds, TFloor::ReadPass, RatioTarget(4.0));
}

// ---- Memory ----

uint64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

uint64_t PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            uint64_t kib = 0;
            fields >> kib;
            return kib * 1024;
        }
    return 0;
}

// Starts a fresh peak; false when the kernel does not allow it.
bool ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

// Pixel bytes of the distinct pixel memories among the bitmaps.
uint64_t HeldPixelBytes(const std::vector<const TBitmap*>& bitmaps)
{
    uint64_t held = 0;
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        if (!bitmaps[i])
            continue;
        bool counted = false;
        for (size_t j = 0; j < i; ++j)
            counted = counted || (bitmaps[j] && bitmaps[i]->SharesPixelsWith(*bitmaps[j]));
        if (!counted)
            held += bitmaps[i]->PixelBytes();
    }
    return held;
}

struct TMemoryFigures {
    uint64_t PeakGrowth = 0; // resident bytes over the start, at the peak
    uint64_t Held = 0;       // pixel bytes of the window's bitmaps at the end
    uint64_t Exact = 0;      // 1 when the peak was measured from a fresh start
};

// Open the JPEG and cluster it as the window does, in a child process so
// that the peak belongs to these steps alone.
TMemoryFigures MeasureWindowMemory()
{
    const std::vector<uint8_t>& jpeg = BenchChart().Jpeg;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        malloc_trim(0); // freed memory still resident would hide growth
        TMemoryFigures figures;
        const uint64_t start = ResidentBytes();
        figures.Exact = ResetPeakResident() ? 1 : 0;
        {
            TWindowChart window;
            TClusters clusters;
            window.Source = DecodeJpeg(jpeg.data(), jpeg.size());
            window.Install();
            ClusterChart(clusters, window.Source, window.Img, AllButtons);
            figures.Held = HeldPixelBytes({&window.Source, &window.View, window.Img.Picture(), clusters.WorkBitmap.get()});
            const uint64_t peak = PeakResidentBytes();
            figures.PeakGrowth = peak > start ? peak - start : 0;
        }
        const ssize_t written = write(pipeFds[1], &figures, sizeof figures);
        _exit(written == ssize_t(sizeof figures) ? 0 : 1);
    }
    close(pipeFds[1]);
    TMemoryFigures figures;
    if (child > 0) {
        if (read(pipeFds[0], &figures, sizeof figures) != ssize_t(sizeof figures))
            figures = {};
        waitpid(child, nullptr, 0);
    }
    close(pipeFds[0]);
    return figures;
}

void BM_WindowMemory(benchmark::State& state)
{
    TMemoryFigures figures;
    TimeIterations(state, [&] { figures = MeasureWindowMemory(); });
    const double chartBytes = double(BenchChart().Bitmap.PixelBytes());
    state.counters["peak_x"] = double(figures.PeakGrowth) / chartBytes;
    state.counters["held_x"] = double(figures.Held) / chartBytes;
    state.counters["peak_exact"] = double(figures.Exact);
    state.counters["target_x"] = 10.0;
    state.SetLabel("chart_pixel_bytes");
}

template <class F>
void Register(const std::string& name, F&& f)
{
    benchmark::RegisterBenchmark(name.c_str(), std::forward<F>(f))->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

void RegisterChartRoadBenchmarks()
{
    Register("open/jpeg", BM_OpenJpeg);
    Register("open/bmp", BM_OpenBmp);
    const unsigned threadCounts[] = {1, 2, 0};
    for (const unsigned t : threadCounts)
        Register("clustering/fresh_picture/threads:" + ThreadsName(t), [t](benchmark::State& s) { BM_ClusteringFresh(s, t); });
    for (const unsigned t : threadCounts)
        Register("clustering/after_open/threads:" + ThreadsName(t), [t](benchmark::State& s) { BM_ClusteringAfterOpen(s, t); });
    for (const unsigned t : {1u, 0u})
        Register("filtration/threads:" + ThreadsName(t), [t](benchmark::State& s) { BM_Filtration(s, t); });
    for (const unsigned t : {1u, 0u})
        Register("digitization/threads:" + ThreadsName(t), [t](benchmark::State& s) { BM_Digitization(s, t); });
    benchmark::RegisterBenchmark("memory/a4_open_clustered", BM_WindowMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}
