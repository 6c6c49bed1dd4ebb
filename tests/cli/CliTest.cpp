// tavellin-cli run as a process, compared with the window's command
// sequence driven in-process on the same charts.

#include "CliProcess.h"
#include "ErrorText.h"
#include "PaletteCharts.h"
#include "TempFolder.h"
#include "UBmpFile.h"
#include "UChartRoad.h"
#include "UCluster.h"
#include "UErrors.h"
#include "UFileIO.h"
#include "UImage.h"
#include "UJpeg.h"
#include "UMemo.h"
#include "UProduct.h"
#include "UStrings.h"
#include "UText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds an encoded picture as a string so that it can be compared with what FileText reads. The
// range constructor keeps zero bytes, which a picture may contain.
std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// How far the road is run. WindowRoad tests for the first and the last value, so Filter is the
// case that passes one test and fails the other.
enum class TStop { Cluster, Filter, Digitize };

struct TWindowResult {
    std::string Text;    // the memo as Save with the text filter writes it
    std::string Picture; // the picture as Save with the bitmap filter writes it
};

// Open, Clustering, Filtration and Digitization as the window's handlers
// run them.
TWindowResult WindowRoad(const fs::path& chart, TChartFileKind kind, const TClusterButtons& buttons, TStop stop)
{
    // Loads by the kind the caller names and does not look at the file's extension, so a JPEG
    // called photo.bmp has to come with TChartFileKind::Jpeg.
    TBitmap source = LoadChart(chart.string(), kind);
    TBitmap view;
    TImageControl img("Img");
    TClusters clusters;
    TMemo memo;
    // The steps share `img` and `clusters`, each working on what the one before left there, so
    // their order must stay as it is.
    ShowChart(source, view, img);
    ClusterChart(clusters, source, img, buttons);
    // Digitize includes the filtration: Cluster runs one step, Filter two, Digitize all three.
    if (stop != TStop::Cluster)
        clusters.Filter(img);
    if (stop == TStop::Digitize)
        clusters.Digitize(img, memo);
    // The picture is taken from `img` after the last step run. The memo is filled by Digitize
    // alone, so Text says something only for that stop.
    return {memo.Text(), AsText(EncodeBitmap(*img.Picture()))};
}

// Runs the road to its last step so that an error from loading, clustering or a later step is met.
// The text returned is what the tool must print after the chart's path and a colon.
std::string WindowError(const fs::path& chart, TChartFileKind kind, const TClusterButtons& buttons)
{
    return ErrorOf([&] { WindowRoad(chart, kind, buttons, TStop::Digitize); });
}

// The flags stand for black, red, white and blue in that order, as the cases below show:
// "red,black" goes with {true, true, false, false} and "blue,red" with {false, true, false, true}.
constexpr TClusterButtons AllClasses{true, true, true, true};

// Keeps empty parts: "a\nb\n" split at "\n" gives "a", "b" and "". The result has at least one
// part, even for an empty text, so callers may use back() unchecked. `by` must not be empty, or
// the search would find it at `begin` for ever.
std::vector<std::string> Split(const std::string& text, const std::string& by)
{
    std::vector<std::string> parts;
    size_t begin = 0, at;
    while ((at = text.find(by, begin)) != std::string::npos) {
        parts.push_back(text.substr(begin, at - begin));
        begin = at + by.size();
    }
    parts.push_back(text.substr(begin));
    return parts;
}

// GoogleTest builds a new fixture for each test, so each has a folder of its own and may reuse
// names such as out.txt.
class CliTest : public testing::Test {
protected:
    // RunTool keeps its two capture files in Dir and removes them before it returns, so a folder
    // listing taken after a run does not show them.
    TCliRun Run(const std::vector<std::string>& args) { return RunTool(args, Dir); }

    // A chart made by the tool's own sample command.
    fs::path Sample(const std::string& name, std::vector<std::string> options = {})
    {
        const fs::path path = Dir / name;
        // The command and the path go in front of the caller's options, which may therefore be
        // empty.
        options.insert(options.begin(), {"sample", path.string()});
        const TCliRun run = Run(options);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. After a failure the path is still returned, and the test goes
        // on.
        EXPECT_EQ(run.Status, 0) << run.Err;
        return path;
    }

    std::string Path(const std::string& name) const { return (Dir / name).string(); }

