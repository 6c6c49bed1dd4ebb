/*
 * Checks how PanelLeads settles the lead each panel shows, given the lead the layout expects there
 * and the name read beside it, if any. Each case lists sparse readings, Names spreads them over a
 * full 3x4 chart with its strip, and the result is compared panel by panel for the lead and for
 * whether it came from a read name. A second test builds its panels directly, because they have no
 * place in the order and so no expected lead to fall back on.
 */
#include "ULeadLabels.h"
#include "UPanelNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using enum TLead;

// A 3x4 chart and its rhythm strip, panels row by row.
const std::vector<TLead> Standard = {I, aVR, V1, V4, II, aVL, V2, V5, III, aVF, V3, V6, II};
// Index of the last entry of Standard, after the twelve chart panels 0 to 11. Its II repeats panel
// 4, so a strip may show a lead that a panel shows too.
constexpr size_t Strip = 12;

struct TReading {
    size_t Panel = 0;
    TLead Lead = I;
    double Confidence = 0;
};

constexpr double Clear = 0.9;
// Halfway between the two thresholds, so it follows them if they are retuned: enough to confirm an
// expected lead, too little to overrule one.
constexpr double Faint = (ConfirmingConfidence + OverrulingConfidence) / 2;

std::vector<TPanelName> Names(const std::vector<TReading>& readings)
{
    std::vector<TPanelName> names;
    for (size_t i = 0; i < Standard.size(); ++i)
        names.push_back({Standard[i], i == Strip, false, I, 0});
    // A reading replaces the unread entry of its panel, and a later one for the same panel
    // replaces an earlier. Panel indexes without a check, so it must stay below 13.
    for (const TReading& r : readings)
        names[r.Panel] = {Standard[r.Panel], r.Panel == Strip, true, r.Lead, r.Confidence};
    return names;
}

std::vector<TReading> AllRead(const std::vector<TLead>& leads, double confidence)
{
    std::vector<TReading> out;
    for (size_t i = 0; i < leads.size(); ++i)
        out.push_back({i, leads[i], confidence});
    return out;
}

// The standard order with the first two panel rows swapped.
const std::vector<TLead> RowsSwapped = {II, aVL, V2, V5, I, aVR, V1, V4, III, aVF, V3, V6, II};

std::string Describe(const std::vector<TPanelLead>& leads)
{
    std::string s;
    for (const TPanelLead& l : leads)
        s += std::string(LeadName(l.Lead)) + (l.NameRead ? "* " : " ");
    return s;
}

struct TCase {
    const char* What;
    std::vector<TReading> Readings;
    std::vector<TLead> Leads;
    // Panels left out must come back with NameRead false, even if a name was read there and
    // rejected.
    std::vector<size_t> Named; // panels whose lead is the name read
};

} // namespace

