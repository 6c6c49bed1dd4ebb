/*
 * Draws a synthetic chart along one of two routes and writes it as an image. The presence of
 * --layout picks the route: the strips chart or the 12-lead chart, each with its own settings
 * function and its own options, and an option of the other route is a usage error. The picture is
 * drawn and encoded in memory, and so is the CSV of the true signals if it is asked for. Only then
 * are the output files opened, written and committed, in that order.
 */
#include "UCliSample.h"

#include "UBmpFile.h"
#include "UCliLayout.h"
#include "UJpegWriter.h"
#include "ULeadChart.h"
#include "UPngWriter.h"
#include "USampleChart.h"
#include "USignalCsv.h"
#include "USignalTable.h"

#include <cstdio>
#include <exception>

namespace {

const char* const Usage = R"(Usage: tavellin-cli sample OUT [options]

Draws a synthetic ECG chart from known signals; the same options always
give the same file. OUT '-' is standard output. A Windows bitmap unless
--jpeg or --png is given.

Without --layout, a chart for `digitize`: cream paper, a red millimetre
grid with heavier 5 mm lines, strips of black traces and blue lead names.
  --width W    width in pixels (default: 3508, A4 landscape at 300 dpi)
  --height H   height in pixels (default: 2480)
  --strips N   trace strips (default: 4)

With --layout, a 12-lead chart for `extract`, as electrocardiographs print
it: letter paper in landscape (larger where the rows, gain or speed need),
a 10 s record in rows of panels and rhythm strips, a 1 mV calibration
pulse at the start of each row and the lead names beside the traces.
  --layout L   3x4, 3x4+1, 3x4+2, 3x4+3, 3x5, 6x2, 6x2+1, 6x1, 12x1 or
               12x1+1 (panel rows x columns + rhythm strips); the columns
               show 0-2.5, 2.5-5, 5-7.5 and 7.5-10 s, or 0-5 and 5-10 s;
               3x5's five show 2 s each, the fifth V4R, V8 and V9
  --dpi N      resolution, 50 to 600 (default: 200)
  --speed MM_S paper speed, 5 to 50 mm/s (default: 25; the sheet grows wider)
  --gain MM_MV gain, 1 to 40 mm/mV (default: 10; the rows grow apart)
  --turn DEG   the sheet turned anticlockwise, -15 to 15 degrees (default: 0)
  --noise N    scanner noise: each colour moves by up to N, 0 to 120
  --pen MM     width of the pen, 0.05 to 1 mm (default: 0.3)
  --ink SHARE  darkness of the ink, 0.1 to 1 (default: 1; less: a faint print)
  --no-grid, --no-pulse, --no-names  leave that out
  --truth FILE the drawn signals as `extract` writes its CSV (500 Hz, a
               lead from its rhythm strip where it has one)

Both:
  --seed S     seed of the rhythm and the noise (default: 1)
  --jpeg       write a JPEG (quality 90)
  --png        write a PNG
)";

// The second field tells whether the option takes a value: --noise is followed by a number, --jpeg
// stands alone.
constexpr TOptionRule Options[] = {
    {"--width", true}, {"--height", true}, {"--strips", true}, {"--seed", true}, {"--jpeg", false},
    {"--png", false}, {"--layout", true}, {"--dpi", true}, {"--speed", true}, {"--gain", true},
    {"--turn", true}, {"--noise", true}, {"--no-grid", false}, {"--no-pulse", false}, {"--no-names", false},
    {"--truth", true}, {"--pen", true}, {"--ink", true},
};

constexpr int JpegQuality = 90;
constexpr int32_t MinSide = 16;
// The largest side that the 16-bit size fields of a JPEG can hold.
constexpr int32_t MaxSide = 65535;
constexpr double TruthRateHz = 500;

// Options that are not given keep the defaults of TSampleSettings. The height must be read before
// the strips, whose upper limit is worked out from it.
TSampleSettings StripSettings(const TParsedArgs& args)
{
    TSampleSettings settings;
    if (const std::string* v = args.Value("--width"))
        settings.Width = int32_t(IntegerOption("--width", *v, MinSide, MaxSide));
    if (const std::string* v = args.Value("--height"))
        settings.Height = int32_t(IntegerOption("--height", *v, MinSide, MaxSide));
    if (const std::string* v = args.Value("--strips"))
        settings.Strips = int32_t(IntegerOption("--strips", *v, 1, settings.Height / MinStripHeight));
    if (const std::string* v = args.Value("--seed"))
        settings.Seed = UnsignedOption("--seed", *v);
    // The range above binds only a given --strips. This test also covers the default count under a
    // small --height: 16 pixels over four strips leave 4 for each.
    if (settings.Height / settings.Strips < MinStripHeight)
        UsageError("--strips " + std::to_string(settings.Strips) + " leaves strips under " + std::to_string(MinStripHeight)
            + " pixels high");
    return settings;
}

