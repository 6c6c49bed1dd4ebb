#include "ULayout.h"

#include "ErrorText.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A 200-dpi sheet: 7.87 px/mm, 25 mm/s; rows start after a pulse at 120.
constexpr double PxPerMm = 200 / 25.4;
constexpr double PxPerSecond = 25 * PxPerMm;
constexpr double Start = 120;
constexpr double RowPitch = 100;

// A row of traces over the 10 s record, marked where `columns` panels meet.
TLayoutRow Row(int index, int columns)
{
    TLayoutRow row;
    row.Y = 200 + RowPitch * index;
    row.StartX = Start;
    row.StartFromPulse = true;
    row.EndX = Start + 10 * PxPerSecond;
    for (int j = 1; j < columns; ++j)
        row.Marks.push_back(Start + 10 * PxPerSecond * j / columns);
    return row;
}

std::vector<TLayoutRow> Sheet(int panelRows, int columns, int strips)
{
    std::vector<TLayoutRow> rows;
    for (int k = 0; k < panelRows + strips; ++k)
        rows.push_back(Row(k, k < panelRows ? columns : 1));
    return rows;
}

std::string Leads(const TLayout& layout)
{
    std::string text;
    for (const TLayoutPanel& p : layout.Panels) {
        if (!text.empty())
            text += ' ';
        text += LeadName(p.Lead);
        if (p.Rhythm)
            text += '*';
    }
    return text;
}

double TimeOf(const TLayoutPanel& p, double x) { return (x - p.ZeroX) / PxPerSecond; }

} // namespace

