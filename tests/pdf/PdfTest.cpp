// The PDF reader against documents written in the test: the page drawn at
// 300 dpi where the document puts its ink, the page chosen, the page's
// rotation; cut and broken documents; pages too large to draw and a
// document that would take hours to draw.

#include "UPdf.h"

#include "ErrorText.h"
#include "PdfImagePage.h"
#include "PdfWriter.h"
#include "TestData.h"
#include "UBitmap.h"
#include "UImageFile.h"
#include "UStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

TBitmap Decode(const std::string& pdf, int page = 1)
{
    return DecodePdf(reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size(), page);
}

std::string DecodeError(const std::string& pdf, int page = 1)
{
    return ErrorOf([&] { Decode(pdf, page); });
}

struct TBgr {
    int B, G, R;
    friend bool operator==(const TBgr&, const TBgr&) = default;
};

TBgr At(const TBitmap& b, int x, int y)
{
    const uint8_t* p = b.ScanLineRead(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

std::ostream& operator<<(std::ostream& out, const TBgr& c) { return out << "bgr(" << c.B << "," << c.G << "," << c.R << ")"; }

constexpr TBgr White{255, 255, 255}, Black{0, 0, 0}, Red{0, 0, 255};

// A 2 x 1 inch page: a black box over x 36..72 pt, y 18..54 pt (from the
// bottom), and a red one over x 108..132, y 6..30.
const TPdfPage Boxes{144, 72, "0 0 0 rg 36 18 36 36 re f 1 0 0 rg 108 6 24 24 re f"};

// Pixel centres well inside and well outside the boxes, at 300 dpi (25/6
// pixels a point) on the upright 600 x 300 page.
TEST(PdfRead, DrawsThePageAt300DpiWhereItsInkIs)
{
    const std::string pdf = WritePdf({Boxes});
    const TBitmap page = Decode(pdf);
    ASSERT_EQ(page.Width(), 600);
    ASSERT_EQ(page.Height(), 300);
    EXPECT_EQ(page.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_TRUE(page.TopDown());
    // Black box: x 150..300, y (from the top) 75..225.
    EXPECT_EQ(At(page, 225, 150), Black);
    EXPECT_EQ(At(page, 152, 77), Black);
    EXPECT_EQ(At(page, 298, 223), Black);
    EXPECT_EQ(At(page, 146, 150), White);
    EXPECT_EQ(At(page, 225, 71), White);
    EXPECT_EQ(At(page, 225, 229), White);
    // Red box: x 450..550, y 175..275; the bytes in the bitmap's order.
    EXPECT_EQ(At(page, 500, 225), Red);
    EXPECT_EQ(At(page, 500, 170), White);
    EXPECT_EQ(At(page, 5, 5), White);
    // The ink covers what the boxes cover, edges aside.
    int dark = 0;
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x)
            dark += At(page, x, y) == Black;
    EXPECT_NEAR(dark, 150 * 150, 2 * 150 + 2 * 150);
}

// /Rotate 90 turns the page clockwise: the 600 x 300 page becomes 300 x 600
// and the black box moves to x 74..224, y 150..300.
TEST(PdfRead, TurnsThePageAsItsRotationSays)
{
    TPdfPage turned = Boxes;
    turned.Rotate = 90;
    const TBitmap page = Decode(WritePdf({turned}));
    ASSERT_EQ(page.Width(), 300);
    ASSERT_EQ(page.Height(), 600);
    EXPECT_EQ(At(page, 150, 225), Black);
    EXPECT_EQ(At(page, 150, 375), White);
    EXPECT_EQ(At(page, 50, 225), White);
}

TEST(PdfRead, DrawsThePageAskedForAndNamesThePageCount)
{
    const std::string pdf = WritePdf({{72, 72, ""}, {144, 36, "0 0 0 rg 0 0 72 36 re f"}, {36, 72, ""}});
    const TBitmap second = DecodeImage(reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size(), TDecodeOptions{2});
    EXPECT_EQ(second.Width(), 600);
    EXPECT_EQ(second.Height(), 150);
    EXPECT_EQ(At(second, 100, 75), Black);
    EXPECT_EQ(At(second, 500, 75), White);
    EXPECT_EQ(Decode(pdf, 3).Width(), 150);
    for (const int missing : {0, 4, -1}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(DecodeError(pdf, missing), "PDF document has no page " + std::to_string(missing) + ": its pages are 1 to 3");
    }
}

TEST(PdfRefusal, CutAndBrokenDocumentsAreRefused)
{
    const std::string whole = WritePdf({Boxes});
    for (const double keep : {0.1, 0.5, 0.97}) {
        SCOPED_TRACE(keep);
        EXPECT_EQ(DecodeError(whole.substr(0, size_t(double(whole.size()) * keep))), Msg::PdfIncomplete);
    }
    EXPECT_EQ(DecodeError("%PDF-1.4\nnothing of a document here\n%%EOF\n"), Msg::PdfInvalid);
    EXPECT_EQ(DecodeError(WritePdf({})), Msg::PdfNoPages);
}

TEST(PdfRefusal, PagesBeyondThePictureBoundsAreRefusedBeforeDrawing)
{
    // 200 inches square: 60000 x 60000 pixels, sides within the bound but
    // ten gigabytes of pixels; then one side beyond 65535.
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(DecodeError(WritePdf({{14400, 14400, "0 0 0 rg 0 0 14400 14400 re f"}})),
        "PDF page 1 is too large: 60000 x 60000 pixels at 300 dpi");
    EXPECT_EQ(DecodeError(WritePdf({{16000, 10, ""}})), "PDF page 1 is too large: 66667 x 42 pixels at 300 dpi");
    // A tenth of a point square: less than half a pixel.
    EXPECT_EQ(DecodeError(WritePdf({{0.1, 0.1, ""}})), "PDF page 1 has no area");
    // Refused from the page size alone: nothing was drawn.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
}

// Ten levels of forms, each drawing the one below ten times: ten billion
// boxes from a document of two kilobytes. Drawing stops at the time bound.
TEST(PdfRefusal, ADocumentThatWouldDrawForHoursIsStoppedAtTheTimeBound)
{
    std::vector<std::string> forms = {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 10 >>\nstream\n0 0 1 1 re f\nendstream"};
    constexpr int Levels = 10, FirstForm = 5; // after catalog, page tree, page and its content
    for (int k = 1; k < Levels; ++k) {
        std::string draw;
        for (int i = 0; i < 10; ++i)
            draw += "/F Do ";
        forms.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /F " +
                        std::to_string(FirstForm + k - 1) + " 0 R >> >> /Length " + std::to_string(draw.size()) +
                        " >>\nstream\n" + draw + "\nendstream");
    }
    TPdfPage page{72, 72, "/F Do"};
    page.Resources = "<< /XObject << /F " + std::to_string(FirstForm + Levels - 1) + " 0 R >> >>";
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(DecodeError(WritePdf({page}, forms)), "PDF page 1 takes more than 8 seconds to draw");
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(12));
}

// A real chart as a scanning app exports it: its pixels as one image
// filling the page at 300 dpi, one image pixel to one page pixel; the page
// drawn gives the chart back exactly.
TEST(PdfRead, AScannedChartComesBackAtItsOwnPixels)
{
    REQUIRE_SHARED_TESTDATA();
    const TBitmap chart = LoadImageFile(SharedTestData("ecg/truth/dc002.png").string());
    const int w = chart.Width(), h = chart.Height();
    const TImagePage scan = ImagePage(chart, PdfDotsPerInch, 5);
    const TBitmap drawn = Decode(WritePdf({scan.Page}, {scan.Image}));
    ASSERT_EQ(drawn.Width(), w);
    ASSERT_EQ(drawn.Height(), h);
    int differing = 0;
    for (int y = 0; y < h; ++y)
        differing += !std::equal(chart.ScanLineRead(y), chart.ScanLineRead(y) + 3 * w, drawn.ScanLineRead(y));
    EXPECT_EQ(differing, 0) << "rows";
}

} // namespace
