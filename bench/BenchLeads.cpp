// The lead table: loading a long lead text, filling the grid from it, the
// electrical axis of a long recording, and one frame of the hexaxial
// animation.

#include "BenchSupport.h"

#include "UAxis.h"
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

// Ten minutes of limb leads at 500 Hz: a QRS-like bell every 0.8 s over
// baseline wander and a little noise, I and II, the others derived.
TArrData TenMinutesOfBeats()
{
    constexpr double Rate = 500;
    TArrData table;
    uint32_t noise = 1;
    for (int i = 0; i < 600 * int(Rate); ++i) {
        const double t = i / Rate;
        const double sinceBeat = std::fmod(t, 0.8) - 0.4;
        const double qrs = std::exp(-sinceBeat * sinceBeat / (2 * 0.011 * 0.011));
        noise = noise * 1664525u + 1013904223u;
        const double jitter = (double(noise >> 8) / double(1u << 24) - 0.5) * 0.04;
        const double leadI = 0.6 * qrs + 0.2 * std::sin(t * 1.6) + jitter;
        const double leadII = 1.0 * qrs + 0.2 * std::sin(t * 2.1) - jitter;
        table.push_back({leadI, leadII, leadII - leadI, -(leadI + leadII) / 2, leadI - leadII / 2, leadII - leadI / 2});
    }
    return table;
}

void BM_ElectricalAxis(benchmark::State& state)
{
    const TArrData table = TenMinutesOfBeats();
    size_t beats = 0;
    const double seconds = TimeIterations(state, [&] { beats = ElectricalAxis(table, 500).BeatCount(); });
    state.counters["beats"] = double(beats);
    Report(state, seconds, TFloor::ReadPass, MsTarget(500.0));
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
    benchmark::RegisterBenchmark("leads/electrical_axis_10min", BM_ElectricalAxis)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("animation/frame_1000x800", BM_AnimationFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
}
