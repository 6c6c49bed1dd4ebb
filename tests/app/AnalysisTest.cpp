// Clustering, the cluster toggles, Filtration, Digitization and the
// animation commands, driven through the window's actions and buttons.

#include "AppHarness.h"
#include "Colours.h"
#include "PaletteCharts.h"
#include "TestData.h"
#include "UBmpFile.h"
#include "UCluster.h"
#include "UData.h"
#include "UEKG.h"
#include "USampleChart.h"
#include "UStrings.h"

#include <QTabWidget>

#include <set>

namespace {

// White paper with a red grid and two black traces (rows 4-6 and 14-15), one pixel per column each.
TBitmap TwoTraceChart()
{
    TBitmap b(30, 20, TPixelFormat::pf24bit);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            // The colours lie near the seeds but not on them, so a picture that holds exactly
            // clRed or clWhite has been repainted by clustering. Grid lines fall on columns 0, 7,
            // 14, 21 and 28.
            TColor c = x % 7 == 0 ? RGB(230, 60, 60) : RGB(250, 250, 245);
            // Ink is drawn over the grid: column 7 is a grid line, yet its rows 4 + 7 % 3 = 5 and
            // 14 + 7 % 2 = 15 are black.
            if (y == 4 + x % 3 || y == 14 + x % 2)
                c = RGB(10, 10, 20);
            b.SetColor(x, y, c);
        }
    return b;
}

} // namespace

class AnalysisAppTest : public AppTest {
protected:
    // Writes the chart under one fixed name in the test's folder, so a later call replaces the
    // file, then opens it with the bitmap filter. A failing ASSERT here leaves this helper, not
    // the test that called it.
    void OpenChart(const TBitmap& chart)
    {
        const auto path = dir / "chart.bmp";
        SaveBitmapFile(chart, path.string());
        Open(path, 2);
        // The streamed front() is evaluated only when the assertion fails, and then the list is
        // not empty.
        ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
    }
};

TEST_F(AnalysisAppTest, ClusteringPaintsTheChosenSeedsAndTogglesHideAndShowThem)
{
    OpenChart(TwoTraceChart());
    Press(form->tbCBlack);
    Press(form->tbCRed);
    Press(form->tbCWhite);
    form->acClustering->trigger();
    EXPECT_EQ(application->Cursor(), crDefault);
    // One cluster for each button that is down, in the order black, red, white.
    ASSERT_EQ(Clusters->Items.size(), 3u);
    EXPECT_EQ(Clusters->Items[0].SeedColor(), clBlack);
    EXPECT_EQ(Clusters->Items[1].SeedColor(), clRed);
    EXPECT_EQ(Clusters->Items[2].SeedColor(), clWhite);
    // Set equality checks both ways: no pixel keeps a colour of the chart, and each seed has won
    // at least one pixel.
    EXPECT_EQ(ColoursOf(*form->Img.Picture()), (std::set<TColor>{clBlack, clRed, clWhite}));
    // A copy, because the toggles and the later runs repaint the control's own picture.
    const TBitmap first = *form->Img.Picture();

    Press(form->tbCRed); // up: the grid turns light grey
    EXPECT_EQ(ColoursOf(*form->Img.Picture()), (std::set<TColor>{clBlack, clLightGrey, clWhite}));
    Press(form->tbCRed);
    // Column 0 is a grid line and row 0 carries no trace, so this pixel tells whether the red
    // class is shown again.
    EXPECT_EQ(form->Img.Picture()->GetColor(0, 0), clRed);
    Press(form->tbCBlue); // no blue class: the same picture again
    EXPECT_EQ(ColoursOf(*form->Img.Picture()), (std::set<TColor>{clBlack, clRed, clWhite}));

    // Two runs in a row with a fourth seed that no pixel lies near: neither the extra seed nor the
    // repetition may move a pixel to another class.
    form->acClustering->trigger(); // blue now down as well
    form->acClustering->trigger();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(form->Img.Picture()->GetColor(x, y), first.GetColor(x, y));
}

// The pictures and the text that the chart road leaves in the window.
struct TRoadResult {
    // Taken right after clustering, while the buttons of the chart's classes are down.
    TBitmap Clustered;
    TBitmap GridHidden; // after releasing the grid's button
    TBitmap Thinned;
    // The memo's text after Digitization, one line per chart column.
    std::string Values;
};

