// tavellin-cli leads and animate run as processes: the grid text and the
// GIF frames compared with what the window's classes give in-process.

#include "CliProcess.h"
#include "Colours.h"
#include "LeadText.h"
#include "SyntheticEcg.h"
#include "TempFolder.h"

#include "UBmpFile.h"
#include "UData.h"
#include "UEKG.h"
#include "UFileIO.h"
#include "UImage.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The expected output is compared byte for byte, so the tabs and the final newline here are part
// of what the tool has to print.
const std::string Header = "NN\tI\tII\tIII\taVR\taVL\taVF\n";
// A table of a few rows holds no QRS complex to take an axis from.
const std::string NoAxis = "Axis\t\tне определена\n";

// GoogleTest builds a new fixture object for each test, so Dir belongs to one test alone. Cases
// looped inside a single test share it, and a file name reused there meets what the previous case
// left behind.
class LeadsAnimateTest : public testing::Test {
protected:

    TCliRun Run(const std::vector<std::string>& args) { return RunTool(args, Dir); }

    // Returns the full path, so that a call can stand directly inside an argument list.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (Dir / name).string();
        WriteFileReplacing(path, bytes);
        return path;
    }

    std::string Path(const std::string& name) const { return (Dir / name).string(); }

    TTempFolder Dir;
};

TEST_F(LeadsAnimateTest, LeadsPrintsTheGridRowsAndTheValueRange)
{
    struct TCase {
        const char* Name;
        std::string Text;
        const char* Separator; // nullptr: the locale's, "." in the C locale
        std::string Expected;
    };
    // The rows show how short input is filled up. An empty line still counts as a row and holds
    // six zeros, so "1, empty, 2" prints rows 1 to 3. The filled-in zeros also enter the range: in
    // the negative case the values read run from -6 to -0.5, yet MaxValue is 0 because the second
    // line gives only two of six columns. With no rows the range keeps 1E50 and -1E50, a minimum
    // above its maximum.
    const TCase cases[] = {
        {"empty file: the collapsed row is not shown", "", nullptr, Header + "MinValue\t1E50\nMaxValue\t-1E50\n" + NoAxis},
        {"one line without ending", "1\t2\t3\t4\t5\t6", nullptr,
            Header + "1\t1\t2\t3\t4\t5\t6\nMinValue\t1\nMaxValue\t6\n" + NoAxis},
        {"1, an empty line, 2", "1\r\n\r\n2\r\n", nullptr,
            Header + "1\t1\t0\t0\t0\t0\t0\n2\t0\t0\t0\t0\t0\t0\n3\t2\t0\t0\t0\t0\t0\nMinValue\t0\nMaxValue\t2\n" + NoAxis},
        {"negative values and a short line", "-1\t-2\t-3\t-4\t-5\t-6\n-0.5\t-1.5\n", ".",
            Header + "1\t-1\t-2\t-3\t-4\t-5\t-6\n2\t-0.5\t-1.5\t0\t0\t0\t0\nMinValue\t-6\nMaxValue\t0\n" + NoAxis},
        {"a comma as the decimal symbol", "2,5E-5\t12,5\t1E15\t-0,125\n", ",",
            Header + "1\t2,5E-5\t12,5\t1E15\t-0,125\t0\t0\nMinValue\t-0,125\nMaxValue\t1E15\n" + NoAxis},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args = {"leads", Write("leads.txt", c.Text)};
        // A null Separator leaves the option out altogether, so those cases exercise the default
        // and not an explicit ".".
        if (c.Separator)
            args.insert(args.end(), {"--decimal-separator", c.Separator});
        const TCliRun run = Run(args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out, c.Expected);
    }
}

