/*
 * Turns an extract command line into a checked plan, then reads the leads off each chart and
 * writes them as CSV, a WFDB record or lead text, with an overlay and a report on request.
 * MakePlan settles the options and the path of each output before a chart is read, and RunBatch
 * calls RunChart with the index of a job. RunChart does its reading and drawing first, then opens
 * the outputs, writes them and commits them last. The jobs share one constant plan. OutputFiles
 * lists for checking the same files that RunChart opens, so the two have to change together.
 */
#include "UCliExtract.h"

#include "UCliBatch.h"
#include "UCliLayout.h"
#include "UExtract.h"
#include "UExtractReport.h"
#include "UImageFile.h"
#include "ULimbLeadText.h"
#include "ULimbLeads.h"
#include "UOverlay.h"
#include "USignalCsv.h"
#include "USignalTable.h"
#include "UWfdbRecord.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const Usage = R"(Usage: tavellin-cli extract CHART... [options]

Reads the 12-lead ECG printed on each chart picture (JPEG, PNG, TIFF, PDF
or Windows bitmap, told apart by their first bytes; '-' is standard input)
and writes its leads in millivolts over seconds. The grid, the turn of the
sheet, the layout of the panels, the lead each shows, the scale and every
trace are found on the chart itself.

Output:
  --output FILE      one chart: its signals ('-' or none: standard output);
                     for wfdb the record FILE.hea and FILE.dat, where FILE
                     (without .hea) ends in a name of letters, digits, '_'
  --output-dir DIR   each chart's files named after it: DIR/<name>.csv,
                     DIR/<name>.hea and .dat, or DIR/<name>.txt (needed for
                     several charts)
  --format F         csv (default): time,I,II,...,V6, empty where a lead is
                     not printed; wfdb: format 16, 1000 per mV; leads: the
                     six limb leads as the window's lead text
  --rate HZ          samples per second, 1 to 10000 (default: 500)
  --decimal-separator C  the decimal symbol of the leads format (default:
                     the locale's; CSV always has '.')
  --overlay OUT      one chart: the chart with the boxes, traces and lead
                     names found drawn over it; PNG or BMP by OUT's extension
  --report OUT       one chart: what was found, as JSON
  --overlays         with --output-dir: DIR/<name>.overlay.png per chart
  --reports          with --output-dir: DIR/<name>.report.json per chart

Reading:
  --layout L         the layout, instead of the one found: 3x4, 3x4+1,
                     3x4+2, 3x4+3, 3x5, 6x2, 6x2+1, 6x1, 12x1 or 12x1+1
                     (rows x columns of panels + rhythm strips; 3x5: a
                     15-lead sheet, whose fifth column is left out of the
                     12-lead files)
  --speed MM_S       paper speed, 1 to 1000 mm/s (default: from the
                     calibration pulse, else 25)
  --gain MM_MV       gain, 1 to 1000 mm/mV (default: from the pulse, else 10)
  --page N           the page of a PDF chart (default: 1)
  --jobs N           charts read at a time (default: the cores; the results
                     do not depend on it)
  --quiet            no progress line

Exit status: 0 all charts read, 1 some chart failed (each named on standard
error with the reason; nothing is written for it), 2 wrong command line.
)";

constexpr TOptionRule Options[] = {
    {"--output", true},
    {"--output-dir", true},
    {"--format", true},
    {"--rate", true},
    {"--decimal-separator", true},
    {"--overlay", true},
    {"--report", true},
    {"--overlays", false},
    {"--reports", false},
    {"--layout", true},
    {"--speed", true},
    {"--gain", true},
    {"--page", true},
    {"--jobs", true},
    {"--quiet", false},
};

enum class TSignalFormat { Csv, Wfdb, Leads };

// One chart and where its results go.
struct TChartJob {
    std::string Chart;
    // The signal file, "-" for standard output; for WFDB the record's path
    // without an extension.
    std::string Signals;
    // Set together with OverlayFormat, which RunChart reads without a test whenever there is an
    // overlay path.
    std::optional<std::string> Overlay;
    std::optional<TOverlayFormat> OverlayFormat;
    std::optional<std::string> Report;
};

struct TPlan {
    TExtractOptions Road;
    TDecodeOptions Decode;
    TSignalFormat Format = TSignalFormat::Csv;
    double Rate = 500;
    // Reaches only the limb lead text; the CSV and WFDB writers are not given it.
    char Separator = '.';
    std::vector<TChartJob> Jobs;
    std::optional<std::string> OutputDir;
    unsigned Workers = 1;
    bool Quiet = false;
};

constexpr double DefaultRate = 500;
constexpr double MaxRate = 10000;
// These two bounds serve both the paper speed in mm/s and the gain in mm/mV.
constexpr double MinScale = 1;
constexpr double MaxScale = 1000;

