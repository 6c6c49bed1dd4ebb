// The signal files of an extraction built by hand: the time grid, CSV bytes,
// the WFDB record read back by a reader written from the format's document,
// and the lead text loaded back as the window loads it.

#include "SyntheticEcg.h"
#include "UData.h"
#include "UErrors.h"
#include "ULimbLeadText.h"
#include "ULimbLeads.h"
#include "USignalCsv.h"
#include "USignalTable.h"
#include "UText.h"
#include "UWfdbRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TLeads = std::array<std::vector<TSamplePoint>, LeadCount>;

// Points every `step` seconds over [from, to], values f(t).
std::vector<TSamplePoint> Trace(double from, double to, double step, const std::function<double(double)>& f)
{
    std::vector<TSamplePoint> points;
    for (int i = 0;; ++i) {
        const double t = from + i * step;
        if (t > to + 1e-12)
            break;
        points.push_back({t, f(t)});
    }
    return points;
}

double Wave(double t) { return 1.2 * std::sin(2 * M_PI * 1.3 * t) + 0.3 * std::cos(2 * M_PI * 7 * t); }

// A 3x4 chart's leads: every lead 2.5 s in its column, lead II over the
// whole rhythm strip, V6 not printed; points at 200 dpi columns (5.08 ms).
TLeads ThreeByFour()
{
    TLeads leads;
    const double column = 25.4 / 200 / 25;
    for (int i = 0; i < LeadCount; ++i) {
        const int col = i == 0 || i == 2 ? 0 : i < 6 ? 1 : i < 8 ? 2 : 3;
        leads[i] = Trace(col * 2.5, col * 2.5 + 2.5, column, [i](double t) { return Wave(t + 0.1 * i) + 0.1 * i; });
    }
    leads[LeadIndex(TLead::II)] = Trace(0, 10, column, [](double t) { return Wave(t) - 0.4; });
    leads[LeadIndex(TLead::V6)].clear();
    return leads;
}

std::string Collect(const std::function<void(const TByteSink&)>& write)
{
    std::string bytes;
    write([&](std::string_view piece) { bytes += piece; });
    return bytes;
}

std::vector<std::string> Fields(const std::string& line, char by)
{
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, by);)
        fields.push_back(f);
    if (!line.empty() && line.back() == by)
        fields.emplace_back();
    return fields;
}

} // namespace

// Linear between a lead's points, exact on them, nothing before the first,
// after the last or across a gap; the same values whatever order the rows
// are read in.
TEST(SignalTable, InterpolatesWithinPointsOnly)
{
    TLeads leads;
    leads[0] = {{0.002, 0}, {0.012, 1}, {0.022, 0}, {0.2, 2}, {0.21, 2}, {0.21, -1}};
    leads[1] = {{0.005, 3}, {0.005, 4}, {0.008, 4}}; // two points at one time: the later leads on
    TSignalTable table(leads, 1000, 0.04);
    ASSERT_EQ(table.Rows(), 211u); // up to the last point, 0.21 s
    const double nan = std::nan("");
    const std::map<size_t, std::pair<double, double>> expected = {
        {0, {nan, nan}}, {1, {nan, nan}}, {2, {0, nan}}, {7, {0.5, 4}}, {12, {1, nan}}, {17, {0.5, nan}},
        {22, {0, nan}}, {23, {nan, nan}}, {100, {nan, nan}}, {199, {nan, nan}}, {200, {2, nan}}, {205, {2, nan}},
        {210, {-1, nan}}, {4, {0.2, nan}}, {5, {0.3, 4}}, {6, {0.4, 4}}, {8, {0.6, 4}}, {9, {0.7, nan}}};
    const auto check = [&](size_t row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const auto [i, ii] = expected.at(row);
        const double a = table.Value(TLead::I, row), b = table.Value(TLead::II, row);
        if (std::isnan(i))
            EXPECT_TRUE(std::isnan(a)) << a;
        else
            EXPECT_NEAR(a, i, 1e-12);
        if (std::isnan(ii))
            EXPECT_TRUE(std::isnan(b)) << b;
        else
            EXPECT_NEAR(b, ii, 1e-12);
    };
    for (const auto& [row, values] : expected)
        check(row);
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)
        check(it->first);
    EXPECT_TRUE(table.Printed(TLead::I));
    EXPECT_FALSE(table.Printed(TLead::V1));
    EXPECT_TRUE(std::isnan(table.Value(TLead::V1, 0)));
}

