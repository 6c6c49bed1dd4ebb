// The module's row-wise, vector and threaded loops against the plain
// pixel-by-pixel loops, on random charts of awkward sizes.

#include "Charts.h"
#include "ReferenceLoops.h"
#include "UCluster.h"
#include "UText.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

struct TSize {
    int32_t W, H;
};

// Odd widths such as 17 and 31 leave a remainder for loops that take several pixels at a time, and
// 1 x 1 is the smallest chart there is to split.
const TSize Sizes[] = {{1, 1}, {3, 2}, {17, 5}, {31, 29}, {64, 40}, {100, 7}, {5, 64}, {47, 33}, {33, 16}};
// Eight threads are more than the rows of the 1 x 1, 3 x 2, 17 x 5 and 100 x 7 charts, so some
// threads can find no row to do.
const unsigned ThreadCounts[] = {1, 2, 3, 8};

const std::vector<std::vector<TColor>> SeedSets = {
    {clBlack},
    {clRed, clWhite},
    {clBlack, clWhite},
    {clBlack, clRed, clWhite},
    {clBlack, clRed, clWhite, clBlue},
    {clBlack, clRed, clWhite, clBlue, clGreen}, // more clusters than the vector code takes
};

// What the chart control shows before a command: nothing, the chart's own
// size, larger, smaller, or another depth.
enum class TStart { None, Same, Larger, Smaller, Bits32, Bits8 };
const TStart Starts[] = {TStart::None, TStart::Same, TStart::Larger, TStart::Smaller, TStart::Bits32, TStart::Bits8};

// The same arguments must give the same picture, since the tests build one control for the module
// and a twin for the plain loops. The offset of 7 makes the shown picture a different random chart
// from the one being clustered.
TImageControl ControlFor(TStart start, const TSize& s, uint32_t seed)
{
    TImageControl img;
    // The client area differs from the chart in both directions, so that with no picture to start
    // from the two sizes cannot be confused.
    img.SetClientSize(s.W + 3, s.H + 2);
    switch (start) {
    case TStart::None: break;
    case TStart::Same: img.SetPicture(RandomChart(s.W, s.H, seed + 7)); break;
    case TStart::Larger: img.SetPicture(RandomChart(s.W + 5, s.H + 4, seed + 7)); break;
    // The lower limit of 1 keeps the picture from vanishing: a 1 x 1 chart would otherwise give -1
    // x 0. A 5 x 64 chart gives 3 x 32.
    case TStart::Smaller: img.SetPicture(RandomChart(std::max(1, s.W - 2), std::max(1, s.H / 2), seed + 7)); break;
    case TStart::Bits32: {
        TBitmap b = RandomChart(s.W, s.H, seed + 7);
        b.SetPixelFormat(TPixelFormat::pf32bit);
        img.SetPicture(b);
        break;
    }
    case TStart::Bits8: {
        TBitmap b = RandomChart(s.W, s.H, seed + 7);
        b.SetPixelFormat(TPixelFormat::pf8bit);
        img.SetPicture(b);
        break;
    }
    }
    return img;
}

testing::AssertionResult SamePicture(const TImageControl& a, const TImageControl& b)
{
    // At least one pointer is null here, so they are equal only when both are.
    if (!a.Picture() || !b.Picture())
        return a.Picture() == b.Picture() ? testing::AssertionSuccess() : testing::AssertionFailure() << "one picture missing";
    // Checked separately because SamePixels also accepts bitmaps of unlike depth, as when a
    // palette chart is compared with its 24-bit copy.
    if (a.Picture()->PixelFormat() != b.Picture()->PixelFormat())
        return testing::AssertionFailure() << "pixel formats differ";
    return SamePixels(*a.Picture(), *b.Picture());
}

// The sums are compared without a tolerance: they add up whole byte values, so sharing the rows
// among threads must not change them.
void ExpectSameClusters(const TClusters& c, const std::vector<Reference::TCluster>& ref)
{
    // A failed ASSERT leaves only this helper, which keeps the loop from indexing past the shorter
    // list; the calling test goes on.
    ASSERT_EQ(c.Items.size(), ref.size());
    for (size_t i = 0; i < ref.size(); ++i) {
        SCOPED_TRACE("cluster " + std::to_string(i));
        const TCluster& k = c.Items[i];
        EXPECT_EQ(k.Centre, (TBGR{uint8_t(ref[i].CentreB), uint8_t(ref[i].CentreG), uint8_t(ref[i].CentreR)}));
        EXPECT_EQ(k.PixelCount, ref[i].PixelCount);
        EXPECT_EQ(k.SumRed, ref[i].SumR);
        EXPECT_EQ(k.SumGreen, ref[i].SumG);
        EXPECT_EQ(k.SumBlue, ref[i].SumB);
    }
}

// Value text with a decimal comma, so that a point where none belongs shows.
class EquivalenceTest : public testing::Test {
protected:
    void SetUp() override
    {
        FSaved = DecimalSeparator();
        SetDecimalSeparator(',');
    }
    // Runs after a failed assertion too, so the separator set for these tests does not leak into
    // others.
    void TearDown() override { SetDecimalSeparator(FSaved); }
    char FSaved = '.';
};

} // namespace

