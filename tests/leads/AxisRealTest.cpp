// The electrical axis of real recordings: the PTB-XL lead table at 100 Hz
// and the true signals behind the development charts at 500 Hz. Their
// axes are not known, so the checks are that one heart gives one axis:
// at either rate, from the printed aVF or from the one derived from II,
// over 2.5 s or over 10 s of the same record.

#include "TestData.h"
#include "TruthSignals.h"
#include "UAxis.h"
#include "UData.h"
#include "UText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double TruthRate = 500;

double AngleBetween(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// Every beat within 20 degrees of the axis: the heart's complexes share one
// direction (some records mix two shapes of QRS, whose median depends on
// which beats a span holds).
bool BeatsAgree(const TAxis& axis)
{
    for (const TAxisBeat& b : axis.Beats)
        if (AngleBetween(b.Degrees, *axis.Degrees) > 20)
            return false;
    return true;
}

// Chart stem (dc001) -> record, from the index of the charts.
std::map<std::string, std::string> RecordsOfCharts()
{
    std::ifstream file(SharedTestData("ecg/truth/index.csv"));
    std::string line;
    std::getline(file, line); // stem,file,group,record,...
    std::map<std::string, std::string> records;
    while (std::getline(file, line)) {
        const std::vector<std::string> c = SplitCsv(line);
        if (c.size() > 3)
            records[c[0]] = c[3];
    }
    return records;
}

// Every fifth row: the same record at 100 Hz.
TArrData Decimated(const TArrData& table)
{
    TArrData every5;
    for (size_t i = 0; i < table.size(); i += 5)
        every5.push_back(table[i]);
    return every5;
}

class AxisRealTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveSharedTestData() || !fs::exists(SharedTestData("ecg/truth/index.csv")))
            GTEST_SKIP() << "shared ECG truth signals not found at " << TAVELLIN_TESTDATA_DIR;
        for (const auto& [stem, record] : RecordsOfCharts()) {
            const fs::path path = SharedTestData("ecg/truth/" + stem + "_truth.csv");
            if (fs::exists(path))
                Charts[stem] = {record, ReadTruth(path)};
        }
        ASSERT_FALSE(Charts.empty());
    }

    struct TChart {
        std::string Record;
        TTruth Truth;
    };
    std::map<std::string, TChart> Charts;
};

// Each chart's span of I and II (2.5 s on most charts) gives an axis from
// its beats, the same at a fifth of the rate.
TEST_F(AxisRealTest, EveryChartHasAnAxisThatTheRateDoesNotChange)
{
    for (const auto& [stem, chart] : Charts) {
        SCOPED_TRACE(stem);
        const TAxis axis = ElectricalAxis(chart.Truth.FromII, TruthRate);
        ASSERT_TRUE(axis.Degrees);
        EXPECT_GE(axis.BeatCount(), 2u);
        const TAxis slow = ElectricalAxis(Decimated(chart.Truth.FromII), TruthRate / 5);
        ASSERT_TRUE(slow.Degrees);
        EXPECT_LE(AngleBetween(*slow.Degrees, *axis.Degrees), 4.0) << *slow.Degrees << " at 100 Hz, " << *axis.Degrees;
    }
}

// What a digitizer loses: values in steps of one pixel of a 200 dpi chart
// (10 mm/mV), plus some noise of tracing; the axis moves a few degrees at
// most.
TEST_F(AxisRealTest, ADigitizersLossesMoveTheAxisLittle)
{
    constexpr double PixelMv = 25.4 / 200 / 10;
    std::mt19937 random(7);
    std::normal_distribution<double> tracing(0.0, 0.01);
    auto traced = [&](double mv) { return std::round((mv + tracing(random)) / PixelMv) * PixelMv; };
    for (const auto& [stem, chart] : Charts) {
        SCOPED_TRACE(stem);
        TArrData digitized;
        for (const std::vector<double>& row : chart.Truth.FromII) {
            const double leadI = traced(row[0]), leadII = traced(row[1]);
            digitized.push_back({leadI, leadII, leadII - leadI, -(leadI + leadII) / 2, leadI - leadII / 2, leadII - leadI / 2});
        }
        const TAxis truth = ElectricalAxis(chart.Truth.FromII, TruthRate);
        const TAxis traces = ElectricalAxis(digitized, TruthRate);
        ASSERT_TRUE(truth.Degrees && traces.Degrees);
        EXPECT_LE(AngleBetween(*truth.Degrees, *traces.Degrees), 5.0) << *traces.Degrees << " for " << *truth.Degrees;
    }
}

