/*
 * Checks how bands of rows holding pure black are found and how each column in a band is thinned
 * to one black pixel. Filter first lays the control's picture over the working image, then has the
 * bands detected there, and writes the thinned result to both. It therefore needs a working image
 * from an earlier Run or SetSource, and reports an error without one. The expected rows are
 * midpoints, (first + last) div 2, of a column's black pixels within the band.
 */
#include "Charts.h"
#include "ErrorText.h"
#include "UCluster.h"
#include "UErrors.h"
#include "UStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A working image of the picture's size, as Clustering leaves it, and the
// picture in the chart control.
struct TFiltration {
    // Filter changes both of these, so each test builds a fresh pair.
    TClusters Clusters;
    TImageControl Img;
    explicit TFiltration(const TBitmap& picture)
    {
        // No picture in these tests contains this blue, so any of it left after Filter would show
        // that the working image was not overwritten.
        const TBitmap clustered = Filled(picture.Width(), picture.Height(), clBlue);
        Clusters.SetSource(&clustered);
        Img.SetPicture(picture);
    }
    TColor At(int32_t x, int32_t y) const { return Img.Picture()->GetColor(x, y); }
    // The rows of column x, from top to bottom inclusive, that are black.
    std::vector<int32_t> BlackRows(int32_t x, int32_t top, int32_t bottom) const
    {
        std::vector<int32_t> rows;
        // A pixel in the band that is neither black nor white fails at once, so leftover grid or
        // grey cannot pass unseen.
        for (int32_t y = top; y <= bottom; ++y)
            if (At(x, y) == clBlack)
                rows.push_back(y);
            else
                EXPECT_EQ(At(x, y), clWhite) << "column " << x << ", row " << y;
        return rows;
    }
};

void Black(TBitmap& b, int32_t x, std::initializer_list<int32_t> rows)
{
    for (int32_t y : rows)
        b.SetColor(x, y, clBlack);
}

// Both ends are included: 60 to 70 inks 11 rows.
void BlackRun(TBitmap& b, int32_t x, int32_t from, int32_t to)
{
    for (int32_t y = from; y <= to; ++y)
        b.SetColor(x, y, clBlack);
}

} // namespace

TEST(Zones, AddAppendsEmptyBandsAndClearForgetsThem)
{
    TZones z;
    TZone& a = z.Add();
    // A new band reads 0 to 0, the same numbers as a band made of row 0 alone, so whoever adds one
    // has to set both fields.
    EXPECT_EQ(a.Top, 0);
    EXPECT_EQ(a.Bottom, 0);
    z.Add().Top = 5;
    ASSERT_EQ(z.Items.size(), 2u);
    EXPECT_EQ(z.Items[1].Top, 5);
    z.Clear();
    EXPECT_TRUE(z.Items.empty());
}

// A row belongs to a band as soon as one of its pixels is pure black, and a band runs on until a
// row has none.
TEST(Zones, DetectFindsMaximalRunsOfRowsWithPureBlack)
{
    struct TCase {
        const char* Name;
        int32_t Height;
        std::vector<int32_t> InkedRows;
        TBandList Expected;
    };
    auto rows = [](int32_t from, int32_t to) {
        std::vector<int32_t> r;
        for (int32_t y = from; y <= to; ++y)
            r.push_back(y);
        return r;
    };
    std::vector<int32_t> two = rows(100, 140);
    for (int32_t y : rows(300, 330))
        two.push_back(y);
    // Rows 0 to 2, 5, 8 and 9 of 10: the last band ends with the picture, with no blank row after
    // it to close it.
    std::vector<int32_t> edges = rows(0, 2);
    edges.push_back(5);
    edges.push_back(8);
    edges.push_back(9);
    const TCase cases[] = {
        {"two strips", 400, two, {{100, 140}, {300, 330}}},
        {"first and last rows", 10, edges, {{0, 2}, {5, 5}, {8, 9}}},
        {"every row", 4, rows(0, 3), {{0, 3}}},
        {"no black", 6, {}, {}},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TBitmap b = Filled(7, k.Height, RGB(1, 0, 0)); // near black is no ink
        // One ink pixel per row, moving through the 7 columns, so a scan that skipped a column
        // would break the bands apart.
        for (size_t i = 0; i < k.InkedRows.size(); ++i)
            b.SetColor(int32_t(i % 7), k.InkedRows[i], clBlack);
        TZones z;
        // A stale band, which Detect has to drop before it adds its own.
        z.Add();
        z.Detect(&b);
        EXPECT_EQ(BandsOf(z), k.Expected);
    }
    TZones z;
    z.Add();
    // Without a picture the old bands go too; they are not kept.
    z.Detect(nullptr);
    EXPECT_TRUE(z.Items.empty());
}

