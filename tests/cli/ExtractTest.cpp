// tavellin-cli extract as a process: usage errors, a chart that fails next
// to one that does not, results that do not depend on --jobs, and each
// output form where it is asked for.

#include "CliProcess.h"
#include "PdfImagePage.h"
#include "PdfWriter.h"
#include "TempFolder.h"
#include "TestData.h"
#include "UBmpFile.h"
#include "UExtract.h"
#include "UFileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ExtractTest : public testing::Test {
protected:
    TCliRun Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "extract");
        return RunTool(args, Dir);
    }

    std::string Path(const std::string& name) const { return Dir.File(name); }

    std::vector<std::string> Names(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A chart the road reads: a dev chart by a name of the test's own.
    std::string GoodChart(const std::string& name)
    {
        const fs::path chart = Dir / name;
        fs::create_symlink(SharedTestData("ecg/truth/dc002.png"), chart);
        return chart.string();
    }

    // White paper: neither grid nor trace.
    std::string BlankChart(const std::string& name)
    {
        TBitmap blank(400, 300, TPixelFormat::pf24bit);
        blank.FillBytes(255);
        SaveBitmapFile(blank, Path(name));
        return Path(name);
    }

    TTempFolder Dir;
};

// The report's figures without the step times, which differ run to run.
std::string WithoutTimes(const std::string& report)
{
    std::stringstream in(report);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.find("\"ms\"") == std::string::npos && line.find("\"total_ms\"") == std::string::npos)
            kept += line + "\n";
    return kept;
}

} // namespace

TEST_F(ExtractTest, UsageErrorsWriteNothing)
{
    const std::string a = BlankChart("a.bmp"), b = BlankChart("b.bmp");
    fs::create_directory(Dir / "sub");
    BlankChart("sub/a.bmp");
    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{}, "needs at least one chart"},
        {{a, b}, "several charts need --output-dir"},
        {{a, "--output", Path("x.csv"), "--output-dir", Path("d")}, "exclude each other"},
        {{a, b, "--output-dir", Path("d"), "--overlay", Path("o.png")}, "--overlay takes one chart"},
        {{a, b, "--output-dir", Path("d"), "--report", Path("r.json")}, "--report takes one chart"},
        {{a, "--overlays"}, "--overlays writes into --output-dir"},
        {{a, "--output-dir", Path("d"), "--reports", "--report", Path("r.json")}, "exclude each other"},
        {{a, "--overlay", Path("o.jpg")}, "needs the extension .png or .bmp"},
        {{a, "--format", "xml"}, "--format takes csv, wfdb or leads"},
        {{a, "--format", "wfdb"}, "give --output NAME or --output-dir"},
        {{a, "--format", "wfdb", "--output", "-"}, "not '-'"},
        {{a, "--format", "wfdb", "--output", Path("my-record")}, "letters, digits and '_'"},
        {{a, "--rate", "0"}, "'--rate' needs a number from 1 to 10000"},
        {{a, "--rate", "5e2"}, "'--rate' needs a number"},
        {{a, "--rate", "20000"}, "'--rate' needs a number"},
        {{a, "--speed", "abc"}, "'--speed' needs a number"},
        {{a, "--gain", "0.5"}, "'--gain' needs a number"},
        {{a, "--page", "0"}, "'--page' needs a whole number"},
        {{a, "--layout", "5x5"}, "--layout takes one of 3x4"},
        {{a, "--jobs", "0"}, "'--jobs' needs a whole number"},
        {{a, "--output", a}, "is the input file"},
        {{a, "--report", a}, "is the input file"},
        {{a, "--output", Path("x.csv"), "--report", Path("x.csv")}, "name the same file"},
        {{a, "--report", "-"}, "only one output can go to standard output"},
        {{a, Path("sub/a.bmp"), "--output-dir", Path("d")}, "would both write 'a.csv'"},
        {{"-", "-", "--output-dir", Path("d")}, "standard input ('-') can be one chart only"},
        {{a, "--frobnicate"}, "unknown option '--frobnicate'"},
    };
    const std::vector<std::string> before = Names(Dir);
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.Args)
            line += " " + arg;
        SCOPED_TRACE(line);
        const TCliRun run = Run(c.Args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find("tavellin-cli: extract: "), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(Names(Dir), before);
    }
}