TSignalFormat ParseFormat(const std::string& text)
{
    if (text == "csv")
        return TSignalFormat::Csv;
    if (text == "wfdb")
        return TSignalFormat::Wfdb;
    if (text == "leads")
        return TSignalFormat::Leads;
    UsageError("--format takes csv, wfdb or leads, not '" + text + "'");
}

// For WFDB this is the header's extension only; the samples' ".dat" is added where the files are
// listed and opened.
const char* Extension(TSignalFormat format)
{
    return format == TSignalFormat::Csv ? ".csv" : format == TSignalFormat::Wfdb ? ".hea" : ".txt";
}

// Run while the plan is made, so that an extension that cannot be written stops the command before
// a chart is read.
TOverlayFormat ParseOverlayName(const std::string& path)
{
    const std::optional<TOverlayFormat> format = OverlayFormatOf(path);
    if (!format)
        UsageError("--overlay '" + path + "' needs the extension .png or .bmp");
    return *format;
}

// A WFDB record named by --output: the path without ".hea".
std::string RecordPath(const std::string& output)
{
    if (output == "-")
        UsageError("--format wfdb writes two files, a header and the samples; give --output NAME, not '-'");
    std::filesystem::path path(output);
    // "out/rec.hea" and "out/rec" both give "out/rec". Another extension stays in place, so
    // "out/rec.dat" is refused below for its dot.
    if (path.extension() == ".hea")
        path.replace_extension();
    // Only the last part of the path has to be a record name; the folders before it may contain
    // other characters.
    if (!IsWfdbRecordName(path.filename().string()))
        UsageError("--output '" + output + "': a WFDB record name takes letters, digits and '_' only, at most "
            + std::to_string(MaxWfdbRecordName));
    return path.string();
}

// Each file a job writes, with the option that named it.
std::vector<std::pair<const char*, std::string>> OutputFiles(const TChartJob& job, TSignalFormat format)
{
    // The option name travels with each path so that a usage error can point at the option to
    // change. Both files of a record carry "--output", the option they come from.
    std::vector<std::pair<const char*, std::string>> files;
    if (format == TSignalFormat::Wfdb) {
        files.emplace_back("--output", job.Signals + ".hea");
        files.emplace_back("--output", job.Signals + ".dat");
    } else {
        files.emplace_back("--output", job.Signals);
    }
    if (job.Overlay)
        files.emplace_back("--overlay", *job.Overlay);
    if (job.Report)
        files.emplace_back("--report", *job.Report);
    return files;
}

// No output may overwrite a chart of the run, and no two outputs of a chart
// may be one file, nor more than one go to standard output.
void CheckOutputs(const std::vector<TChartJob>& jobs, TSignalFormat format)
{
    TInputFiles inputs;
    for (const TChartJob& job : jobs)
        inputs.Add(job.Chart);
    // Outputs are compared within one chart here; names that clash between charts are the business
    // of CheckOwnNames in PlaceInFolder.
    for (const TChartJob& job : jobs) {
        const auto files = OutputFiles(job, format);
        size_t standardOutput = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            const auto& [option, path] = files[i];
            inputs.CheckOutput(option, path);
            // Adds 1 for each "-", so "--output - --report -" reaches 2 and is refused after the
            // loop.
            standardOutput += path == "-";
            // Each output is compared with those before it, which covers each pair once.
            for (size_t k = 0; k < i; ++k) {
                const auto identity = IdentityOf(path);
                // Both comparisons are needed: equal spellings catch files that do not exist yet
                // and so have no identity, while identity catches one existing file under two
                // spellings or links. "-" is left out because it is counted instead.
                if (path != "-" && (files[k].second == path || (identity && identity == IdentityOf(files[k].second))))
                    UsageError(std::string(files[k].first) + " and " + option + " name the same file '" + path + "'");
            }
        }
        if (standardOutput > 1)
            UsageError("only one output can go to standard output ('-')");
    }
}

