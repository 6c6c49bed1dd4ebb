// The chart road on real scanned charts (shared test files), against the
// plain loops.

#include "Charts.h"
#include "ReferenceLoops.h"
#include "TestData.h"
#include "UCluster.h"
#include "UJpeg.h"

#include <gtest/gtest.h>

namespace {

// Clusters, repaints, thins and digitizes a chart twice, with TClusters and with the Reference
// functions, comparing results after each stage. Each stage feeds the next: Filter thins the
// picture that Render left in the image control, and Digitize reads that thinned picture, so the
// order of calls matters.
class RealChartTest : public testing::TestWithParam<const char*> {};

} // namespace

TEST_P(RealChartTest, ClusterFilterDigitizeLikeThePlainLoops)
{
    REQUIRE_SHARED_TESTDATA();
    const TBitmap chart = LoadJpegFile(SharedTestData(GetParam()).string());
    // The reference loops step three bytes per pixel, so they need a 24-bit copy whatever format
    // the JPEG loads as.
    const TBitmap work = ConvertTo24(chart);

    TClusters c;
    c.Add(clBlack);
    c.Add(clRed);
    c.Run(chart);
    std::vector<Reference::TCluster> ref = Reference::ClustersOf({clBlack, clRed});
    Reference::Run(ref, work);
    for (size_t i = 0; i < ref.size(); ++i) {
        EXPECT_EQ(c.Items[i].Centre, (TBGR{uint8_t(ref[i].CentreB), uint8_t(ref[i].CentreG), uint8_t(ref[i].CentreR)}));
        EXPECT_EQ(c.Items[i].PixelCount, ref[i].PixelCount);
    }

    TImageControl img, refImg;
    img.SetPicture(chart);
    refImg.SetPicture(chart);
    c.Render(&img);
    Reference::Render(ref, work, refImg);
    ASSERT_TRUE(SamePixels(*img.Picture(), *refImg.Picture()));

    // Reference::Filter draws into its bitmap, so it gets a copy of its own.
    TBitmap refWork = work;
    c.Filter(img);
    Reference::TBands refBands = Reference::Filter(refWork, refImg);
    // Without this check, a chart with no bands would pass the comparison below with nothing
    // compared.
    ASSERT_FALSE(refBands.empty());
    ASSERT_EQ(c.Zones.Items.size(), refBands.size());
    for (size_t i = 0; i < refBands.size(); ++i)
        EXPECT_EQ(std::make_pair(c.Zones.Items[i].Top, c.Zones.Items[i].Bottom), refBands[i]);
    ASSERT_TRUE(SamePixels(*img.Picture(), *refImg.Picture()));

    TMemo memo;
    c.Digitize(img, memo);
    EXPECT_EQ(memo.LineCount(), size_t(chart.Width()));
    EXPECT_EQ(memo.Lines(), Reference::Digitize(refImg, refBands));
}

INSTANTIATE_TEST_SUITE_P(Charts, RealChartTest,
    testing::Values("jpeg/derived-ecg/ecg00021_baseline_444.jpg", "jpeg/derived-ecg/ecg00021_gray.jpg",
        "ecg/derived/00001_lr-0_q90.jpg", "ecg/ecg-image-kit/ecg00041.jpg"));