TEST_F(ExtractTest, HelpNamesEveryLayout)
{
    const TCliRun run = Run({"--help"});
    ASSERT_EQ(run.Status, 0);
    for (const std::string& layout : LayoutNames())
        EXPECT_NE(run.Out.find(layout), std::string::npos) << layout;
    const TCliRun general = RunTool({"--help"}, Dir);
    EXPECT_NE(general.Out.find("extract"), std::string::npos);
}

// A chart without a grid fails with its reason and leaves no file; the
// chart beside it is written whole.
TEST_F(ExtractTest, AFailedChartWritesNothing)
{
    REQUIRE_SHARED_TESTDATA();
    const std::string good = GoodChart("good.png"), blank = BlankChart("blank.bmp");
    const TCliRun run = Run({blank, good, "--output-dir", Path("out"), "--overlays", "--reports", "--quiet"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(blank + ": no grid found"), std::string::npos) << run.Err;
    EXPECT_EQ(Names(Dir / "out"), (std::vector<std::string>{"good.csv", "good.overlay.png", "good.report.json"}));

    const TCliRun one = Run({blank, "--output", Path("x.csv"), "--overlay", Path("x.png"), "--report", Path("x.json")});
    EXPECT_EQ(one.Status, 1);
    EXPECT_EQ(one.Out, "");
    EXPECT_FALSE(fs::exists(Dir / "x.csv") || fs::exists(Dir / "x.png") || fs::exists(Dir / "x.json"));

    const TCliRun full = Run({good, "--output", "/dev/full"});
    EXPECT_EQ(full.Status, 1);
    EXPECT_NE(full.Err.find("No space left on device"), std::string::npos) << full.Err;
}

// Charts unlike each other (sample charts of three layouts, a turned one,
// a dev chart where the shared files are) and one that fails, read one at
// a time and several at once: the same files, byte for byte.
TEST_F(ExtractTest, JobsDoNotChangeTheResults)
{
    std::vector<std::string> charts;
    const std::vector<std::vector<std::string>> samples = {
        {"--layout", "3x4+1", "--seed", "2"}, {"--layout", "6x2+1", "--seed", "3"},
        {"--layout", "12x1", "--seed", "4", "--turn", "3"}, {"--layout", "3x4", "--seed", "5", "--noise", "30"}};
    for (size_t i = 0; i < samples.size(); ++i) {
        std::string name = std::to_string(i);
        name += ".png";
        std::vector<std::string> args = {"sample", Path(name), "--png"};
        args.insert(args.end(), samples[i].begin(), samples[i].end());
        ASSERT_EQ(RunTool(args, Dir).Status, 0);
        charts.push_back(args[1]);
    }
    if (HaveSharedTestData())
        charts.push_back(GoodChart("dev.png"));
    charts.push_back(BlankChart("blank.bmp"));
    std::vector<std::vector<std::string>> outputs;
    for (const char* jobs : {"1", "3", "8"}) {
        const std::string out = Path(std::string("out") + jobs);
        std::vector<std::string> args = charts;
        for (const char* a : {"--output-dir", out.c_str(), "--overlays", "--reports", "--jobs", jobs})
            args.push_back(a);
        EXPECT_EQ(Run(args).Status, 1); // the blank chart
        std::vector<std::string> files;
        for (const std::string& name : Names(out)) {
            const std::string bytes = FileText(fs::path(out) / name);
            files.push_back(name + "\n" + (name.ends_with(".json") ? WithoutTimes(bytes) : bytes));
        }
        outputs.push_back(files);
    }
    EXPECT_EQ(outputs[0].size(), 3 * (charts.size() - 1));
    EXPECT_TRUE(outputs[0] == outputs[1]);
    EXPECT_TRUE(outputs[0] == outputs[2]);
}

TEST_F(ExtractTest, EachFormatWhereItIsAsked)
{
    REQUIRE_SHARED_TESTDATA();
    const std::string chart = GoodChart("dc.png");
    const TCliRun toStdout = Run({chart});
    ASSERT_EQ(toStdout.Status, 0) << toStdout.Err;
    EXPECT_TRUE(toStdout.Out.starts_with("time,I,II,III,aVR,aVL,aVF,V1,V2,V3,V4,V5,V6\n0.000,"));
    ASSERT_EQ(Run({chart, "--output", Path("x.csv")}).Status, 0);
    EXPECT_TRUE(FileText(Dir / "x.csv") == toStdout.Out);

    const TCliRun at250 = Run({chart, "--rate", "250"});
    ASSERT_EQ(at250.Status, 0);
    EXPECT_NE(at250.Out.find("\n0.004,"), std::string::npos);
    EXPECT_NEAR(double(std::count(at250.Out.begin(), at250.Out.end(), '\n')),
        std::count(toStdout.Out.begin(), toStdout.Out.end(), '\n') / 2.0, 2);

    ASSERT_EQ(Run({chart, "--format", "wfdb", "--output", Path("rec.hea")}).Status, 0);
    EXPECT_TRUE(FileText(Dir / "rec.hea").starts_with("rec 12 500 "));
    EXPECT_NE(FileText(Dir / "rec.hea").find("rec.dat 16 1000(0)/mV 16 0 "), std::string::npos);
    EXPECT_EQ(fs::file_size(Dir / "rec.dat") % 24, 0u);

    const TCliRun leads = Run({chart, "--format", "leads", "--decimal-separator", ","});
    ASSERT_EQ(leads.Status, 0) << leads.Err;
    const std::string firstLine = leads.Out.substr(0, leads.Out.find("\r\n"));
    EXPECT_EQ(std::count(firstLine.begin(), firstLine.end(), '\t'), 5);
    EXPECT_EQ(leads.Out.find('.'), std::string::npos);

    const TCliRun overlay = Run({chart, "--output", Path("y.csv"), "--overlay", Path("y.bmp"), "--report", "-"});
    ASSERT_EQ(overlay.Status, 0) << overlay.Err;
    EXPECT_TRUE(FileText(Dir / "y.bmp").starts_with("BM"));
    EXPECT_TRUE(overlay.Out.starts_with("{\n  \"chart\": "));
}

namespace {

// The CSV of `sample --truth` or `extract`: its rows of 13 cells, NaN for
// an empty one.
std::vector<std::vector<double>> CsvRows(const std::string& text)
{
    std::vector<std::vector<double>> rows;
    std::stringstream lines(text);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::vector<double> row;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            row.push_back(cell.empty() ? std::nan("") : std::stod(cell));
        row.resize(13, std::nan(""));
        rows.push_back(row);
    }
    return rows;
}

// Format 16 frames of 12 samples, in mV; NaN for the invalid sample.
std::vector<std::vector<double>> WfdbRows(const std::string& dat)
{
    std::vector<std::vector<double>> rows;
    for (size_t k = 0; k + 24 <= dat.size(); k += 24) {
        std::vector<double> row(1, double(rows.size()) / 500);
        for (size_t s = 0; s < 12; ++s) {
            const int16_t v = int16_t(uint16_t(uint8_t(dat[k + 2 * s]) | uint8_t(dat[k + 2 * s + 1]) << 8));
            row.push_back(v == -32768 ? std::nan("") : v / 1000.0);
        }
        rows.push_back(row);
    }
    return rows;
}

// The largest SNR over shifts of up to 0.1 s, each side's mean removed.
double BestSnrDb(const std::vector<std::vector<double>>& truth, const std::vector<std::vector<double>>& out, size_t column)
{
    double best = -INFINITY;
    for (long shift = -50; shift <= 50; ++shift) {
        double signal = 0, error = 0, meanT = 0, meanE = 0;
        size_t n = 0;
        for (size_t row = 0; row < truth.size(); ++row) {
            const long at = long(row) + shift;
            if (at < 0 || size_t(at) >= out.size() || std::isnan(truth[row][column]) || std::isnan(out[size_t(at)][column]))
                continue;
            meanT += truth[row][column];
            meanE += out[size_t(at)][column] - truth[row][column];
            ++n;
        }
        if (n < 100)
            continue;
        meanT /= double(n);
        meanE /= double(n);
        for (size_t row = 0; row < truth.size(); ++row) {
            const long at = long(row) + shift;
            if (at < 0 || size_t(at) >= out.size() || std::isnan(truth[row][column]) || std::isnan(out[size_t(at)][column]))
                continue;
            const double t = truth[row][column] - meanT, e = out[size_t(at)][column] - truth[row][column] - meanE;
            signal += t * t;
            error += e * e;
        }
        best = std::max(best, 10 * std::log10(signal / error));
    }
    return best;
}

// The share of the rows of `fast` where `lead` is `own`'s value at twice
// the time, halved, up to a baseline taken over columns a little apart (a
// column or two at the ends of a panel may fall to its neighbour).
double ShareHalved(const std::vector<std::vector<double>>& own, const std::vector<std::vector<double>>& fast, size_t lead)
{
    std::vector<double> differences;
    for (size_t row = 0; 2 * row < own.size() && row < fast.size(); ++row)
        if (!std::isnan(fast[row][lead]) && !std::isnan(own[2 * row][lead]))
            differences.push_back(fast[row][lead] - own[2 * row][lead] / 2);
    if (differences.size() < 500)
        return 0;
    std::vector<double> sorted = differences;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    const double offset = sorted[sorted.size() / 2];
    const auto same = std::count_if(differences.begin(), differences.end(), [&](double d) { return std::fabs(d - offset) < 0.002; });
    return double(same) / double(differences.size());
}

} // namespace

