#include "UExtract.h"
#include "UImageFile.h"
#include "ULeadLabels.h"
#include "UPaper.h"

#include "TestData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A lead name as the chart generator printed it, on the straightened sheet.
struct TTrueLabel {
    TLead Lead = TLead::I;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The first `count` numbers of a text from `at` on.
std::vector<double> Numbers(const std::string& text, size_t at, size_t count)
{
    std::vector<double> out;
    while (out.size() < count && at < text.size()) {
        if (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '-') {
            size_t used = 0;
            out.push_back(std::stod(text.substr(at, 32), &used));
            at += used;
        } else {
            ++at;
        }
    }
    return out;
}

// The "lead" and "label_bbox_xy" of each entry of the truth's "leads" list.
std::vector<TTrueLabel> TrueLabels(const std::filesystem::path& json, const TSheetTurn& turn)
{
    std::ifstream in(json);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<TTrueLabel> out;
    size_t at = text.find("\"leads\": [");
    while ((at = text.find("\"lead\": \"", at)) != std::string::npos) {
        at += 9;
        const std::string name = text.substr(at, text.find('"', at) - at);
        at = text.find("\"label_bbox_xy\": ", at);
        const std::vector<double> xy = Numbers(text, at + 17, 8);
        const auto lead = LeadFromName(name);
        if (!lead || xy.size() != 8)
            continue;
        TTrueLabel t;
        t.Lead = *lead;
        t.Left = t.Top = 1e9;
        t.Right = t.Bottom = -1e9;
        for (size_t k = 0; k < 8; k += 2) {
            const TPointD p = turn.ToStraight({xy[k], xy[k + 1]});
            t.Left = std::min(t.Left, p.X);
            t.Right = std::max(t.Right, p.X);
            t.Top = std::min(t.Top, p.Y);
            t.Bottom = std::max(t.Bottom, p.Y);
        }
        out.push_back(t);
    }
    return out;
}

// A reading belongs to a true label when its centre is in the label's box.
bool Inside(const TLabelRead& r, const TTrueLabel& t)
{
    const double cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    return cx >= t.Left && cx <= t.Right && cy >= t.Top && cy <= t.Bottom;
}

struct TTally {
    int Printed = 0; // true labels
    int Right = 0;   // read right, clearly enough to confirm
    int Wrong = 0;   // read as another lead, clearly enough to overrule
    int False = 0;   // readings of no printed name, clearly enough to overrule
};

} // namespace

// Every dev chart: nearly every printed name read clearly enough to confirm
// a layout, and next to nothing (header text, traces, pulses, misread
// names) read clearly enough to overrule one.
TEST(LeadLabels, DevChartsReadTheirPrintedNames)
{
    REQUIRE_SHARED_TESTDATA();
    const std::filesystem::path dir = SharedTestData("ecg/truth");
    std::vector<std::filesystem::path> charts;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".json")
            charts.push_back(entry.path());
    std::sort(charts.begin(), charts.end());
    ASSERT_FALSE(charts.empty());
    TTally all;
    for (const auto& json : charts) {
        std::filesystem::path picture = json;
        picture.replace_extension(".png");
        if (!std::filesystem::exists(picture))
            picture.replace_extension(".jpg");
        SCOPED_TRACE(picture.filename().string());
        const TPaper paper = FindPaper(LoadImageFile(picture.string()));
        const std::vector<TTrueLabel> truth = TrueLabels(json, paper.Turn);
        std::vector<TLabelRead> found = FindLeadLabels(paper.Ink, paper.PxPerMmX);
        std::erase_if(found, [](const TLabelRead& r) { return r.Confidence < ConfirmingConfidence; });
        TTally tally;
        tally.Printed = int(truth.size());
        std::vector<bool> used(found.size(), false);
        for (const TTrueLabel& t : truth) {
            bool right = false;
            for (size_t i = 0; i < found.size(); ++i)
                if (Inside(found[i], t)) {
                    used[i] = true;
                    if (found[i].Lead == t.Lead)
                        right = true;
                    else if (found[i].Confidence >= OverrulingConfidence)
                        ++tally.Wrong;
                }
            tally.Right += right;
        }
        for (size_t i = 0; i < found.size(); ++i)
            if (!used[i] && found[i].Confidence >= OverrulingConfidence) {
                ++tally.False;
                ADD_FAILURE() << "false: " << LeadName(found[i].Lead) << " at " << found[i].Left << ","
                              << found[i].Top << " confidence " << found[i].Confidence;
            }
        std::cout << picture.filename().string() << ": " << tally.Right << "/" << tally.Printed << " right, "
                  << tally.Wrong << " wrong, " << tally.False << " false\n";
        all.Printed += tally.Printed;
        all.Right += tally.Right;
        all.Wrong += tally.Wrong;
        all.False += tally.False;
    }
    std::cout << "all: " << all.Right << "/" << all.Printed << " right, " << all.Wrong << " wrong, " << all.False
              << " false\n";
    EXPECT_GE(all.Right, 0.95 * all.Printed);
    EXPECT_LE(all.False + all.Wrong, 0.01 * all.Printed);
}