// After the grid and the value range, the axis of the table's beats at the
// rate given (500 Hz without one).
TEST_F(LeadsAnimateTest, LeadsEndsWithTheAxisAtTheTablesRate)
{
    struct TCase {
        double Axis, Rate;
        std::vector<std::string> Options;
        std::string Expected;
    };
    // The first case passes no option and so relies on the default rate. The other two cover both
    // spellings, "--rate 100" as two arguments and "--rate=250" as one.
    const TCase cases[] = {
        {60, 500, {}, "Axis\t+60\tнормальная\n"},
        {-60, 100, {"--rate", "100"}, "Axis\t-60\tотклонение влево\n"},
        {150, 250, {"--rate=250"}, "Axis\t+150\tотклонение вправо\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        TSyntheticEcg ecg;
        ecg.AxisDegrees = c.Axis;
        ecg.RateHz = c.Rate;
        ecg.NoiseMv = 0.005;
        std::vector<std::string> args = {"leads", Write("ecg.txt", LeadTextOf(SyntheticLimbLeads(ecg))), "--decimal-separator", "."};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TCliRun run = Run(args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        // The leading newline ties the match to the start of a line. maxLine is therefore the end
        // of the line before MaxValue, and the next search has to begin at maxLine + 1 to reach
        // the end of the MaxValue line itself. One past that is the first character of the axis
        // line.
        const size_t maxLine = run.Out.rfind("\nMaxValue\t");
        ASSERT_NE(maxLine, std::string::npos);
        const size_t axisLine = run.Out.find('\n', maxLine + 1) + 1;
        // The substring runs to the end of the output, so anything printed after the axis line
        // fails the comparison too.
        EXPECT_EQ(run.Out.substr(axisLine), c.Expected);
        // One line per sample, plus four: the header, MinValue, MaxValue and the axis.
        EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), std::ptrdiff_t(ecg.Seconds * c.Rate) + 4);
    }
}

TEST_F(LeadsAnimateTest, LoadErrorsExitWithOneAndTheWindowsText)
{
    struct TCase {
        const char* Name;
        std::vector<std::string> Options;
        std::string Expected; // within standard error
    };
    // "нд" in Windows-1251, as the value text writes it.
    const std::string noData = "0.5\t\xED\xE4\n";
    const std::string bad = Write("bad.txt", noData);
    const std::string point = Write("point.txt", "0.5\n");
    const std::string missing = Path("missing.txt");
    // In the first case 0.5 is readable with the default separator, so the error has to come from
    // the second column. The file holds that text as two single bytes, while the expected message
    // spells it as ordinary source text.
    const TCase cases[] = {
        {"a value text with no data", {bad}, "'нд' is not a valid floating point value"},
        {"a point where the symbol is a comma", {point, "--decimal-separator", ","},
            "'0.5' is not a valid floating point value"},
        {"a missing file", {missing}, "Cannot open file \"" + missing + "\"."},
    };
    for (const TCase& c : cases) {
        for (const char* command : {"leads", "animate"}) {
            SCOPED_TRACE(std::string(command) + ": " + c.Name);
            std::vector<std::string> args = {command};
            args.insert(args.end(), c.Options.begin(), c.Options.end());
            // The conversion to std::string compares the characters; two const char pointers would
            // compare addresses. animate without --output is a usage error with status 2, which
            // would hide the load error expected here.
            if (command == std::string("animate"))
                args.insert(args.end(), {"--output", Path("out.gif")});
            const TCliRun run = Run(args);
            EXPECT_EQ(run.Status, 1);
            EXPECT_NE(run.Err.find(c.Expected), std::string::npos) << run.Err;
            EXPECT_EQ(run.Out, "");
            // A load that fails must not leave an output file, not even an empty one. For leads
            // this holds trivially, since it is never given the path.
            EXPECT_FALSE(fs::exists(Path("out.gif")));
        }
    }
}

