#include "UExtract.h"
#include "UImageFile.h"

#include "TestData.h"
#include "TestJpeg.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

struct TDevChart {
    std::string File;
    int Columns = 0;
};

std::vector<TDevChart> DevCharts()
{
    std::vector<TDevChart> charts;
    std::ifstream in(SharedTestData("ecg/truth/index.csv"));
    std::string line;
    std::getline(in, line); // header: stem,file,group,record,seed,dpi,grid,pulse,header,columns,...
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, ',');)
            f.push_back(cell);
        if (f.size() >= 10)
            charts.push_back({f[1], std::stoi(f[9])});
    }
    return charts;
}

TBitmap Chart(const std::string& file) { return LoadImageFile(SharedTestData("ecg/truth/" + file).string()); }

} // namespace

// The dev charts' generator prints 3x4 columns one after the other in time
// and restarts every column of 6x2 and 12x1 at 0 s, each with a lead II
// strip below: the layout is found from the rows, the times from the beats.
TEST(DevChartLayoutTest, LayoutAndPanelTimesOfEveryChart)
{
    REQUIRE_SHARED_TESTDATA();
    const std::vector<TDevChart> charts = DevCharts();
    ASSERT_FALSE(charts.empty());
    for (const TDevChart& c : charts) {
        SCOPED_TRACE(c.File);
        const TExtraction e = ExtractLeads(Chart(c.File));
        const char* name = c.Columns == 4 ? "3x4+1" : c.Columns == 2 ? "6x2+1" : "12x1+1";
        EXPECT_EQ(e.Layout, name);
        int column = 0;
        for (const TPanel& p : e.Panels) {
            // Each panel's signal covers its span with no gap the signal
            // files would leave unjoined (a millimetre of paper: 0.04 s).
            ASSERT_FALSE(p.Signal.empty());
            EXPECT_LE(p.Signal.front().T, p.StartS + 1e-9);
            EXPECT_GE(p.Signal.back().T, p.EndS - 1e-9);
            double gap = 0;
            for (size_t i = 1; i < p.Signal.size(); ++i)
                gap = std::max(gap, p.Signal[i].T - p.Signal[i - 1].T);
            EXPECT_LT(gap, 0.04) << LeadName(p.Lead);
            if (p.Rhythm) {
                EXPECT_NEAR(p.StartS, 0, 0.05);
                EXPECT_NEAR(p.EndS, 10, 0.1);
                continue;
            }
            EXPECT_NEAR(p.StartS, c.Columns == 4 ? 2.5 * column : 0, 0.05) << LeadName(p.Lead);
            column = (column + 1) % c.Columns;
        }
    }
}

// Every layout the option names is taken as given on a chart with rows
// enough for any of them.
TEST(DevChartLayoutTest, EveryLayoutNameCanBeForced)
{
    REQUIRE_SHARED_TESTDATA();
    const TBitmap chart = Chart("dc014.png"); // 12 rows and a strip
    for (const std::string& name : LayoutNames()) {
        SCOPED_TRACE(name);
        TExtractOptions options;
        options.Layout = name;
        const TExtraction e = ExtractLeads(chart, options);
        EXPECT_EQ(e.Layout, name);
        bool signal = false;
        for (const std::vector<TSamplePoint>& lead : e.Leads)
            signal = signal || !lead.empty();
        EXPECT_TRUE(signal);
    }
}

// A chart whose names stand in their rows' pulse corners, touching the top
// line and the fall: saved as a JPEG of low quality, whose soft and blocky
// edges join name and pulse into one shape, every name read on the chart
// as drawn is still read, as the same lead. Names of bars only ("I", "II")
// are not asked for: beside a pulse they cannot be told from its edge.
TEST(DevChartLayoutTest, NamesTouchingThePulsesAreReadThroughAJpeg)
{
    REQUIRE_SHARED_TESTDATA();
    const TBitmap drawn = Chart("dc014.png");
    TTestJpeg jpeg;
    jpeg.Width = JDIMENSION(drawn.Width());
    jpeg.Height = JDIMENSION(drawn.Height());
    jpeg.Quality = 60;
    // The bitmap keeps blue, green, red; the file wants red first.
    jpeg.Sample = [&](int x, int y, int c) { return drawn.ScanLineRead(y)[3 * x + 2 - c]; };
    const std::vector<uint8_t> file = EncodeTestJpeg(jpeg);
    const TExtraction sharp = ExtractLeads(drawn);
    const TExtraction soft = ExtractLeads(DecodeImage(file.data(), file.size()));
    ASSERT_EQ(soft.Panels.size(), sharp.Panels.size());
    int lettered = 0;
    for (size_t i = 0; i < sharp.Panels.size(); ++i) {
        const std::string_view name = LeadName(sharp.Panels[i].Lead);
        if (!sharp.Panels[i].NameRead || name.find_first_not_of('I') == std::string_view::npos)
            continue;
        ++lettered;
        EXPECT_TRUE(soft.Panels[i].NameRead) << name;
        EXPECT_EQ(soft.Panels[i].Lead, sharp.Panels[i].Lead) << name;
    }
    EXPECT_GE(lettered, 8);
}
