/*
 * Checks how chart pixels are clustered: a cluster starts at a seed colour, collects the pixels
 * closest to its centre and moves that centre to their mean. The tests go from a single cluster
 * through Nearest and Accumulate to whole runs on small bitmaps, and then to what Render draws in
 * an image control. Render needs both clusters and a working image, so the drawing tests call Add,
 * then Run, then Render. The last test covers the shared Clusters pointer, while the others use
 * objects of their own.
 */
#include "Charts.h"
#include "Colours.h"
#include "UCluster.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Trace, grid and paper in slightly off colours: the trace pixels at (x, 0),
// the grid at (x, 1), paper below.
TBitmap ThreeClassChart()
{
    // Of the 48 pixels, 8 are trace, 8 grid and 32 paper, and the count checks below rely on these
    // numbers. None of the three colours equals a seed, so a centre that has moved can be told
    // from where it started.
    TBitmap b = Filled(8, 6, RGB(230, 228, 226));
    for (int32_t x = 0; x < 8; ++x) {
        b.SetColor(x, 0, RGB(20, 25, 30));
        b.SetColor(x, 1, RGB(210, 60, 50));
    }
    return b;
}

} // namespace

TEST(Cluster, StartsAtItsSeedVisibleAndEmpty)
{
    const TCluster c(RGB(10, 20, 30));
    // TBGR holds blue first, so RGB(10, 20, 30) reads back as 30, 20, 10.
    EXPECT_EQ(c.Seed, (TBGR{30, 20, 10}));
    EXPECT_EQ(c.Centre, c.Seed);
    EXPECT_EQ(c.SeedColor(), RGB(10, 20, 30));
    EXPECT_EQ(c.PixelCount, 0);
    EXPECT_TRUE(c.Visible);
}

TEST(Cluster, RecentreRoundsTheMeanHalfToEven)
{
    struct TCase {
        double Sum;
        int32_t Count;
        uint8_t Expected;
    };
    // A mean ending in one half goes to its even neighbour: 201 / 2 = 100.5 gives 100, while 203 /
    // 2 = 101.5 gives 102. Adding one half and cutting off would give 101 for the first. Other
    // means go to the nearest whole number, as 200 / 3 = 66.67 to 67, and 510 / 2 reaches the top
    // of the byte range.
    const TCase cases[] = {{201, 2, 100}, {203, 2, 102}, {253, 2, 126}, {255, 2, 128}, {200, 3, 67}, {510, 2, 255}, {1, 3, 0}};
    for (const TCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.Sum << " / " << k.Count);
        TCluster c(clBlack);
        c.PixelCount = k.Count;
        c.SumRed = k.Sum;
        c.SumGreen = k.Sum;
        c.SumBlue = k.Sum;
        c.Recentre();
        EXPECT_EQ(c.Centre, (TBGR{k.Expected, k.Expected, k.Expected}));
    }
}

TEST(Cluster, RecentreWithoutPixelsKeepsTheCentre)
{
    TCluster c(RGB(1, 2, 3));
    // The centre differs from the seed here, so falling back to the seed would fail as well. The
    // leftover red sum must not count either, because with a PixelCount of 0 there is no mean to
    // take.
    c.Centre = {40, 50, 60};
    c.SumRed = 999;
    c.Recentre();
    EXPECT_EQ(c.Centre, (TBGR{40, 50, 60}));
}

TEST(Clusters, NearestTiesGoToTheLaterClusterAndFollowTheCentre)
{
    TClusters c;
    EXPECT_EQ(c.Nearest(PixelOf(1, 2, 3)), -1);
    c.Accumulate(PixelOf(1, 2, 3)); // no cluster: nothing to add to
    c.Add(clRed);
    c.Add(clWhite);
    // red 255, green 100, blue 155: 255 from red and from white.
    EXPECT_EQ(c.Nearest(PixelOf(155, 100, 255)), 1);
    // The distance is the sum of the channel differences: 5 from red, 515 from white.
    EXPECT_EQ(c.Nearest(PixelOf(0, 0, 250)), 0);
    // Pure blue (the first byte of a pixel) is 510 from red and from white.
    EXPECT_EQ(c.Nearest(PixelOf(255, 0, 0)), 1);
    // The centre decides, not the seed.
    c.Items[1].Centre = {0, 0, 0};
    // The second cluster now sits at black although its seed is white: this pixel is 505 from red
    // and 750 from black.
    EXPECT_EQ(c.Nearest(PixelOf(250, 250, 250)), 0);
    // Here the moved centre wins, with 30 against 265 from red.
    EXPECT_EQ(c.Nearest(PixelOf(10, 10, 10)), 1);
}

