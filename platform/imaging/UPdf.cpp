#include "UPdf.h"

#include "UErrors.h"
#include "UIsolation.h"
#include "UStrings.h"

#include <climits>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

namespace {

const TIsolationLimits DrawingLimits{8, uint64_t(1) << 30};

// What the drawing process reports at the start of the shared region; the
// picture's rows follow, unpadded, from PixelsAt.
enum class TOutcome : int32_t { None, Invalid, Locked, NoPages, NoSuchPage, Empty, TooLarge, Failed, Drawn };
struct TReport {
    TOutcome Outcome = TOutcome::None;
    int32_t Pages = 0;
    double Width = 0; // pixels
    double Height = 0;
};
constexpr size_t PixelsAt = 64;
static_assert(sizeof(TReport) <= PixelsAt);

void IgnoreMessage(const std::string&, void*) {}

// A whole file ends with its end-of-file marker, perhaps followed by a few
// line ends or padding; a cut one does not. Poppler would rebuild what it
// could of a cut file and draw part of a chart, so cut files are refused.
bool EndsWithMarker(const uint8_t* data, size_t size)
{
    constexpr size_t Tail = 1024;
    const size_t from = size > Tail ? size - Tail : 0;
    return std::string_view(reinterpret_cast<const char*>(data) + from, size - from).find("%%EOF") != std::string_view::npos;
}

// Picture size of a page at the reader's resolution, as poppler rounds it.
std::pair<double, double> PixelSize(const poppler::page& page)
{
    const poppler::rectf box = page.page_rect(poppler::crop_box);
    double width = box.width() * PdfDotsPerInch / 72;
    double height = box.height() * PdfDotsPerInch / 72;
    const poppler::page::orientation_enum turn = page.orientation();
    if (turn == poppler::page::landscape || turn == poppler::page::seascape)
        std::swap(width, height);
    return {std::floor(width + 0.5), std::floor(height + 0.5)};
}

bool Drawable(double width, double height)
{
    return width <= double(MaxPictureSide) && height <= double(MaxPictureSide) &&
           PictureSizeAllowed(int64_t(width), int64_t(height));
}

// In the drawing process: opens the document, checks the page and draws it
// into the shared region.
void DrawPage(const uint8_t* data, size_t size, int page, uint8_t* shared)
{
    TReport& report = *new (shared) TReport;
    // The process is ours alone, so the library's process-wide setting is too.
    poppler::set_debug_error_function(IgnoreMessage, nullptr);
    // Poppler reads the bytes where they are.
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(reinterpret_cast<const char*>(data), int(size)));
    report.Outcome = TOutcome::Invalid;
    if (!document)
        return;
    report.Pages = document->pages();
    if (document->is_locked()) {
        report.Outcome = TOutcome::Locked;
        return;
    }
    if (report.Pages <= 0) {
        report.Outcome = TOutcome::NoPages;
        return;
    }
    if (page < 1 || page > report.Pages) {
        report.Outcome = TOutcome::NoSuchPage;
        return;
    }
    std::unique_ptr<poppler::page> chosen(document->create_page(page - 1));
    if (!chosen)
        return;
    std::tie(report.Width, report.Height) = PixelSize(*chosen);
    if (!(report.Width >= 1 && report.Height >= 1)) {
        report.Outcome = TOutcome::Empty;
        return;
    }
    if (!Drawable(report.Width, report.Height)) {
        report.Outcome = TOutcome::TooLarge;
        return;
    }

    report.Outcome = TOutcome::Failed;
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_bgr24); // the bitmap's own byte order
    renderer.set_paper_color(0xFFFFFFFF);
    // Smooth edges, as a scan of the printout would show them.
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    // The slice pins the picture to the size checked above.
    const int w = int(report.Width), h = int(report.Height);
    const poppler::image drawn = renderer.render_page(chosen.get(), PdfDotsPerInch, PdfDotsPerInch, 0, 0, w, h);
    if (!drawn.is_valid() || drawn.width() != w || drawn.height() != h || drawn.bytes_per_row() < w * 3)
        return;
    const size_t rowBytes = size_t(w) * 3;
    for (int y = 0; y < h; ++y)
        std::memcpy(shared + PixelsAt + size_t(y) * rowBytes, drawn.const_data() + size_t(y) * size_t(drawn.bytes_per_row()),
            rowBytes);
    report.Outcome = TOutcome::Drawn;
}

std::string Whole(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

} // namespace

bool LooksLikePdf(const uint8_t* data, size_t size) { return size >= 5 && std::memcmp(data, "%PDF-", 5) == 0; }

TBitmap DecodePdf(const uint8_t* data, size_t size, int page)
{
    if (size > size_t(INT_MAX))
        RaiseError(Msg::ImageTooLarge);
    if (!EndsWithMarker(data, size))
        RaiseError(Msg::PdfIncomplete);
    TSharedRegion region(PixelsAt + MaxPictureBytes);
    const TIsolatedEnd end = RunIsolated([&] { DrawPage(data, size, page, region.Data()); }, DrawingLimits);

    // The child's memory may have been damaged by the document: nothing in
    // the report is trusted beyond what is checked here.
    const TReport report = *reinterpret_cast<const TReport*>(region.Data());
    const std::string pageText = std::to_string(page);
    if (end == TIsolatedEnd::TimedOut)
        RaiseError(FormatText(Msg::PdfTooSlow, {pageText, Whole(DrawingLimits.Seconds)}));
    switch (report.Outcome) {
    case TOutcome::Invalid:
        RaiseError(Msg::PdfInvalid);
    case TOutcome::Locked:
        RaiseError(Msg::PdfLocked);
    case TOutcome::NoPages:
        RaiseError(Msg::PdfNoPages);
    case TOutcome::NoSuchPage:
        RaiseError(FormatText(Msg::PdfNoSuchPage, {pageText, std::to_string(report.Pages)}));
    case TOutcome::Empty:
        RaiseError(FormatText(Msg::PdfPageEmpty, {pageText}));
    case TOutcome::TooLarge:
        RaiseError(FormatText(Msg::PdfPageTooLarge, {pageText, Whole(report.Width), Whole(report.Height), Whole(PdfDotsPerInch)}));
    case TOutcome::Drawn:
        break;
    case TOutcome::None:
    case TOutcome::Failed:
    default:
        RaiseError(FormatText(Msg::PdfRenderFailed, {pageText}));
    }
    if (!(report.Width >= 1 && report.Height >= 1 && Drawable(report.Width, report.Height)))
        RaiseError(FormatText(Msg::PdfRenderFailed, {pageText}));

    const int w = int(report.Width), h = int(report.Height);
    TBitmap picture = TBitmap::ForWriting(w, h, TPixelFormat::pf24bit, true);
    const size_t rowBytes = size_t(w) * 3;
    for (int y = 0; y < h; ++y)
        std::memcpy(picture.ScanLine(y), region.Data() + PixelsAt + size_t(y) * rowBytes, rowBytes);
    return picture;
}