// Fills in the paths of each job from its chart's name. Relies on the format being settled
// already, since that decides the extension and whether the name has to become a record name.
void PlaceInFolder(TPlan& plan, const std::string& dir, bool overlays, bool reports)
{
    std::vector<std::string> charts, names;
    for (const TChartJob& job : plan.Jobs) {
        const std::string stem = ChartStem(job.Chart);
        charts.push_back(job.Chart);
        // The conversion to a record name comes before the check for shared names, so charts whose
        // names become equal only by converting are caught as well.
        names.push_back((plan.Format == TSignalFormat::Wfdb ? ToWfdbRecordName(stem) : stem) + Extension(plan.Format));
    }
    CheckOwnNames(charts, names);
    const std::filesystem::path folder(dir);
    for (size_t i = 0; i < plan.Jobs.size(); ++i) {
        TChartJob& job = plan.Jobs[i];
        // Taken from the finished name, so the overlay and report of a WFDB chart carry the
        // record's converted name. Only the last extension goes: "v1.2.csv" gives "v1.2", and with
        // it "v1.2.overlay.png".
        const std::string stem = std::filesystem::path(names[i]).stem().string();
        // A record's path is kept bare, because RunChart and OutputFiles add ".dat" and ".hea" to
        // it themselves.
        job.Signals = (folder / (plan.Format == TSignalFormat::Wfdb ? stem : names[i])).string();
        if (overlays) {
            job.Overlay = (folder / (stem + ".overlay.png")).string();
            job.OverlayFormat = TOverlayFormat::Png;
        }
        if (reports)
            job.Report = (folder / (stem + ".report.json")).string();
    }
}

// Reads the single options first, then refuses combinations that clash, and only then fills in the
// jobs. The later steps lean on those refusals, for instance when they touch the first job alone.
TPlan MakePlan(const TParsedArgs& args)
{
    TPlan plan;
    const std::vector<std::string>& charts = args.Positionals;
    if (charts.empty())
        UsageError("extract needs at least one chart file");
    if (const std::string* v = args.Value("--format"))
        plan.Format = ParseFormat(*v);
    plan.Rate = args.Has("--rate") ? NumberOption("--rate", *args.Value("--rate"), 1, MaxRate) : DefaultRate;
    plan.Separator = DecimalSeparatorOption(args);
    if (const std::string* v = args.Value("--layout"))
        plan.Road.Layout = LayoutOption(*v);
    if (const std::string* v = args.Value("--speed"))
        plan.Road.SpeedMmPerS = NumberOption("--speed", *v, MinScale, MaxScale);
    if (const std::string* v = args.Value("--gain"))
        plan.Road.GainMmPerMv = NumberOption("--gain", *v, MinScale, MaxScale);
    if (const std::string* v = args.Value("--page"))
        plan.Decode.Page = int(IntegerOption("--page", *v, 1, 100000));
    plan.Workers = WorkersOption(args, charts.size());
    plan.Quiet = args.Has("--quiet");

    const std::string* output = args.Value("--output");
    const std::string* outputDir = args.Value("--output-dir");
    const std::string* overlay = args.Value("--overlay");
    const std::string* report = args.Value("--report");
    const bool overlays = args.Has("--overlays"), reports = args.Has("--reports");
    if (output && outputDir)
        UsageError("--output and --output-dir exclude each other");
    // Holds for every format here, as each run writes signals; without a folder they would have
    // only one place to go.
    if (charts.size() > 1 && !outputDir)
        UsageError("several charts need --output-dir");
    if (charts.size() > 1 && (overlay || report))
        UsageError(std::string(overlay ? "--overlay" : "--report") + " takes one chart; use --"
            + (overlay ? "overlays" : "reports") + " with --output-dir for several");
    // The plural options take their file names from the chart, so they mean nothing without a
    // folder to put them in.
    if ((overlays || reports) && !outputDir)
        UsageError(std::string(overlays ? "--overlays" : "--reports") + " writes into --output-dir, which is not given");
    if ((overlay && overlays) || (report && reports))
        UsageError(overlay && overlays ? "--overlay and --overlays exclude each other"
                                       : "--report and --reports exclude each other");
    if (std::count(charts.begin(), charts.end(), "-") > 1)
        UsageError("standard input ('-') can be one chart only");

    // Every job starts with standard output for its signals and no overlay or report; the branches
    // below replace what the options ask for.
    for (const std::string& chart : charts)
        plan.Jobs.push_back({chart, "-", std::nullopt, std::nullopt, std::nullopt});
    if (outputDir) {
        if (outputDir->empty())
            UsageError("--output-dir needs a folder name");
        plan.OutputDir = *outputDir;
        PlaceInFolder(plan, *outputDir, overlays, reports);
    } else if (plan.Format == TSignalFormat::Wfdb) {
        // The default "-" will not do for a record, because one stream cannot hold its two files.
        if (!output)
            UsageError("--format wfdb writes two files, a header and the samples; give --output NAME or --output-dir");
        plan.Jobs[0].Signals = RecordPath(*output);
    } else if (output) {
        plan.Jobs[0].Signals = *output;
    }
    if (overlay) {
        // Only the first job is set, since --overlay with several charts was refused above. With
        // --output-dir and one chart, the overlay still goes to the path given here, not into the
        // folder.
        plan.Jobs[0].OverlayFormat = ParseOverlayName(*overlay);
        plan.Jobs[0].Overlay = *overlay;
    }
    if (report)
        plan.Jobs[0].Report = *report;
    // Has to be last, when the folder, record, overlay and report paths have their final form.
    CheckOutputs(plan.Jobs, plan.Format);
    return plan;
}