// Where a chart prints I and aVF at the same time, the printed aVF and the
// one derived from II give one axis.
TEST_F(AxisRealTest, PrintedAndDerivedAVFAgree)
{
    int compared = 0;
    for (const auto& [stem, chart] : Charts) {
        if (chart.Truth.PrintedAVF.size() < chart.Truth.FromII.size())
            continue;
        SCOPED_TRACE(stem);
        const TAxis printed = ElectricalAxis(chart.Truth.PrintedAVF, TruthRate);
        const TAxis derived = ElectricalAxis(chart.Truth.FromII, TruthRate);
        ASSERT_TRUE(printed.Degrees && derived.Degrees);
        EXPECT_LE(AngleBetween(*printed.Degrees, *derived.Degrees), 2.0);
        ++compared;
    }
    EXPECT_GE(compared, 1);
}

// Charts of one record, over spans of different length, give one axis
// where the record's beats agree among themselves.
TEST_F(AxisRealTest, ChartsOfOneRecordAgree)
{
    std::map<std::string, std::vector<std::pair<std::string, TAxis>>> byRecord;
    for (const auto& [stem, chart] : Charts)
        byRecord[chart.Record].emplace_back(stem, ElectricalAxis(chart.Truth.FromII, TruthRate));
    int compared = 0;
    for (const auto& [record, axes] : byRecord)
        for (size_t k = 1; k < axes.size(); ++k) {
            SCOPED_TRACE(record + ": " + axes[0].first + " and " + axes[k].first);
            const TAxis& a = axes[0].second;
            const TAxis& b = axes[k].second;
            ASSERT_TRUE(a.Degrees && b.Degrees);
            if (!BeatsAgree(a) || !BeatsAgree(b))
                continue;
            EXPECT_LE(AngleBetween(*a.Degrees, *b.Degrees), 5.0);
            ++compared;
        }
    EXPECT_GE(compared, 1);
}

// The PTB-XL lead table (100 Hz, 10 s) and the 500 Hz truth of the same
// record on a chart (its first 2.5 s).
TEST_F(AxisRealTest, ThePtbXlTableAgreesWithItsChartsTruth)
{
    const fs::path table = SharedTestData("ecg/derived/00001_lr_limb_leads.txt");
    if (!fs::exists(table))
        GTEST_SKIP() << table << " not found";
    const char saved = DecimalSeparator();
    SetDecimalSeparator('.');
    TData data;
    data.LoadFromFile(table.string());
    SetDecimalSeparator(saved);

    const TAxis axis = ElectricalAxis(data.Values, 100);
    ASSERT_TRUE(axis.Degrees);
    EXPECT_GE(axis.BeatCount(), 8u);
    EXPECT_TRUE(BeatsAgree(axis));
    int compared = 0;
    for (const auto& [stem, chart] : Charts)
        if (chart.Record.find("ptbxl00001") != std::string::npos) {
            SCOPED_TRACE(stem);
            const TAxis truth = ElectricalAxis(chart.Truth.FromII, TruthRate);
            ASSERT_TRUE(truth.Degrees);
            EXPECT_LE(AngleBetween(*truth.Degrees, *axis.Degrees), 5.0) << *truth.Degrees << " and " << *axis.Degrees;
            ++compared;
        }
    EXPECT_GE(compared, 1);
}

} // namespace
