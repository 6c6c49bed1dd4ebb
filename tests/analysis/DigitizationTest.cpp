#include "Charts.h"
#include "ErrorText.h"
#include "UCluster.h"
#include "UErrors.h"
#include "UStrings.h"
#include "UText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string NoData = "\xED\xE4"; // "нд" in Windows-1251

using TLines = std::vector<std::string>;

// A picture with black pixels at the given (x, y) and bands set by hand.
struct DigitizingTest : testing::Test {
    TClusters Clusters;
    TImageControl Img;
    TMemo Memo;
    char Saved = '.';

    void SetUp() override
    {
        Saved = DecimalSeparator();
        SetDecimalSeparator(',');
    }
    void TearDown() override { SetDecimalSeparator(Saved); }

    void Picture(int32_t w, int32_t h, std::initializer_list<std::pair<int32_t, int32_t>> black)
    {
        TBitmap b = Filled(w, h, clWhite);
        for (const auto& [x, y] : black)
            b.SetColor(x, y, clBlack);
        Img.SetPicture(b);
    }
    void Bands(std::initializer_list<std::pair<int32_t, int32_t>> bands)
    {
        for (const auto& [top, bottom] : bands) {
            TZone& z = Clusters.Zones.Add();
            z.Top = top;
            z.Bottom = bottom;
        }
    }
    TLines Digitize()
    {
        Clusters.Digitize(Img, Memo);
        return Memo.Lines();
    }
};

} // namespace

// Found rows 20 to 120 over both bands: 20 is 1, 120 is 0, 70 one half; the
// lowest black row of a column counts (45 of 30 and 45).
TEST_F(DigitizingTest, ScalesAllBandsTogetherWithOneAtTheTop)
{
    Picture(4, 200, {{0, 20}, {1, 120}, {2, 30}, {2, 45}, {2, 70}, {3, 100}});
    Bands({{10, 60}, {65, 150}});
    EXPECT_EQ(Digitize(), (TLines{"1\t" + NoData, NoData + "\t0", "0,75\t0,5", NoData + "\t0,2"}));
}

TEST_F(DigitizingTest, OneBandGivesOneFieldAndFifteenDigits)
{
    Picture(3, 50, {{0, 10}, {1, 40}, {2, 20}});
    Bands({{0, 49}});
    EXPECT_EQ(Digitize(), (TLines{"1", "0", "0,666666666666667"}));
}

TEST_F(DigitizingTest, AMissingMiddleBandGivesNoDataBetweenTabs)
{
    Picture(2, 30, {{0, 2}, {0, 25}, {1, 2}, {1, 15}, {1, 25}});
    Bands({{0, 5}, {10, 20}, {22, 29}});
    EXPECT_EQ(Digitize(), (TLines{"1\t" + NoData + "\t0", "1\t0,434782608695652\t0"}));
}

// Row 0 counts like any other row here.
TEST_F(DigitizingTest, RowZeroIsAFoundRow)
{
    Picture(2, 10, {{0, 0}, {1, 5}});
    Bands({{0, 5}});
    EXPECT_EQ(Digitize(), (TLines{"1", "0"}));
}

TEST_F(DigitizingTest, OneLinePerPictureColumn)
{
    for (const size_t bands : {1u, 3u}) {
        SCOPED_TRACE(bands);
        Clusters.Zones.Clear();
        Picture(800, 40, {{0, 5}, {799, 30}});
        for (size_t i = 0; i < bands; ++i)
            Bands({{int32_t(10 * i), int32_t(10 * i + 9)}});
        const TLines lines = Digitize();
        ASSERT_EQ(lines.size(), 800u);
        EXPECT_EQ(lines[1], bands == 1 ? NoData : NoData + "\t" + NoData + "\t" + NoData);
    }
}

TEST_F(DigitizingTest, AllFoundRowsOnOneRowAreOne)
{
    Picture(3, 20, {{0, 7}, {2, 7}});
    Bands({{5, 9}, {12, 15}});
    EXPECT_EQ(Digitize(), (TLines{"1\t" + NoData, NoData + "\t" + NoData, "1\t" + NoData}));
}

TEST_F(DigitizingTest, BandsWithoutBlackGiveNoDataEverywhere)
{
    Picture(2, 20, {{0, 3}});
    Bands({{5, 9}, {12, 15}});
    const std::string none = NoData + "\t" + NoData;
    EXPECT_EQ(Digitize(), (TLines{none, none}));
}

// The memo is hidden while it fills, its old text replaced; the picture and
// the bands stay; a second run gives the same text.
TEST_F(DigitizingTest, ReplacesTheMemoWhileHiddenAndRepeats)
{
    Picture(5, 30, {{0, 3}, {1, 8}, {2, 12}, {4, 20}});
    Bands({{0, 14}, {18, 25}});
    const TBitmap before = *Img.Picture();
    Memo.Add("old");
    std::vector<bool> visibleAtChange;
    Memo.OnChange = [this, &visibleAtChange] { visibleAtChange.push_back(Memo.Visible()); };
    const TLines first = Digitize();
    ASSERT_EQ(first.size(), 5u);
    ASSERT_GE(visibleAtChange.size(), 3u);
    EXPECT_TRUE(visibleAtChange.back());
    EXPECT_EQ(std::count(visibleAtChange.begin(), visibleAtChange.end(), true), 1);
    EXPECT_EQ(Digitize(), first);
    EXPECT_TRUE(Memo.Visible());
    EXPECT_TRUE(SamePixels(*Img.Picture(), before));
    EXPECT_EQ(Clusters.Zones.Items.size(), 2u);
}

TEST_F(DigitizingTest, WithoutBandsSaysFiltrationMustRunFirstAndKeepsTheMemo)
{
    Picture(3, 10, {{0, 3}});
    Memo.Add("1\t0,5");
    Memo.Add("0\t1");
    int changes = 0;
    Memo.OnChange = [&changes] { ++changes; };
    EXPECT_EQ(ErrorOf([&] { Clusters.Digitize(Img, Memo); }), Msg::FiltrationFirst);
    EXPECT_EQ(Memo.Lines(), (TLines{"1\t0,5", "0\t1"}));
    EXPECT_TRUE(Memo.Visible());
    EXPECT_EQ(changes, 0);
}

// Filtration's thinned picture read back: each band column's midpoint.
TEST_F(DigitizingTest, ReadsTheThinnedPictureOfFiltration)
{
    TBitmap chart = Filled(3, 40, clWhite);
    for (int32_t y = 10; y <= 20; ++y)
        chart.SetColor(0, y, clBlack); // midpoint 15
    for (int32_t y = 12; y <= 14; ++y)
        chart.SetColor(1, y, clBlack); // midpoint 13
    chart.SetColor(2, 20, clBlack);
    Clusters.SetSource(&chart);
    Img.SetPicture(chart);
    Clusters.Filter(Img);
    EXPECT_EQ(Digitize(), (TLines{"0,714285714285714", "1", "0"}));
}

// A tall, narrow picture: far more rows between the found rows than values,
// so every value is written on its own; the text is the same.
TEST_F(DigitizingTest, TallNarrowPictureGivesTheSameText)
{
    constexpr int32_t H = 200000;
    Picture(2, H, {{0, 1}, {1, 3}, {0, H - 2}, {1, H / 2}});
    Bands({{1, 10}, {H - 10, H - 1}});
    const TLines lines = Digitize();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "1\t0");
    EXPECT_EQ(lines[1], "0,999989999849998\t" + NoData); // 1 - 2/199997
}
