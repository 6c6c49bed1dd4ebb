/*
 * Writes a lead table as an animated GIF by running the window's animation on a manual timer,
 * ticked once per frame in a loop. RunAnimate turns the arguments into a plan, loads the table,
 * and checks the start row and the outputs before it creates a folder or writes a frame. That
 * order matters: the row count gives the default number of frames, and the number of frames
 * decides which bitmap names could hit the input. Bad arguments leave as EUsage, while failures in
 * loading or writing are reported and become the exit status.
 */
#include "UCliAnimate.h"

#include "UBmpFile.h"
#include "UCliLeads.h"
#include "UCliProgress.h"
#include "UData.h"
#include "UEKG.h"
#include "UGifWriter.h"
#include "UImage.h"
#include "UText.h"
#include "UTimer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
#include <unistd.h>

namespace {

const char* const Usage = R"(Usage: tavellin-cli animate FILE --output OUT.gif [options]

Loads a lead text file as the window's Open with the text filter does and
plays it as the page "Анимация" does: laid out on an image of the given
size, one frame per tick, each showing the next row (after the last row the
first again). The frames are written as an animated GIF, 60 ms a frame,
looping forever.

Options:
  --output OUT.gif     the animation; '-' is standard output
  --size WxH           the image's client size (default: 400x300; each
                       side at most 4096)
  --frames N           frames to write (default: one round of the table,
                       as many as it has rows, at least one; at most
                       1000000, one round of the largest table)
  --start-row R        the row shown before the first frame, as after the
                       animation stopped there (default: 0, as after New);
                       the first frame shows the row after it
  --frames-dir DIR     also write each frame as a Windows bitmap:
                       DIR/frame-0001.bmp, DIR/frame-0002.bmp, ...
  --decimal-separator C  the decimal symbol (default: the locale's)
)";

// ParseArgs refuses an option that is not listed here, so each name that MakePlan looks up needs
// an entry; true means that it takes a value.
constexpr TOptionRule Options[] = {
    {"--output", true},
    {"--size", true},
    {"--frames", true},
    {"--start-row", true},
    {"--frames-dir", true},
    {"--decimal-separator", true},
};

constexpr uint16_t FrameDelay = 6; // hundredths of a second: the timer's 60 ms
// A frame of 4096 x 4096 takes 64 MiB, which the animator, the image and
// the GIF writer each hold a few of; no screen shows a larger figure.
constexpr int32_t MaxSide = 4096;
constexpr int64_t ProgressFromFrames = 500; // shorter exports end before a line would help

// Every colour a frame of the animator can hold.
const std::vector<TColor> FramePalette = {clWhite, clBlue, clRed, clGreen};

struct TSize {
    int32_t Width = 400;
    int32_t Height = 300;
};

// The arguments after the checks that need no table. Whether StartRow lies inside the table is
// settled later, in RunAnimate.
struct TPlan {
    std::string File;
    std::string Output;
    TSize Size;
    std::optional<int64_t> Frames; // none: one round of the table
    int64_t StartRow = 0;
    std::optional<std::string> FramesDir;
    char Separator = '.';
};

TSize ParseSize(const std::string& text)
{
    // from_chars takes no leading blank or plus sign, and comparing ptr with the end refuses
    // trailing text, so each side has to be digits throughout.
    auto side = [](std::string_view part, int32_t& value) {
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        return !part.empty() && ec == std::errc() && ptr == part.data() + part.size() && value >= 1 && value <= MaxSide;
    };
    const size_t x = text.find('x');
    TSize size;
    // The test for npos has to come first: npos + 1 wraps to 0, and the whole text would be read
    // as the height. The split is at the first x, so "400x300x2" fails on "300x2".
    if (x == std::string::npos || !side(std::string_view(text).substr(0, x), size.Width)
        || !side(std::string_view(text).substr(x + 1), size.Height))
        UsageError("--size takes WIDTHxHEIGHT, each from 1 to " + std::to_string(MaxSide) + ", not '" + text + "'");
    return size;
}

TPlan MakePlan(const TParsedArgs& args)
{
    if (args.Positionals.size() != 1)
        UsageError("needs one lead text file");
    const std::string* output = args.Value("--output");
    if (!output)
        UsageError("needs --output OUT.gif");
    TPlan plan;
    plan.File = args.Positionals[0];
    plan.Output = *output;
    if (const std::string* v = args.Value("--size"))
        plan.Size = ParseSize(*v);
    // Stays unset without the option, because the default needs the row count and the table is not
    // loaded yet.
    if (const std::string* v = args.Value("--frames"))
        plan.Frames = IntegerOption("--frames", *v, 1, int64_t(MaxLeadRows));
    // The limit is one below INT32_MAX, so the cast to int32_t in Animate keeps the value and the
    // number of the row after it fits as well.
    if (const std::string* v = args.Value("--start-row"))
        plan.StartRow = IntegerOption("--start-row", *v, 0, INT32_MAX - 1);
    if (const std::string* v = args.Value("--frames-dir")) {
        if (v->empty())
            UsageError("--frames-dir needs a folder name");
        plan.FramesDir = *v;
    }
    plan.Separator = DecimalSeparatorOption(args);
    return plan;
}

