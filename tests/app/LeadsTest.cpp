// Отведения through the window: the leads of the loaded chart land in the
// chart view, the table, the memo and the status bar exactly as the
// command-line extract writes them, and Save's CSV filter writes the CLI's
// bytes; a chart the road cannot read says why and leaves the window alone.

#include "AppHarness.h"
#include "Colours.h"
#include "TestData.h"
#include "UBmpFile.h"
#include "UCliExtract.h"
#include "UData.h"
#include "UEKG.h"
#include "UErrors.h"
#include "UFileIO.h"
#include "USampleChart.h"
#include "UStrings.h"
#include "UText.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolBar>

#include <fstream>
#include <functional>
#include <regex>

namespace fs = std::filesystem;

namespace {

// Runs the leads command in the window and the command-line extract on the same chart file, then
// compares the results byte for byte, value for value and pixel for pixel. The extract goes first
// and leaves its text, CSV, overlay and report in the fixture's directory as the expected answers.
// Charts that cannot be read are tested by planting known contents in the window and checking that
// they survive the error. The remaining tests pin where the command and its save filter sit.
// Filter numbers count from 1, so sfLeadsCsv = 4 is the entry at index 3 of the parsed list.
enum TFilterIndex { ofBitmap = 2, ofText = 3, ofPngTiff = 5, sfText = 2, sfLeadsCsv = 4 };

// Binary mode keeps line ends as they are on disk, which the byte comparisons depend on. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A 3x4 chart with a rhythm strip, a pulse per row and printed names, small
// enough to read in a blink.
void WriteSyntheticChart(const fs::path& p)
{
    TSampleSettings s;
    s.Width = 800;
    s.Height = 618;
    s.Strips = 4;
    SaveBitmapFile(MakeSampleChart(s), p.string());
}

// All bytes at 255 make every 24-bit pixel white, so there is no grid to find and the run ends
// with LeadsNoGrid.
void WriteBlankChart(const fs::path& p)
{
    TBitmap blank(400, 300, TPixelFormat::pf24bit);
    blank.FillBytes(255);
    SaveBitmapFile(blank, p.string());
}

// A pink millimetre grid, 4 px a millimetre, heavier every 5 mm, and no
// trace on it.
void WriteEmptyGridChart(const fs::path& p)
{
    TBitmap chart(800, 600, TPixelFormat::pf24bit);
    for (int y = 0; y < chart.Height(); ++y)
        for (int x = 0; x < chart.Width(); ++x) {
            // Heavy is tested first because each multiple of 20 is also a multiple of 4. At y =
            // 21, x = 20 is a heavy line, x = 24 a fine one and x = 21 bare paper.
            const bool heavy = x % 20 == 0 || y % 20 == 0, fine = x % 4 == 0 || y % 4 == 0;
            chart.SetColor(x, y, heavy ? RGB(230, 90, 90) : fine ? RGB(245, 180, 180) : RGB(255, 250, 245));
        }
    SaveBitmapFile(chart, p.string());
}

class LeadsAppTest : public AppTest {
protected:
    // `tavellin-cli extract` on the chart, in-process: what the window must give.
    std::string CliExtract(const fs::path& chart, const std::string& outName, std::vector<std::string> options)
    {
        const fs::path out = dir / outName;
        std::vector<std::string> args{chart.string(), "--output", out.string(), "--quiet", "--jobs", "1"};
        // The case's own options follow the fixed ones. A nonzero exit is recorded without
        // stopping the test, and whatever output exists is still returned.
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(ExtractCommand.Run(args), 0);
        return ReadAll(out);
    }

    // The layout a report of the CLI's names.
    static std::string LayoutOf(const std::string& report)
    {
        std::smatch m;
        EXPECT_TRUE(std::regex_search(report, m, std::regex("\"layout\": *\"([^\"]+)\"")));
        // The match holds iterators into the report, so the captured name is copied out here.
        // Without a match the group must not be read; the failed expectation is already recorded
        // and an empty name goes back.
        return m.size() > 1 ? m[1].str() : std::string();
    }
};

} // namespace