// A chart stored with a palette is clustered as its 24-bit twin is: the
// control gets a 24-bit picture holding exactly the seed colours and the
// grey, which Filtration, Digitization and Save then work on; dragging and
// clicking still show the chart as loaded.
TEST_F(AnalysisAppTest, PaletteChartsGoTheRoadAsTheir24BitTwins)
{
    const std::pair<QToolButton*, TColor> buttons[] = {
        {form->tbCBlack, clBlack}, {form->tbCRed, clRed}, {form->tbCWhite, clWhite}, {form->tbCBlue, clBlue}};
    for (const TPaletteChart& c : PaletteCharts()) {
        SCOPED_TRACE(c.Name);
        // Used to set the buttons and as the first range of std::includes, which needs both ranges
        // sorted alike; two std::set of the same type are.
        const std::set<TColor> seeds(c.Classes.begin(), c.Classes.end());
        std::vector<TRoadResult> roads;
        // The first pass takes the chart in its stored format, the second its 24-bit conversion,
        // so roads[0] and roads[1] can be compared below.
        for (const TBitmap& chart : {c.Chart, ConvertTo24(c.Chart)}) {
            SCOPED_TRACE(chart.PixelFormat() == TPixelFormat::pf24bit ? "24-bit twin" : "as stored");
            OpenChart(chart);
            // Opening must keep the stored format; if it converted, both passes would run on the
            // same input and the comparison would prove nothing.
            ASSERT_EQ(form->SourceBitmap->PixelFormat(), chart.PixelFormat());
            // The window lives through all passes and its buttons keep their state, so a button is
            // pressed only where it differs from the wanted one. Red, for example, is left up by
            // the end of a pass and has to go down again.
            for (const auto& [button, seed] : buttons)
                if (button->isChecked() != seeds.contains(seed))
                    Press(button);
            TRoadResult road;

            form->acClustering->trigger();
            road.Clustered = *form->Img.Picture();
            EXPECT_EQ(road.Clustered.PixelFormat(), TPixelFormat::pf24bit);
            const std::set<TColor> shown = ColoursOf(road.Clustered);
            // A subset rather than equality, since a seed may win no pixel.
            EXPECT_TRUE(std::includes(seeds.begin(), seeds.end(), shown.begin(), shown.end()));
            const auto saved = dir / "clustered.bmp";
            // Filter 1 of the save dialog writes the control's picture, so the file read back must
            // match what is on screen.
            Save(saved, 1);
            const TBitmap file = LoadBitmapFile(saved.string());
            EXPECT_EQ(file.PixelFormat(), TPixelFormat::pf24bit);
            EXPECT_TRUE(SamePixels(file, road.Clustered));

            // Releases the button, which relies on red being among the classes of each palette
            // chart; with red up already, this press would push it down instead.
            Press(form->tbCRed);
            road.GridHidden = *form->Img.Picture();
            EXPECT_TRUE(ColoursOf(road.GridHidden).contains(clLightGrey));
            EXPECT_FALSE(ColoursOf(road.GridHidden).contains(clRed));

            form->acFiltration->trigger();
            road.Thinned = *form->Img.Picture();
            // Filtration fills the zones that Digitization then measures, so the order of the two
            // commands matters.
            EXPECT_FALSE(Clusters->Zones.Items.empty());
            form->acDigitization->trigger();
            EXPECT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
            // OpenChart asserts an empty list, so an error left here would also fail the next
            // pass.
            dialogs.Errors.clear();
            road.Values = form->DigitMemo.Text();
            EXPECT_EQ(form->DigitMemo.LineCount(), size_t(chart.Width()));

            // A click shows the chart as loaded; a drag right by 3 its
            // columns moved right, but for the last column and row.
            TShiftState left;
            // The shift state reports the left button as held; the releases below pass an empty
            // state, as the button is up by then.
            left.Left = true;
            form->Img.MouseDown(TMouseButton::mbLeft, left, 20, 20);
            form->Img.MouseUp(TMouseButton::mbLeft, {}, 20, 20);
            EXPECT_TRUE(SamePixels(*form->Img.Picture(), chart));
            form->Img.MouseDown(TMouseButton::mbLeft, left, 20, 20);
            form->Img.MouseMove(left, 23, 20);
            form->Img.MouseUp(TMouseButton::mbLeft, {}, 23, 20);
            const TBitmap& dragged = *form->Img.Picture();
            // The columns wrap round: after a move by 3, x = 5 shows column 2 and x = 0 shows
            // column Width - 3. Adding the width before the remainder keeps the operand from going
            // negative, where % would give a negative column.
            for (int y = 0; y + 1 < chart.Height(); ++y)
                for (int x = 0; x + 1 < chart.Width(); ++x)
                    ASSERT_EQ(dragged.GetColor(x, y), chart.GetColor((x - 3 + chart.Width()) % chart.Width(), y)) << x << ", " << y;
            roads.push_back(road);
        }
        ASSERT_EQ(roads.size(), 2u);
        // The stored format may leave no trace in the results: the two passes must agree at each
        // stage, not just at the end.
        EXPECT_TRUE(SamePixels(roads[0].Clustered, roads[1].Clustered));
        EXPECT_TRUE(SamePixels(roads[0].GridHidden, roads[1].GridHidden));
        EXPECT_TRUE(SamePixels(roads[0].Thinned, roads[1].Thinned));
        EXPECT_EQ(roads[0].Thinned.PixelFormat(), roads[1].Thinned.PixelFormat());
        // Compared inside EXPECT_TRUE, so a failure does not print both texts in full.
        EXPECT_TRUE(roads[0].Values == roads[1].Values);
    }
}