// Needs --layout among the arguments; RunSample calls it only then. The ranges given here are the
// ones the usage text promises, so a change to one needs the other.
TLeadChartSettings LeadSettings(const TParsedArgs& args)
{
    for (const char* strips : {"--width", "--height", "--strips"})
        if (args.Has(strips))
            UsageError(std::string(strips) + " draws the strips chart; a chart with --layout takes --dpi");
    TLeadChartSettings s;
    // Value is dereferenced without a test, which holds because the caller has already found
    // --layout, an option that takes a value.
    s.Layout = LayoutOption(*args.Value("--layout"));
    if (const std::string* v = args.Value("--dpi"))
        s.Dpi = NumberOption("--dpi", *v, 50, 600);
    if (const std::string* v = args.Value("--speed"))
        s.SpeedMmPerS = NumberOption("--speed", *v, 5, 50);
    if (const std::string* v = args.Value("--gain"))
        s.GainMmPerMv = NumberOption("--gain", *v, 1, 40);
    if (const std::string* v = args.Value("--turn"))
        s.TurnDegrees = NumberOption("--turn", *v, -15, 15);
    if (const std::string* v = args.Value("--noise"))
        s.Noise = int(IntegerOption("--noise", *v, 0, 120));
    if (const std::string* v = args.Value("--pen"))
        s.PenMm = NumberOption("--pen", *v, 0.05, 1);
    if (const std::string* v = args.Value("--ink"))
        s.InkDarkness = NumberOption("--ink", *v, 0.1, 1);
    if (const std::string* v = args.Value("--seed"))
        s.Seed = UnsignedOption("--seed", *v);
    // These three parts are drawn unless switched off, so the presence of the option is negated.
    s.Grid = !args.Has("--no-grid");
    s.Pulse = !args.Has("--no-pulse");
    s.Names = !args.Has("--no-names");
    return s;
}

// A view of the same memory, not a copy: the vector must outlive it and keep its size while it is
// in use.
std::string_view Bytes(const std::vector<uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

int RunSample(std::span<const std::string> args)
{
    const std::optional<TParsedArgs> command = ParseCommandArgs(args, Options, Usage);
    if (!command)
        return ExitOk;
    const TParsedArgs& parsed = *command;
    if (parsed.Positionals.size() != 1)
        UsageError("sample needs exactly one output file");
    if (parsed.Has("--jpeg") && parsed.Has("--png"))
        UsageError("--jpeg and --png exclude each other");
    const bool lead = parsed.Has("--layout");
    // --seed, --jpeg and --png are not listed because both charts take them. A new option for the
    // 12-lead chart belongs here as well as in Options, or a strips chart would ignore it without
    // a word.
    for (const char* option : {"--dpi", "--speed", "--gain", "--turn", "--noise", "--pen", "--ink", "--no-grid", "--no-pulse", "--no-names", "--truth"})
        if (!lead && parsed.Has(option))
            UsageError(std::string(option) + " draws a 12-lead chart and needs --layout");
    const std::string& out = parsed.Positionals[0];
    const std::string* truth = parsed.Value("--truth");
    // The chart and the CSV would go to one destination. The names are compared as text, so '-'
    // given for both is refused too.
    if (truth && *truth == out)
        UsageError("--truth and the chart name the same file '" + *truth + "'");

    // Only the chosen route reads its options; the other settings object stays at its defaults and
    // is not used. Both are built before the try block, so a wrong option is not reported as a
    // failure of the output file.
    const TSampleSettings strips = lead ? TSampleSettings{} : StripSettings(parsed);
    const TLeadChartSettings leads = lead ? LeadSettings(parsed) : TLeadChartSettings{};
    try {
        TBitmap chart;
        std::string truthCsv;
        if (lead) {
            // The same signals object serves the drawing and the CSV, so the truth describes the
            // very heartbeat in the picture.
            const THeartSignals signals(leads.Seed);
            TLeadChart drawn = DrawLeadChart(leads, signals);
            // Only the picture is moved out. The rest of drawn is still needed for TrueLeads
            // below, which must therefore not rely on the picture.
            chart = std::move(drawn.Picture);
            if (truth) {
                // The last argument is one and a half sample periods: 1.5 / 500 = 0.003 s, where
                // neighbouring samples are 1 / 500 = 0.002 s apart.
                TSignalTable table(drawn.TrueLeads(signals, TruthRateHz), TruthRateHz, 1.5 / TruthRateHz);
                WriteSignalCsv(table, [&](std::string_view piece) { truthCsv += piece; });
            }
        } else {
            chart = MakeSampleChart(strips);
        }
        // Encoding comes before any file is opened, so an error here touches no output. The order
        // of the two tests does not matter, as --jpeg and --png together were refused above.
        const std::vector<uint8_t> bytes = parsed.Has("--jpeg") ? EncodeJpeg(chart, JpegQuality)
            : parsed.Has("--png")                              ? EncodePng(chart)
                                                               : EncodeBitmap(chart);
        // Both files are opened before either is written, so that a failure
        // leaves neither behind.
        std::vector<TOutputFile> files;
        // The order of opening fixes the indices used below: the chart is files[0], and files[1]
        // exists only with --truth.
        files.push_back(OpenOutput(out));
        if (truth)
            files.push_back(OpenOutput(*truth));
        files[0].Write(Bytes(bytes));
        if (truth)
            files[1].Write(truthCsv);
        // Reached only when both writes have returned, so a write that raises leaves neither file
        // committed.
        for (TOutputFile& file : files)
            file.Commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", out.c_str(), e.what());
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace

// A const object is private to its source file by default; the extern declaration in the header is
// what lets other files link to this one.
const TCliCommand SampleCommand = {"sample", "draw a synthetic ECG chart (for digitize, or with --layout for extract)", Usage, RunSample};