    TTempFolder Dir;
};

// The odd width matters for bitmaps: at 24 bits a row has 397 * 3 = 1191 bytes, and the format
// pads it to 1192, a multiple of four.
const std::vector<std::string> SmallChart = {"--width", "397", "--height", "211", "--strips", "3"};

// Takes `a` by value, so a shared list such as SmallChart is not changed by what is appended.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(CliTest, OutputsEqualThoseOfTheWindowsCommands)
{
    const fs::path bitmap = Sample("chart.bmp", SmallChart);
    // A JPEG under a bitmap's name: the first bytes decide.
    const fs::path jpeg = Sample("photo.bmp", With(SmallChart, {"--jpeg", "--seed", "7"}));
    // One run of the tool beside the same run in-process: Classes, StopName and Separator go on
    // the command line, while Kind, Buttons and Stop steer WindowRoad. The two halves must
    // describe the same work, as nothing derives one from the other.
    struct TCase {
        fs::path Chart;
        TChartFileKind Kind;
        std::optional<std::string> Classes; // none: the default
        TClusterButtons Buttons;
        TStop Stop;
        const char* StopName;
        char Separator; // 0: the locale's
    };
    // An empty string for Classes differs from nullopt: the last case passes --classes with an
    // empty value, the first leaves the option out and expects all four classes.
    const TCase cases[] = {
        {bitmap, TChartFileKind::Bitmap, std::nullopt, AllClasses, TStop::Digitize, "digitize", 0},
        {jpeg, TChartFileKind::Jpeg, "blue,white,red,black", AllClasses, TStop::Digitize, "digitize", ','},
        {bitmap, TChartFileKind::Bitmap, "red,black", {true, true, false, false}, TStop::Digitize, "digitize", ','},
        {jpeg, TChartFileKind::Jpeg, "white,black", {true, false, true, false}, TStop::Filter, "filter", 0},
        {bitmap, TChartFileKind::Bitmap, "blue,red", {false, true, false, true}, TStop::Cluster, "cluster", 0},
        {jpeg, TChartFileKind::Jpeg, "", {}, TStop::Cluster, "cluster", 0},
    };
    // 1,048,576 bytes, while a 24-bit picture of this size has 1192 * 211 = 251,512 and a header.
    // Were a file overwritten without being cut, the old tail would make the comparison fail.
    const std::string oldBytes(1 << 20, 'x'); // longer than any output
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Chart.filename().string() + " --classes " + c.Classes.value_or("(default)") + " --stop-after "
            + c.StopName);
        // Both files are filled anew for each case, so the output of the case before cannot pass
        // for this one's.
        WriteFileReplacing(Path("out.txt"), oldBytes);
        WriteFileReplacing(Path("out.bmp"), oldBytes);
        std::vector<std::string> args = {"digitize", c.Chart.string(), "--stop-after", c.StopName, "--picture", Path("out.bmp")};
        if (c.Classes)
            args = With(args, {"--classes", *c.Classes});
        if (c.Separator)
            args = With(args, {"--decimal-separator", std::string(1, c.Separator)});
        // The value text exists only after digitizing, and the tool refuses --output with an
        // earlier stop as a usage error.
        if (c.Stop == TStop::Digitize)
            args = With(args, {"--output", Path("out.txt")});
        const TCliRun run = Run(args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");

        // The in-process road takes its separator from this setting and not from an argument, so
        // it has to be set before WindowRoad runs.
        SetDecimalSeparator(c.Separator ? c.Separator : LocaleDecimalSeparator());
        const TWindowResult window = WindowRoad(c.Chart, c.Kind, c.Buttons, c.Stop);
        // Compared inside EXPECT_TRUE, so that a difference does not print the bytes of two
        // pictures.
        EXPECT_TRUE(FileText(Dir / "out.bmp") == window.Picture);
        if (c.Stop == TStop::Digitize) {
            // Without this check two empty texts would count as equal.
            ASSERT_FALSE(window.Text.empty());
            EXPECT_TRUE(FileText(Dir / "out.txt") == window.Text);
            // The other symbol must not occur at all: no '.' where ',' was asked for, no ',' where
            // the locale's was used.
            EXPECT_EQ(window.Text.find(c.Separator ? '.' : ','), std::string::npos);
        }
    }
    // The setting outlives the test, so '.' is put back for those that follow in this process.
    SetDecimalSeparator('.');
}

