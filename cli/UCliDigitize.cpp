/*
 * Turns a digitize command line into a checked plan, then takes each chart from file bytes to
 * value text. RunDigitize parses the options, MakePlan settles the outputs and refuses options
 * that clash before a chart is read, and RunBatch hands RunChart the index of a job. A job decodes
 * its chart into one bitmap, which clustering and filtering work on in turn before digitizing
 * takes its values from it. The jobs share the finished plan read-only, and the decimal separator,
 * which RunChart does not receive, has to be set before the batch starts.
 */
#include "UCliDigitize.h"

#include "UBmpFile.h"
#include "UChartRoad.h"
#include "UCliBatch.h"
#include "UCluster.h"
#include "UDigitize.h"
#include "UErrors.h"
#include "UParallel.h"
#include "UStrings.h"
#include "UText.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const Usage = R"(Usage: tavellin-cli digitize CHART... [options]

Runs each chart through the window's commands: Open, Clustering,
Filtration and Digitization, and writes the value text (one line per
picture column, one tab-separated field per trace band). A CHART '-' is
standard input.

Options:
  --classes LIST       cluster classes, any of black,red,white,blue
                       (default: all four; an empty LIST: none)
  --stop-after STEP    cluster, filter or digitize (default: digitize);
                       the first two give a picture but no value text
  --picture OUT.bmp    write the shown picture as a bitmap (one chart only)
  --output OUT.txt     write the value text there; '-' is standard output
                       (one chart only; the default for one chart is '-')
  --output-dir DIR     one value text per chart: DIR/<chart name>.txt
                       (needed for several charts; two charts that would
                       share a name, such as a.bmp and a.jpg, are refused)
  --format FORMAT      auto, jpeg or bmp (default: auto, which decides by
                       the file's first bytes, not by its name)
  --decimal-separator C  the decimal symbol (default: the locale's)
  --jobs N             charts digitized at a time (default: the cores; fewer
                       while their pictures would take more than half of
                       the memory)
  --quiet              no progress line
)";

constexpr TOptionRule Options[] = {
    {"--classes", true},
    {"--stop-after", true},
    {"--picture", true},
    {"--output", true},
    {"--output-dir", true},
    {"--format", true},
    {"--decimal-separator", true},
    {"--jobs", true},
    {"--quiet", false},
};

enum class TStep { Cluster, Filter, Digitize };

struct TRoad {
    TClusterButtons Buttons;
    TStep StopAfter = TStep::Digitize;
    std::optional<TChartFileKind> Format; // none: by the first bytes
    // Passed to clustering, filtering and digitizing alike; 0 leaves the number to them.
    unsigned InnerThreads = 0;
};

// One chart and where its results go.
struct TChartJob {
    std::string Chart;
    // Set only when the run goes as far as digitizing; "-" is standard output.
    std::optional<std::string> Text;
    std::optional<std::string> Picture;
};

struct TPlan {
    TRoad Road;
    // In the order of the positional arguments, because RunBatch's index is used for both lists.
    std::vector<TChartJob> Jobs;
    std::optional<std::string> OutputDir;
    char Separator = '.';
    unsigned Workers = 1;
    bool Quiet = false;
};

// Splits at the commas without trimming, so a space beside a name makes it unknown. Naming a class
// twice does no harm, since its flag is just set again.
TClusterButtons ParseClasses(const std::string& list)
{
    TClusterButtons buttons;
    if (list.empty())
        return buttons;
    size_t begin = 0;
    for (;;) {
        const size_t comma = list.find(',', begin);
        const std::string name = list.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        if (name == "black")
            buttons.Black = true;
        else if (name == "red")
            buttons.Red = true;
        else if (name == "white")
            buttons.White = true;
        else if (name == "blue")
            buttons.Blue = true;
        else
            UsageError("unknown class '" + name + "' in --classes (use black, red, white, blue)");
        if (comma == std::string::npos)
            return buttons;
        // For "red,blue" the comma is at 3, so the second search begins at 4, finds no comma and
        // takes "blue" to the end. For "red," it begins at 4, the length of the text, where substr
        // still gives an empty name, and that is refused as unknown.
        begin = comma + 1;
    }
}

TStep ParseStep(const std::string& text)
{
    if (text == "cluster")
        return TStep::Cluster;
    if (text == "filter")
        return TStep::Filter;
    if (text == "digitize")
        return TStep::Digitize;
    UsageError("--stop-after takes cluster, filter or digitize, not '" + text + "'");
}

// No value stands for auto and puts the choice off until RunChart has the chart's bytes.
std::optional<TChartFileKind> ParseFormat(const std::string& text)
{
    if (text == "auto")
        return std::nullopt;
    if (text == "jpeg")
        return TChartFileKind::Jpeg;
    if (text == "bmp")
        return TChartFileKind::Bitmap;
    UsageError("--format takes auto, jpeg or bmp, not '" + text + "'");
}

// The value text of each chart in the folder, named after the chart.
void PlaceInFolder(const std::vector<std::string>& charts, std::vector<TChartJob>& jobs, const std::string& dir)
{
    std::vector<std::string> names;
    for (const std::string& chart : charts)
        names.push_back(ChartStem(chart) + ".txt");
    // Has to come before the paths are handed out: two jobs with one name would write to the same
    // text file.
    CheckOwnNames(charts, names);
    for (size_t i = 0; i < jobs.size(); ++i)
        jobs[i].Text = (std::filesystem::path(dir) / names[i]).string();
}

// No output may overwrite a chart of the run, nor the picture the text.
void CheckOutputs(const std::vector<TChartJob>& jobs)
{
    // The charts of the whole run are gathered first, so that an output of one job is also
    // compared with the charts of later jobs.
    TInputFiles inputs;
    for (const TChartJob& job : jobs)
        inputs.Add(job.Chart);
    for (const TChartJob& job : jobs) {
        if (job.Text)
            inputs.CheckOutput("--output", *job.Text);
        if (job.Picture)
            inputs.CheckOutput("--picture", *job.Picture);
    }
    // Looking at the first job is enough: MakePlan allows a picture with one chart only, and it
    // has already refused an empty list.
    const TChartJob& first = jobs[0];
    if (first.Text && first.Picture && *first.Text != "-") {
        const auto text = IdentityOf(*first.Text);
        // Identity catches two spellings or links of one existing file. Without the test of text,
        // two files that do not exist yet would both lack an identity, compare equal and be
        // refused. Equal spellings of a new file are caught earlier, in MakePlan.
        if (text && text == IdentityOf(*first.Picture))
            UsageError("--output and --picture name the same file");
    }
}

TPlan MakePlan(const TParsedArgs& args)
{
    TPlan plan;
    if (args.Positionals.empty())
        UsageError("digitize needs at least one chart file");
    if (const std::string* v = args.Value("--classes"))
        plan.Road.Buttons = ParseClasses(*v);
    else
        plan.Road.Buttons = {true, true, true, true};
    if (const std::string* v = args.Value("--stop-after"))
        plan.Road.StopAfter = ParseStep(*v);
    if (const std::string* v = args.Value("--format"))
        plan.Road.Format = ParseFormat(*v);
    plan.Separator = DecimalSeparatorOption(args);
    plan.Workers = WorkersOption(args, args.Positionals.size());
    plan.Quiet = args.Has("--quiet");

    const size_t charts = args.Positionals.size();
    const std::string* output = args.Value("--output");
    const std::string* outputDir = args.Value("--output-dir");
    const std::string* picture = args.Value("--picture");
    const bool digitizes = plan.Road.StopAfter == TStep::Digitize;
    if (output && outputDir)
        UsageError("--output and --output-dir exclude each other");
    if ((output || outputDir) && !digitizes)
        UsageError("there is no value text to write unless the road runs to digitize");
    if (charts > 1 && output)
        UsageError("--output takes one chart; use --output-dir for several");
    if (charts > 1 && picture)
        UsageError("--picture takes one chart");
    if (charts > 1 && digitizes && !outputDir)
        UsageError("several charts need --output-dir");
    if (output && picture && *output == *picture)
        UsageError("--output and --picture name the same file");
    // Standard input can be read to its end once, so a second "-" would find nothing left.
    if (std::count(args.Positionals.begin(), args.Positionals.end(), "-") > 1)
        UsageError("standard input ('-') can be one chart only");

    for (const std::string& chart : args.Positionals)
        plan.Jobs.push_back({chart, std::nullopt, std::nullopt});
    if (outputDir) {
        if (outputDir->empty())
            UsageError("--output-dir needs a folder name");
        plan.OutputDir = *outputDir;
        PlaceInFolder(args.Positionals, plan.Jobs, *outputDir);
    } else if (digitizes) {
        // There is exactly one job here, because several charts that digitize without a folder
        // were refused above.
        plan.Jobs[0].Text = output ? *output : "-";
    }
    if (picture)
        plan.Jobs[0].Picture = *picture;
    // Comes after the last change to the jobs' paths, since it checks the paths as they will be
    // opened.
    CheckOutputs(plan.Jobs);

    // The cores left to each chart's own loops; one worker lets them choose.
    plan.Road.InnerThreads = plan.Workers == 1 ? 0 : std::max(1u, Parallel::Cores() / plan.Workers);
    return plan;
}

// The window's commands on one chart, on a bitmap that stands for the chart
// control's picture, then the outputs; nothing is written unless the whole
// road went through. The chart's bytes are read once, so that a pipe gives
// them all to the reader, the first ones that tell its format too.
void RunChart(const TChartJob& job, const TRoad& road)
{
    // After Open the control shows a copy of the chart.
    TBitmap picture;
    {
        // The block ends the life of the file's bytes once the picture is decoded, so they take no
        // memory during the later steps.
        const std::vector<uint8_t> bytes = ReadInput(job.Chart, MaxChartFileBytes);
        const TChartFileKind kind = road.Format ? *road.Format : ChartKindOf(bytes.data(), bytes.size());
        picture = DecodeChart(bytes.data(), bytes.size(), kind);
    }
    {
        // Scoped like the bytes above, so that the clustering's working data is gone before
        // filtering begins.
        TClusters clusters;
        clusters.Threads = road.InnerThreads;
        // The same bitmap is source and result: the clustered picture replaces the decoded one,
        // and the steps below see only that.
        ClusterPicture(clusters, picture, picture, road.Buttons);
    }
    TZones bands;
    if (road.StopAfter != TStep::Cluster)
        bands = FilterPicture(picture, road.InnerThreads);
    std::optional<TBandValues> values;
    if (road.StopAfter == TStep::Digitize) {
        // Raised before an output is opened, so a chart without trace bands leaves neither text
        // nor picture.
        if (bands.Items.empty())
            RaiseError(Msg::NoTraceBands);
        values.emplace(picture, bands, road.InnerThreads);
    }

    if (job.Picture)
        SaveBitmapFile(picture, *job.Picture);
    if (job.Text) {
        // Line by line: no copy of the whole text.
        TOutputFile out = OpenOutput(*job.Text);
        // Whenever a job has a Text there are values too, because MakePlan gives a Text only to
        // runs that digitize.
        if (values)
            values->ForEachLine([&out](const std::string& line) {
                out.Write(line);
                // Ends each line, the last one included, with CR LF on every platform, provided
                // the output passes bytes through as they are.
                out.Write("\r\n");
            });
        out.Commit();
    }
}

int RunDigitize(std::span<const std::string> args)
{
    const std::optional<TParsedArgs> command = ParseCommandArgs(args, Options, Usage);
    // No value means that --help has printed the usage, which counts as success.
    if (!command)
        return ExitOk;
    const TParsedArgs& parsed = *command;
    const TPlan plan = MakePlan(parsed);
    SetDecimalSeparator(plan.Separator);
    // The folder is made only after MakePlan has accepted the command line, so a usage error
    // leaves no new folder behind.
    if (plan.OutputDir && !MakeOutputFolder(*plan.OutputDir))
        return ExitFailed;
    // The lambda borrows the plan by reference; it stays valid because the plan lives until
    // RunBatch has returned its result.
    const bool ok = RunBatch(parsed.Positionals, plan.Workers, plan.Quiet,
        [&](size_t i) { RunChart(plan.Jobs[i], plan.Road); });
    return ok ? ExitOk : ExitFailed;
}

} // namespace

// A const at namespace scope is normally private to its source file; the extern declaration in the
// included header is what lets other files link to this one.
const TCliCommand DigitizeCommand = {"digitize", "digitize chart files into value text", Usage, RunDigitize};