// Without any shared file: a chart drawn by `sample`, read back by
// `extract` as CSV and as a WFDB record; both give the drawn leads, the
// record is the CSV in units of 1 µV, and the report names what was drawn.
TEST_F(ExtractTest, ASampleChartComesBackAsItWasDrawn)
{
    const TCliRun drawn = RunTool({"sample", Path("s.png"), "--png", "--layout", "3x4+1", "--truth", Path("truth.csv")}, Dir);
    ASSERT_EQ(drawn.Status, 0) << drawn.Err;
    ASSERT_EQ(Run({Path("s.png"), "--output", Path("s.csv"), "--report", Path("s.json")}).Status, 0);
    const TCliRun wfdb = Run({Path("s.png"), "--format", "wfdb", "--output", Path("rec")});
    ASSERT_EQ(wfdb.Status, 0) << wfdb.Err;

    const auto truth = CsvRows(FileText(Dir / "truth.csv"));
    const auto csv = CsvRows(FileText(Dir / "s.csv"));
    const auto record = WfdbRows(FileText(Dir / "rec.dat"));
    ASSERT_EQ(truth.size(), 5001u);
    ASSERT_EQ(record.size(), csv.size());
    EXPECT_NE(FileText(Dir / "rec.hea").find("rec 12 500 " + std::to_string(csv.size()) + "\n"), std::string::npos);
    for (size_t lead = 1; lead <= 12; ++lead) {
        SCOPED_TRACE(lead);
        EXPECT_GE(BestSnrDb(truth, csv, lead), 13);
        for (size_t row = 0; row < csv.size(); ++row) {
            if (std::isnan(csv[row][lead]))
                ASSERT_TRUE(std::isnan(record[row][lead])) << row;
            else
                ASSERT_NEAR(record[row][lead], csv[row][lead], 0.00051) << row;
        }
    }
    const std::string report = FileText(Dir / "s.json");
    EXPECT_NE(report.find("\"layout\": \"3x4+1\""), std::string::npos);
    EXPECT_NE(report.find("\"source\": \"pulse\""), std::string::npos);
    EXPECT_NE(report.find("\"category\": \""), std::string::npos);
}