// A chart in a printer's own order (the dev 12x1 chart's rows run V4, V1,
// aVR, I ...): with its names every row gets the lead printed beside it;
// with the names painted out, the layout's standard order, none marked read.
TEST(LeadLabels, PrintedOrderWithNamesStandardOrderWithout)
{
    REQUIRE_SHARED_TESTDATA();
    const std::filesystem::path json = SharedTestData("ecg/truth/dc014.json");
    const TBitmap chart = LoadImageFile(SharedTestData("ecg/truth/dc014.png").string());
    std::vector<TTrueLabel> truth = TrueLabels(json, TSheetTurn{});
    std::sort(truth.begin(), truth.end(), [](const TTrueLabel& a, const TTrueLabel& b) { return a.Top < b.Top; });
    ASSERT_EQ(truth.size(), 13u);

    auto rowsTopDown = [](const TExtraction& e) {
        std::vector<TPanel> panels = e.Panels;
        std::sort(panels.begin(), panels.end(), [](const TPanel& a, const TPanel& b) { return a.BaselineY < b.BaselineY; });
        return panels;
    };
    const std::vector<TPanel> named = rowsTopDown(ExtractLeads(chart, {}));
    ASSERT_EQ(named.size(), truth.size());
    for (size_t i = 0; i < named.size(); ++i)
        EXPECT_EQ(named[i].Lead, truth[i].Lead) << "row " << i;

    TBitmap blank = chart;
    // The names' dark pixels only: the grid around them stays.
    for (const TTrueLabel& t : truth)
        for (int y = int(t.Top); y < int(t.Bottom); ++y)
            for (int x = int(t.Left); x < int(t.Right); ++x) {
                const TColor c = blank.GetColor(x, y);
                if ((c & 0xff) + (c >> 8 & 0xff) + (c >> 16 & 0xff) < 3 * 128)
                    blank.SetColor(x, y, clWhite);
            }
    const std::vector<TPanel> unnamed = rowsTopDown(ExtractLeads(blank, {}));
    using enum TLead;
    const std::vector<TLead> standard = {I, II, III, aVR, aVL, aVF, V1, V2, V3, V4, V5, V6, II};
    ASSERT_EQ(unnamed.size(), standard.size());
    for (size_t i = 0; i < unnamed.size(); ++i) {
        EXPECT_EQ(unnamed[i].Lead, standard[i]) << "row " << i;
        EXPECT_FALSE(unnamed[i].NameRead) << "row " << i;
    }
}

// A name by the picture's left or right edge is kept whole unless what is
// left of it could be another name cut there ("I" of "II", "II" of "III"
// at the left; "I" or "II" of "III" at the right); one whose ink runs to
// the edge, or near the top or bottom, has lost part of a letter.
TEST(LeadLabels, NamesByThePicturesEdgeAreWholeUnlessAnotherNameCouldBeCut)
{
    constexpr int Width = 1000, Height = 800, Tall = 30;
    struct TCase {
        TLead Lead;
        double Left; // of the name's ink; 60 px wide, at mid-height
        bool Kept;
    };
    using enum TLead;
    const TCase cases[] = {
        {V1, 5, true},    {aVR, 5, true},    {III, 5, true},    {I, 5, false},   {II, 5, false},
        {V1, 935, true},  {aVF, 935, true},  {II, 935, false},  {I, 935, false}, {III, 935, true},
        {V1, 0.5, false}, {V1, 939.5, false}, {I, 40, true},    {II, 940 - 40, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(LeadName(c.Lead)) + " at " + std::to_string(c.Left));
        TLabelRead r;
        r.Lead = c.Lead;
        r.Left = c.Left;
        r.Right = c.Left + 60;
        r.Top = 400;
        r.Bottom = 400 + Tall;
        EXPECT_EQ(WholeLabels({r}, TSheetTurn{}, Width, Height).size(), c.Kept ? 1u : 0u);
    }
    TLabelRead top;
    top.Lead = V1;
    top.Left = 300;
    top.Right = 360;
    top.Top = 5;
    top.Bottom = 5 + Tall;
    EXPECT_TRUE(WholeLabels({top}, TSheetTurn{}, Width, Height).empty());
}