// Clustering, rendering, toggling, two Filtrations and Digitization, each
// checked against the plain loops.
TEST_F(EquivalenceTest, ChartRoadMatchesTheReferenceOnRandomCharts)
{
    uint32_t seed = 1;
    for (const TSize& size : Sizes)
        for (const auto& seeds : SeedSets) {
            // One seed picks the chart, the start and the thread count, so the trace text is
            // enough to repeat a case. Six seed sets follow each other for each size, so every
            // size meets all six starts and all four thread counts. The first case has seed 2: a
            // larger picture and 3 threads.
            ++seed;
            const TStart start = Starts[seed % std::size(Starts)];
            const unsigned threads = ThreadCounts[seed % std::size(ThreadCounts)];
            SCOPED_TRACE(testing::Message() << size.W << "x" << size.H << ", " << seeds.size() << " seeds, start "
                                            << int(start) << ", " << threads << " threads, chart seed " << seed);
            const TBitmap chart = RandomChart(size.W, size.H, seed);

            TClusters c;
            c.Threads = threads;
            for (TColor s : seeds)
                c.Add(s);
            c.Run(chart);
            std::vector<Reference::TCluster> ref = Reference::ClustersOf(seeds);
            Reference::Run(ref, chart);
            ExpectSameClusters(c, ref);
            // Run must leave the working image equal to the chart, because Render and the first
            // Filter start from it.
            ASSERT_TRUE(SamePixels(*c.WorkBitmap, chart));

            TImageControl img = ControlFor(start, size, seed), refImg = ControlFor(start, size, seed);
            c.Render(&img);
            Reference::Render(ref, chart, refImg);
            ASSERT_TRUE(SamePicture(img, refImg)) << "render";

            // A hidden cluster: its pixels grey.
            c.HideCluster(seeds.back());
            // The module hides by colour and the plain loops by position. Both mean the last
            // cluster, as no seed set repeats a colour.
            ref.back().Visible = false;
            c.Render(&img);
            Reference::Render(ref, chart, refImg);
            ASSERT_TRUE(SamePicture(img, refImg)) << "render with a hidden cluster";
            c.ShowCluster(seeds.back());
            ref.back().Visible = true;
            // Drawn once more with all clusters visible, so that Filter does not start from a
            // picture with the last cluster greyed out.
            c.Render(&img);
            Reference::Render(ref, chart, refImg);

            // The plain Filter overwrites its working image just as the module does, so it gets
            // its own copy of the chart, kept over both rounds.
            TBitmap refWork = chart;
            // The second round reads the picture and working image the first one left. Thinning
            // can shrink or split bands, so they are found and compared anew.
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE("filtration " + std::to_string(round + 1));
                c.Filter(img);
                const Reference::TBands refBands = Reference::Filter(refWork, refImg);
                ASSERT_EQ(BandsOf(c.Zones), refBands);
                ASSERT_TRUE(SamePixels(*c.WorkBitmap, refWork));
                ASSERT_TRUE(SamePicture(img, refImg));
            }
            // Digitize reports an error when there are no bands, so such a case ends here.
            if (c.Zones.Items.empty())
                continue;
            TMemo memo;
            c.Digitize(img, memo);
            EXPECT_EQ(memo.Lines(), Reference::Digitize(refImg, BandsOf(c.Zones)));
        }
}

// Filtration and Digitization of pictures that Clustering did not draw: of
// another size than the working image or another depth.
TEST_F(EquivalenceTest, ChartRoadMatchesTheReferenceOnPicturesOfOtherSizesAndDepths)
{
    // Runs through seeds 101 to 154, which do not overlap the 2 to 55 of the test above. Here each
    // size is paired with every start directly.
    uint32_t seed = 100;
    for (const TSize& size : Sizes)
        for (const TStart start : Starts) {
            ++seed;
            const unsigned threads = ThreadCounts[seed % std::size(ThreadCounts)];
            SCOPED_TRACE(testing::Message() << size.W << "x" << size.H << ", start " << int(start) << ", " << threads
                                            << " threads, chart seed " << seed);
            TClusters c;
            c.Threads = threads;
            const TBitmap chart = RandomChart(size.W, size.H, seed);
            // No Run takes place, so the working image holds raw random colours and not a
            // clustered result.
            c.SetSource(&chart);
            // Taken before Filter, which overwrites the working image.
            TBitmap refWork = *c.WorkBitmap;
            TImageControl img = ControlFor(start, size, seed), refImg = ControlFor(start, size, seed);
            c.Filter(img);
            const Reference::TBands refBands = Reference::Filter(refWork, refImg);
            ASSERT_EQ(BandsOf(c.Zones), refBands);
            ASSERT_TRUE(SamePixels(*c.WorkBitmap, refWork));
            ASSERT_TRUE(SamePicture(img, refImg));

            // Bands of the unthinned chart, one reaching past the picture.
            TImageControl plain = ControlFor(start, size, seed), refPlain = ControlFor(start, size, seed);
            c.Zones.Clear();
            // These bands come from the picture that the Same start shows. For the other starts
            // they need not fit the ink, which puts columns without black to the test as well.
            for (const auto& [top, bottom] : Reference::Detect(RandomChart(size.W, size.H, seed + 7))) {
                TZone& z = c.Zones.Add();
                z.Top = top;
                z.Bottom = bottom;
            }
            // The Larger picture ends at row H + 3, so a bottom of H + 6 lies past the picture of
            // every start. This band also makes sure there is at least one, without which Digitize
            // would refuse to run.
            TZone& beyond = c.Zones.Add();
            beyond.Top = size.H / 2;
            beyond.Bottom = size.H + 6;
            TMemo memo;
            c.Digitize(plain, memo);
            EXPECT_EQ(memo.Lines(), Reference::Digitize(refPlain, BandsOf(c.Zones)));
        }
}