// A chart exported as page 2 of a PDF at 300 dpi, after a blank page:
// --page 2 reads it, page 1 has no grid, page 3 does not exist.
TEST_F(ExtractTest, PageOfAPdfChart)
{
    ASSERT_EQ(RunTool({"sample", Path("s.bmp"), "--layout", "3x4+1", "--dpi", "300", "--truth", Path("truth.csv")}, Dir).Status, 0);
    const TImagePage scan = ImagePage(LoadBitmapFile(Path("s.bmp")), 300, 7);
    const TPdfPage blank{scan.Page.Width, scan.Page.Height, ""};
    WriteFileReplacing(Path("doc.pdf"), WritePdf({blank, scan.Page}, {scan.Image}));

    const TCliRun second = Run({Path("doc.pdf"), "--page", "2", "--output", Path("p2.csv"), "--quiet"});
    ASSERT_EQ(second.Status, 0) << second.Err;
    const auto truth = CsvRows(FileText(Dir / "truth.csv")), out = CsvRows(FileText(Dir / "p2.csv"));
    for (size_t lead = 1; lead <= 12; ++lead)
        EXPECT_GE(BestSnrDb(truth, out, lead), 13) << lead;

    const TCliRun first = Run({Path("doc.pdf"), "--output", Path("p1.csv"), "--quiet"});
    EXPECT_EQ(first.Status, 1);
    EXPECT_NE(first.Err.find("no grid found"), std::string::npos) << first.Err;
    const TCliRun third = Run({Path("doc.pdf"), "--page", "3", "--output", Path("p3.csv"), "--quiet"});
    EXPECT_EQ(third.Status, 1);
    EXPECT_NE(third.Err.find("no page 3: its pages are 1 to 2"), std::string::npos) << third.Err;
    EXPECT_FALSE(fs::exists(Dir / "p1.csv") || fs::exists(Dir / "p3.csv"));
}

