// The extraction road on a 200-dpi chart (2200 x 1700 PNG): the chart's
// PNG decode, the floor; the road after decoding (ExtractLeads, one
// thread); the lead-name reader's share of it; and the whole `tavellin-cli
// extract` of the PNG as a command, from reading the file to the CSV
// written.

#include "BenchSupport.h"

#include "UExtract.h"
#include "ULeadLabels.h"
#include "UPaper.h"
#include "UPng.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr double RoadTargetMs = 100;
constexpr double LabelsTargetMs = 5; // a small part of the road
constexpr double CommandTargetX = 3; // times the PNG decode

bool HaveChart(benchmark::State& state)
{
    if (!ExtractBenchChart().Png.empty())
        return true;
    state.SkipWithError(("no 200-dpi chart at " + ExtractBenchChart().Path).c_str());
    return false;
}

void BM_PngDecode(benchmark::State& state)
{
    if (!HaveChart(state))
        return;
    const std::vector<uint8_t>& png = ExtractBenchChart().Png;
    const double seconds = TimeIterations(state, [&] { benchmark::DoNotOptimize(DecodePng(png.data(), png.size())); });
    RecordFloor(TFloor::PngDecode, seconds);
    Report(state, seconds, TFloor::PngDecode);
}

void BM_ExtractRoad(benchmark::State& state)
{
    if (!HaveChart(state))
        return;
    const std::vector<uint8_t>& png = ExtractBenchChart().Png;
    const TBitmap chart = DecodePng(png.data(), png.size());
    size_t panels = 0;
    const double seconds = TimeIterations(state, [&] { panels = ExtractLeads(chart).Panels.size(); });
    state.counters["panels"] = double(panels);
    Report(state, seconds, TFloor::PngDecode, MsTarget(RoadTargetMs));
}

// The printed names read on the straightened sheet, as the road reads them.
void BM_LeadLabels(benchmark::State& state)
{
    if (!HaveChart(state))
        return;
    const std::vector<uint8_t>& png = ExtractBenchChart().Png;
    const TPaper paper = FindPaper(DecodePng(png.data(), png.size()));
    size_t names = 0;
    const double seconds = TimeIterations(state, [&] { names = FindLeadLabels(paper.Ink, paper.PxPerMmX).size(); });
    state.counters["names"] = double(names);
    Report(state, seconds, TFloor::PngDecode, MsTarget(LabelsTargetMs));
}

// The tool as a user runs it, one chart to a CSV file.
bool RunExtractCommand(const std::string& chart, const std::string& csv)
{
    const pid_t child = fork();
    if (child == 0) {
        const char* argv[] = {TAVELLIN_CLI, "extract", chart.c_str(), "--output", csv.c_str(), "--quiet", nullptr};
        execv(TAVELLIN_CLI, const_cast<char* const*>(argv));
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ExtractCommand(benchmark::State& state)
{
    if (!HaveChart(state))
        return;
    const std::string csv = (std::filesystem::temp_directory_path() / ("tavellin-bench-" + std::to_string(getpid()) + ".csv")).string();
    bool ok = true;
    const double seconds = TimeIterations(state, [&] { ok = RunExtractCommand(ExtractBenchChart().Path, csv) && ok; });
    std::filesystem::remove(csv);
    if (!ok)
        state.SkipWithError("tavellin-cli extract failed on the chart");
    Report(state, seconds, TFloor::PngDecode, RatioTarget(CommandTargetX));
}

void Register(const char* name, void (*f)(benchmark::State&))
{
    benchmark::RegisterBenchmark(name, f)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

void RegisterExtractBenchmarks()
{
    benchmark::RegisterBenchmark("floor/png_decode_200dpi", BM_PngDecode)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    Register("extract/road_after_decode/threads:1", BM_ExtractRoad);
    Register("extract/lead_labels/threads:1", BM_LeadLabels);
    Register("extract/command_png", BM_ExtractCommand);
}