// The sink keeps a reference, so the file must stay alive and in place for as long as the sink is
// used.
TByteSink SinkOf(TOutputFile& file)
{
    return [&file](std::string_view bytes) { file.Write(bytes); };
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    // The steady clock does not jump when the system time is changed, so a duration cannot come
    // out negative.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One chart read, then its outputs. Every output is opened before any is
// written and all are committed at the end, so a failure anywhere leaves no
// file of the chart behind (standard output excepted, once written to).
void RunChart(const TChartJob& job, const TPlan& plan)
{
    const auto start = std::chrono::steady_clock::now();
    TBitmap chart;
    {
        // The bytes live only in this block and are freed before the extraction starts.
        const std::vector<uint8_t> bytes = ReadInput(job.Chart, MaxChartFileBytes);
        chart = DecodeImage(bytes.data(), bytes.size(), plan.Decode);
    }
    const double decodeMs = MsSince(start);
    TExtraction extraction = ExtractLeads(chart, plan.Road);
    // The extraction starts from a decoded picture and cannot time this step itself, so it is put
    // in front here. The time includes reading the input, as the clock starts before ReadInput.
    extraction.Steps.insert(extraction.Steps.begin(), {"decode", decodeMs});

    std::vector<uint8_t> overlay;
    // Drawn and encoded while the chart is still held and before an output is opened, so a failure
    // here has no file to undo.
    if (job.Overlay)
        overlay = EncodeOverlay(DrawOverlay(chart, extraction), *job.OverlayFormat);
    // Nothing below needs the chart, so its picture is given up before the signal table is built.
    chart = TBitmap();
    TSignalTable table(extraction, plan.Rate);

    // Filled completely before a reference into it is taken: a later push_back could move the
    // files and leave signals and its sink pointing at freed memory.
    std::vector<TOutputFile> files;
    const bool wfdb = plan.Format == TSignalFormat::Wfdb;
    files.push_back(OpenOutput(wfdb ? job.Signals + ".dat" : job.Signals));
    if (wfdb)
        files.push_back(OpenOutput(job.Signals + ".hea"));
    if (job.Overlay)
        files.push_back(OpenOutput(*job.Overlay));
    if (job.Report)
        files.push_back(OpenOutput(*job.Report));

    // Walks the files in the order they were opened, under the same conditions. A WFDB run with a
    // report but no overlay has the samples at 0, the header at 1 and the report at 2; a new
    // output has to be added in both places.
    size_t next = 0;
    TOutputFile& signals = files[next++];
    switch (plan.Format) {
    case TSignalFormat::Csv:
        WriteSignalCsv(table, SinkOf(signals));
        break;
    case TSignalFormat::Leads:
        WriteLimbLeadText(table, plan.Separator, SinkOf(signals));
        break;
    case TSignalFormat::Wfdb: {
        // The record is named without its folder: "out/rec" gives "rec".
        const std::string record = std::filesystem::path(job.Signals).filename().string();
        // The samples go through the sink into the first file while the call runs; the text it
        // returns becomes the header, the second file.
        files[next++].Write(WriteWfdbRecord(table, record, SinkOf(signals)));
        break;
    }
    }
    if (job.Overlay)
        files[next++].Write(std::string_view(reinterpret_cast<const char*>(overlay.data()), overlay.size()));
    if (job.Report)
        files[next++].Write(ExtractReportJson(extraction, ExtractionAxis(extraction), job.Chart));
    for (TOutputFile& file : files)
        file.Commit();
}

int RunExtract(std::span<const std::string> args)
{
    const std::optional<TParsedArgs> command = ParseCommandArgs(args, Options, Usage);
    if (!command)
        return ExitOk;
    const TPlan plan = MakePlan(*command);
    // Made only once the plan has passed its checks; if it cannot be made, no chart is tried.
    if (plan.OutputDir && !MakeOutputFolder(*plan.OutputDir))
        return ExitFailed;
    // RunBatch gets the charts' names and the lambda gets an index; both lists are in command-line
    // order, so the index means the same chart in each.
    const bool ok = RunBatch(command->Positionals, plan.Workers, plan.Quiet,
        [&](size_t i) { RunChart(plan.Jobs[i], plan); });
    return ok ? ExitOk : ExitFailed;
}

} // namespace

// The extern declaration in the included header gives this constant external linkage, so that
// other files can refer to it.
const TCliCommand ExtractCommand = {
    "extract", "read the 12 leads of chart pictures into CSV, WFDB or lead text", Usage, RunExtract};