TEST(Clusters, AccumulateAddsThePixelToItsNearestCluster)
{
    TClusters c;
    c.Add(clBlack);
    c.Add(clWhite);
    c.Accumulate(PixelOf(10, 20, 30) | 0xFF000000u); // the top byte is ignored
    c.Accumulate(PixelOf(200, 210, 220));
    c.Accumulate(PixelOf(250, 251, 252));
    EXPECT_EQ(c.Items[0].PixelCount, 1);
    // PixelOf takes blue first, so the 30 of the first pixel is its red part.
    EXPECT_EQ(c.Items[0].SumRed, 30);
    EXPECT_EQ(c.Items[0].SumGreen, 20);
    EXPECT_EQ(c.Items[0].SumBlue, 10);
    EXPECT_EQ(c.Items[1].PixelCount, 2);
    // Red is 220 + 252 and blue, checked next, is 200 + 250: the sums grow over pixels and
    // Accumulate leaves the centre alone until a Recentre.
    EXPECT_EQ(c.Items[1].SumRed, 472);
    EXPECT_EQ(c.Items[1].SumBlue, 450);
}

TEST(Clusters, RunMovesCentresToTheMeansAndKeepsTheLastPassCounts)
{
    TClusters c;
    c.Add(clBlack);
    c.Add(clRed);
    c.Add(clWhite);
    c.Add(clBlue); // no blue pixel: keeps its seed
    // Hidden before the run to show that Run makes clusters visible again, even one that gets no
    // pixel.
    c.Items[3].Visible = false;
    c.Run(ThreeClassChart());
    // Each of the three colours fills its cluster alone, so the mean is that very colour, written
    // blue first.
    EXPECT_EQ(c.Items[0].Centre, (TBGR{30, 25, 20}));
    EXPECT_EQ(c.Items[1].Centre, (TBGR{50, 60, 210}));
    EXPECT_EQ(c.Items[2].Centre, (TBGR{226, 228, 230}));
    EXPECT_EQ(c.Items[3].Centre, (TBGR{255, 0, 0}));
    EXPECT_EQ(c.Items[0].PixelCount, 8);
    EXPECT_EQ(c.Items[2].PixelCount, 32);
    // The sum covers one pass only: had the passes added up, it would be a multiple of the 32
    // paper pixels times 230.
    EXPECT_EQ(c.Items[2].SumRed, 32 * 230);
    EXPECT_EQ(c.Items[3].PixelCount, 0);
    EXPECT_TRUE(c.Items[3].Visible);
}

// Three passes, each from the centres of the one before: on these greys
// the centres move in every pass, (99, 137), (88, 126), (79, 124), and a
// fourth pass would move them on to (66, 120).
TEST(Clusters, RunMakesExactlyThreePasses)
{
    const uint32_t grey[] = {37, 95, 104, 117, 121, 121, 137};
    TBitmap b(7, 1, TPixelFormat::pf24bit);
    for (int32_t x = 0; x < 7; ++x)
        b.SetColor(x, 0, RGB(grey[x], grey[x], grey[x]));
    TClusters c;
    c.Add(clBlack);
    c.Add(clWhite);
    // Seeds 0 and 255 split the greys at 127.5: six of them sum to 595, mean 99, and 137 stays
    // alone. The next pass splits at 118, giving 353 / 4 = 88 and 379 / 3 = 126. The third splits
    // at 107, giving 236 / 3 = 79 and 496 / 4 = 124.
    c.Run(b);
    EXPECT_EQ(c.Items[0].Centre, (TBGR{79, 79, 79}));
    EXPECT_EQ(c.Items[1].Centre, (TBGR{124, 124, 124}));
    // Counts and sums belong to the third pass, which assigned pixels by the centres 88 and 126.
    // Counted by the final centres, grey 104 would change sides and leave only 2 here.
    EXPECT_EQ(c.Items[0].PixelCount, 3);
    EXPECT_EQ(c.Items[1].SumGreen, 496);
}