TEST(SignalTable, RowsFollowTheRateAndTheLastPoint)
{
    TLeads leads;
    leads[6] = Trace(0, 10, 0.005, Wave);
    for (const auto& [rate, rows] : std::vector<std::pair<double, size_t>>{{500, 5001}, {360, 3601}, {1, 11}, {333.3, 3334}}) {
        SCOPED_TRACE(rate);
        TSignalTable table(leads, rate, 0.04);
        EXPECT_EQ(table.Rows(), rows);
        EXPECT_NEAR(table.Value(TLead::V1, rows - 1), Wave(double(rows - 1) / rate), 0.01);
    }
    EXPECT_EQ(TSignalTable(TLeads{}, 500, 0.04).Rows(), 0u);
    // Points that are no numbers take no part.
    leads[6].push_back({std::nan(""), 1});
    leads[6].push_back({20, INFINITY});
    EXPECT_EQ(TSignalTable(leads, 500, 0.04).Rows(), 5001u);
}

TEST(SignalTable, RefusesARecordPastTheBound)
{
    TLeads leads;
    leads[0] = {{0, 0}, {20000, 0}};
    EXPECT_THROW(TSignalTable(leads, 10000, 1e9), EError);
    EXPECT_NO_THROW(TSignalTable(leads, 400, 1e9));
}

// The gap of an extraction is a millimetre of paper at its speed.
TEST(SignalTable, ExtractionGapFollowsTheSpeed)
{
    TExtraction e;
    e.Leads[0] = {{0, 1}, {0.03, 1}};
    e.SpeedMmPerS = 25; // 40 ms
    EXPECT_EQ(TSignalTable(e, 1000).Value(TLead::I, 15), 1);
    e.SpeedMmPerS = 50; // 20 ms
    EXPECT_TRUE(std::isnan(TSignalTable(e, 1000).Value(TLead::I, 15)));
}

TEST(SignalCsv, Bytes)
{
    TLeads leads;
    leads[LeadIndex(TLead::I)] = {{0, 0.12345}, {0.02, -0.5}, {0.03, 1.99996}};
    leads[LeadIndex(TLead::aVF)] = {{0.01, -0.00004}, {0.02, 2}};
    leads[LeadIndex(TLead::V6)] = {{0.02, 32.5}};
    TSignalTable table(leads, 100, 0.04);
    EXPECT_EQ(Collect([&](const TByteSink& out) { WriteSignalCsv(table, out); }),
        "time,I,II,III,aVR,aVL,aVF,V1,V2,V3,V4,V5,V6\n"
        "0.000,0.1235,,,,,,,,,,,\n"
        "0.010,-0.1883,,,,,0,,,,,,\n"
        "0.020,-0.5,,,,,2,,,,,,32.5\n"
        "0.030,2,,,,,,,,,,,\n");
    TSignalTable odd(leads, 300, 0.04);
    const std::string text = Collect([&](const TByteSink& out) { WriteSignalCsv(odd, out); });
    EXPECT_NE(text.find("\n0.003333,"), std::string::npos);
    EXPECT_NE(text.find("\n0.030,2,"), std::string::npos);
}

// The CSV of a whole chart: one line per row, thirteen cells each, a cell
// for each lead exactly where its own points cover the time.
TEST(SignalCsv, WholeChartCellsFollowThePrintedSpans)
{
    const TLeads leads = ThreeByFour();
    TSignalTable table(leads, 500, 0.04);
    const std::string text = Collect([&](const TByteSink& out) { WriteSignalCsv(table, out); });
    std::stringstream lines(text);
    std::string line;
    std::getline(lines, line);
    size_t rows = 0;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = Fields(line, ',');
        ASSERT_EQ(f.size(), 13u) << line;
        const double t = std::stod(f[0]);
        EXPECT_NEAR(t, rows * 0.002, 1e-9);
        for (int i = 0; i < LeadCount; ++i) {
            const auto& points = leads[i];
            const bool printed = !points.empty() && t >= points.front().T - 1e-9 && t <= points.back().T + 1e-9;
            ASSERT_EQ(!f[i + 1].empty(), printed) << "lead " << i << " at " << t;
        }
        ++rows;
    }
    EXPECT_EQ(rows, 5000u); // the last column's point at 9.9974 s
}