// A chart stored with a palette is clustered in its true colours: the
// clustered and the thinned picture (24 bits) and the value text are those
// of its 24-bit twin, byte for byte.
TEST_F(CliTest, PaletteChartsGiveTheOutputsOfTheir24BitTwins)
{
    // Translates the seed colours of a chart into the words --classes takes. A seed missing here
    // makes at() throw, so a new colour in PaletteCharts needs an entry.
    const std::map<TColor, std::string> names = {{clBlack, "black"}, {clRed, "red"}, {clWhite, "white"}, {clBlue, "blue"}};
    for (const TPaletteChart& c : PaletteCharts()) {
        SCOPED_TRACE(c.Name);
        std::string classes;
        // Joins the names with commas and puts none in front of the first, since an empty item is
        // a usage error.
        for (const TColor seed : c.Classes)
            classes += (classes.empty() ? "" : ",") + names.at(seed);
        SaveBitmapFile(c.Chart, Path("stored.bmp"));
        SaveBitmapFile(ConvertTo24(c.Chart), Path("twin.bmp"));
        // The keys are put together from words, such as "twin digitize picture" or "stored
        // values", and the loop at the end must spell them the same way.
        std::map<std::string, std::string> outputs; // by chart and output
        for (const std::string chart : {"stored", "twin"})
            for (const std::string stop : {"cluster", "digitize"}) {
                std::vector<std::string> args = {"digitize", Path(chart + ".bmp"), "--classes", classes, "--stop-after", stop,
                    "--picture", Path("out.bmp"), "--decimal-separator", "."};
                if (stop == "digitize")
                    args = With(args, {"--output", Path("out.txt")});
                const TCliRun run = Run(args);
                EXPECT_EQ(run.Status, 0) << chart << " " << stop << ": " << run.Err;
                // A failed run stores nothing, so files left by an earlier run are not taken for
                // its output, and the remaining runs still take place.
                if (run.Status != 0)
                    continue;
                // Read at once, because the next run writes to the same file.
                outputs[chart + " " + stop + " picture"] = FileText(Dir / "out.bmp");
                if (stop == "digitize")
                    outputs[chart + " values"] = FileText(Dir / "out.txt");
            }
        for (const std::string output : {"cluster picture", "digitize picture", "values"}) {
            // operator[] gives an empty string for an output that was not stored. This check keeps
            // two missing outputs from passing as equal.
            EXPECT_FALSE(outputs["twin " + output].empty()) << output;
            EXPECT_TRUE(outputs["stored " + output] == outputs["twin " + output]) << output;
        }
    }
}

TEST_F(CliTest, OneChartWritesItsValueTextToStandardOutput)
{
    const fs::path chart = Sample("chart.bmp", SmallChart);
    SetDecimalSeparator('.');
    const std::string expected = WindowRoad(chart, TChartFileKind::Bitmap, AllClasses, TStop::Digitize).Text;
    // Leaving --output out and giving it as "-" must come to the same thing.
    for (const auto& extra : {std::vector<std::string>{}, {"--output", "-"}}) {
        const TCliRun run = Run(With({"digitize", chart.string(), "--decimal-separator", "."}, extra));
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_TRUE(run.Out == expected);
    }
}

TEST_F(CliTest, AFailedChartWritesNothingAndReportsTheWindowsError)
{
    const fs::path bitmap = Sample("chart.bmp", SmallChart);
    const fs::path jpeg = Sample("photo.jpg", With(SmallChart, {"--jpeg"}));
    struct TCase {
        fs::path Chart;
        std::vector<std::string> Options;
        TChartFileKind Kind;
        TClusterButtons Buttons;
        // Where this is set, Kind and Buttons are not used, as the window's road is not run for
        // that case.
        const char* OwnError; // nullptr: the window's
    };
    // In the second and third case --format contradicts the file's content. The option wins over
    // the first bytes, and loading fails as it does in the window with that kind.
    const TCase cases[] = {
        // Without bands the window asks for a Filtration the tool has run.
        {bitmap, {"--classes", "red,white,blue"}, TChartFileKind::Bitmap, {false, true, true, true}, Msg::NoTraceBands},
        {jpeg, {"--format", "bmp"}, TChartFileKind::Bitmap, AllClasses, nullptr},
        {bitmap, {"--format", "jpeg"}, TChartFileKind::Jpeg, AllClasses, nullptr},
    };
    for (const TCase& c : cases) {
        // Reads two options, so each case has to give at least an option and its value.
        SCOPED_TRACE(c.Chart.filename().string() + " " + c.Options[0] + " " + c.Options[1]);
        const TCliRun run = Run(With({"digitize", c.Chart.string(), "--output", Path("out.txt"), "--picture", Path("out.bmp")},
            c.Options));
        EXPECT_EQ(run.Status, 1);
        const std::string error = c.OwnError ? c.OwnError : WindowError(c.Chart, c.Kind, c.Buttons);
        // The whole of standard error is compared, so one line is allowed and nothing besides it.
        EXPECT_EQ(run.Err, c.Chart.string() + ": " + error + "\n");
        EXPECT_FALSE(fs::exists(Dir / "out.txt"));
        EXPECT_FALSE(fs::exists(Dir / "out.bmp"));
    }
}