TEST(LayoutTest, StandardLayoutsFromTheirRowsAndMarks)
{
    struct TCase {
        int PanelRows, Columns, Strips;
        const char* Name;
        const char* Leads;
    };
    const TCase cases[] = {
        {3, 4, 1, "3x4+1", "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6 II*"},
        {3, 4, 3, "3x4+3", "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6 V1* II* V5*"},
        {3, 4, 0, "3x4", "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6"},
        {6, 2, 1, "6x2+1", "I V1 II V2 III V3 aVR V4 aVL V5 aVF V6 II*"},
        {6, 1, 0, "6x1", "I II III aVR aVL aVF"},
        {12, 1, 1, "12x1+1", "I II III aVR aVL aVF V1 V2 V3 V4 V5 V6 II*"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLayout layout = FindLayout(Sheet(c.PanelRows, c.Columns, c.Strips), {}, "", PxPerMm, PxPerSecond);
        EXPECT_EQ(layout.Name, c.Name);
        EXPECT_EQ(Leads(layout), c.Leads);
        // Each panel row is split into the columns' equal shares of 10 s.
        for (const TLayoutPanel& p : layout.Panels) {
            const double span = p.Rhythm ? 10 : 10.0 / c.Columns;
            EXPECT_NEAR(TimeOf(p, p.Right) - TimeOf(p, p.Left), span, 0.01);
        }
    }
}

// A 3x4's quarter marks may be lost (a faint photo, dashed separators
// taken for grid) while its halves' marks remain, as a 6x2 shows them; four
// rows are too few for a 6x2's six, so they stay three panel rows and a
// strip. Six rows so marked are the 6x2's.
TEST(LayoutTest, HalvesMarkedOnFewRowsAreA3x4)
{
    std::vector<TLayoutRow> rows = Sheet(3, 2, 1);
    EXPECT_EQ(FindLayout(rows, {}, "", PxPerMm, PxPerSecond).Name, "3x4+1");
    EXPECT_EQ(Leads(FindLayout(rows, {}, "", PxPerMm, PxPerSecond)), "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6 II*");
    rows = Sheet(6, 2, 1);
    EXPECT_EQ(FindLayout(rows, {}, "", PxPerMm, PxPerSecond).Name, "6x2+1");
}

TEST(LayoutTest, EveryNamedLayoutCanBeForced)
{
    for (const std::string& name : LayoutShapeNames()) {
        SCOPED_TRACE(name);
        TLayoutShape shape;
        ASSERT_TRUE(ParseLayoutName(name, shape));
        // The rows carry no marks: the name alone says how to split them.
        std::vector<TLayoutRow> rows = Sheet(shape.PanelRows + shape.RhythmRows, 1, 0);
        const TLayout layout = FindLayout(rows, {}, name, PxPerMm, PxPerSecond);
        EXPECT_EQ(layout.Name, name);
        EXPECT_EQ(int(layout.Panels.size()), shape.PanelRows * shape.Columns + shape.RhythmRows);
        int rhythm = 0;
        for (const TLayoutPanel& p : layout.Panels)
            rhythm += p.Rhythm;
        EXPECT_EQ(rhythm, shape.RhythmRows);
        // Too few rows for it: refused with what the layout needs.
        rows.pop_back();
        EXPECT_NE(ErrorOf([&] { FindLayout(rows, {}, name, PxPerMm, PxPerSecond); }).find("needs"),
                  std::string::npos);
    }
}

TEST(LayoutTest, RefusalsSayWhatIsMissing)
{
    EXPECT_EQ(ErrorOf([] { FindLayout({}, {}, "", PxPerMm, PxPerSecond); }), "no layout found: no rows of traces");
    const std::string unknown = ErrorOf([] { FindLayout(Sheet(3, 4, 1), {}, "5x5", PxPerMm, PxPerSecond); });
    EXPECT_NE(unknown.find("5x5"), std::string::npos);
    EXPECT_NE(unknown.find("3x4+1"), std::string::npos);
}

// A 15-lead sheet's five 2-s columns are read only where the rows' marks
// clearly say so, or, the marks lost, the places of the names printed at
// the columns' starts: a 3x4's own marks and names, a stray mark or two or
// QRS strokes read as "I" never make one. Its fifth column shows leads
// beyond the twelve, and its columns keep 2 s however short the rows'
// traces run.
TEST(LayoutTest, FiveColumnsOnlyOnClearEvidence)
{
    // Glyph groups `width` px wide above each row's baseline, 1.5 mm after
    // each column start of `columns`, read as `lead`.
    const auto names = [](int columns, double width, TLead lead) {
        std::vector<TLabelRead> labels;
        for (int k = 0; k < 3; ++k)
            for (int j = 1; j < columns; ++j) {
                TLabelRead l;
                l.Left = Start + 10 * PxPerSecond * j / columns + 1.5 * PxPerMm;
                l.Right = l.Left + width;
                l.Top = 200 + RowPitch * k - 30;
                l.Bottom = l.Top + 24;
                l.Lead = lead;
                l.Confidence = 0.2;
                labels.push_back(l);
            }
        return labels;
    };
    const auto unmarked = [](auto& rows) { for (auto& r : rows) r.Marks.clear(); };
    const auto marks = [](std::vector<TLayoutRow>& rows, size_t k, std::vector<double> seconds) {
        rows[k].Marks.clear();
        for (const double t : seconds)
            rows[k].Marks.push_back(Start + t * PxPerSecond);
    };
    struct TCase {
        const char* What;
        int Columns; // the sheet drawn
        std::function<void(std::vector<TLayoutRow>&)> Spoil;
        const char* Name;
        std::vector<TLabelRead> Labels = {};
    };
    const TCase cases[] = {
        {"marks lost, names at the 2-s starts", 5, unmarked, "3x5", names(5, 20, TLead::V2)},
        {"marks lost, a 3x4's names", 4, unmarked, "3x4", names(4, 20, TLead::V2)},
        {"marks lost, QRS strokes at the 2-s starts", 5, unmarked, "3x4", names(5, 2, TLead::I)},
        {"a 3x4's marks, names at the 2-s starts", 4, [](auto&) {}, "3x4", names(5, 20, TLead::V2)},
        {"five columns marked", 5, [](auto&) {}, "3x5"},
        {"one row's marks missed", 5, [](auto& rows) { rows[1].Marks.clear(); }, "3x5"},
        {"the fifth column's traces lost", 5, [](auto& rows) { for (auto& r : rows) r.EndX = Start + 8.3 * PxPerSecond; }, "3x5"},
        {"only one row marked so", 5, [&](auto& rows) { rows[1].Marks.clear(); rows[2].Marks.clear(); }, "3x4"},
        {"a 3x4 with stray marks at 2 and 6 s", 4, [&](auto& rows) { marks(rows, 0, {2, 2.5, 5, 6, 7.5}); marks(rows, 1, {2, 2.5, 5, 7.5}); }, "3x4"},
        {"half the 2-s boundaries marked", 5, [&](auto& rows) { for (size_t k = 0; k < 3; ++k) marks(rows, k, {2, 6}); }, "3x4"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<TLayoutRow> rows = Sheet(3, c.Columns, 0);
        c.Spoil(rows);
        const TLayout layout = FindLayout(rows, c.Labels, "", PxPerMm, PxPerSecond);
        EXPECT_EQ(layout.Name, c.Name);
        if (layout.Name != "3x5")
            continue;
        ASSERT_EQ(layout.Panels.size(), 15u);
        std::string leads;
        for (const TLayoutPanel& p : layout.Panels) {
            if (!leads.empty())
                leads += ' ';
            leads += p.Unnamed ? std::string("-") : std::string(LeadName(p.Lead));
            if (p.Column < 4) {
                EXPECT_NEAR(TimeOf(p, p.Right) - TimeOf(p, p.Left), 2, 0.01) << p.Row << ' ' << p.Column;
            }
            EXPECT_NEAR(TimeOf(p, p.Left), 2 * p.Column, 0.01);
        }
        EXPECT_EQ(leads, "I aVR V1 V4 - II aVL V2 V5 - III aVF V3 V6 -");
    }
}

// Rows lost or marks missed: the marked rows say which rows are panels,
// the rows' pitch where each of them belongs, and what lies below them is
// the strip; a line of print far above is neither.
TEST(LayoutTest, PanelRowsFromTheirMarksAndPitch)
{
    struct TCase {
        const char* What;
        std::function<void(std::vector<TLayoutRow>&)> Spoil;
        const char* Name;
        const char* Leads;
    };
    const TCase cases[] = {
        {"middle row lost", [](auto& rows) { rows.erase(rows.begin() + 1); }, "3x4+1",
         "I aVR V1 V4 III aVF V3 V6 II*"},
        {"middle row's marks missed", [](auto& rows) { rows[1].Marks.clear(); }, "3x4+1", "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6 II*"},
        {"top row's marks missed", [](auto& rows) { rows[0].Marks.clear(); }, "3x4+1", "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6 II*"},
        {"bottom row's marks missed, no strip", [](auto& rows) { rows.pop_back(); rows[2].Marks.clear(); }, "3x4",
         "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6"},
        {"a break in the strip where a column would end", [](auto& rows) { rows[3].Marks = {Start + 2.5 * PxPerSecond}; },
         "3x4+1", "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6 II*"},
        {"bottom row and strip lost", [](auto& rows) { rows.resize(2); }, "3x4", "I aVR V1 V4 II aVL V2 V5"},
        {"a line of print above", [](auto& rows) {
             TLayoutRow header = rows[0];
             header.Y -= 2.5 * RowPitch;
             header.Marks.clear();
             rows.insert(rows.begin(), header);
         }, "3x4+1", "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6 II*"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<TLayoutRow> rows = Sheet(3, 4, 1);
        c.Spoil(rows);
        const TLayout layout = FindLayout(rows, {}, "", PxPerMm, PxPerSecond);
        EXPECT_EQ(layout.Name, c.Name);
        EXPECT_EQ(Leads(layout), c.Leads);
    }
}

// A printout draws all rows on one time axis. A row whose pulse was missed
// starts where the pulse's ink does, and one with a shadow at the sheet's
// edge further left still; both are read on the others' axis, their
// panels changing at the same columns. A row running on past the others'
// end is cut there, one fading out a little before it runs on to it.
TEST(LayoutTest, ARowWithItsOwnStartOffIsReadOnTheCommonAxis)
{
    for (const double startX : {Start - 0.25 * PxPerSecond, 5.0}) {
        SCOPED_TRACE(startX);
        std::vector<TLayoutRow> rows = Sheet(3, 4, 1);
        rows[2].StartX = startX;
        rows[2].StartFromPulse = false;
        // The strip's trace runs on into the sheet's edge: the record ends
        // where the others' does.
        rows[3].EndX += 0.5 * PxPerSecond;
        // The first row's trace fades out before the end: its last panel
        // still runs to the record's end.
        rows[0].EndX -= 0.3 * PxPerSecond;
        const TLayout layout = FindLayout(rows, {}, "", PxPerMm, PxPerSecond);
        ASSERT_EQ(layout.Name, "3x4+1");
        EXPECT_NEAR(TimeOf(layout.Panels.back(), layout.Panels.back().Right), 10, 0.1);
        EXPECT_NEAR(TimeOf(layout.Panels[3], layout.Panels[3].Right), 10, 1e-9);
        for (int j = 0; j < 4; ++j) {
            const TLayoutPanel& top = layout.Panels[size_t(j)];
            const TLayoutPanel& off = layout.Panels[size_t(8 + j)];
            EXPECT_DOUBLE_EQ(off.Left, top.Left);
            EXPECT_DOUBLE_EQ(off.Right, top.Right);
            EXPECT_DOUBLE_EQ(off.ZeroX, Start);
        }
    }
}

// A picture that cuts the record off at an edge: the columns keep their
// 2.5 s (the marks the picture still shows are where time puts them), a
// panel at an edge ends there, and a column wholly beyond it is no panel
// (its lead is not printed), however much of the record is left. Cut at
// the left, without the pulses, the record is the usual 10 s up to where
// the rows end, even when what is left is near that length.
TEST(LayoutTest, ARecordCutOffByThePicturesEdgeKeepsItsColumnsSpans)
{
    struct TCase {
        double FromS, ToS; // of the record, what the picture shows
        const char* Leads; // of the panel rows and the strip
    };
    const TCase cases[] = {
        {0, 9.2, "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6 II*"},
        {0, 8.3, "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6 II*"},
        {0, 6.1, "I aVR V1 II aVL V2 III aVF V3 II*"},
        {0.3, 10, "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6 II*"},
        {1.2, 10, "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6 II*"},
        {3.4, 10, "aVR V1 V4 aVL V2 V5 aVF V3 V6 II*"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.FromS) + " to " + std::to_string(c.ToS));
        std::vector<TLayoutRow> rows = Sheet(3, 4, 1);
        const double from = Start + c.FromS * PxPerSecond, to = Start + c.ToS * PxPerSecond;
        for (TLayoutRow& row : rows) {
            if (c.FromS > 0) {
                row.PictureLeft = row.StartX = from;
                row.StartFromPulse = false;
            }
            if (c.ToS < 10)
                row.PictureRight = row.EndX = to;
            std::erase_if(row.Marks, [&](double m) { return m <= from || m >= to; });
        }
        const TLayout layout = FindLayout(rows, {}, "", PxPerMm, PxPerSecond);
        ASSERT_EQ(layout.Name, "3x4+1");
        EXPECT_EQ(Leads(layout), c.Leads);
        for (const TLayoutPanel& p : layout.Panels) {
            const double left = p.Rhythm ? 0 : 2.5 * p.Column, right = p.Rhythm ? 10 : left + 2.5;
            EXPECT_NEAR(TimeOf(p, p.Left), std::max(left, c.FromS), 1e-9);
            EXPECT_NEAR(TimeOf(p, p.Right), std::min(right, c.ToS), 1e-9);
            EXPECT_EQ(p.MeetsRight, !p.Rhythm && right < c.ToS && p.Column < 3);
        }
    }
}

// Separator marks found on some rows a little off the even split move the
// boundary for every panel row; marks within a bar's width of it confirm it.
TEST(LayoutTest, BoundariesAreWhereThePanelRowsMarksAgree)
{
    for (const double offset : {0.3 * PxPerMm, 1.5 * PxPerMm}) {
        SCOPED_TRACE(offset);
        std::vector<TLayoutRow> rows = Sheet(3, 4, 1);
        for (TLayoutRow& row : rows)
            for (double& m : row.Marks)
                m += offset;
        rows[1].Marks.clear(); // its marks were not found
        const TLayout layout = FindLayout(rows, {}, "", PxPerMm, PxPerSecond);
        ASSERT_EQ(layout.Name, "3x4+1");
        const double expected = offset < 0.75 * PxPerMm ? 0 : offset;
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(layout.Panels[size_t(4 * k + j)].Right - (Start + 2.5 * PxPerSecond * (j + 1)), expected,
                            1e-9);
    }
}

// The grid's scale a little off (the printer's columns 1.5 % narrower than
// time puts them): the marks lie further from the even split the further
// along the row, the last beyond where a mark is looked for about it. Each
// boundary is still where its marks are.
TEST(LayoutTest, BoundariesFollowMarksDriftingAlongTheRow)
{
    constexpr double Narrower = 0.985;
    std::vector<TLayoutRow> rows = Sheet(3, 4, 1);
    for (TLayoutRow& row : rows)
        for (double& m : row.Marks)
            m = Start + (m - Start) * Narrower;
    const TLayout layout = FindLayout(rows, {}, "", PxPerMm, PxPerSecond);
    ASSERT_EQ(layout.Name, "3x4+1");
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(layout.Panels[size_t(4 * k + j)].Right, Start + 2.5 * PxPerSecond * (j + 1) * Narrower, 1e-9)
                << k << " " << j;
}

TEST(LayoutTest, PrintedNamesReachThePanelsBesideThem)
{
    // A 6x2 sheet printed in a printer's own order, every name read a
    // little after its panel's start, just above the baseline.
    using enum TLead;
    const std::vector<TLead> printed = {V1, V4, I, aVR, V2, V5, II, aVL, V3, V6, III, aVF};
    const std::vector<TLayoutRow> rows = Sheet(6, 2, 1);
    std::vector<TLabelRead> labels;
    for (size_t i = 0; i < printed.size(); ++i) {
        TLabelRead name;
        name.Lead = printed[i];
        name.Confidence = 1;
        name.Left = Start + (i % 2 ? 5 * PxPerSecond : 0) + 2 * PxPerMm;
        name.Right = name.Left + 3 * PxPerMm;
        name.Top = rows[i / 2].Y - 6 * PxPerMm;
        name.Bottom = rows[i / 2].Y - 2 * PxPerMm;
        labels.push_back(name);
    }
    const TLayout layout = FindLayout(rows, labels, "", PxPerMm, PxPerSecond);
    ASSERT_EQ(layout.Name, "6x2+1");
    EXPECT_EQ(Leads(layout), "V1 V4 I aVR V2 V5 II aVL V3 V6 III aVF II*");
    for (size_t i = 0; i < printed.size(); ++i)
        EXPECT_TRUE(layout.Panels[i].NameRead) << i;
    EXPECT_FALSE(layout.Panels.back().NameRead);
}

// A page of six full-length rows: the limb leads unless the names read
// there say the chest page, whose unread rows then take the chest leads; a
// name misread as a chest lead on the limb page leaves it.
TEST(LayoutTest, SixFullLengthRowsAreTheLimbOrTheChestPage)
{
    using enum TLead;
    struct TCase {
        const char* What;
        std::vector<std::pair<int, TLead>> Names; // row, name read
        const char* Leads;
    };
    const TCase cases[] = {
        {"no names", {}, "I II III aVR aVL aVF"},
        {"limb names", {{0, I}, {3, aVR}, {5, aVF}}, "I II III aVR aVL aVF"},
        {"all chest names", {{0, V1}, {1, V2}, {2, V3}, {3, V4}, {4, V5}, {5, V6}}, "V1 V2 V3 V4 V5 V6"},
        {"some chest names", {{1, V2}, {4, V5}}, "V1 V2 V3 V4 V5 V6"},
        {"limb names, one misread", {{0, I}, {1, II}, {2, V3}}, "I II III aVR aVL aVF"},
    };
    const std::vector<TLayoutRow> rows = Sheet(6, 1, 0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<TLabelRead> labels;
        for (const auto& [row, lead] : c.Names) {
            TLabelRead name;
            name.Lead = lead;
            name.Confidence = 1;
            name.Left = Start + 2 * PxPerMm;
            name.Right = name.Left + 3 * PxPerMm;
            name.Top = rows[size_t(row)].Y - 6 * PxPerMm;
            name.Bottom = rows[size_t(row)].Y - 2 * PxPerMm;
            labels.push_back(name);
        }
        const TLayout layout = FindLayout(rows, labels, "", PxPerMm, PxPerSecond);
        ASSERT_EQ(layout.Name, "6x1");
        EXPECT_EQ(Leads(layout), c.Leads);
    }
}

// Six rows without marks, or with a stray one on a single row, are six
// full-length leads; names printed inside the rows where panels begin (a
// 3x4 with three strips whose marks were missed) make them panels. A
// stroke read as "I" inside a row is no such name. The names at the rows'
// starts tell the two apart where they are read: they outweigh quarter
// marks, which grid lines left in the ink may fake, but not the halves'
// marks of a 6x2, whose rows start with the same names.
TEST(LayoutTest, SixRowsAreFullLengthLeadsUnlessPanelsShow)
{
    using enum TLead;
    struct TCase {
        const char* What;
        std::vector<int> MarkedRows; // marked for 4 columns
        std::vector<TLead> Inside;   // printed 2.5 s into the first row
        std::vector<TLead> Starts;   // printed at the rows' starts, top down
        const char* Name;
        bool HalvesMarked = false;   // every row marked at 5 s
    };
    const TCase cases[] = {
        {"no marks", {}, {}, {}, "6x1"},
        {"a stray mark on one row", {4}, {}, {}, "6x1"},
        {"a name inside a row", {}, {aVR}, {}, "3x4+3"},
        {"a mark and a name inside a row", {1}, {aVR}, {}, "3x4+3"},
        {"an upright read as I inside a row", {4}, {I}, {}, "6x1"},
        {"marks on three rows", {0, 1, 2}, {}, {}, "3x4+3"},
        {"marks on three rows, the limb page's names", {0, 3, 4}, {}, {I, II, III, aVR, aVL, aVF}, "6x1"},
        {"marks on two rows, the chest page's names", {2, 3}, {}, {V1, V2, V3, V4, V5, V6}, "6x1"},
        {"marks on three rows, the strips' names", {0, 1, 2}, {}, {I, II, III, V1, II, V5}, "3x4+3"},
        {"halves marked, the limb names at the starts", {}, {}, {I, II, III, aVR, aVL, aVF}, "6x2", true},
        {"no marks, the strips' names", {}, {}, {I, II, III, V1, II, V5}, "3x4+3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<TLayoutRow> rows = Sheet(6, 1, 0);
        for (const int k : c.MarkedRows)
            rows[size_t(k)] = Row(k, 4);
        if (c.HalvesMarked)
            for (int k = 0; k < 6; ++k)
                rows[size_t(k)] = Row(k, 2);
        std::vector<TLabelRead> labels;
        const auto print = [&](TLead lead, size_t row, double atS) {
            TLabelRead name;
            name.Lead = lead;
            name.Confidence = 1;
            name.Left = Start + atS * PxPerSecond + 2 * PxPerMm;
            name.Right = name.Left + 3 * PxPerMm;
            name.Top = rows[row].Y - 6 * PxPerMm;
            name.Bottom = rows[row].Y - 2 * PxPerMm;
            labels.push_back(name);
        };
        for (const TLead lead : c.Inside)
            print(lead, 0, 2.5);
        for (size_t k = 0; k < c.Starts.size(); ++k)
            print(c.Starts[k], k, 0);
        const TLayout layout = FindLayout(rows, labels, "", PxPerMm, PxPerSecond);
        EXPECT_EQ(layout.Name, c.Name);
        if (!c.Starts.empty() && layout.Name == "6x1") {
            std::string leads;
            for (const TLead lead : c.Starts) {
                if (!leads.empty())
                    leads += ' ';
                leads += LeadName(lead);
            }
            EXPECT_EQ(Leads(layout), leads);
        }
    }
}

// Marks everywhere along a row (grid lines left in the ink, a trace broken
// all along) say no columns, though some fall near a boundary; a few
// stray marks beside the separators leave them their say.
TEST(LayoutTest, MarksEverywhereSayNoColumns)
{
    const auto strewn = [](std::vector<TLayoutRow>& rows, double everyMm) {
        for (TLayoutRow& row : rows)
            for (double x = row.StartX + everyMm * PxPerMm; x < row.EndX; x += everyMm * PxPerMm)
                row.Marks.push_back(x);
    };
    std::vector<TLayoutRow> page = Sheet(6, 1, 0);
    strewn(page, 5);
    EXPECT_EQ(FindLayout(page, {}, "", PxPerMm, PxPerSecond).Name, "6x1");

    std::vector<TLayoutRow> panels = Sheet(3, 4, 1);
    strewn(panels, 80);
    const TLayout layout = FindLayout(panels, {}, "", PxPerMm, PxPerSecond);
    EXPECT_EQ(layout.Name, "3x4+1");
    EXPECT_EQ(Leads(layout), "I aVR V1 V4 II aVL V2 V5 III aVF V3 V6 II*");
}

// A piece of a sheet: rows too few for any standard layout and without
// column marks have no order to name them. A name read inside a row begins
// a panel there and names it; the rest shows no lead. Two rows of a 6x2,
// marked at their halves, are the places the names read say, not the
// top two.
TEST(LayoutTest, APieceOfASheetIsNamedByWhatIsPrinted)
{
    using enum TLead;
    const auto name = [](TLead lead, double x, const TLayoutRow& row) {
        TLabelRead l;
        l.Lead = lead;
        l.Confidence = (ConfirmingConfidence + OverrulingConfidence) / 2;
        l.Left = x;
        l.Right = x + 3 * PxPerMm;
        l.Top = row.Y - 6 * PxPerMm;
        l.Bottom = row.Y - 2 * PxPerMm;
        return l;
    };
    const double half = Start + 5 * PxPerSecond;
    std::vector<TLayoutRow> unmarked = {Row(0, 1), Row(1, 1)};
    const TLayout named = FindLayout(unmarked, {name(V4, half, unmarked[0]), name(V5, half, unmarked[1])}, "",
                                     PxPerMm, PxPerSecond);
    EXPECT_EQ(named.Name, "2x1");
    ASSERT_EQ(named.Panels.size(), 4u);
    for (size_t i : {0u, 2u})
        EXPECT_TRUE(named.Panels[i].Unnamed) << i;
    EXPECT_EQ(named.Panels[1].Lead, V4);
    EXPECT_EQ(named.Panels[3].Lead, V5);
    EXPECT_TRUE(named.Panels[1].NameRead && named.Panels[3].NameRead);
    EXPECT_NEAR(named.Panels[1].Left, half, 1e-9);

    const TLayout unread = FindLayout(unmarked, {}, "", PxPerMm, PxPerSecond);
    ASSERT_EQ(unread.Panels.size(), 2u);
    EXPECT_TRUE(unread.Panels[0].Unnamed && unread.Panels[1].Unnamed);

    std::vector<TLayoutRow> halves = {Row(0, 2), Row(1, 2)};
    const TLayout piece = FindLayout(halves, {name(V4, half + 2 * PxPerMm, halves[0]),
                                              name(V5, half + 2 * PxPerMm, halves[1])},
                                     "", PxPerMm, PxPerSecond);
    EXPECT_EQ(piece.Name, "6x2");
    EXPECT_EQ(Leads(piece), "aVR V4 aVL V5");
}
