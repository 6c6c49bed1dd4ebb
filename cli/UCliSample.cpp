#include "UCliSample.h"

#include "UBmpFile.h"
#include "UJpegWriter.h"
#include "USampleChart.h"

#include <cstdio>
#include <exception>

namespace {

const char* const Usage = R"(Usage: tavellin-cli sample OUT.bmp [options]

Draws a synthetic ECG chart: cream paper, a red millimetre grid with
heavier 5 mm lines, strips of black traces and blue lead names. The same
options always give the same file. OUT '-' is standard output.

Options:
  --width W    width in pixels (default: 3508, A4 landscape at 300 dpi)
  --height H   height in pixels (default: 2480)
  --strips N   trace strips (default: 4)
  --seed S     seed of the rhythm and the noise (default: 1)
  --jpeg       write a JPEG (quality 90) instead of a bitmap
)";

constexpr TOptionRule Options[] = {
    {"--width", true}, {"--height", true}, {"--strips", true}, {"--seed", true}, {"--jpeg", false},
};

constexpr int JpegQuality = 90;
constexpr int32_t MinSide = 16;
constexpr int32_t MaxSide = 65535;

TSampleSettings MakeSettings(const TParsedArgs& args)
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
    if (settings.Height / settings.Strips < MinStripHeight)
        UsageError("--strips " + std::to_string(settings.Strips) + " leaves strips under " + std::to_string(MinStripHeight)
            + " pixels high");
    return settings;
}

int RunSample(std::span<const std::string> args)
{
    const std::optional<TParsedArgs> command = ParseCommandArgs(args, Options, Usage);
    if (!command)
        return ExitOk;
    const TParsedArgs& parsed = *command;
    if (parsed.Positionals.size() != 1)
        UsageError("sample needs exactly one output file");
    const std::string& out = parsed.Positionals[0];
    const TSampleSettings settings = MakeSettings(parsed);
    try {
        const TBitmap chart = MakeSampleChart(settings);
        const std::vector<uint8_t> bytes = parsed.Has("--jpeg") ? EncodeJpeg(chart, JpegQuality) : EncodeBitmap(chart);
        WriteOutput(out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", out.c_str(), e.what());
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace

const TCliCommand SampleCommand = {"sample", "draw a synthetic ECG chart", Usage, RunSample};