// Pads to four digits but does not cut longer numbers: 7 gives frame-0007.bmp and 12345 gives
// frame-12345.bmp. Even the longest 64-bit number needs only 6 + 20 + 4 characters and the
// terminator, 31 of the 32 bytes.
std::string FrameFileName(const std::string& dir, int64_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04lld.bmp", static_cast<long long>(number));
    return (std::filesystem::path(dir) / name).string();
}

// Neither the GIF nor a frame bitmap may overwrite the lead file. A frame
// could only do so under the name of its number, which the file's name
// gives, if any; the name made from it is compared by identity.
void CheckOutputs(const TPlan& plan, int64_t frames)
{
    TInputFiles inputs;
    inputs.Add(plan.File);
    inputs.CheckOutput("--output", plan.Output);
    long long number = 0;
    const std::string name = std::filesystem::path(plan.File).filename().string();
    // sscanf returns 1 once the number is read, whatever follows it, so a match is only a
    // candidate. For frame-12.bmp the name to compare is frame-0012.bmp, the one that frame 12
    // would be written to.
    if (plan.FramesDir && std::sscanf(name.c_str(), "frame-%lld.bmp", &number) == 1 && number >= 1 && number <= frames)
        inputs.CheckOutput("--frames-dir", FrameFileName(*plan.FramesDir, number));
}

// The Run command on the image, then a tick per frame; each frame is the
// bitmap that the tick's Paint drew.
void Animate(const TPlan& plan, TData& data, int64_t frames)
{
    // Declared before ekg, which is started on it, so that the image is destroyed after it.
    TImageControl image("ImgAnim");
    image.SetClientSize(plan.Size.Width, plan.Size.Height);
    TEKG ekg(data, std::make_unique<TManualTimer>());
    ekg.Start(image);
    // With --start-row 4 the first frame shows row 5, since the tick comes before the frame is
    // taken.
    ekg.Frame = int32_t(plan.StartRow);

    TOutputFile out = OpenOutput(plan.Output);
    // The writer's callback holds a reference to out, which therefore has to be declared first and
    // outlive it.
    TGifWriter gif(plan.Size.Width, plan.Size.Height, FramePalette, FrameDelay,
        [&out](std::string_view bytes) { out.Write(bytes); });
    TBatchReport progress(size_t(frames), frames >= ProgressFromFrames && ::isatty(STDERR_FILENO), "frames");
    for (int64_t i = 1; i <= frames; ++i) {
        ekg.Tick();
        gif.AddFrame(ekg.BackBitmap);
        if (plan.FramesDir)
            SaveBitmapFile(ekg.BackBitmap, FrameFileName(*plan.FramesDir, i));
        progress.ChartDone();
    }
    // Finish comes before Commit so that any bytes it still passes on are part of the output. An
    // exception in the loop skips both, though frame bitmaps saved by then remain.
    gif.Finish();
    out.Commit();
}

int RunAnimate(std::span<const std::string> args)
{
    const std::optional<TParsedArgs> command = ParseCommandArgs(args, Options, Usage);
    if (!command)
        return ExitOk;
    const TParsedArgs& parsed = *command;
    const TPlan plan = MakePlan(parsed);
    // Has to be set before the table is opened, because its numbers are read with this symbol.
    SetDecimalSeparator(plan.Separator);
    TData data;
    try {
        OpenLeadTable(plan.File, data);
    } catch (const std::exception& e) {
        return ReportFailure(plan.File, e);
    }
    const int64_t rows = int64_t(data.Values.size());
    // A table of 10 rows allows 0 to 9. Start row 0 passes even for an empty table, for which the
    // next step still plans one frame.
    if (plan.StartRow > 0 && plan.StartRow >= rows)
        UsageError("--start-row " + std::to_string(plan.StartRow) + " is past the last row of '" + plan.File + "' ("
            + std::to_string(rows) + " rows)");
    const int64_t frames = plan.Frames.value_or(std::max<int64_t>(rows, 1));
    // Runs before the folder is made, so a refused command leaves no new folder behind.
    CheckOutputs(plan, frames);
    if (plan.FramesDir) {
        std::error_code ec;
        std::filesystem::create_directories(*plan.FramesDir, ec);
        if (ec) {
            std::fprintf(stderr, "%s: %s\n", plan.FramesDir->c_str(), ec.message().c_str());
            return ExitFailed;
        }
    }
    try {
        Animate(plan, data, frames);
    } catch (const std::exception& e) {
        return ReportFailure(plan.File, e);
    }
    return ExitOk;
}

} // namespace

// A const object at namespace scope is local to its file by default; the extern declaration in the
// header is what lets the command table refer to it.
const TCliCommand AnimateCommand = {
    "animate", "write the hexaxial animation of a lead table as a GIF", Usage, RunAnimate};