TEST_F(AnalysisAppTest, CommandsOutOfOrderSayWhatToRunFirstAndChangeNothing)
{
    // A line put in beforehand shows whether a refused command clears the memo.
    form->DigitMemo.Add("earlier values");
    form->acFiltration->trigger();
    // ASSERT on the count comes before the indexing, because EXPECT would go on and read past the
    // end.
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_EQ(dialogs.Errors[0], QString::fromUtf8(Msg::ClusteringFirst));
    EXPECT_EQ(dialogs.ErrorCaptions[0], QString::fromUtf8(Product::Name));
    EXPECT_FALSE(form->Img.HasPicture());

    form->acDigitization->trigger();
    // The harness collects errors without clearing them, so the second refusal is at index 1. It
    // names Filtration, the step directly before, although clustering has not run either.
    ASSERT_EQ(dialogs.Errors.size(), 2u);
    EXPECT_EQ(dialogs.Errors[1], QString::fromUtf8(Msg::FiltrationFirst));
    ASSERT_EQ(form->DigitMemo.LineCount(), 1u);
    EXPECT_EQ(form->DigitMemo.Lines()[0], "earlier values");
    // A refused Digitization must leave the memo on screen and the cursor as it was.
    EXPECT_TRUE(form->DigitMemo.Visible());
    EXPECT_EQ(application->Cursor(), crDefault);
}

TEST_F(AnalysisAppTest, TheChartRoadGivesOneLinePerColumnAndReadsBackAsALeadTable)
{
    OpenChart(TwoTraceChart());
    Press(form->tbCBlack);
    Press(form->tbCRed);
    Press(form->tbCWhite);
    form->acClustering->trigger();
    form->acFiltration->trigger();
    // One zone for each trace of the chart: rows 4 to 6 and rows 14 to 15.
    ASSERT_EQ(Clusters->Zones.Items.size(), 2u);
    form->acDigitization->trigger();
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
    ASSERT_EQ(form->DigitMemo.LineCount(), 30u);
    // One tab separates two values, one for each of the two zones.
    for (const std::string& line : form->DigitMemo.Lines())
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 1) << line;

    // Save filter 2 writes the memo and open filter 3 reads lead text, so the digitized values go
    // out and come back as table rows.
    const auto values = dir / "values.txt";
    Save(values, 2);
    Open(values, 3);
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
    EXPECT_EQ(Data->Values.size(), 30u);
    // 30 data rows and the heading row above them.
    EXPECT_EQ(form->SGData.RowCount(), 31);
}