TEST(Clusters, RenderPaintsSeedColoursAndGreyForHiddenClusters)
{
    TClusters c;
    c.Add(clBlack);
    c.Add(clRed);
    c.Add(clWhite);
    const TBitmap chart = ThreeClassChart();
    c.Run(chart);
    TImageControl img;
    img.SetPicture(chart);
    c.Render(&img);
    EXPECT_EQ(ColoursOf(*img.Picture()), (std::set<TColor>{clBlack, clRed, clWhite}));
    EXPECT_EQ(img.Picture()->GetColor(3, 1), clRed);
    EXPECT_EQ(img.RepaintCount(), 1);
    EXPECT_TRUE(SamePixels(*c.WorkBitmap, chart)); // rendering never changes the working image

    // Clusters are hidden and shown by seed colour, not by index or by their present centre.
    c.HideCluster(clRed);
    c.HideCluster(clBlue); // no such cluster: nothing changes
    EXPECT_FALSE(c.Items[1].Visible);
    EXPECT_TRUE(c.Items[0].Visible && c.Items[2].Visible);
    c.Render(&img);
    EXPECT_EQ(ColoursOf(*img.Picture()), (std::set<TColor>{clBlack, clLightGrey, clWhite}));
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(img.Picture()->GetColor(x, 1), clLightGrey);

    // The picture shows grey in row 1 by now, so red can only come back from the working image and
    // the kept centres, without another Run.
    c.ShowCluster(clRed);
    c.ShowCluster(clBlue);
    c.Render(&img);
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(img.Picture()->GetColor(x, 1), clRed);
}

TEST(Clusters, RenderDrawsNothingWithoutClustersImageOrControl)
{
    const TBitmap picture = Filled(4, 3, RGB(1, 2, 3));
    TImageControl img;
    img.SetPicture(picture);
    TClusters c;
    c.Add(clBlack);
    c.Render(&img); // no working image yet
    // Swaps the two conditions: before, there was a cluster but no working image, and now a chart
    // is run with no cluster.
    c.Clear();
    c.Run(ThreeClassChart());
    c.Render(&img); // no cluster
    EXPECT_TRUE(SamePixels(*img.Picture(), picture));
    EXPECT_EQ(img.RepaintCount(), 0);
    c.Add(clBlack);
    c.Render(nullptr);
}

TEST(Clusters, RenderDrawsOverTheTopLeftOfALargerPicture)
{
    TClusters c;
    c.Add(clBlack);
    c.Add(clWhite);
    c.Run(ThreeClassChart()); // 8 x 6
    TImageControl img;
    img.SetPicture(Filled(10, 7, clBlue));
    c.Render(&img);
    // The last pixel the 8 x 6 chart covers; the next two checks look just past its right and
    // lower edges.
    EXPECT_EQ(img.Picture()->GetColor(7, 5), clWhite);
    EXPECT_EQ(img.Picture()->GetColor(8, 0), clBlue);
    EXPECT_EQ(img.Picture()->GetColor(0, 6), clBlue);
}

TEST(Clusters, NoChartLoadedGivesAnEmptyWorkingImage)
{
    TClusters c;
    c.Add(clBlack);
    c.Run(TBitmap());
    // An empty bitmap still counts as a source: the working image exists but has no pixels, unlike
    // the null pointer before the first Run or SetSource.
    ASSERT_TRUE(c.WorkBitmap);
    EXPECT_TRUE(c.WorkBitmap->Empty());
    EXPECT_EQ(c.Items[0].PixelCount, 0);
    TImageControl img;
    img.SetPicture(Filled(3, 3, clRed));
    c.Render(&img);
    EXPECT_TRUE(SamePixels(*img.Picture(), Filled(3, 3, clRed)));
}