TEST(PanelNames, NamesAreTakenOnlyWhereTheyAgreeWithEachOther)
{
    std::vector<TReading> swappedOneUnread = AllRead(RowsSwapped, Clear);
    // Each reading carries its own panel number, so erasing one leaves the others on their panels.
    swappedOneUnread.erase(swappedOneUnread.begin() + 5); // aVR, printed where the standard has aVL
    std::vector<TReading> swappedFaintly = AllRead(RowsSwapped, Clear);
    for (size_t i = 0; i < 8; ++i)
        swappedFaintly[i].Confidence = i == 0 || i == 4 ? Clear : Faint;
    std::vector<TReading> swappedTwice = AllRead(RowsSwapped, Clear);
    // Panel 2 already reads V2, so the swapped order contradicts itself. The standard is expected
    // back, with only panels 8, 10, 11 and 12 named, where the reading matches it.
    swappedTwice[9].Lead = V2; // a second V2 where aVF is printed
    std::vector<size_t> all;
    for (size_t i = 0; i < Standard.size(); ++i)
        all.push_back(i);

    const std::vector<TCase> cases = {
        {"nothing read", {}, Standard, {}},
        {"every name read as printed", AllRead(Standard, Clear), Standard, all},
        {"names too faint even to confirm", AllRead(Standard, ConfirmingConfidence / 2), Standard, {}},
        {"faint names of the standard leads confirm them", AllRead(Standard, Faint), Standard, all},
        {"one clear misreading repeats a lead read elsewhere",
         {{0, I, Clear}, {8, I, Clear}, {9, aVF, Clear}}, Standard, {0, 9}},
        {"one clear misreading alone", {{8, I, Clear}}, Standard, {}},
        {"a faint departure from the order", {{0, II, Faint}, {4, I, Faint}}, Standard, {}},
        {"a printer's own order", AllRead(RowsSwapped, Clear), RowsSwapped, all},
        {"a printer's own order, one name unread: it gets the lead left over", swappedOneUnread, RowsSwapped,
         {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}},
        {"a printer's own order, clear in two places and faint elsewhere", swappedFaintly, RowsSwapped, all},
        {"a lead read twice", swappedTwice, Standard, {8, 10, 11, 12}},
        {"a rhythm strip's own lead", {{Strip, V1, Clear}}, [] {
             std::vector<TLead> l = Standard;
             // V1 now stands both in panel 2 and on the strip, which is allowed.
             l[Strip] = V1;
             return l;
         }(),
         {Strip}},
        {"a rhythm strip's lead read faintly", {{Strip, V1, Faint}}, Standard, {}},
        {"a rhythm strip read as a lone bar", {{Strip, I, Clear}}, Standard, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<TPanelLead> got = PanelLeads(Names(c.Readings));
        // Stops the test on a wrong size, before got is indexed below.
        ASSERT_EQ(got.size(), Standard.size());
        std::vector<TPanelLead> want;
        for (size_t i = 0; i < Standard.size(); ++i)
            want.push_back({c.Leads[i], std::find(c.Named.begin(), c.Named.end(), i) != c.Named.end()});
        // Gathered into one flag so that a failure prints both whole sheets once.
        bool same = true;
        for (size_t i = 0; i < want.size(); ++i)
            same &= got[i].Lead == want[i].Lead && got[i].NameRead == want[i].NameRead;
        EXPECT_TRUE(same) << "got  " << Describe(got) << "\nwant " << Describe(want);
    }
}

// Panels the order places nowhere (a piece of a sheet) show only what is
// read beside them: a name as faint as confirms one, never a lead shown
// elsewhere, bars only when clear, a lone bar never; without one they
// show no lead.
TEST(PanelNames, UnplacedPanelsShowOnlyTheNamesReadThere)
{
    struct TUnplacedCase {
        const char* What;
        std::vector<TPanelName> Panels;
        std::string Want; // per panel: the lead, "*" when read, "-" for none
    };
    const auto unplaced = [](TLead read, double confidence) {
        TPanelName p;
        p.Placed = false;
        // Zero confidence stands for no name read, and the lead passed is then only a filler.
        p.Read = confidence > 0;
        p.Lead = read;
        p.Confidence = confidence;
        return p;
    };
    const TPanelName placedV4 = {V4, false, false, I, 0};
    const std::vector<TUnplacedCase> cases = {
        {"names read, faintly", {unplaced(V4, Faint), unplaced(V5, Faint)}, "V4* V5* "},
        {"nothing read", {unplaced(I, 0), unplaced(V5, ConfirmingConfidence / 2)}, "- - "},
        {"a lead read twice goes to the clearer", {unplaced(V5, Faint), unplaced(V5, Clear)}, "- V5* "},
        {"a lead the order shows already", {placedV4, unplaced(V4, Clear)}, "V4 - "},
        {"bars read faintly, then clearly; a lone bar never",
         {unplaced(III, Faint), unplaced(II, Clear), unplaced(I, Clear)}, "- II* - "},
    };
    for (const TUnplacedCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::string got;
        // Unnamed is tested first, since such a panel's Lead is not to be shown. Every entry ends
        // in a space, as the Want strings do.
        for (const TPanelLead& l : PanelLeads(c.Panels))
            got += l.Unnamed ? "- " : std::string(LeadName(l.Lead)) + (l.NameRead ? "* " : " ");
        EXPECT_EQ(got, c.Want);
    }
}