TEST_F(CliTest, ABatchGoesOnPastBadChartsAndDoesNotDependOnTheJobs)
{
    std::vector<fs::path> good;
    for (int i = 0; i < 6; ++i) {
        // Each chart has its own seed, so values written under another chart's name would show as
        // a difference.
        std::vector<std::string> options = {"--width", "300", "--height", "150", "--seed", std::to_string(i + 1)};
        if (i % 2)
            options.push_back("--jpeg");
        // Even numbers are bitmaps and odd ones JPEGs: chart0.bmp, chart1.jpg and so on. The stems
        // differ too, as each names an output file.
        good.push_back(Sample("chart" + std::to_string(i) + (i % 2 ? ".jpg" : ".bmp"), options));
    }
    const fs::path bad = Dir / "bad.bmp", missing = Dir / "missing.bmp";
    WriteFileReplacing(bad.string(), "BM, but not a bitmap");
    // Good charts follow both bad ones, so a batch that stopped at an error would leave files out.
    const std::vector<fs::path> charts = {good[0], good[1], good[2], bad, good[3], missing, good[4], good[5]};
    // Listed in sorted order, bad.bmp before missing.bmp, because the tool's lines are sorted
    // before they are compared.
    const std::vector<std::string> expectedErrors = {
        bad.string() + ": " + WindowError(bad, TChartFileKind::Bitmap, AllClasses),
        missing.string() + ": " + WindowError(missing, TChartFileKind::Bitmap, AllClasses),
    };
    SetDecimalSeparator('.');
    std::vector<std::string> expectedTexts;
    for (const fs::path& chart : good)
        expectedTexts.push_back(
            WindowRoad(chart, chart.extension() == ".jpg" ? TChartFileKind::Jpeg : TChartFileKind::Bitmap, AllClasses,
                TStop::Digitize)
                .Text);

    std::vector<std::map<std::string, std::string>> results;
    for (const std::string jobs : {"1", "8"}) {
        SCOPED_TRACE("--jobs " + jobs);
        const fs::path out = Dir / ("out" + jobs);
        fs::create_directory(out);
        // An output from earlier, under the name the bad chart would write to. The failure must
        // leave it as it was.
        WriteFileReplacing((out / "bad.txt").string(), "old");
        std::vector<std::string> args = {"digitize", "--output-dir", out.string(), "--jobs", jobs, "--decimal-separator", "."};
        for (const fs::path& chart : charts)
            args.push_back(chart.string());
        const TCliRun run = Run(args);
        EXPECT_EQ(run.Status, 1);
        std::vector<std::string> errors = Split(run.Err, "\n");
        // The text ends with a line break, so Split gives an empty last part, which is dropped
        // before the lines are compared.
        EXPECT_EQ(errors.back(), "");
        errors.pop_back();
        // With several jobs the order in which charts fail is not fixed, so only the set of lines
        // counts.
        std::sort(errors.begin(), errors.end());
        EXPECT_EQ(errors, expectedErrors);

        EXPECT_EQ(FileText(out / "bad.txt"), "old");
        EXPECT_FALSE(fs::exists(out / "missing.txt"));
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(out))
            files[entry.path().filename().string()] = FileText(entry.path());
        // Six value texts and the old bad.txt make seven. A leftover temporary file would raise
        // the number.
        EXPECT_EQ(files.size(), good.size() + 1);
        for (size_t i = 0; i < good.size(); ++i)
            EXPECT_TRUE(files[good[i].stem().string() + ".txt"] == expectedTexts[i]) << good[i];
        results.push_back(std::move(files));
    }
    // Compares names and contents of the two folders, the old bad.txt included.
    EXPECT_TRUE(results[0] == results[1]);
}