// Band 50 to 80: column 6 inks all its rows.
TEST(Filter, ThinsEachColumnToTheMiddleOfItsBlackRun)
{
    TBitmap p = Filled(7, 100, clWhite);
    for (int32_t x = 0; x < 7; ++x)
        p.SetColor(x, 40, clRed); // grid outside the band stays
    // Only the first and last black rows matter: 50 and 80 give 65, a row that was white before.
    Black(p, 0, {50, 80});
    BlackRun(p, 1, 60, 70);
    Black(p, 2, {61, 64});
    BlackRun(p, 3, 78, 80);
    p.SetColor(4, 55, clRed); // no black: all white
    p.SetColor(5, 52, clLightGrey);
    Black(p, 5, {53});
    BlackRun(p, 6, 50, 80);
    TFiltration f(p);
    f.Clusters.Filter(f.Img);
    ASSERT_EQ(BandsOf(f.Clusters.Zones), (TBandList{{50, 80}}));
    // Odd sums round down, as 61 + 64 = 125 gives 62. Column 4 has only red in the band and ends
    // up all white, while the grey in column 5 does not move its single black row.
    const std::vector<std::vector<int32_t>> expected = {{65}, {65}, {62}, {79}, {}, {53}, {65}};
    for (int32_t x = 0; x < 7; ++x) {
        SCOPED_TRACE("column " + std::to_string(x));
        EXPECT_EQ(f.BlackRows(x, 50, 80), expected[size_t(x)]);
        EXPECT_EQ(f.At(x, 40), clRed);
    }
    // The working image takes the thinned picture, including the red grid row outside the band.
    EXPECT_TRUE(SamePixels(*f.Clusters.WorkBitmap, *f.Img.Picture()));
    EXPECT_EQ(f.Img.RepaintCount(), 1);
}

// In a band from row 0 (column 4 inks all its rows), row 0 is no black row
// of a column's run.
TEST(Filter, RowZeroNeverCountsAsBlack)
{
    TBitmap p = Filled(5, 30, clWhite);
    Black(p, 0, {0, 20});
    Black(p, 1, {0});
    Black(p, 2, {0, 4, 9});
    BlackRun(p, 3, 0, 1);
    BlackRun(p, 4, 0, 20);
    TFiltration f(p);
    f.Clusters.Filter(f.Img);
    // Detect does count row 0, so the band starts there; only the search for a column's first and
    // last black row passes over it.
    ASSERT_EQ(BandsOf(f.Clusters.Zones), (TBandList{{0, 20}}));
    // Column 0 keeps 20 alone, where counting row 0 would give 10. Column 2 uses 4 and 9: 13 div 2
    // is 6. Column 4 uses 1 to 20, and 21 div 2 is 10.
    const std::vector<std::vector<int32_t>> expected = {{20}, {}, {6}, {1}, {10}};
    for (int32_t x = 0; x < 5; ++x) {
        SCOPED_TRACE("column " + std::to_string(x));
        EXPECT_EQ(f.BlackRows(x, 0, 20), expected[size_t(x)]);
    }
}

TEST(Filter, ASingleRowBandKeepsOnlyItsBlackPixels)
{
    TBitmap p = Filled(6, 12, clWhite);
    p.SetColor(1, 7, clRed);
    p.SetColor(2, 7, clLightGrey);
    // One step away from black is still no ink, so it is whitened like the red and the grey.
    p.SetColor(3, 7, RGB(0, 0, 1));
    Black(p, 0, {7});
    Black(p, 4, {7});
    TFiltration f(p);
    f.Clusters.Filter(f.Img);
    ASSERT_EQ(BandsOf(f.Clusters.Zones), (TBandList{{7, 7}}));
    const TColor expected[] = {clBlack, clWhite, clWhite, clWhite, clBlack, clWhite};
    for (int32_t x = 0; x < 6; ++x)
        EXPECT_EQ(f.At(x, 7), expected[x]) << "column " << x;
}