TEST(Clusters, SetSourceCopiesAndNothingReplacesNothing)
{
    TClusters c;
    c.SetSource(nullptr);
    EXPECT_FALSE(c.WorkBitmap);
    TBitmap chart = ThreeClassChart();
    c.SetSource(&chart);
    chart.SetColor(0, 5, clBlue); // the copy is the working image's own
    EXPECT_EQ(c.WorkBitmap->GetColor(0, 5), RGB(230, 228, 226));
    // A null source keeps the image that is already there; at the top of the test it left the
    // pointer null.
    c.SetSource(nullptr);
    EXPECT_EQ(c.WorkBitmap->Width(), 8);
}

// A palette chart is clustered from its 24-bit copy; the working image is
// that copy.
TEST(Clusters, ChartsOfOtherDepthsClusterThroughA24BitCopy)
{
    for (const TPixelFormat f : {TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf16bit}) {
        SCOPED_TRACE(int(f));
        TBitmap chart = RandomChart(13, 9, 5);
        // The depth changes before either run, so both start from the colours left after the
        // reduction and not from the random originals.
        chart.SetPixelFormat(f);
        TClusters deep, flat;
        for (TClusters* c : {&deep, &flat}) {
            c->Add(clBlack);
            c->Add(clRed);
            c->Add(clWhite);
        }
        deep.Run(chart);
        flat.Run(ConvertTo24(chart));
        ASSERT_EQ(deep.WorkBitmap->PixelFormat(), TPixelFormat::pf24bit);
        EXPECT_TRUE(SamePixels(*deep.WorkBitmap, chart));
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(deep.Items[i].Centre, flat.Items[i].Centre);
            EXPECT_EQ(deep.Items[i].PixelCount, flat.Items[i].PixelCount);
        }
        // Each of the 117 pixels is counted in exactly one cluster.
        EXPECT_EQ(deep.Items[0].PixelCount + deep.Items[1].PixelCount + deep.Items[2].PixelCount, 13 * 9);
    }
}

// Each run starts again from the seeds and a fresh copy, also after a
// Filtration overwrote the working image.
TEST(Clusters, ClusteringTwiceGivesTheSamePicture)
{
    const TBitmap chart = RandomChart(40, 30, 9);
    TClusters c;
    auto cluster = [&c, &chart](TImageControl& img) {
        c.Clear();
        c.Add(clBlack);
        c.Add(clRed);
        c.Add(clWhite);
        c.Run(chart);
        c.Render(&img);
    };
    TImageControl img;
    img.SetPicture(chart);
    cluster(img);
    // A copy, because the second round draws over the same control.
    const TBitmap first = *img.Picture();
    c.Filter(img);
    // Without bands at this point, the later check that they are gone would prove nothing.
    ASSERT_FALSE(c.Zones.Items.empty());
    img.SetPicture(chart);
    cluster(img);
    EXPECT_TRUE(c.Zones.Items.empty()); // Clear forgot the bands
    EXPECT_TRUE(SamePixels(*img.Picture(), first));
}

TEST(Clusters, ClearForgetsClustersAndBandsButKeepsTheWorkingImage)
{
    TClusters c;
    c.Add(clBlack);
    const TBitmap chart = ThreeClassChart();
    c.SetSource(&chart);
    c.Zones.Add();
    c.Clear();
    EXPECT_TRUE(c.Items.empty());
    EXPECT_TRUE(c.Zones.Items.empty());
    ASSERT_TRUE(c.WorkBitmap);
    EXPECT_EQ(c.WorkBitmap->Width(), 8);
}

TEST(Clusters, SharedObjectLivesFromInitializeToFinalize)
{
    // The pointer must be null on entry, so a test that calls UCluster_Initialize has to call
    // UCluster_Finalize too.
    ASSERT_EQ(Clusters, nullptr);
    UCluster_Initialize();
    ASSERT_NE(Clusters, nullptr);
    EXPECT_TRUE(Clusters->Items.empty());
    EXPECT_FALSE(Clusters->WorkBitmap);
    UCluster_Finalize();
    EXPECT_EQ(Clusters, nullptr);
}
