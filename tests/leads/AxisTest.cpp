// The electrical axis and the QRS detector on tables drawn from a heart
// vector of known direction, on tables that hold no QRS, and the rules for
// the category, the degrees text and the circular median.

#include "SyntheticEcg.h"
#include "UAxis.h"
#include "UQrsDetect.h"
#include "UStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double AngleBetween(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

std::vector<double> Column(const TArrData& table, size_t col)
{
    std::vector<double> lead;
    for (const std::vector<double>& row : table)
        lead.push_back(row[col]);
    return lead;
}

struct TRecording {
    const char* Name;
    TSyntheticEcg Ecg;
};

TSyntheticEcg With(double rateHz, double bpm, double noiseMv, double wanderMv)
{
    TSyntheticEcg e;
    e.RateHz = rateHz;
    e.BeatsPerMinute = bpm;
    e.NoiseMv = noiseMv;
    e.WanderMv = wanderMv;
    return e;
}

const TRecording Recordings[] = {
    {"500Hz_72bpm", With(500, 72, 0.02, 0.3)},
    {"100Hz_72bpm", With(100, 72, 0.01, 0.3)},
    {"500Hz_45bpm_StrongWander", With(500, 45, 0.02, 0.6)},
    {"500Hz_150bpm", With(500, 150, 0.02, 0.3)},
};

void PrintTo(const TRecording& r, std::ostream* os) { *os << r.Name; }

class KnownAxisTest : public testing::TestWithParam<std::tuple<TRecording, double>> {};

// The axis within 2 degrees, its category, and every beat of the table
// that has its PR segment inside measured once, as long as a QRS complex,
// with the net areas that the heart vector gives (aVF sees it shortened by
// sqrt(3)/2).
TEST_P(KnownAxisTest, MeasuresTheMeanQrsDirection)
{
    TSyntheticEcg e = std::get<0>(GetParam()).Ecg;
    e.AxisDegrees = std::get<1>(GetParam());
    const TAxis axis = ElectricalAxis(SyntheticLimbLeads(e), e.RateHz);

    ASSERT_TRUE(axis.Degrees);
    EXPECT_LE(AngleBetween(*axis.Degrees, e.AxisDegrees), 2.0) << *axis.Degrees;
    const bool onBoundary = e.AxisDegrees == -30 || e.AxisDegrees == 180;
    if (!onBoundary) {
        EXPECT_EQ(axis.Category, AxisCategoryOf(e.AxisDegrees));
    }
    EXPECT_EQ(axis.DetectionLead, 1u);

    size_t expected = 0;
    for (double t : SyntheticBeatTimes(e))
        expected += t > 0.15 && t < e.Seconds - 0.1;
    EXPECT_EQ(axis.BeatCount(), expected);
    std::vector<double> areaI, areaAVF;
    for (const TAxisBeat& b : axis.Beats) {
        const double ms = double(b.Offset - b.Onset) / e.RateHz * 1000;
        EXPECT_GT(ms, 50);
        EXPECT_LT(ms, 130);
        areaI.push_back(b.AreaI);
        areaAVF.push_back(b.AreaAVF);
    }
    const double area = SyntheticQrsArea(e);
    const double rad = e.AxisDegrees * std::acos(-1.0) / 180;
    EXPECT_NEAR(Median(areaI), area * std::cos(rad), 0.06 * area);
    EXPECT_NEAR(Median(areaAVF), area * std::sqrt(3.0) / 2 * std::sin(rad), 0.06 * area);
}