TEST_F(AnalysisAppTest, AnimationCommandsBringTheirPageToTheFront)
{
    // The table is set directly, without a file; the animation needs rows to play.
    Data->Values = {{1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0}};
    form->resize(800, 600);
    // The window is sized and shown first, so that the layout gives ImgAnim the client size that
    // the animation's size is checked against.
    form->show();
    // Makes sure the page really has to change for the next check to mean something.
    ASSERT_NE(form->PageControl->currentWidget(), form->TabAnimation);
    form->acAnimationRun->trigger();
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabAnimation);
    EXPECT_TRUE(EKG->Timer->Enabled());
    EXPECT_EQ(EKG->Target, &form->ImgAnim);
    EXPECT_GT(EKG->Size, 0);
    // The drawing is square and takes the shorter side of the control.
    EXPECT_EQ(EKG->Size, std::min(form->ImgAnim.ClientWidth(), form->ImgAnim.ClientHeight()));

    // Leaves the animation page again, because Stop has to bring it to the front as Run does.
    form->PageControl->setCurrentWidget(form->TabData);
    form->acAnimationStop->trigger();
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabAnimation);
    EXPECT_FALSE(EKG->Timer->Enabled());

    // Runs once more so that New meets a live timer; it must stop it and go back to the first row.
    form->acAnimationRun->trigger();
    form->acNew->trigger();
    EXPECT_FALSE(EKG->Timer->Enabled());
    EXPECT_EQ(EKG->Frame, 0);
}

TEST_F(AnalysisAppTest, TheChartRoadRunsOnARealScan)
{
    REQUIRE_SHARED_TESTDATA();
    Open(SharedTestData("ecg/ecg-image-kit/ecg00021.bmp"), 2);
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
    Press(form->tbCBlack);
    Press(form->tbCRed);
    Press(form->tbCWhite);
    form->acClustering->trigger();
    form->acFiltration->trigger();
    form->acDigitization->trigger();
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
    const size_t bands = Clusters->Zones.Items.size();
    ASSERT_GT(bands, 0u);
    ASSERT_EQ(form->DigitMemo.LineCount(), size_t(form->SourceBitmap->Width()));

    // Tells whether some column had a band without a trace. The memo holds Windows-1251 bytes, in
    // which ED E4 is "нд"; the dialog text further down is Unicode and spells the same word in
    // UTF-8.
    bool missing = false;
    for (const std::string& line : form->DigitMemo.Lines())
        missing = missing || line.find("\xED\xE4") != std::string::npos;
    const auto values = dir / "values.txt";
    Save(values, 2);
    Open(values, 3);
    // Which branch applies depends on the scan, and both pin the outcome: a table with one row per
    // column, or one conversion error.
    if (!missing) {
        EXPECT_TRUE(dialogs.Errors.empty());
        // Opening a text leaves SourceBitmap alone, so the chart's width is still there to compare
        // with.
        EXPECT_EQ(Data->Values.size(), size_t(form->SourceBitmap->Width()));
    } else {
        // A band without trace in some column: the file is refused with the
        // conversion error of its first "нд".
        ASSERT_EQ(dialogs.Errors.size(), 1u);
        EXPECT_EQ(dialogs.Errors[0], "'нд' is not a valid floating point value");
    }
}

// The largest chart users hold, an A3 sheet at 600 dpi, within the bounds
// of the readers: it opens and runs the whole road, and Save writes it back.
TEST_F(AnalysisAppTest, TheLargestChartRunsTheWholeRoad)
{
    TSampleSettings a3;
    // A3 is 420 x 297 mm: 420 / 25.4 * 600 gives 9921 columns and 297 / 25.4 * 600 gives 7016
    // rows, about 69.6 million pixels.
    a3.Width = 9921;
    a3.Height = 7016;
    const auto chart = dir / "a3.bmp";
    SaveBitmapFile(MakeSampleChart(a3), chart.string());
    Open(chart, 2);
    Press(form->tbCBlack);
    Press(form->tbCRed);
    Press(form->tbCWhite);
    Press(form->tbCBlue);
    form->acClustering->trigger();
    form->acFiltration->trigger();
    form->acDigitization->trigger();
    // Errors add up in the list, so this one check covers Open and the three commands.
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
    // The sample chart is built with a known number of strips, and each has to come out as one
    // zone.
    EXPECT_EQ(Clusters->Zones.Items.size(), size_t(a3.Strips));
    EXPECT_EQ(form->DigitMemo.LineCount(), size_t(a3.Width));
    Save(dir / "thinned.bmp", 1);
    Save(dir / "values.txt", 2);
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
    EXPECT_EQ(LoadBitmapFile((dir / "thinned.bmp").string()).Width(), a3.Width);
}