// The names of all files under the folder.
std::set<std::string> Listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        names.insert(entry.path().string());
    return names;
}

TEST_F(CliTest, UsageErrorsExitWithTwoAShortMessageAndNoFiles)
{
    const std::string a = Sample("a.bmp", SmallChart).string();
    WriteFileReplacing(Path("a.jpg"), "");
    // `a` and `b` share the stem "a" and would both write a.txt into one output folder. `c` is
    // never created: its cases must end with 2 for wrong usage and not 1 for a chart that fails,
    // so the arguments are judged before a chart is read.
    const std::string b = Path("a.jpg"), c = Path("c.bmp"), out = Path("out"), txt = Path("o.txt");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"digitize"},
        {"digitize", a, "--colour"},
        {"digitize", a, "-q"},
        {"digitize", a, "--classes", "black,green"},
        {"digitize", a, "--classes", "black,"},
        {"digitize", a, "--stop-after", "thin"},
        {"digitize", a, "--format", "png"},
        {"digitize", a, "--jobs", "0"},
        {"digitize", a, "--jobs", "2x"},
        {"digitize", a, "--decimal-separator", ".."},
        {"digitize", a, "--decimal-separator", "5"},
        {"digitize", a, "--output"},
        {"digitize", a, "--quiet=yes"},
        {"digitize", a, c},
        {"digitize", a, c, "--output", txt},
        {"digitize", a, c, "--output-dir", out, "--picture", Path("p.bmp")},
        {"digitize", a, b, "--output-dir", out},
        {"digitize", a, "--output", txt, "--output-dir", out},
        {"digitize", a, "--stop-after", "filter", "--output", txt},
        {"sample"},
        {"sample", Path("s.bmp"), Path("t.bmp")},
        {"sample", Path("s.bmp"), "--width", "0"},
        {"sample", Path("s.bmp"), "--height", "100", "--strips", "50"},
        {"sample", Path("s.bmp"), "--seed", "-1"},
        {"sample", Path("s.bmp"), "--layout", "4x3"},
        {"sample", Path("s.bmp"), "--layout", "3x4", "--width", "800"},
        {"sample", Path("s.bmp"), "--turn", "3"},
        {"sample", Path("s.bmp"), "--layout", "3x4", "--turn", "20"},
        {"sample", Path("s.bmp"), "--layout", "3x4", "--dpi", "1000"},
        {"sample", Path("s.bmp"), "--layout", "3x4", "--jpeg", "--png"},
        {"sample", Path("s.bmp"), "--layout", "3x4", "--truth", Path("s.bmp")},
    };
    // Taken after the inputs are made and compared after each run, so an output file or an output
    // folder that was created would be noticed.
    const std::set<std::string> before = Listing(Dir);
    for (const auto& args : cases) {
        std::string line;
        for (const std::string& arg : args)
            line += " " + arg;
        SCOPED_TRACE("tavellin-cli" + line);
        const TCliRun run = Run(args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        // Two line breaks, so the message stays at two lines whatever the mistake was.
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 2) << run.Err;
        EXPECT_NE(run.Err.find("--help"), std::string::npos);
        EXPECT_EQ(Listing(Dir), before);
    }
}

