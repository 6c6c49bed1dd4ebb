// The electrical axis read off the development charts: the limb leads the
// road extracts give the axis of the true signals behind each chart, within
// 10 degrees, wherever the true QRS has a direction (not near zero in both
// I and aVF) and one shape. Skipped without the shared files.

#include "TestData.h"
#include "TruthSignals.h"
#include "UAxis.h"
#include "UExtract.h"
#include "UImageFile.h"
#include "ULimbLeads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double TruthRate = 500;
// A QRS whose net area is this small in both leads (a tenth of a millivolt
// over 40 ms) points nowhere in particular: a few pixels turn it round.
constexpr double NoDirectionMvS = 0.004;

double AngleBetween(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// Every true beat within 20 degrees of the axis. A record of two QRS shapes
// (ectopic beats among sinus ones) has a median that depends on which beat
// a few pixels let the beat finder take at a span's end.
bool BeatsAgree(const TAxis& axis)
{
    return std::all_of(axis.Beats.begin(), axis.Beats.end(),
                       [&](const TAxisBeat& b) { return AngleBetween(b.Degrees, *axis.Degrees) <= 20; });
}

double MedianQrsSize(const TAxis& axis)
{
    std::vector<double> sizes;
    for (const TAxisBeat& b : axis.Beats)
        sizes.push_back(std::hypot(b.AreaI, b.AreaAVF));
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    return sizes.empty() ? 0 : sizes[sizes.size() / 2];
}

TEST(DevChartAxis, TheExtractedLimbLeadsGiveTheTrueAxis)
{
    const fs::path folder = SharedTestData("ecg/truth");
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "shared ECG truth charts not found at " << folder;
    int compared = 0, skipped = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path chart = entry.path();
        const std::string ext = chart.extension().string();
        if (chart.stem().string().rfind("dc", 0) != 0 || (ext != ".png" && ext != ".jpg"))
            continue;
        SCOPED_TRACE(chart.filename().string());
        const TAxis truth = ElectricalAxis(ReadTruth(folder / (chart.stem().string() + "_truth.csv")).FromII, TruthRate);
        ASSERT_TRUE(truth.Degrees) << "the true signal has no axis";
        if (MedianQrsSize(truth) < NoDirectionMvS || !BeatsAgree(truth)) {
            ++skipped;
            continue;
        }
        const TAxis read = ExtractionAxis(ExtractLeads(LoadImageFile(chart.string())));
        ASSERT_TRUE(read.Degrees) << "no axis read; the truth's is " << *truth.Degrees;
        EXPECT_LE(AngleBetween(*read.Degrees, *truth.Degrees), 10.0) << *read.Degrees << " read, " << *truth.Degrees << " true";
        ++compared;
    }
    EXPECT_GE(compared, 10) << skipped << " charts without a QRS direction";
}

} // namespace