namespace {

// A WFDB record as header(5) and signal(5) describe it, read without any
// code of the writer.
struct TWfdbSignal {
    std::string File;
    int Format = 0;
    double Gain = 0;
    int Baseline = 0;
    std::string Units;
    int Resolution = 0;
    int Zero = 0;
    int Initial = 0;
    int Checksum = 0;
    int BlockSize = 0;
    std::string Description;
};

struct TWfdbRecord {
    std::string Name;
    int Signals = 0;
    double Frequency = 0;
    long Samples = 0;
    std::vector<TWfdbSignal> Lines;
    std::vector<std::vector<int>> Values; // per signal
};

TWfdbRecord ReadWfdb(const std::string& header, const std::string& dat)
{
    TWfdbRecord r;
    std::stringstream lines(header);
    std::string line;
    bool recordLine = true;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream f(line);
        if (recordLine) {
            f >> r.Name >> r.Signals >> r.Frequency >> r.Samples;
            EXPECT_FALSE(f.fail()) << line;
            recordLine = false;
            continue;
        }
        TWfdbSignal s;
        std::string gain;
        f >> s.File >> s.Format >> gain >> s.Resolution >> s.Zero >> s.Initial >> s.Checksum >> s.BlockSize;
        EXPECT_FALSE(f.fail()) << line;
        std::getline(f >> std::ws, s.Description);
        // gain(baseline)/units
        const size_t open = gain.find('('), close = gain.find(')'), slash = gain.find('/');
        EXPECT_TRUE(open != std::string::npos && close > open && slash == close + 1) << gain;
        s.Gain = std::stod(gain.substr(0, open));
        s.Baseline = std::stoi(gain.substr(open + 1, close - open - 1));
        s.Units = gain.substr(slash + 1);
        EXPECT_LE(s.File.size() + s.Description.size(), 80u);
        r.Lines.push_back(s);
    }
    // Format 16, all signals in one file: frames of one sample per signal.
    const size_t n = size_t(r.Signals);
    EXPECT_EQ(dat.size(), size_t(r.Samples) * n * 2);
    r.Values.assign(n, {});
    for (size_t k = 0; k + 1 < dat.size(); k += 2) {
        const uint16_t bits = uint16_t(uint8_t(dat[k]) | uint8_t(dat[k + 1]) << 8);
        r.Values[(k / 2) % n].push_back(int16_t(bits));
    }
    return r;
}

} // namespace

TEST(WfdbRecord, ReadsBackAsTheFormatDefines)
{
    TLeads leads = ThreeByFour();
    leads[LeadIndex(TLead::V5)].push_back({10, 40.0});  // past the 16-bit range: the highest value
    leads[LeadIndex(TLead::V4)].push_back({10, -40.0}); // and the lowest
    TSignalTable table(leads, 500, 0.04);
    std::string header;
    const std::string dat = Collect([&](const TByteSink& out) { header = WriteWfdbRecord(table, "dc_02", out); });
    const TWfdbRecord r = ReadWfdb(header, dat);

    EXPECT_EQ(r.Name, "dc_02");
    ASSERT_EQ(r.Signals, 12);
    EXPECT_EQ(r.Frequency, 500);
    ASSERT_EQ(size_t(r.Samples), table.Rows());
    ASSERT_EQ(r.Lines.size(), 12u);
    for (int i = 0; i < LeadCount; ++i) {
        const TWfdbSignal& s = r.Lines[i];
        SCOPED_TRACE(s.Description);
        EXPECT_EQ(s.File, "dc_02.dat");
        EXPECT_EQ(s.Format, 16);
        EXPECT_EQ(s.Gain, 1000);
        EXPECT_EQ(s.Baseline, 0);
        EXPECT_EQ(s.Units, "mV");
        EXPECT_EQ(s.Resolution, 16);
        EXPECT_EQ(s.Zero, 0);
        EXPECT_EQ(s.BlockSize, 0);
        EXPECT_EQ(s.Description, LeadName(AllLeads[i]));
        const std::vector<int>& v = r.Values[i];
        EXPECT_EQ(s.Initial, v.front());
        int sum = 0;
        for (int x : v)
            sum += x;
        EXPECT_EQ(s.Checksum, int(int16_t(uint16_t(sum & 0xFFFF))));
        for (size_t row = 0; row < v.size(); ++row) {
            const double mv = table.Value(AllLeads[i], row);
            if (std::isnan(mv))
                ASSERT_EQ(v[row], -32768) << row;
            else
                ASSERT_EQ(v[row], std::clamp(int(std::lround(mv * 1000)), -32767, 32767)) << row;
        }
    }
    EXPECT_EQ(r.Values[LeadIndex(TLead::V5)].back(), 32767);
    EXPECT_EQ(r.Values[LeadIndex(TLead::V4)].back(), -32767);
    EXPECT_EQ(r.Values[LeadIndex(TLead::V6)], std::vector<int>(table.Rows(), -32768));
    EXPECT_EQ(r.Lines[LeadIndex(TLead::V1)].Initial, -32768); // V1 starts at 5 s
}

TEST(WfdbRecord, RecordNames)
{
    EXPECT_TRUE(IsWfdbRecordName("dc002"));
    EXPECT_TRUE(IsWfdbRecordName("A_1"));
    for (const char* bad : {"", "a-b", "a b", "a.b", "Тест"})
        EXPECT_FALSE(IsWfdbRecordName(bad)) << bad;
    EXPECT_FALSE(IsWfdbRecordName(std::string(65, 'a')));
    EXPECT_EQ(ToWfdbRecordName("scan 3-b"), "scan_3_b");
    EXPECT_EQ(ToWfdbRecordName(""), "record");
    EXPECT_EQ(ToWfdbRecordName(std::string(70, 'x')), std::string(64, 'x'));
    EXPECT_TRUE(IsWfdbRecordName(ToWfdbRecordName("ЭКГ 1")));
}