TEST_F(LeadsAppTest, LeadsFillTheWindowAsTheCommandLineWritesThem)
{
    struct Case {
        const char* name;
        // An empty function selects the shared dev chart, which is linked into the directory
        // instead of being drawn.
        std::function<void(const fs::path&)> make; // none: the dev chart
        int filter;
    } cases[] = {
        {"synthetic 3x4 with rhythm strip, bitmap", WriteSyntheticChart, ofBitmap},
        {"dev chart, PNG", nullptr, ofPngTiff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path chart = dir / (c.make ? "chart.bmp" : "chart.png");
        if (c.make) {
            c.make(chart);
        } else {
            // Without the shared data this case is skipped and does not count as a failure; the
            // synthetic case has run by then.
            if (!HaveSharedTestData())
                continue;
            fs::create_symlink(SharedTestData("ecg/truth/dc002.png"), chart);
        }
        // The window writes numbers with the current decimal separator, so the extract is told to
        // use the same one; otherwise the texts would differ in each fraction.
        const std::string separator(1, DecimalSeparator());
        const std::string leads = CliExtract(chart, "leads.txt", {"--format", "leads", "--decimal-separator", separator});
        // One run gives three expected results: the CSV, the overlay picture and the report that
        // names the layout. No separator is passed, so the window's CSV has to match the extract's
        // default.
        const std::string csv = CliExtract(chart, "cli.csv",
            {"--format", "csv", "--overlay", (dir / "overlay.bmp").string(), "--report", (dir / "report.json").string()});
        const std::string layout = LayoutOf(ReadAll(dir / "report.json"));

        Open(chart, c.filter);
        form->cbAxisArrow->setChecked(true);
        // setChecked does not emit clicked, so the handler is called directly.
        form->cbAxisArrowClick();
        // Starting on the digitizing page makes the later check for TabData prove that the command
        // itself switched pages.
        form->PageControl->setCurrentWidget(form->TabDigit);
        form->acLeads->trigger();
        ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();

        // Comparing inside EXPECT_TRUE keeps a failure down to the short message instead of
        // printing two whole lead texts.
        EXPECT_TRUE(form->DigitMemo.Text() == leads) << "the memo is not the CLI's lead text";
        TData expected;
        expected.LoadFromText(leads);
        // Two empty tables would compare equal, so the expected one must hold rows before the
        // comparison means anything.
        ASSERT_FALSE(expected.Values.empty());
        EXPECT_TRUE(Data->Values == expected.Values) << "the table is not the lead text's";
        // The grid counts its header row as well, hence one more than the number of samples.
        EXPECT_EQ(form->SGData.RowCount(), int32_t(expected.Values.size()) + 1);
        EXPECT_TRUE(SamePixels(*form->Img.Picture(), LoadBitmapFile((dir / "overlay.bmp").string())));
        EXPECT_TRUE(form->Img.Visible());
        EXPECT_EQ(form->PageControl->currentWidget(), form->TabData);
        const std::string status = form->StatusPanel0->text().toStdString();
        EXPECT_NE(status.find("раскладка " + layout + ";"), std::string::npos) << status;
        EXPECT_NE(status.find("усиление"), std::string::npos) << status;
        EXPECT_EQ(application->Cursor(), crDefault);
        EXPECT_FALSE(form->pbLeads->isVisible());

        // The chart's axis on the animation page, its rows timed at 500 Hz.
        ASSERT_TRUE(form->TableAxis.Degrees.has_value());
        EXPECT_EQ(EKG->AxisArrow(), form->TableAxis.Degrees);
        EXPECT_NE(form->lbAxis->text().indexOf("°"), -1);
        form->acStepForward->trigger();
        // One step leads to the second row, which lies one sample after the start: 1 / 500 Hz =
        // 0.002 s, written with the current separator.
        EXPECT_EQ(form->lbPosition->text().toStdString(),
            FormatText(Msg::AnimationRowTime, {"2", std::to_string(expected.Values.size()), "0" + separator + "002"}));

        Save(dir / "window.csv", sfLeadsCsv);
        Save(dir / "window.txt", sfText);
        ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
        EXPECT_TRUE(ReadAll(dir / "window.csv") == csv) << "the CSV is not the CLI's";
        EXPECT_TRUE(ReadAll(dir / "window.txt") == leads) << "the saved memo is not the lead text";

        // The memo's text opens again as the same table.
        Open(dir / "window.txt", ofText);
        ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
        EXPECT_TRUE(Data->Values == expected.Values) << "the table is not the lead text's";
        // Removes the link, not the shared chart it points to.
        fs::remove(chart);
    }
}

TEST_F(LeadsAppTest, AChartTheRoadCannotReadSaysWhatIsMissingAndChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make; // none: no chart opened
        const char* message;
    } cases[] = {
        {"no chart", nullptr, Msg::OpenChartFirst},
        {"blank paper", WriteBlankChart, Msg::LeadsNoGrid},
        {"a grid without traces", WriteEmptyGridChart, Msg::LeadsNoTraceRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path chart = dir / "chart.bmp";
        // New comes before the optional open, so each case sets up its own starting state.
        form->acNew->trigger();
        if (c.make) {
            c.make(chart);
            Open(chart, ofBitmap);
        }
        ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
        // The markers are planted after the chart is opened, so opening cannot overwrite them. Any
        // change found later then comes from the leads command.
        form->DigitMemo.SetText("0,5\r\n");
        Data->Values = {{1, 2, 3, 4, 5, 6}};
        form->PageControl->setCurrentWidget(form->TabDigit);
        const QString status = form->StatusPanel0->text();
        // A copy, because the comparison needs the pixels from before the command even if the
        // view's own bitmap is redrawn. Without a picture it stays an empty bitmap and is not
        // compared.
        const TBitmap shown = form->Img.Picture() ? *form->Img.Picture() : TBitmap();

        form->acLeads->trigger();
        ASSERT_EQ(dialogs.Errors.size(), 1u);
        EXPECT_EQ(dialogs.Errors[0].toStdString(), c.message);
        // The expected error is taken off the list, since the next round begins by asserting that
        // the list is empty.
        dialogs.Errors.clear();
        EXPECT_EQ(form->DigitMemo.Text(), "0,5\r\n");
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(Data->Values, (TArrData{{1, 2, 3, 4, 5, 6}}));
        EXPECT_EQ(form->PageControl->currentWidget(), form->TabDigit);
        EXPECT_EQ(form->StatusPanel0->text(), status);
        if (form->Img.Picture()) {
            EXPECT_TRUE(SamePixels(*form->Img.Picture(), shown));
        }
        // The failed command must leave no run behind; the CSV save below relies on that to write
        // nothing.
        EXPECT_FALSE(form->LeadsRun.has_value());
        EXPECT_EQ(application->Cursor(), crDefault);
        EXPECT_FALSE(form->pbLeads->isVisible());

        // Without a run the CSV filter writes nothing, like Save without a picture.
        Save(dir / "none.csv", sfLeadsCsv);
        EXPECT_FALSE(fs::exists(dir / "none.csv"));
        fs::remove(chart);
    }
}

TEST_F(LeadsAppTest, TheCsvFilterComesAfterTheThreeThatKeepTheirIndexes)
{
    // An empty answer stands for a cancelled dialog. The request is still recorded, and that is
    // all this test needs.
    dialogs.SaveAnswers.push_back(std::nullopt);
    form->acSave->trigger();
    ASSERT_EQ(dialogs.SaveRequests.size(), 1u);
    const TFileRequest& request = dialogs.SaveRequests[0];
    // The extra filters are joined after the standard ones, which keeps 1 to 3 in place and makes
    // the CSV filter number 4.
    const QList<TFileFilter> filters = ParseFilter(request.Filter) + ParseFilter(request.MoreFilters);
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters[0].Description, "Графические файлы (*.bmp)");
    EXPECT_EQ(filters[1].Description, "Текстовые данные (*.txt)");
    EXPECT_EQ(filters[2].Description, "Все файлы");
    EXPECT_EQ(filters[3].Description, "Данные отведений (*.csv)");
    EXPECT_TRUE(MatchesPatterns("LEADS.CSV", filters[3].Patterns));
    EXPECT_FALSE(MatchesPatterns("leads.txt", filters[3].Patterns));
}

TEST_F(LeadsAppTest, TheCommandSitsInTheDigitizingMenuAndOnTheToolbar)
{
    EXPECT_EQ(form->acLeads->text(), "Отведения");
    EXPECT_EQ(form->acLeads->toolTip(), "Отведения");
    EXPECT_TRUE(form->acLeads->isEnabled());
    EXPECT_FALSE(form->acLeads->icon().isNull());
    auto* menu = form->findChild<QMenu*>("mDigit");
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_GE(items.size(), 4);
    // indexOf gives -1 for an absent action while the right side is at least 0, so the check
    // cannot pass if acLeads is missing from the menu.
    EXPECT_EQ(items.indexOf(form->acLeads), items.indexOf(form->acDigitization) + 1);
    QWidget* button = form->ToolBar->findChild<QWidget*>("tbLeads");
    ASSERT_NE(button, nullptr);
    // Finding a widget by name is not enough: this ties the button to the very action the menu
    // uses.
    EXPECT_EQ(form->ToolBar->widgetForAction(form->acLeads), button);
}
