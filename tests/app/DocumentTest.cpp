// New, Open and Save through the window, with every filter, cancel and errors.

#include "AppHarness.h"
#include "TestData.h"
#include "UBmpFile.h"
#include "UCluster.h"
#include "UData.h"
#include "UEKG.h"
#include "UFileIO.h"
#include "UQPixels.h"
#include "UText.h"
#include "UViews.h"

#include <QImage>
#include <QLabel>
#include <QTabWidget>

#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

// Reads bytes unchanged up to the end of the stream; on a FIFO that is when the writer closes it.
// A file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// A small chart: white paper, a black trace across row 7, a red grid line.
TBitmap SmallChart(int w = 40, int h = 20, TPixelFormat f = TPixelFormat::pf24bit)
{
    // Drawn in 24 bits and converted afterwards, so each format starts from the same pixels. The
    // trace wins over the grid, so (0, 7) is black.
    TBitmap b(w, h, TPixelFormat::pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetColor(x, y, y == 7 ? clBlack : x % 10 == 0 ? clRed : clWhite);
    if (f != TPixelFormat::pf24bit)
        b.SetPixelFormat(f);
    return b;
}

QString StatusText(TFormMain* form) { return form->StatusPanel0->text(); }

} // namespace

TEST_F(AppTest, NewClearsTheWorkSpaceAndKeepsButtonsPictureAndPage)
{
    // Puts something into each place that New clears and into those it must leave alone, so that
    // both sides of the rule are seen.
    Press(form->tbCBlack);
    Press(form->tbStretch);
    form->DigitMemo.Add("0.5");
    form->Img.SetPicture(SmallChart());
    Data->Values = {{1, 2, 3, 4, 5, 6}};
    Clusters->Add(clBlack);
    form->PageControl->setCurrentWidget(form->TabAnimation);

    form->acNew->trigger();

    EXPECT_EQ(StatusText(form), "");
    EXPECT_FALSE(form->Img.Visible());
    // The control is hidden but keeps its picture, which Save can still write after New.
    EXPECT_TRUE(form->Img.HasPicture());
    EXPECT_EQ(form->DigitMemo.LineCount(), 0u);
    EXPECT_TRUE(Clusters->Items.empty());
    EXPECT_TRUE(Data->Values.empty());
    // An empty table still has the heading row and one blank row.
    EXPECT_EQ(form->SGData.RowCount(), 2);
    EXPECT_FALSE(EKG->Timer->Enabled());
    EXPECT_TRUE(form->tbCBlack->isChecked());
    EXPECT_TRUE(form->Img.Stretch());
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabAnimation);
}

TEST_F(AppTest, NewHidesTheChartAlsoWhenAnotherPageIsInFront)
{
    // isVisible is true only when all parents are shown as well, so the window has to be on
    // screen.
    form->show();
    form->PageControl->setCurrentWidget(form->TabData);
    *form->SourceBitmap = SmallChart();
    form->InstallImage();
    form->acNew->trigger();
    // A widget on a page behind is not visible either, so the page is changed before asking;
    // otherwise the check would pass without New hiding anything.
    form->PageControl->setCurrentWidget(form->TabDigit);
    EXPECT_FALSE(form->ImgView->isVisible());
    // Installing an image must show the view again.
    form->InstallImage();
    EXPECT_TRUE(form->ImgView->isVisible());
}

TEST_F(AppTest, CancelledDialogsChangeNothing)
{
    form->DigitMemo.Add("kept");
    dialogs.OpenAnswers.push_back(std::nullopt);
    form->acOpen->trigger();
    dialogs.SaveAnswers.push_back(std::nullopt);
    form->acSave->trigger();
    EXPECT_EQ(form->DigitMemo.LineCount(), 1u);
    // The chart control starts visible, so this shows that a cancelled Open did not get as far as
    // clearing the work space.
    EXPECT_TRUE(form->Img.Visible());
    EXPECT_TRUE(dialogs.Errors.empty());
}