// Loaded back as the window's Open does, with the decimal symbol of the
// settings: the rows where I and II are both printed, the other four limb
// leads from them.
TEST(LimbLeadText, LoadsBackWithDerivedLeads)
{
    const char saved = DecimalSeparator();
    for (const char separator : {',', '.'}) {
        SCOPED_TRACE(separator);
        SetDecimalSeparator(separator);
        TLeads leads = ThreeByFour();
        leads[LeadIndex(TLead::III)] = Trace(0, 2.5, 0.005, [](double) { return 99.0; }); // never read
        TSignalTable table(leads, 500, 0.04);
        const std::string text = Collect([&](const TByteSink& out) { WriteLimbLeadText(table, separator, out); });
        EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
        EXPECT_EQ(text.find(separator == ',' ? '.' : ','), std::string::npos);
        TData data;
        data.LoadFromText(text);
        ASSERT_EQ(data.Values.size(), 1250u); // lead I's 0 to 2.4994 s
        for (size_t row = 0; row < data.Values.size(); ++row) {
            const double i = table.Value(TLead::I, row), ii = table.Value(TLead::II, row);
            const std::vector<double>& v = data.Values[row];
            const double expected[6] = {i, ii, ii - i, -(i + ii) / 2, i - ii / 2, ii - i / 2};
            for (int k = 0; k < 6; ++k)
                ASSERT_NEAR(v[k], expected[k], 1.01e-4) << "row " << row << " field " << k;
        }
    }
    SetDecimalSeparator(saved);
}

TEST(LimbLeadText, LongestCommonRunOrNone)
{
    TLeads leads;
    leads[LeadIndex(TLead::II)] = Trace(0, 1, 0.01, Wave);
    leads[LeadIndex(TLead::I)] = Trace(0.1, 0.2, 0.01, [](double) { return 1.0; });
    for (const TSamplePoint& p : Trace(0.5, 0.8, 0.01, [](double) { return 2.0; })) // after a gap
        leads[LeadIndex(TLead::I)].push_back(p);
    TSignalTable table(leads, 100, 0.04);
    const std::string text = Collect([&](const TByteSink& out) { WriteLimbLeadText(table, '.', out); });
    TData data;
    data.LoadFromText(text);
    ASSERT_EQ(data.Values.size(), 31u); // 0.5 to 0.8 s
    EXPECT_EQ(data.Values[0][0], 2);
    EXPECT_NEAR(data.Values[0][1], std::round(Wave(0.5) * 1e4) / 1e4, 1e-12);

    leads[LeadIndex(TLead::I)].clear();
    TSignalTable none(leads, 100, 0.04);
    EXPECT_THROW(WriteLimbLeadText(none, '.', [](std::string_view) {}), EError);
}

// The axis of an extraction comes from its I and II alone, over the span
// they share, and does not depend on where the other leads lie: lead I in
// a 2.5 s panel, lead II in a 10 s rhythm strip, taken at a 200-dpi column
// pitch as a chart gives them.
TEST(LimbLeads, AxisOfTheChartsLimbLeads)
{
    for (const double degrees : {-60.0, 0.0, 120.0}) {
        SCOPED_TRACE(degrees);
        TSyntheticEcg ecg;
        ecg.AxisDegrees = degrees;
        ecg.RateHz = 200.0 / 25.4 * 25; // one point per pixel column
        const TArrData limb = SyntheticLimbLeads(ecg);
        TExtraction e;
        for (size_t row = 0; row < limb.size(); ++row) {
            const double t = double(row) / ecg.RateHz;
            if (t < 2.5 || t > 4)
                e.Leads[LeadIndex(TLead::I)].push_back({t, limb[row][0]});
            e.Leads[LeadIndex(TLead::II)].push_back({t, limb[row][1]});
            e.Leads[LeadIndex(TLead::aVF)].push_back({t, 5.0}); // never read: aVF comes from I and II
        }
        const TAxis axis = ExtractionAxis(e);
        ASSERT_TRUE(axis.Degrees);
        EXPECT_LE(std::fabs(std::remainder(*axis.Degrees - degrees, 360.0)), 2.0) << *axis.Degrees;
        EXPECT_GE(axis.BeatCount(), 6u); // from the longer run, 4 to 10 s
    }
    TExtraction none;
    none.Leads[LeadIndex(TLead::II)] = Trace(0, 10, 0.005, Wave);
    EXPECT_FALSE(ExtractionAxis(none).Degrees);
    EXPECT_EQ(ExtractionAxis(none).Category, TAxisCategory::Undetermined);
}
