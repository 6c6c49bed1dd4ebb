// The chart road on bitmaps (what the tool and the benchmarks run) against
// the same commands on the chart control and the memo (what the window
// runs): the same picture, byte for byte, and the same value text, for
// charts of every depth and row order.

#include "Charts.h"
#include "ErrorText.h"
#include "UBmpFile.h"
#include "UChartRoad.h"
#include "UCluster.h"
#include "UDigitize.h"
#include "UErrors.h"
#include "UStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TDepthCase {
    const char* Name;
    TPixelFormat Format;
    bool TopDown;
};

const TDepthCase Depths[] = {
    {"1 bit", TPixelFormat::pf1bit, false},
    {"4 bits", TPixelFormat::pf4bit, false},
    {"8 bits", TPixelFormat::pf8bit, false},
    {"15 bits", TPixelFormat::pf15bit, false},
    {"16 bits", TPixelFormat::pf16bit, false},
    {"24 bits", TPixelFormat::pf24bit, false},
    {"24 bits, top-down", TPixelFormat::pf24bit, true},
    {"32 bits", TPixelFormat::pf32bit, false},
};

const TClusterButtons ButtonSets[] = {{true, true, true, true}, {true, false, true, false}, {false, true, false, true}};

TBitmap ChartOf(const TDepthCase& d, uint32_t seed)
{
    TBitmap chart = RandomChart(37, 29, seed);
    chart.SetPixelFormat(d.Format);
    chart.SetTopDown(d.TopDown);
    return chart;
}

std::string FileBytes(const TBitmap& b)
{
    const std::vector<uint8_t> bytes = EncodeBitmap(b);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(ChartRoad, OnBitmapsGivesTheBytesOfTheWindowsCommands)
{
    uint32_t seed = 1;
    for (const TDepthCase& d : Depths)
        for (const TClusterButtons& buttons : ButtonSets) {
            ++seed;
            SCOPED_TRACE(std::string(d.Name) + ", chart seed " + std::to_string(seed));
            const TBitmap chart = ChartOf(d, seed);

            // The window: Open shows a copy of the chart, then the commands.
            TBitmap view;
            TImageControl img("Img");
            TClusters windowClusters;
            ShowChart(chart, view, img);
            ClusterChart(windowClusters, chart, img, buttons);
            const std::string windowClustered = FileBytes(*img.Picture());
            windowClusters.Filter(img);
            const std::string windowThinned = FileBytes(*img.Picture());

            // The tool: the same on a copy of the chart.
            TBitmap picture = chart;
            TClusters clusters;
            clusters.Threads = seed % 3;
            ClusterPicture(clusters, chart, picture, buttons);
            EXPECT_EQ(FileBytes(picture), windowClustered);
            const TZones bands = FilterPicture(picture, seed % 3);
            EXPECT_EQ(FileBytes(picture), windowThinned);
            EXPECT_EQ(bands.Items, windowClusters.Zones.Items);

            if (bands.Items.empty())
                continue;
            TMemo memo;
            windowClusters.Digitize(img, memo);
            EXPECT_EQ(TBandValues(picture, bands).Text(), memo.Text());
        }
}

// The values behind the text: the lowest black row of each band and column,
// scaled over all bands together, 1 at the top.
TEST(BandValues, ScaleTheFoundRowsOfAllBandsTogether)
{
    TBitmap picture = Filled(3, 40, clWhite);
    picture.SetColor(0, 5, clBlack);
    picture.SetColor(0, 8, clBlack); // the lower of the two counts
    picture.SetColor(1, 35, clBlack);
    TZones bands;
    bands.Add() = {0, 20};
    bands.Add() = {30, 45}; // reaches past the picture
    const TBandValues values(picture, bands);

    ASSERT_EQ(values.Width(), 3);
    ASSERT_EQ(values.BandCount(), 2u);
    EXPECT_EQ(values.Row(0, 0), 8);
    EXPECT_EQ(values.Row(1, 1), 35);
    EXPECT_EQ(values.Value(0, 0), 1.0);
    EXPECT_EQ(values.Value(1, 1), 0.0);
    EXPECT_EQ(values.Value(0, 1), std::nullopt);
    EXPECT_EQ(values.Value(1, 2), std::nullopt);
}

TEST(BandValues, OneFoundRowIsOneEverywhere)
{
    TBitmap picture = Filled(2, 10, clWhite);
    picture.SetColor(0, 4, clBlack);
    picture.SetColor(1, 4, clBlack);
    TZones bands;
    bands.Add() = {0, 9};
    const TBandValues values(picture, bands);
    EXPECT_EQ(values.Value(0, 0), 1.0);
    EXPECT_EQ(values.Text(), "1\r\n1\r\n");
}

TEST(ThinBands, TakesTwentyFourBitPicturesAndStaysInside)
{
    TZones bands;
    bands.Add() = {2, 50}; // past the last row
    TBitmap deep = Filled(4, 6, clWhite, TPixelFormat::pf32bit);
    EXPECT_EQ(ErrorOf([&] { ThinBands(deep, bands); }), Msg::UnsupportedBitmap);

    TBitmap picture = Filled(4, 6, clRed);
    picture.SetColor(1, 3, clBlack);
    picture.SetColor(1, 5, clBlack);
    ThinBands(picture, bands);
    EXPECT_EQ(picture.GetColor(1, 4), clBlack);
    EXPECT_EQ(picture.GetColor(1, 5), clWhite);
    EXPECT_EQ(picture.GetColor(0, 1), clRed); // above the band
    EXPECT_EQ(picture.GetColor(0, 2), clWhite);
}
