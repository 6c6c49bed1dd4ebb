#include "UPanelTiming.h"

#include "SyntheticEcg.h"

#include <gtest/gtest.h>

namespace {

// Ten seconds of limb leads with a little sinus arrhythmia, so that one
// stretch of beats lines up with the strip in one place only.
const TArrData& Record()
{
    static const TArrData record = [] {
        TSyntheticEcg e;
        e.BeatsPerMinute = 75;
        return SyntheticLimbLeads(e);
    }();
    return record;
}

constexpr double RateHz = 500;

// A panel showing `lead` of the record from `fromS` for `spanS`, its times
// as a layout read them: from `readS` on.
TPanel Panel(int lead, double fromS, double spanS, double readS, bool rhythm = false)
{
    TPanel p;
    p.Rhythm = rhythm;
    p.StartS = readS;
    p.EndS = readS + spanS;
    const TArrData& record = Record();
    for (size_t i = size_t(fromS * RateHz); i < size_t((fromS + spanS) * RateHz) && i < record.size(); ++i)
        p.Signal.push_back({readS + double(i) / RateHz - fromS, record[i][size_t(lead)]});
    return p;
}

constexpr int II = 1, aVL = 4, III = 2;

TPanel Strip() { return Panel(II, 0, 10, 0, true); }

} // namespace

TEST(PanelTimingTest, BeatsSayWhichReadingOfAColumnIsRight)
{
    struct TCase {
        const char* What;
        double ShownS; // what the panel truly shows
        double ReadS;  // what the layout read
        double SpanS;
        std::vector<double> Starts;
        double Expected;
    };
    const TCase cases[] = {
        // Both columns of a 6x2 sheet showing 0-5 s: the second is read as
        // 5-10 s first, its beats say 0-5.
        {"restarting column", 0, 5, 5, {5, 0}, 0},
        {"continuing column", 5, 5, 5, {5, 0}, 5},
        {"3x4 column as read", 2.5, 2.5, 2.5, {2.5, 0}, 2.5},
        // A reading a little off stands: the leads' slopes peak apart.
        {"reading within a QRS spread", 2.53, 2.5, 2.5, {2.5}, 2.5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<TPanel> panels = {Strip(), Panel(aVL, c.ShownS, c.SpanS, c.ReadS)};
        const std::vector<double> starts = PanelStarts(panels, {{0}, c.Starts}, {0, 1});
        EXPECT_EQ(starts[0], 0);
        EXPECT_DOUBLE_EQ(starts[1], c.Expected);
    }
}

TEST(PanelTimingTest, APanelPrintedWithADelayIsPutWhereItsBeatsAre)
{
    for (const double delay : {0.12, -0.17}) {
        SCOPED_TRACE(delay);
        const std::vector<TPanel> panels = {Strip(), Panel(III, 5 + delay, 2.5, 5)};
        EXPECT_NEAR(PanelStarts(panels, {{0}, {5}}, {0, 1})[1], 5 + delay, 0.02);
    }
}

TEST(PanelTimingTest, WithoutBeatsToMatchTheReadingStands)
{
    // No strip at all.
    EXPECT_EQ(PanelStarts({Panel(aVL, 0, 5, 5)}, {{5, 0}}, {1})[0], 5);
    // A flat panel against a strip.
    TPanel flat = Panel(aVL, 0, 5, 5);
    for (TSamplePoint& s : flat.Signal)
        s.Mv = 0.1;
    EXPECT_EQ(PanelStarts({Strip(), flat}, {{0}, {5, 0}}, {0, 1})[1], 5);
    // A flat strip.
    TPanel strip = Strip();
    for (TSamplePoint& s : strip.Signal)
        s.Mv = 0;
    EXPECT_EQ(PanelStarts({strip, Panel(aVL, 0, 5, 5)}, {{0}, {5, 0}}, {0, 1})[1], 5);
}

TEST(PanelTimingTest, AColumnIsPlacedAsAWhole)
{
    // Both panels of a restarting column show 0-5 s; the flat one's beats
    // say nothing, so it goes where the other's say.
    TPanel flat = Panel(aVL, 0, 5, 5);
    for (TSamplePoint& s : flat.Signal)
        s.Mv = 0.1;
    const std::vector<TPanel> panels = {Strip(), Panel(III, 0, 5, 5), flat, Panel(aVL, 0, 5, 5)};
    const std::vector<double> starts = PanelStarts(panels, {{0}, {5, 0}, {5, 0}, {5, 0}}, {0, 1, 1, 2});
    EXPECT_EQ(starts[1], 0);
    EXPECT_EQ(starts[2], 0);
    // A panel of its own group is placed by itself.
    EXPECT_EQ(starts[3], 0);
}