// A table whose augmented leads are plain projections (aVF = |E| sin a,
// not shortened) reads the same angles: its own leads show which
// convention it follows.
TEST(KnownAxis, PlainProjectionTablesGiveTheirAngle)
{
    for (double degrees : {-150.0, -60.0, 0.0, 60.0, 120.0, 45.0}) {
        SCOPED_TRACE(degrees);
        TSyntheticEcg e;
        e.AxisDegrees = degrees;
        e.PlainAugmented = true;
        const TAxis axis = ElectricalAxis(SyntheticLimbLeads(e), e.RateHz);
        ASSERT_TRUE(axis.Degrees);
        EXPECT_LE(AngleBetween(*axis.Degrees, degrees), 2.0) << *axis.Degrees;
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, KnownAxisTest,
    testing::Combine(testing::ValuesIn(Recordings), testing::Values(-150.0, -60.0, 0.0, 60.0, 120.0, 180.0, -30.0)),
    [](const auto& info) {
        const double a = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).Name) + "_" + (a < 0 ? "minus" : "") + std::to_string(int(std::fabs(a)));
    });

// Each beat found once, within 30 ms of its QRS centre, nothing else: on
// lead II, and on lead I of a heart whose axis lies across lead II.
TEST(QrsDetect, FindsEveryBeatOnceNearItsCentre)
{
    for (const TRecording& r : Recordings) {
        for (const auto& [axis, lead] : {std::pair{60.0, size_t(1)}, std::pair{-30.0, size_t(0)}}) {
            SCOPED_TRACE(std::string(r.Name) + " lead " + std::to_string(lead));
            TSyntheticEcg e = r.Ecg;
            e.AxisDegrees = axis;
            const std::vector<TQrs> found = DetectQrs(Column(SyntheticLimbLeads(e), lead), e.RateHz);
            std::vector<double> inside;
            for (double t : SyntheticBeatTimes(e))
                if (t > 0.05 && t < e.Seconds - 0.05)
                    inside.push_back(t);
            ASSERT_EQ(found.size(), inside.size());
            for (size_t k = 0; k < found.size(); ++k) {
                EXPECT_NEAR(double(found[k].At) / e.RateHz, inside[k], 0.030) << "beat " << k;
                EXPECT_GT(found[k].Prominence, 20);
            }
        }
    }
}

// A lead II that was not recorded: the beats come from the strongest lead.
TEST(ElectricalAxis, FindsTheBeatsInTheStrongestLeadWhenLeadIIIsFlat)
{
    TSyntheticEcg e;
    e.AxisDegrees = 120;
    TArrData table = SyntheticLimbLeads(e);
    for (std::vector<double>& row : table)
        row[1] = 0;
    const TAxis axis = ElectricalAxis(table, e.RateHz);
    ASSERT_TRUE(axis.Degrees);
    EXPECT_NE(axis.DetectionLead, 1u);
    EXPECT_LE(AngleBetween(*axis.Degrees, 120), 2.0);
    EXPECT_GE(axis.BeatCount(), 10u);
}

TArrData Noise(double rateHz, double seconds, unsigned seed, bool uniform)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, 0.1);
    std::uniform_real_distribution<double> flat(-0.3, 0.3);
    TArrData table;
    for (size_t i = 0; i < size_t(rateHz * seconds); ++i) {
        const double a = uniform ? flat(random) : normal(random), b = uniform ? flat(random) : normal(random);
        table.push_back({a, b, b - a, -(a + b) / 2, a - b / 2, b - a / 2});
    }
    return table;
}

TArrData Constant(size_t rows, double value) { return TArrData(rows, std::vector<double>(6, value)); }

TArrData FirstRows(TArrData table, size_t rows)
{
    table.resize(rows);
    return table;
}

TArrData WithoutIAndAVF(TArrData table)
{
    for (std::vector<double>& row : table)
        row[0] = row[5] = 0;
    return table;
}