// --speed, --gain and --layout take the place of what the chart says: at
// twice the speed the record lasts half as long, at twice the gain every
// value is halved, and a layout given is the one the panels are read by.
TEST_F(ExtractTest, OptionsTakeThePlaceOfWhatTheChartSays)
{
    ASSERT_EQ(RunTool({"sample", Path("s.bmp"), "--layout", "3x4+1"}, Dir).Status, 0);
    ASSERT_EQ(Run({Path("s.bmp"), "--output", Path("own.csv")}).Status, 0);
    const TCliRun given = Run({Path("s.bmp"), "--speed", "50", "--gain", "20", "--output", Path("given.csv"), "--report", "-"});
    ASSERT_EQ(given.Status, 0) << given.Err;
    EXPECT_NE(given.Out.find("\"mm_per_s\": 50,\n    \"source\": \"option\""), std::string::npos) << given.Out;
    EXPECT_NE(given.Out.find("\"mm_per_mv\": 20,\n    \"source\": \"option\""), std::string::npos) << given.Out;

    const auto own = CsvRows(FileText(Dir / "own.csv")), fast = CsvRows(FileText(Dir / "given.csv"));
    EXPECT_NEAR(double(fast.size()), own.size() / 2.0, 3);
    // The rhythm strip, the record's own time axis, read at another scale:
    // the same values, halved, at half the times.
    EXPECT_GE(ShareHalved(own, fast, 2), 0.97);

    // Read as 3x4 the rhythm strip is left out: lead II is its panel's 2.5 s.
    const TCliRun forced = Run({Path("s.bmp"), "--layout", "3x4", "--output", Path("forced.csv")});
    ASSERT_EQ(forced.Status, 0) << forced.Err;
    const auto panels = CsvRows(FileText(Dir / "forced.csv"));
    ASSERT_GT(panels.size(), 4900u);
    EXPECT_FALSE(std::isnan(panels[1000][2]));
    EXPECT_TRUE(std::isnan(panels[2000][2]));
    const TCliRun tooMany = Run({Path("s.bmp"), "--layout", "6x2+1", "--output", Path("six.csv")});
    EXPECT_EQ(tooMany.Status, 1);
    EXPECT_NE(tooMany.Err.find("no layout found: layout 6x2+1 needs 7 rows of traces, the chart shows 4"), std::string::npos)
        << tooMany.Err;
    EXPECT_FALSE(fs::exists(Dir / "six.csv"));
}

// A pulse 7 mm tall is no gain a printer uses: it was misread or is no
// pulse, so the chart is read at 10 mm/mV and the report says what the
// pulse read.
TEST_F(ExtractTest, APulseOfNoUsualGainIsNotTaken)
{
    ASSERT_EQ(RunTool({"sample", Path("s.bmp"), "--layout", "3x4+1", "--gain", "7"}, Dir).Status, 0);
    const TCliRun read = Run({Path("s.bmp"), "--output", Path("s.csv"), "--report", "-"});
    ASSERT_EQ(read.Status, 0) << read.Err;
    EXPECT_NE(read.Out.find("\"mm_per_mv\": 10,\n    \"source\": \"default\""), std::string::npos) << read.Out;
    const std::string key = "\"pulse_mm_per_mv_not_taken\": ";
    const size_t at = read.Out.find(key);
    ASSERT_NE(at, std::string::npos) << read.Out;
    EXPECT_NEAR(std::stod(read.Out.substr(at + key.size())), 7, 0.2);
}

