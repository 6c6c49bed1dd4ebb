// The lead table: loading a long lead text, filling the grid from it, and
// one frame of the hexaxial animation.

#include "BenchSupport.h"

#include "UData.h"
#include "UEKG.h"
#include "UGrid.h"
#include "UImage.h"
#include "UNumText.h"
#include "UTimer.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int LeadLines = 100000;

// Six leads of an ECG-like signal in number text, as Digitization writes
// value text: tab between fields, CR LF after each line.
std::string LeadText(int lines)
{
    std::string text;
    text.reserve(size_t(lines) * 6 * 19);
    for (int i = 0; i < lines; ++i) {
        for (int lead = 0; lead < 6; ++lead) {
            if (lead)
                text += '\t';
            const double v = 0.5 + 0.45 * std::sin(i * 0.013 + lead * 0.7) * std::cos(i * 0.0021);
            text += FloatToText(v);
        }
        text += "\r\n";
    }
    return text;
}

// Written once; removed at exit.
const std::string& LeadFile()
{
    struct TFile {
        std::string Path;
        ~TFile() { std::filesystem::remove(Path); }
    };
    static const TFile file = [] {
        const auto path = std::filesystem::temp_directory_path() / ("tavellin-bench-" + std::to_string(getpid()) + "-leads.txt");
        std::ofstream(path, std::ios::binary) << LeadText(LeadLines);
        return TFile{path.string()};
    }();
    return file.Path;
}

void BM_LoadFromFile(benchmark::State& state)
{
    const std::string& path = LeadFile();
    TData data;
    const double seconds = TimeIterations(state, [&] { data.LoadFromFile(path); });
    state.counters["rows"] = double(data.Values.size());
    Report(state, seconds, TFloor::ReadPass, MsTarget(100.0));
}

void BM_ShowInGrid(benchmark::State& state)
{
    TData data;
    data.LoadFromFile(LeadFile());
    TStringGrid grid;
    const double seconds = TimeIterations(state, [&] { data.ShowInGrid(grid); });
    state.counters["rows"] = double(grid.RowCount());
    Report(state, seconds, TFloor::ReadPass, MsTarget(50.0));
}

void BM_AnimationFrame(benchmark::State& state)
{
    TData data;
    data.LoadFromFile(LeadFile());
    TImageControl anim("ImgAnim");
    anim.SetClientSize(1000, 800);
    TEKG ekg(data, std::make_unique<TManualTimer>());
    ekg.Start(anim);
    ekg.Tick(); // the control's picture is made by the first frame
    const double seconds = TimeIterations(state, [&] { ekg.Tick(); });
    Report(state, seconds, TFloor::Memcpy, MsTarget(2.0));
}

} // namespace

void RegisterLeadBenchmarks()
{
    benchmark::RegisterBenchmark("leads/load_from_file_100k", BM_LoadFromFile)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("leads/show_in_grid_100k", BM_ShowInGrid)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("animation/frame_1000x800", BM_AnimationFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
}
