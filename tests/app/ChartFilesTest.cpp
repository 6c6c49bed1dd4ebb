// Open with the filters for PNG and TIFF charts and for PDF documents: the
// chart reaches SourceBitmap through InstallImage, as a JPEG or a bitmap
// does, so that the chart road and panning work on it; a file of another
// kind gets the filter's own reader's error.

#include "AppHarness.h"
#include "Colours.h"
#include "PdfWriter.h"
#include "TiffWriter.h"
#include "UCluster.h"
#include "UQPixels.h"

#include <QImage>
#include <QLabel>

#include <fstream>
#include <functional>

namespace {

// Positions in the list of open filters, counted from 1; subtract 1 to index a parsed list.
enum TOpenFilterIndex { ofJpeg = 1, ofPngTiff = 5, ofPdf = 6 };

void WriteAll(const std::filesystem::path& p, const void* bytes, size_t size)
{
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(p, std::ios::binary).write(static_cast<const char*>(bytes), std::streamsize(size));
}

// White paper, a red grid line every 10 columns, a black trace along row 20.
constexpr int ChartWidth = 61, ChartHeight = 37, TraceRow = 20;

// The trace wins where it crosses the grid: (30, 20) is black, (30, 5) red and (33, 5) white.
TColor ChartColour(int x, int y) { return y == TraceRow ? clBlack : x % 10 == 0 ? clRed : clWhite; }

void WritePngChart(const std::filesystem::path& p)
{
    QImage image(ChartWidth, ChartHeight, QImage::Format_RGB888);
    for (int y = 0; y < ChartHeight; ++y)
        for (int x = 0; x < ChartWidth; ++x) {
            const TColor c = ChartColour(x, y);
            image.setPixelColor(x, y, QColor(RedOf(c), GreenOf(c), BlueOf(c)));
        }
    // A failing ASSERT returns from this writer only; the caller goes on and then fails on opening
    // the file.
    ASSERT_TRUE(image.save(QString::fromStdString(p.string()), "PNG"));
}

void WriteTiffChart(const std::filesystem::path& p)
{
    TTiffPicture t;
    t.Width = ChartWidth;
    t.Height = ChartHeight;
    t.Samples = 3;
    t.Photometric = PHOTOMETRIC_RGB;
    // LZW is lossless, so the colours read back can be compared exactly.
    t.Compression = COMPRESSION_LZW;
    // Called for one sample at a time: s is 0 for red, 1 for green and 2 for blue.
    t.Sample = [](uint32_t x, uint32_t y, uint16_t s) {
        const TColor c = ChartColour(int(x), int(y));
        return uint32_t(s == 0 ? RedOf(c) : s == 1 ? GreenOf(c) : BlueOf(c));
    };
    const std::vector<uint8_t> bytes = WriteTiff(t);
    WriteAll(p, bytes.data(), bytes.size());
}

// A page of 1 x 0.5 inch, drawn at 300 dpi: 300 x 150 pixels, a black bar
// from 0.25 to 0.75 inch across, 0.1 inch high, 0.2 inch from the top.
void WritePdfChart(const std::filesystem::path& p)
{
    // PDF counts 72 points to the inch and y from the bottom. The bar spans x 18 to 54 and y 14.4
    // to 21.6 points, which at 300 dpi is columns 75 to 225 and rows 60 to 90 from the top. The
    // second page is blank and square, 150 x 150 pixels, so the size shows which page was drawn.
    const std::string pdf = WritePdf({{72, 36, "0 0 0 rg 18 14.4 36 7.2 re f"}, {36, 36, ""}});
    WriteAll(p, pdf.data(), pdf.size());
}

} // namespace