// Every panel keeps its place in the record when the speed is given: at
// 50 mm/s the panels' beats are matched against the rhythm strip's as at
// 25, and each lead is the one read at 25 mm/s at half the times. aVL's QRS
// is a tenth of a millivolt: read twice as fast its T waves fill the QRS
// band, and its beats line up half a period early as well as late.
TEST_F(ExtractTest, EveryPanelKeepsItsPlaceAtAGivenSpeed)
{
    ASSERT_EQ(RunTool({"sample", Path("s.bmp"), "--layout", "3x4+1"}, Dir).Status, 0);
    ASSERT_EQ(Run({Path("s.bmp"), "--output", Path("own.csv")}).Status, 0);
    ASSERT_EQ(Run({Path("s.bmp"), "--speed", "50", "--gain", "20", "--output", Path("given.csv")}).Status, 0);
    const auto own = CsvRows(FileText(Dir / "own.csv")), fast = CsvRows(FileText(Dir / "given.csv"));
    for (size_t lead = 1; lead <= 12; ++lead)
        EXPECT_GE(ShareHalved(own, fast, lead), 0.97) << lead;
}

// Traces without a grid or a pulse give no scale: the chart fails saying
// so, and none of its files is written.
TEST_F(ExtractTest, NeitherGridNorPulseFailsSayingSo)
{
    ASSERT_EQ(RunTool({"sample", Path("bare.png"), "--png", "--layout", "3x4+1", "--no-grid", "--no-pulse"}, Dir).Status, 0);
    const TCliRun run = Run({Path("bare.png"), "--output", Path("x.csv"), "--overlay", Path("x.png"), "--report", Path("x.json")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(Path("bare.png") + ": no grid found: the chart shows neither a millimetre grid nor a calibration pulse"),
        std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(Dir / "x.csv") || fs::exists(Dir / "x.png") || fs::exists(Dir / "x.json"));
}

// A 12-lead sample chart is the same file for the same options and another
// for another seed; letter paper at its resolution, larger where twelve
// rows or a higher speed do not fit on it.
TEST_F(ExtractTest, SampleChartsFollowTheirSeedAndTheirPaper)
{
    const auto draw = [&](const std::string& name, std::vector<std::string> options) {
        options.insert(options.begin(), {"sample", Path(name)});
        EXPECT_EQ(RunTool(options, Dir).Status, 0) << name;
        return LoadBitmapFile(Path(name));
    };
    const TBitmap a = draw("a.bmp", {"--layout", "3x4+1", "--seed", "9", "--noise", "20", "--turn", "2"});
    const TBitmap again = draw("again.bmp", {"--layout", "3x4+1", "--seed", "9", "--noise", "20", "--turn", "2"});
    draw("other.bmp", {"--layout", "3x4+1", "--seed", "10", "--noise", "20", "--turn", "2"});
    EXPECT_TRUE(FileText(Dir / "a.bmp") == FileText(Dir / "again.bmp"));
    EXPECT_FALSE(FileText(Dir / "a.bmp") == FileText(Dir / "other.bmp"));

    const struct {
        std::vector<std::string> Options;
        int Width, Height;
    } papers[] = {
        {{"--layout", "3x4+1"}, 2200, 1700},                // 279.4 x 215.9 mm at 200 dpi
        {{"--layout", "6x2", "--dpi", "300"}, 3300, 2550},
        {{"--layout", "12x1+1"}, 2200, 2283},               // 13 rows of 20 mm, 20 mm above, 10 below
        {{"--layout", "3x4", "--speed", "50"}, 4150, 1700}, // 8 mm, a 1 mm lead-in, 10.2 s at 50 mm/s, 8 mm
    };
    for (const auto& p : papers) {
        SCOPED_TRACE(p.Options[1]);
        const TBitmap chart = draw("paper.bmp", p.Options);
        EXPECT_EQ(chart.Width(), p.Width);
        EXPECT_EQ(chart.Height(), p.Height);
    }
}