// No QRS to measure: "не определена", no beats, and nothing raised.
TEST(ElectricalAxis, TablesWithoutAQrsGiveNoAxis)
{
    const TSyntheticEcg ecg;
    const struct {
        std::string Name;
        TArrData Table;
        double Rate;
    } cases[] = {
        {"empty", {}, 500},
        {"one row", Constant(1, 0.3), 500},
        {"all zero", Constant(5000, 0), 500},
        {"all equal", Constant(5000, 0.5), 500},
        {"shorter than a beat and its PR", FirstRows(SyntheticLimbLeads(ecg), 200), 500},
        {"a rate too low to resolve a QRS", SyntheticLimbLeads(ecg), 40},
        {"beats in II, nothing in I and aVF", WithoutIAndAVF(SyntheticLimbLeads(ecg)), 500},
        {"gaussian noise, 500 Hz", Noise(500, 10, 1, false), 500},
        {"gaussian noise, 100 Hz", Noise(100, 10, 2, false), 100},
        {"gaussian noise, 2.5 s", Noise(500, 2.5, 3, false), 500},
        {"uniform noise", Noise(500, 10, 4, true), 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TAxis axis;
        ASSERT_NO_THROW(axis = ElectricalAxis(c.Table, c.Rate));
        EXPECT_FALSE(axis.Degrees);
        EXPECT_EQ(axis.Category, TAxisCategory::Undetermined);
        EXPECT_EQ(axis.BeatCount(), 0u);
        EXPECT_STREQ(AxisCategoryText(axis.Category), "не определена");
        EXPECT_EQ(AxisDegreesText(axis), "");
    }
}

// Many noise tables: not one is taken for an ECG.
TEST(ElectricalAxis, NoiseIsNeverTakenForBeats)
{
    int taken = 0;
    for (unsigned seed = 10; seed < 60; ++seed)
        for (double rate : {100.0, 500.0})
            taken += ElectricalAxis(Noise(rate, 10, seed, seed % 2), rate).Degrees.has_value();
    EXPECT_EQ(taken, 0);
}

// Each boundary on the side of the normal range; the whole degrees shown
// decide, so the category never contradicts the number.
TEST(ElectricalAxis, CategoriesAndTheirBoundaries)
{
    const struct {
        double Degrees;
        TAxisCategory Category;
        const char* Text;
        const char* Shown;
    } cases[] = {
        {0, TAxisCategory::Normal, "нормальная", "0"},
        {60, TAxisCategory::Normal, "нормальная", "+60"},
        {-30, TAxisCategory::Normal, "нормальная", "-30"},
        {-30.4, TAxisCategory::Normal, "нормальная", "-30"},
        {-30.6, TAxisCategory::Left, "отклонение влево", "-31"},
        {90, TAxisCategory::Normal, "нормальная", "+90"},
        {90.6, TAxisCategory::Right, "отклонение вправо", "+91"},
        {-90, TAxisCategory::Left, "отклонение влево", "-90"},
        {-90.6, TAxisCategory::Extreme, "крайнее отклонение", "-91"},
        {180, TAxisCategory::Right, "отклонение вправо", "+180"},
        {-179.6, TAxisCategory::Right, "отклонение вправо", "+180"},
        {-179.4, TAxisCategory::Extreme, "крайнее отклонение", "-179"},
        {-0.4, TAxisCategory::Normal, "нормальная", "0"},
        {359, TAxisCategory::Normal, "нормальная", "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Degrees);
        EXPECT_EQ(AxisCategoryOf(c.Degrees), c.Category);
        EXPECT_STREQ(AxisCategoryText(c.Category), c.Text);
        TAxis axis;
        axis.Degrees = c.Degrees;
        EXPECT_EQ(AxisDegreesText(axis), c.Shown);
    }
}

// Angles on both sides of +-180 stay together.
TEST(ElectricalAxis, CircularMedianKeepsAnglesAcrossTheWrapTogether)
{
    const struct {
        std::vector<double> Angles;
        double Median;
    } cases[] = {
        {{-10, 10, 20}, 10},
        {{170, -170, 175}, 175},
        {{179, -179}, 180},
        {{-178, 176, 179, -175, 170}, 179},
        {{42}, 42},
        {{}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Angles));
        EXPECT_NEAR(AngleBetween(CircularMedianDegrees(c.Angles), c.Median), 0, 1e-9);
        const double m = CircularMedianDegrees(c.Angles);
        EXPECT_TRUE(m > -180 && m <= 180) << m;
    }
}

} // namespace