TEST_F(LeadsAnimateTest, UsageErrorsExitWithTwo)
{
    const std::string table = Write("t.txt", "1\n2\n");
    // Several cases sit just outside a limit. Rows are counted from 0, so --start-row 2 is the
    // first one past a table of two rows, and that can only be judged against the table's
    // contents. "0x300" has the right form but a width of zero.
    const std::vector<std::vector<std::string>> cases = {
        {"leads"},
        {"leads", table, table},
        {"leads", table, "--decimal-separator", "5"},
        {"leads", table, "--rate", "0"},
        {"leads", table, "--rate", "fast"},
        {"animate", table},
        {"animate", table, "--output", Path("o.gif"), "--size", "400"},
        {"animate", table, "--output", Path("o.gif"), "--size", "0x300"},
        {"animate", table, "--output", Path("o.gif"), "--frames", "0"},
        {"animate", table, "--output", Path("o.gif"), "--frames", "1000001"},
        {"animate", table, "--output", Path("o.gif"), "--start-row", "2"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string line;
        for (const std::string& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        const TCliRun run = Run(args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err, "");
        EXPECT_FALSE(fs::exists(Path("o.gif")));
    }
}

// A decoded GIF: each frame as the screen shows it after drawing it over
// the frames before, with its delay and disposal.
struct TDecodedGif {
    int Width = 0;
    int Height = 0;
    // The global colour map in file order; empty when the file has none.
    std::vector<TColor> Palette;
    bool LoopsForever = false;
    // Full-size copies, row by row from the top, Width * Height colours each.
    std::vector<std::vector<TColor>> Screens;
    // In hundredths of a second, the unit of the GIF format; -1 for a frame without a graphics
    // control block.
    std::vector<int> Delays;
    std::vector<int> Disposals;
};

TColor ColourOf(const GifColorType& c) { return RGB(c.Red, c.Green, c.Blue); }

// The loop count takes two consecutive blocks: the application name of 11 bytes, then 3 bytes
// holding a 1 and a 16-bit count, where 0 means endless. The loop stops one short of count so that
// blocks[i + 1] exists, and the lengths are tested before the bytes are read.
bool IsLoopForever(const ExtensionBlock* blocks, int count)
{
    for (int i = 0; i + 1 < count; ++i) {
        const ExtensionBlock& app = blocks[i];
        const ExtensionBlock& data = blocks[i + 1];
        if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11
            && std::string(reinterpret_cast<const char*>(app.Bytes), 11) == "NETSCAPE2.0" && data.ByteCount == 3
            && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0)
            return true;
    }
    return false;
}

// Failures are recorded with ADD_FAILURE because the ASSERT macros need a function returning void.
// The caller then gets a result without screens, so it has to check Screens.size() before
// indexing.
TDecodedGif DecodeGif(const std::string& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        ADD_FAILURE() << "cannot open the GIF: " << GifErrorString(error);
    TDecodedGif result;
    if (!gif)
        return result;
    // Closes the file on each return below. It is set up only after the null check, and the lambda
    // is there because DGifCloseFile takes a second argument.
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(gif, [](GifFileType* g) { DGifCloseFile(g, nullptr); });
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "cannot decode the GIF: " << GifErrorString(gif->Error);
        return result;
    }
    result.Width = gif->SWidth;
    result.Height = gif->SHeight;
    if (gif->SColorMap)
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i)
            result.Palette.push_back(ColourOf(gif->SColorMap->Colors[i]));
    std::vector<TColor> screen(size_t(gif->SWidth) * size_t(gif->SHeight), 0xFF000000u); // no colour yet
    for (int f = 0; f < gif->ImageCount; ++f) {
        const SavedImage& image = gif->SavedImages[f];
        result.LoopsForever = result.LoopsForever || IsLoopForever(image.ExtensionBlocks, image.ExtensionBlockCount);
        GraphicsControlBlock control{};
        // -1 matches neither the delay nor the disposal the tests expect, so a missing control
        // block shows up as a failure.
        if (DGifSavedExtensionToGCB(gif, f, &control) != GIF_OK)
            control.DelayTime = control.DisposalMode = -1;
        result.Delays.push_back(control.DelayTime);
        result.Disposals.push_back(control.DisposalMode);
        const GifImageDesc& d = image.ImageDesc;
        // A frame's own colour map takes precedence over the global one.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        // A frame may cover only part of the screen, and pixels outside it keep what earlier
        // frames drew. On a screen 400 wide, the first pixel of a frame at Left 10, Top 2 lands at
        // 2 * 400 + 10 = 810.
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x)
                screen[size_t(d.Top + y) * size_t(gif->SWidth) + size_t(d.Left + x)] =
                    ColourOf(map->Colors[image.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)]]);
        // Stores a copy, so that later frames drawn over screen do not change this one.
        result.Screens.push_back(screen);
    }
    return result;
}

// The frame that Paint draws for one row after the Run command's layout.
TBitmap PaintedFrame(TData& data, int32_t width, int32_t height, int32_t row)
{
    TImageControl image("ImgAnim");
    image.SetClientSize(width, height);
    TEKG ekg(data);
    ekg.Start(image);
    // Set after Start and before Paint, so that the row asked for is the one drawn whatever Start
    // leaves in Frame.
    ekg.Frame = row;
    ekg.Paint();
    return ekg.BackBitmap;
}

// Pixels in which the screen differs from the bitmap (all of them when the
// sizes differ).
int64_t Mismatches(const std::vector<TColor>& screen, int width, const TBitmap& expected)
{
    // The width is compared as well because 400x300 and 300x400 have the same number of pixels.
    // The added 1 keeps the result above zero even for an empty screen.
    if (screen.size() != size_t(expected.Width()) * size_t(expected.Height()) || width != expected.Width())
        return int64_t(screen.size()) + 1;
    int64_t count = 0;
    for (int32_t y = 0; y < expected.Height(); ++y)
        for (int32_t x = 0; x < expected.Width(); ++x)
            count += screen[size_t(y) * size_t(width) + size_t(x)] != expected.GetColor(x, y);
    return count;
}