TEST_F(AppTest, OpenBitmapInstallsTheChartAndResetsPanning)
{
    const auto path = dir / "chart.bmp";
    SaveBitmapFile(SmallChart(40, 20, TPixelFormat::pf8bit), path.string());
    // Hidden and panned beforehand, so that Open has to undo both.
    form->Img.Hide();
    form->PanX = 7;
    Open(path, 2);

    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
    EXPECT_EQ(StatusText(form).toStdString(), path.string());
    EXPECT_TRUE(form->Img.Visible());
    // The palette format is kept in the source and in the control, without conversion to 24 bits.
    EXPECT_EQ(form->SourceBitmap->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(form->Img.Picture()->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(form->Img.Picture()->GetColor(3, 7), clBlack);
    EXPECT_TRUE(form->SourcePixels->Attached());
    EXPECT_TRUE(form->ViewPixels->Attached());
    EXPECT_EQ(form->ImageWidth, 40);
    EXPECT_EQ(form->ImageHeight, 20);
    // Five pixels inside the picture on each side: 39 - 5 = 34 and 19 - 5 = 14. DragRect below
    // spans the whole picture, last column and row included.
    EXPECT_EQ(form->GrabRect, (TRect{5, 5, 34, 14}));
    EXPECT_EQ(form->DragRect, (TRect{0, 0, 39, 19}));
    EXPECT_EQ(form->PanX, 0);
    EXPECT_TRUE(form->FreshImage);
    EXPECT_FALSE(form->Dragged);
    EXPECT_EQ(dialogs.OpenRequests.back().Filter, QString(OpenFilter));
}

TEST_F(AppTest, OpenRemembersTheFilterAndStartsInTheProgramFolder)
{
    // Called directly, since the window is not shown here and gets no activation of its own.
    form->FormActivate();
    const auto path = dir / "leads.txt";
    WriteAll(path, "1\t2\r\n3\t4\r\n");
    Open(path, 3);
    dialogs.OpenAnswers.push_back(std::nullopt);
    form->acOpen->trigger();
    ASSERT_EQ(dialogs.OpenRequests.size(), 2u);
    // The first request still has the default filter; the second starts from the one chosen in the
    // first.
    EXPECT_EQ(dialogs.OpenRequests[0].FilterIndex, 1);
    EXPECT_EQ(dialogs.OpenRequests[1].FilterIndex, 3);
    EXPECT_EQ(dialogs.OpenRequests[0].InitialDir, QCoreApplication::applicationDirPath());
}

TEST_F(AppTest, OpenLeadTextFillsTheGridAndHidesTheChart)
{
    form->Img.SetPicture(SmallChart());
    form->DigitMemo.Add("x");
    const auto path = dir / "leads.dat";
    // The second row is short and uses a decimal comma, so one file covers missing values and the
    // separator setting.
    WriteAll(path, "1\t2\t3\t4\t5\t6\r\n-1\t0,5\r\n");
    SetDecimalSeparator(',');
    Open(path, 3);
    // Set back before the first assertion, because a failing ASSERT leaves the test at once and
    // would skip this line.
    SetDecimalSeparator('.');
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
    EXPECT_FALSE(form->Img.Visible());
    EXPECT_EQ(form->DigitMemo.LineCount(), 0u);
    EXPECT_EQ(form->SGData.RowCount(), 3);
    // Cells are addressed as column, row, and the data starts at 1, 1. Cell 2, 2 is the second
    // value of the second line: read as 0,5, shown as 0.5.
    EXPECT_EQ(form->SGData.Cell(6, 1), "6");
    EXPECT_EQ(form->SGData.Cell(2, 2), "0.5");
}

TEST_F(AppTest, OpenFailuresShowTheErrorAfterNewAndLeaveTheChartHidden)
{
    const auto bmp = dir / "chart.bmp";
    SaveBitmapFile(SmallChart(), bmp.string());
    const std::string bytes = ReadAll(bmp);
    const auto truncated = dir / "cut.bmp";
    // Half of the bytes keep the header but not all of the pixel rows.
    WriteAll(truncated, bytes.substr(0, bytes.size() / 2));
    struct Case {
        const char* name;
        std::filesystem::path file;
        int filter;
        // An empty part is found in any message, so for the truncated bitmap the count of errors
        // is the check.
        const char* textPart;
    } cases[] = {
        {"bitmap under the JPEG filter", bmp, 1, "JPEG"},
        {"missing file", dir / "missing.bmp", 2, "missing.bmp\""},
        {"truncated bitmap", truncated, 2, ""},
        {"missing lead text", dir / "missing.txt", 3, "missing.txt\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->Img.SetPicture(SmallChart());
        form->Img.Show();
        form->DigitMemo.Add("old");
        dialogs.Errors.clear();
        Open(c.file, c.filter);
        ASSERT_EQ(dialogs.Errors.size(), 1u);
        EXPECT_TRUE(dialogs.Errors[0].contains(c.textPart)) << dialogs.Errors[0].toStdString();
        EXPECT_FALSE(form->Img.Visible());
        // The memo is cleared although reading failed, because New runs before the file is read.
        EXPECT_EQ(form->DigitMemo.LineCount(), 0u);
        EXPECT_EQ(StatusText(form).toStdString(), c.file.string());
        EXPECT_EQ(application->Cursor(), crDefault);
    }
}

TEST_F(AppTest, OpenWithAllFilesActsAsNewAndShowsTheName)
{
    form->DigitMemo.Add("x");
    // The file does not exist and still no error appears: filter 4 does not try to read it.
    Open(dir / "whatever.bin", 4);
    EXPECT_EQ(form->DigitMemo.LineCount(), 0u);
    EXPECT_TRUE(dialogs.Errors.empty());
    EXPECT_EQ(StatusText(form).toStdString(), (dir / "whatever.bin").string());
}

TEST_F(AppTest, OpenJpegColourAndGreyscale)
{
    QImage colour(30, 20, QImage::Format_RGB32);
    colour.fill(QColor(200, 40, 40));
    const auto colourPath = dir / "colour.jpg";
    ASSERT_TRUE(colour.save(QString::fromStdString(colourPath.string()), "JPEG", 95));
    // One grey channel, which must arrive as an 8-bit bitmap instead of being widened to 24 bits.
    QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    const auto greyPath = dir / "grey.jpeg";
    ASSERT_TRUE(grey.save(QString::fromStdString(greyPath.string()), "JPEG", 95));

    Open(colourPath, 1);
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
    EXPECT_EQ(form->SourceBitmap->PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(form->SourceBitmap->Width(), 30);
    // JPEG is lossy, so the red value may be off by a few steps even at quality 95.
    EXPECT_NEAR(RedOf(form->SourceBitmap->GetColor(10, 10)), 200, 4);

    Open(greyPath, 1);
    ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
    EXPECT_EQ(form->SourceBitmap->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_TRUE(form->SourcePixels->Attached());
}

TEST_F(AppTest, SaveWritesThePictureOrTheMemoBytesByFilter)
{
    const auto picturePath = dir / "picture.txt"; // the filter decides, not the name
    // Nothing installed yet: no picture, so nothing is written.
    Save(picturePath, 1);
    EXPECT_FALSE(std::filesystem::exists(picturePath));
    // The status line takes the chosen name even when nothing is written.
    EXPECT_EQ(StatusText(form).toStdString(), picturePath.string());

    // An odd width makes the rows need padding: 35 pixels of 2 bytes are 70 bytes, stored as 72.
    const TBitmap chart = SmallChart(35, 13, TPixelFormat::pf16bit);
    const auto bmp = dir / "c.bmp";
    SaveBitmapFile(chart, bmp.string());
    Open(bmp, 2);
    form->acNew->trigger(); // the hidden control keeps its picture
    Save(picturePath, 1);
    const TBitmap back = LoadBitmapFile(picturePath.string());
    // The picture is saved in its own format, so the colours can be compared exactly below.
    EXPECT_EQ(back.PixelFormat(), TPixelFormat::pf16bit);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 35; ++x)
            ASSERT_EQ(back.GetColor(x, y), chart.GetColor(x, y));

    const auto text = dir / "values.bmp";
    Save(text, 2);
    EXPECT_EQ(ReadAll(text), "");
    // Two bytes that are not valid UTF-8; they must reach the file as they are, without recoding.
    form->DigitMemo.Add("0.5\t\xED\xE4");
    form->DigitMemo.Add("1");
    Save(text, 2);
    // A CR LF follows the last line too.
    EXPECT_EQ(ReadAll(text), "0.5\t\xED\xE4\r\n1\r\n");

    const auto none = dir / "none.bmp";
    // Filter 3 writes nothing and reports no error, but the name is still shown.
    Save(none, 3);
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_EQ(StatusText(form).toStdString(), none.string());
    EXPECT_TRUE(dialogs.Errors.empty());
}

TEST_F(AppTest, SaveIntoAFolderNameShowsTheErrorAndKeepsTheName)
{
    form->DigitMemo.Add("1");
    std::filesystem::create_directory(dir / "folder");
    // The name leads to a directory, which cannot be opened for writing; the error is shown and
    // the directory stays.
    Save(dir / "folder", 2);
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_EQ(StatusText(form).toStdString(), (dir / "folder").string());
}

// Save follows the tool's rule for what a name leads to: a link keeps its
// place and its file gets the bytes, a FIFO is written into, and a full
// device is reported.
TEST_F(AppTest, SaveWritesIntoWhatTheNameLeadsTo)
{
    form->DigitMemo.Add("1");
    // The link's target does not exist yet and is relative to the link's folder, so Save has to
    // create kept.txt through it.
    std::filesystem::create_symlink("kept.txt", dir / "link.txt");
    Save(dir / "link.txt", 2);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_EQ(ReadAll(dir / "kept.txt"), "1\r\n");

    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // Opening a FIFO for writing waits for a reader, so the reader runs in its own thread and is
    // started before Save; in one thread the two would wait for each other.
    std::thread reader([&] { got = ReadAll(fifo); });
    Save(fifo, 2);
    // The reader ends when Save closes the FIFO, and got may be read only after the join.
    reader.join();
    EXPECT_EQ(got, "1\r\n");
    // symlink_status does not follow links, and it shows that the FIFO was written into and not
    // replaced by a regular file.
    EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(dialogs.Errors.empty());

    // On Linux this device accepts being opened but fails each write for lack of space, so the
    // error has to come from the writing itself.
    Save("/dev/full", 2);
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_EQ(dialogs.Errors[0].toStdString(), "Cannot write file \"/dev/full\". No space left on device");
}

TEST_F(AppTest, RealBitmapSuiteImagesOpenAndCluster)
{
    REQUIRE_SHARED_TESTDATA();
    for (const auto& entry : std::filesystem::directory_iterator(SharedTestData("bmpsuite/g"))) {
        SCOPED_TRACE(entry.path().filename().string());
        // Cleared for each image, so that the errors examined below belong to this one.
        dialogs.Errors.clear();
        Open(entry.path(), 2);
        Press(form->tbCBlack);
        form->acClustering->trigger();
        // The second press releases the button, so that the next image starts with it up.
        Press(form->tbCBlack);
        // rgb32bf uses masks that the pixel accessor does not read: it opens
        // and clusters, and the accessor's error is the one shown.
        for (const QString& e : dialogs.Errors)
            EXPECT_TRUE(e.contains("Bitmap format is not supported")) << e.toStdString();
        EXPECT_TRUE(form->Img.Visible());
        // An ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(Clusters->WorkBitmap, nullptr);
        EXPECT_EQ(Clusters->WorkBitmap->Width(), form->SourceBitmap->Width());
    }
}