TEST_F(CliTest, SampleChartsFollowTheirSeedAndGiveOneBandPerStrip)
{
    constexpr int Width = 500, Height = 400, Strips = 5;
    const std::vector<std::string> size = {"--width", std::to_string(Width), "--height", std::to_string(Height),
        "--strips", std::to_string(Strips)};
    const fs::path chart = Sample("a.bmp", With(size, {"--seed", "42"}));
    EXPECT_TRUE(FileText(Sample("again.bmp", With(size, {"--seed", "42"}))) == FileText(chart));
    // Shows that the seed has an effect. Without it the check above would also pass for a tool
    // that ignored --seed.
    EXPECT_FALSE(FileText(Sample("other.bmp", With(size, {"--seed", "43"}))) == FileText(chart));
    const fs::path photo = Sample("a.jpg", With(size, {"--seed", "42", "--jpeg"}));
    const std::vector<uint8_t> jpegBytes = ReadFileBytes(photo.string());
    ASSERT_TRUE(LooksLikeJpeg(jpegBytes.data(), jpegBytes.size()));

    for (const fs::path& file : {chart, photo}) {
        SCOPED_TRACE(file.filename().string());
        const TBitmap picture = LoadChart(file.string(), file == photo ? TChartFileKind::Jpeg : TChartFileKind::Bitmap);
        EXPECT_EQ(picture.Width(), Width);
        EXPECT_EQ(picture.Height(), Height);

        // The road's defaults are used here: the tool finds the format itself, takes all classes
        // and writes to standard output.
        const TCliRun run = Run({"digitize", file.string(), "--decimal-separator", "."});
        ASSERT_EQ(run.Status, 0) << run.Err;
        std::vector<std::string> lines = Split(run.Out, "\r\n");
        ASSERT_EQ(lines.back(), "");
        lines.pop_back();
        // One line of values for each pixel column, so 500 lines for this chart.
        ASSERT_EQ(lines.size(), size_t(Width));
        std::vector<double> sums(Strips);
        for (const std::string& line : lines) {
            const std::vector<std::string> fields = Split(line, "\t");
            // Each line has one field per band, five here, with tabs between them and none at the
            // end.
            ASSERT_EQ(fields.size(), size_t(Strips)) << line;
            for (int band = 0; band < Strips; ++band) {
                char* end = nullptr;
                const double v = std::strtod(fields[size_t(band)].c_str(), &end);
                // The number must reach to the end of its field, so a stray character or a ',' as
                // decimal symbol fails, and the value must lie from 0 to 1.
                ASSERT_TRUE(*end == '\0' && v >= 0 && v <= 1) << line;
                sums[size_t(band)] += v;
            }
        }
        // The strips lie one under the other, so do their values.
        for (int band = 1; band < Strips; ++band)
            EXPECT_GT(sums[size_t(band - 1)], sums[size_t(band)]);
    }
}

TEST_F(CliTest, HelpAndVersion)
{
    const TCliRun version = Run({"--version"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, std::string("tavellin-cli ") + Product::Version + "\n");
    const TCliRun help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("digitize"), std::string::npos);
    EXPECT_NE(help.Out.find("sample"), std::string::npos);
    for (const char* command : {"digitize", "sample"}) {
        const TCliRun own = Run({command, "--help"});
        EXPECT_EQ(own.Status, 0);
        EXPECT_NE(own.Out.find(std::string("tavellin-cli ") + command), std::string::npos);
    }
}

TEST_F(CliTest, PeakMemoryStaysWithinItsBounds)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer adds memory of its own to the resident size, so the bounds below would say
    // nothing about the tool.
    GTEST_SKIP() << "the sanitizers' own memory hides the program's";
#endif
    const fs::path chart = Sample("a4.bmp"); // A4 at 300 dpi
    // In units of 1024 bytes, as Linux reports ru_maxrss, so that the two can be compared
    // directly.
    const long pixelKb = long(LoadBitmapFile(chart.string()).PixelBytes() / 1024);
    const TCliRun one = Run({"digitize", chart.string(), "--output", Path("a4.txt"), "--picture", Path("a4-out.bmp")});
    ASSERT_EQ(one.Status, 0) << one.Err;
    // The whole road, with both outputs written, must stay below eight times the picture's pixel
    // data.
    EXPECT_LT(one.MaxRssKb, 8 * pixelKb);

    constexpr long Jobs = 3;
    std::vector<std::string> args = {"digitize", "--output-dir", Path("out"), "--jobs", std::to_string(Jobs)};
    for (int i = 0; i < 6; ++i) {
        fs::copy_file(chart, Dir / ("copy" + std::to_string(i) + ".bmp"));
        args.push_back(Path("copy" + std::to_string(i) + ".bmp"));
    }
    const TCliRun several = Run(args);
    ASSERT_EQ(several.Status, 0) << several.Err;
    // Five times the bound for one chart, or 40 pictures' worth. Six charts held at once at eight
    // each would come to 48, so the bound follows the jobs and not the number of charts.
    EXPECT_LT(several.MaxRssKb, (Jobs + 2) * 8 * pixelKb);
}

} // namespace