// Three rows of different shapes, with a negative value so that the range
// does not start at 0.
const char* const ThreeRows = "0\t1\t0.5\t0.25\t0.75\t0.4\n"
                              "0.9\t0.2\t0.1\t0.3\t0.7\t0.6\n"
                              "-0.3\t0.8\t0.6\t0.1\t0.2\t0.9\n";

TEST_F(LeadsAnimateTest, AnimateWritesTheFramesOfTickAndPaintAsALoopingGif)
{
    const std::string table = Write("three.txt", ThreeRows);
    TData data;
    data.LoadFromFile(table);
    struct TCase {
        std::vector<std::string> Options;
        int32_t Width, Height;
        std::vector<int32_t> Rows; // the row each frame shows
    };
    // The row advances before each frame is painted and wraps after the last. From row 0 of three
    // that gives 1, 2, 0; from row 1 with five frames it gives 2, 0, 1, 2, 0. Without --frames
    // there is one frame per row. A width of 97 also makes the rows of a BMP file need padding.
    const TCase cases[] = {
        {{}, 400, 300, {1, 2, 0}},
        {{"--size", "97x61", "--start-row", "1", "--frames", "5"}, 97, 61, {2, 0, 1, 2, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Options));
        const std::string out = Path("anim.gif"), frames = Path("frames");
        std::vector<std::string> args = {"animate", table, "--output", out, "--frames-dir", frames};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TCliRun run = Run(args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");

        const TDecodedGif gif = DecodeGif(out);
        EXPECT_EQ(gif.Width, c.Width);
        EXPECT_EQ(gif.Height, c.Height);
        // The order of colours in the file is left open; only the set is fixed, each colour once
        // and no filler entries.
        std::vector<TColor> palette = gif.Palette;
        std::sort(palette.begin(), palette.end());
        EXPECT_EQ(palette, (std::vector<TColor>{clRed, clGreen, clBlue, clWhite})); // in value order
        EXPECT_TRUE(gif.LoopsForever);
        // Has to stop the test on a mismatch, as the loop below indexes Screens, Delays and
        // Disposals by the expected row count.
        ASSERT_EQ(gif.Screens.size(), c.Rows.size());
        for (size_t f = 0; f < c.Rows.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f + 1));
            const TBitmap expected = PaintedFrame(data, c.Width, c.Height, c.Rows[f]);
            EXPECT_EQ(Mismatches(gif.Screens[f], gif.Width, expected), 0);
            EXPECT_EQ(gif.Delays[f], 6); // 60 ms
            // Leaving each frame in place is what makes DecodeGif's drawing over the previous
            // screen the right picture.
            EXPECT_EQ(gif.Disposals[f], DISPOSE_DO_NOT);
            char name[32];
            // File numbers start at 1 and are padded to four digits, so f = 0 gives
            // frame-0001.bmp.
            std::snprintf(name, sizeof name, "frame-%04zu.bmp", f + 1);
            EXPECT_TRUE(SamePixels(LoadBitmapFile((fs::path(frames) / name).string()), expected));
        }
        // Together with the named files loaded above, the count rules out extra files in the
        // folder.
        EXPECT_EQ(size_t(std::distance(fs::directory_iterator(frames), fs::directory_iterator())), c.Rows.size());
        // The next case uses the same folder; bitmaps left from this one could stand in for frames
        // it failed to write.
        fs::remove_all(frames);
    }
}

// A table without rows still yields a GIF of one frame, at the default 400x300.
TEST_F(LeadsAnimateTest, AnEmptyTableGivesTheAxesAloneInOneFrame)
{
    const std::string table = Write("empty.txt", "");
    const std::string out = Path("empty.gif");
    const TCliRun run = Run({"animate", table, "--output", out});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const TDecodedGif gif = DecodeGif(out);
    ASSERT_EQ(gif.Screens.size(), 1u);
    // Never loaded, so the reference picture comes from a table in its initial state.
    TData empty;
    EXPECT_EQ(Mismatches(gif.Screens[0], gif.Width, PaintedFrame(empty, 400, 300, 0)), 0);
    const std::vector<TColor>& screen = gif.Screens[0];
    // The pixel comparison alone would also pass if both pictures were blank. These counts require
    // some blue to be drawn, and no red or green.
    EXPECT_NE(std::count(screen.begin(), screen.end(), clBlue), 0);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), clRed), 0);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), clGreen), 0);
}

} // namespace