TEST_F(AppTest, PngTiffAndPdfChartsOpenIntoTheChartRoad)
{
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const std::filesystem::path&)> write;
        int filter;
        int width, height;
        // Column 33 is no grid line (33 % 10 = 3), so three rows below the trace is plain paper.
        // In the PDF (150, 75) is the middle of the bar and (150, 40) lies above it.
        TPoint ink, paper; // a black pixel and a white one
    } cases[] = {
        {"PNG", "chart.png", WritePngChart, ofPngTiff, ChartWidth, ChartHeight, {33, TraceRow}, {33, TraceRow + 3}},
        {"TIFF", "chart.tif", WriteTiffChart, ofPngTiff, ChartWidth, ChartHeight, {33, TraceRow}, {33, TraceRow + 3}},
        {"TIFF under any name", "scan.dat", WriteTiffChart, ofPngTiff, ChartWidth, ChartHeight, {5, TraceRow}, {5, 2}},
        {"PDF, page 1 at 300 dpi", "chart.pdf", WritePdfChart, ofPdf, 300, 150, {150, 75}, {150, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.file;
        c.write(path);
        // A leftover offset, so that the check for 0 below proves the reset.
        form->PanX = 9;
        Open(path, c.filter);
        ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
        EXPECT_EQ(form->StatusPanel0->text().toStdString(), path.string());
        ASSERT_EQ(form->SourceBitmap->Width(), c.width);
        ASSERT_EQ(form->SourceBitmap->Height(), c.height);
        // Checked on SourceBitmap, which clustering and panning start from, before any command has
        // run.
        EXPECT_EQ(form->SourceBitmap->GetColor(c.ink.X, c.ink.Y), clBlack);
        EXPECT_EQ(form->SourceBitmap->GetColor(c.paper.X, c.paper.Y), clWhite);
        EXPECT_TRUE(form->Img.Visible());
        EXPECT_TRUE(SamePixels(*form->Img.Picture(), *form->SourceBitmap));
        EXPECT_TRUE(form->SourcePixels->Attached());
        EXPECT_EQ(form->ImageWidth, c.width);
        // The rectangle holds the last column and row, not the size: 61 x 37 gives {0, 0, 60, 36}.
        EXPECT_EQ(form->DragRect, (TRect{0, 0, c.width - 1, c.height - 1}));
        EXPECT_EQ(form->PanX, 0);
        EXPECT_TRUE(form->FreshImage);

        // The road runs on it: the trace is classified black.
        if (!form->tbCBlack->isChecked())
            Press(form->tbCBlack);
        // The buttons stay down from one case to the next, so pressing without looking would
        // release them in the second case.
        if (!form->tbCWhite->isChecked())
            Press(form->tbCWhite);
        form->acClustering->trigger();
        ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
        // The control now shows the clustered picture; ink and paper must land in the classes of
        // their own colours.
        EXPECT_EQ(form->Img.Picture()->GetColor(c.ink.X, c.ink.Y), clBlack);
        EXPECT_EQ(form->Img.Picture()->GetColor(c.paper.X, c.paper.Y), clWhite);

        // Panning too: a click after the first release puts the chart back.
        TShiftState left;
        left.Left = true;
        // A release without a press comes first. The press and release at one point that follow
        // must replace the clustered picture by the loaded chart.
        form->Img.MouseUp(TMouseButton::mbLeft, {}, 10, 10);
        form->Img.MouseDown(TMouseButton::mbLeft, left, 10, 10);
        form->Img.MouseUp(TMouseButton::mbLeft, {}, 10, 10);
        EXPECT_TRUE(SamePixels(*form->Img.Picture(), *form->SourceBitmap));
    }
}

TEST_F(AppTest, TheChartFiltersFollowThePartsFourAndAreRemembered)
{
    const auto png = dir / "chart.png";
    WritePngChart(png);
    Open(png, ofPngTiff);
    // The second dialog is cancelled; it is opened just to record which filter it offers.
    dialogs.OpenAnswers.push_back(std::nullopt);
    form->acOpen->trigger();
    ASSERT_EQ(dialogs.OpenRequests.size(), 2u);
    // The reference stays valid because no further dialog is opened, so the vector does not grow.
    const TFileRequest& request = dialogs.OpenRequests[1];
    EXPECT_EQ(request.FilterIndex, ofPngTiff);
    // The request carries its filters in two strings. Joined in this order they give six entries,
    // with PNG and TIFF at index 4 and PDF at index 5.
    const QList<TFileFilter> filters = ParseFilter(request.Filter) + ParseFilter(request.MoreFilters);
    ASSERT_EQ(filters.size(), 6);
    EXPECT_EQ(filters[ofPngTiff - 1].Description, "Графические файлы (*.png;*.tif;*.tiff)");
    // Matching ignores case: the name is in capitals, the pattern is not.
    EXPECT_TRUE(MatchesPatterns("SCAN.TIFF", filters[ofPngTiff - 1].Patterns));
    EXPECT_EQ(filters[ofPdf - 1].Description, "Документы PDF (*.pdf)");
    EXPECT_TRUE(MatchesPatterns("cart.PDF", filters[ofPdf - 1].Patterns));
}

TEST_F(AppTest, AFileOfAnotherKindGetsTheFiltersReaderErrorAfterNew)
{
    QImage photo(20, 10, QImage::Format_RGB32);
    photo.fill(Qt::white);
    // The three files are named for a kind they are not, so that the chosen filter and the content
    // decide the outcome, not the extension.
    const auto jpeg = dir / "photo.png"; // a JPEG, whatever its name
    ASSERT_TRUE(photo.save(QString::fromStdString(jpeg.string()), "JPEG"));
    const auto png = dir / "chart.pdf";
    WritePngChart(png);
    const auto pdf = dir / "chart.png";
    WritePdfChart(pdf);
    struct Case {
        const char* name;
        std::filesystem::path file;
        int filter;
        // Compared with the start of the message, because the rest may vary with the reader and
        // the file.
        const char* textStart;
    } cases[] = {
        {"a JPEG under the PNG and TIFF filter", jpeg, ofPngTiff, "PNG image is not valid"},
        {"a PNG under the PDF filter", png, ofPdf, "PDF document"},
        {"a PDF under the PNG and TIFF filter", pdf, ofPngTiff, "PNG image is not valid"},
        {"a missing file", dir / "missing.pdf", ofPdf, "Cannot open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A visible picture is put up first; otherwise a chart that was hidden from the case
        // before would pass the check below.
        form->Img.SetPicture(TBitmap(4, 4, TPixelFormat::pf24bit));
        form->Img.Show();
        dialogs.Errors.clear();
        Open(c.file, c.filter);
        ASSERT_EQ(dialogs.Errors.size(), 1u);
        EXPECT_TRUE(dialogs.Errors[0].startsWith(c.textStart)) << dialogs.Errors[0].toStdString();
        EXPECT_FALSE(form->Img.Visible());
        // The name is shown even though the file was refused.
        EXPECT_EQ(form->StatusPanel0->text().toStdString(), c.file.string());
        EXPECT_EQ(application->Cursor(), crDefault);
    }
    // The JPEG filter still reads the JPEG.
    dialogs.Errors.clear();
    // The same file opens here, so its refusal above came from the filter chosen and not from the
    // file.
    Open(jpeg, ofJpeg);
    EXPECT_TRUE(dialogs.Errors.empty());
    EXPECT_EQ(form->SourceBitmap->Width(), 20);
}