TEST(Filter, BandsReachingTheLastRowAreThinnedToo)
{
    TBitmap p = Filled(2, 10, clWhite);
    BlackRun(p, 0, 6, 9);
    Black(p, 1, {9});
    TFiltration f(p);
    f.Clusters.Filter(f.Img);
    ASSERT_EQ(BandsOf(f.Clusters.Zones), (TBandList{{6, 9}}));
    // The run goes on to the final row: (6 + 9) div 2 is 7.
    EXPECT_EQ(f.BlackRows(0, 6, 9), (std::vector<int32_t>{7}));
    EXPECT_EQ(f.BlackRows(1, 6, 9), (std::vector<int32_t>{9}));
}

// A smaller picture replaces only the top-left of the working image, and a
// larger one is used only as far as the working image reaches.
TEST(Filter, WorkingImageKeepsItsSize)
{
    TClusters c;
    const TBitmap work = Filled(5, 6, clBlack);
    c.SetSource(&work);
    TImageControl small;
    // White covers columns 0 to 2 of rows 0 and 1 only. Columns 3 and 4 keep those rows inked, so
    // the band still spans all six rows.
    small.SetPicture(Filled(3, 2, clWhite));
    c.Filter(small);
    EXPECT_EQ(BandsOf(c.Zones), (TBandList{{0, 5}}));
    ASSERT_EQ(c.WorkBitmap->Width(), 5);
    EXPECT_EQ(c.WorkBitmap->GetColor(1, 1), clWhite);
    EXPECT_EQ(c.WorkBitmap->GetColor(4, 3), clBlack); // (1 + 5) div 2 of column 4
    EXPECT_EQ(small.Picture()->Width(), 3);           // the picture keeps its size too

    TImageControl large;
    TBitmap p = Filled(8, 9, clWhite);
    Black(p, 6, {2, 3}); // beyond the working image
    large.SetPicture(p);
    c.Filter(large);
    // The top-left 5 x 6 of the large picture is all white and replaces the black left in the
    // working image, so nothing is left to detect.
    EXPECT_TRUE(c.Zones.Items.empty());
    EXPECT_EQ(large.Picture()->GetColor(6, 2), clBlack);
}

TEST(Filter, AHiddenTraceClusterLeavesNoBands)
{
    TBitmap chart = Filled(20, 12, RGB(235, 235, 230));
    // The trace zigzags over rows 3 to 7, which would be a band if its cluster were drawn in
    // black.
    for (int32_t x = 0; x < 20; ++x)
        chart.SetColor(x, 3 + x % 5, RGB(15, 10, 12));
    TClusters c;
    c.Add(clBlack);
    c.Add(clWhite);
    c.Run(chart);
    c.HideCluster(clBlack);
    TImageControl img;
    img.SetPicture(chart);
    c.Render(&img);
    const TBitmap shown = *img.Picture();
    c.Filter(img);
    EXPECT_TRUE(c.Zones.Items.empty());
    EXPECT_TRUE(SamePixels(*img.Picture(), shown));
    // Even with no band found, the working image takes the shown picture, so the chart's own
    // colours are gone from it until the next Run.
    EXPECT_TRUE(SamePixels(*c.WorkBitmap, shown));
}

TEST(Filter, WithoutAWorkingImageSaysClusteringMustRunFirst)
{
    TClusters c;
    // A band set by hand, to show that the error comes before the old bands are dropped.
    c.Zones.Add().Bottom = 3;
    TImageControl img;
    const TBitmap p = Filled(4, 4, clBlack);
    img.SetPicture(p);
    EXPECT_EQ(ErrorOf([&] { c.Filter(img); }), Msg::ClusteringFirst);
    EXPECT_FALSE(c.WorkBitmap);
    EXPECT_EQ(BandsOf(c.Zones), (TBandList{{0, 3}}));
    EXPECT_TRUE(SamePixels(*img.Picture(), p));
    EXPECT_EQ(img.RepaintCount(), 0);
}
