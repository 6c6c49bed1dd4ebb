#include "UJpeg.h"

#include "UErrors.h"
#include "UFileIO.h"
#include "UStrings.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstring>
#include <exception>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// A progressive file keeps all its coefficients (two bytes per sample) while
// it is read; three times the 24-bit picture bound leaves room for a CMYK
// 4:4:4 file at that bound. Past it libjpeg would want a backing store,
// which it does not have here, and the file is refused as too large.
constexpr uint64_t MaxDecoderBytes = 3 * MaxPictureBytes;
// Each scan is a pass over the blocks of the components it holds, whether
// it brings data for them or not. Encoders write scans that add up to about
// 5 to 15 passes over all the blocks of the picture; a file may ask for 32,
// so that even a picture at the size bound is read in a few seconds.
constexpr uint64_t MaxBlockPasses = 32;
constexpr JDIMENSION RowsPerRead = 16;

struct TErrorManager {
    jpeg_error_mgr Base; // first member: libjpeg hands back a pointer to it
    std::jmp_buf Jump;
    const char* FixedText; // our own text in place of libjpeg's message
    char Message[JMSG_LENGTH_MAX];
};

// The blocks that the scans read so far, against what the file may ask.
struct TScanBudget {
    jpeg_progress_mgr Base; // first member: libjpeg hands back a pointer to it
    int LastScan = 0;
    uint64_t Blocks = 0;
    uint64_t Allowed = 0;
};

// Everything one decoding shares with libjpeg. It lives in the frame that
// calls the decoder, so libjpeg's jump back never passes its destructor.
struct TDecodeJob {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    jpeg_decompress_struct Info{};
    TErrorManager Error{};
    TScanBudget Budget{};
    bool Cmyk = false;
    bool InvertedCmyk = false; // Adobe writers store 255 - ink
    int Orientation = 1;
    TBitmap Stored; // the picture as the file stores it
    uint8_t* Row0 = nullptr;
    ptrdiff_t RowStep = 0; // address step from one picture row to the next
    std::exception_ptr Failure;
};

// ---- libjpeg callbacks: they never return into libjpeg after an error

TErrorManager& ManagerOf(j_common_ptr info) { return *reinterpret_cast<TErrorManager*>(info->err); }

[[noreturn]] void Fail(j_common_ptr info, const char* fixedText)
{
    TErrorManager& manager = ManagerOf(info);
    manager.FixedText = fixedText;
    if (!fixedText)
        (*info->err->format_message)(info, manager.Message);
    std::longjmp(manager.Jump, 1);
}

void ExitWithError(j_common_ptr info)
{
    const int code = info->err->msg_code;
    const bool tooLarge = code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE;
    Fail(info, tooLarge ? Msg::ImageTooLarge : nullptr);
}

// Warnings about markers leave the picture whole. All others report missing
// or corrupt picture data, and a chart with holes must not pass as whole.
bool HarmlessWarning(const jpeg_error_mgr& error)
{
    switch (error.msg_code) {
    case JWRN_EXTRANEOUS_DATA: {
        // Stray bytes between segments are skipped; before a restart marker
        // they are coded data of an interval that did not decode as written.
        const int marker = error.msg_parm.i[1];
        return marker < JPEG_RST0 || marker > JPEG_RST0 + 7;
    }
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_ICC:
        return true;
    default:
        return false;
    }
}

void EmitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace output
    if (!HarmlessWarning(*info->err))
        Fail(info, nullptr);
    ++info->err->num_warnings;
}

void DiscardMessage(j_common_ptr) {}

// Called at least once per scan, after its header set the scan's geometry.
void LimitScans(j_common_ptr info)
{
    const auto* d = reinterpret_cast<j_decompress_ptr>(info);
    TScanBudget& budget = *reinterpret_cast<TScanBudget*>(d->progress);
    if (d->input_scan_number == budget.LastScan)
        return;
    budget.LastScan = d->input_scan_number;
    budget.Blocks += uint64_t(d->MCUs_per_row) * d->MCU_rows_in_scan * uint64_t(d->blocks_in_MCU);
    if (budget.Blocks > budget.Allowed)
        Fail(info, Msg::JpegTooManyScans);
}

uint64_t PictureBlocks(const jpeg_decompress_struct& info)
{
    uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += uint64_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    return blocks;
}

// ---- Exif orientation

uint32_t ReadUnsigned(const uint8_t* p, int bytes, bool littleEndian)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[littleEndian ? bytes - 1 - i : i];
    return value;
}

// The orientation tag of IFD0 in an APP1 payload; 1 when the payload is not
// Exif, is malformed or has no valid tag.
int ExifOrientation(const uint8_t* data, size_t size)
{
    constexpr size_t HeaderSize = 6; // "Exif\0\0"
    if (size < HeaderSize + 8 || std::memcmp(data, "Exif\0\0", HeaderSize) != 0)
        return 1;
    const uint8_t* tiff = data + HeaderSize;
    const size_t length = size - HeaderSize;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return 1;
    if (ReadUnsigned(tiff + 2, 2, little) != 42)
        return 1;
    const uint32_t ifd = ReadUnsigned(tiff + 4, 4, little);
    if (ifd > length || length - ifd < 2)
        return 1;
    const uint32_t count = ReadUnsigned(tiff + ifd, 2, little);
    constexpr uint32_t OrientationTag = 0x0112, ShortType = 3;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = ifd + 2 + size_t(i) * 12;
        if (length - ifd - 2 < size_t(i + 1) * 12)
            break;
        const uint8_t* entry = tiff + at;
        if (ReadUnsigned(entry, 2, little) != OrientationTag)
            continue;
        if (ReadUnsigned(entry + 2, 2, little) != ShortType || ReadUnsigned(entry + 4, 4, little) < 1)
            return 1;
        const uint32_t value = ReadUnsigned(entry + 8, 2, little);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

int OrientationOf(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif", 4) == 0)
            return ExifOrientation(m->data, m->data_length);
    return 1;
}

// How a shown pixel (x, y) finds its stored one: the coordinates are
// reversed first, then swapped; indexed by the Exif value 1..8.
struct TOrientation {
    bool Swap;
    bool ReverseX;
    bool ReverseY;
};
constexpr TOrientation Orientations[9] = {{false, false, false}, {false, false, false}, {false, true, false},
    {false, true, true}, {false, false, true}, {true, false, false}, {true, true, false}, {true, true, true},
    {true, false, true}};

// ---- decoding

std::vector<TPaletteEntry> GreyPalette()
{
    std::vector<TPaletteEntry> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return palette;
}

void ChooseOutput(TDecodeJob& job)
{
    jpeg_decompress_struct& info = job.Info;
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        job.Cmyk = true;
        job.InvertedCmyk = info.saw_Adobe_marker;
        break;
    default:
        info.out_color_space = JCS_EXT_BGR; // the bitmap's own byte order
        break;
    }
}

// Makes the bitmap that the rows are decoded into. Called between libjpeg
// calls; whatever it raises is kept for the caller, never thrown through C.
bool PrepareTarget(TDecodeJob& job) noexcept
{
    try {
        const JDIMENSION width = job.Info.output_width;
        const JDIMENSION height = job.Info.output_height;
        const bool grey = job.Info.out_color_space == JCS_GRAYSCALE;
        if (!PictureSizeAllowed(width, height))
            RaiseError(Msg::ImageTooLarge);
        job.Stored = TBitmap::ForWriting(int32_t(width), int32_t(height), grey ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
        if (grey)
            job.Stored.SetPalette(GreyPalette());
        job.Row0 = job.Stored.ScanLine(0);
        job.RowStep = height > 1 ? job.Stored.ScanLine(1) - job.Row0 : 0;
        return true;
    } catch (...) {
        job.Failure = std::current_exception();
        return false;
    }
}

uint8_t* RowAt(const TDecodeJob& job, JDIMENSION y) { return job.Row0 + ptrdiff_t(y) * job.RowStep; }

// Ink to light: with inverted samples R = C * K / 255, rounded.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, JDIMENSION width, bool inverted)
{
    const unsigned flip = inverted ? 0 : 255;
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned k = cmyk[3] ^ flip;
        bgr[0] = uint8_t(((cmyk[2] ^ flip) * k + 127) / 255);
        bgr[1] = uint8_t(((cmyk[1] ^ flip) * k + 127) / 255);
        bgr[2] = uint8_t(((cmyk[0] ^ flip) * k + 127) / 255);
    }
}

// libjpeg may jump out of any call from here back to RunDecoder, so this
// holds only trivially destructible locals.
void ReadRows(TDecodeJob& job)
{
    j_decompress_ptr info = &job.Info;
    const JDIMENSION width = info->output_width;
    JSAMPARRAY inkRows = nullptr;
    if (job.Cmyk)
        inkRows = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, width * 4, RowsPerRead);
    JSAMPROW rows[RowsPerRead];
    while (info->output_scanline < info->output_height) {
        const JDIMENSION first = info->output_scanline;
        const JDIMENSION wanted = std::min(RowsPerRead, info->output_height - first);
        for (JDIMENSION i = 0; i < wanted; ++i)
            rows[i] = inkRows ? inkRows[i] : RowAt(job, first + i);
        const JDIMENSION got = jpeg_read_scanlines(info, rows, wanted);
        if (got == 0)
            Fail(reinterpret_cast<j_common_ptr>(info), Msg::JpegIncomplete);
        if (inkRows)
            for (JDIMENSION i = 0; i < got; ++i)
                CmykToBgr(inkRows[i], RowAt(job, first + i), width, job.InvertedCmyk);
    }
}

// A progressive file brings each coefficient in one or more scans; one that
// ends before the last of them would pass a blurred picture as whole.
bool AllCoefficientsArrived(const jpeg_decompress_struct& info)
{
    if (!info.progressive_mode || !info.coef_bits)
        return true;
    for (int c = 0; c < info.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[c][k] != 0)
                return false;
    return true;
}

// As ReadRows: only trivially destructible locals.
bool DecodeInto(TDecodeJob& job)
{
    j_decompress_ptr info = &job.Info;
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = long(MaxDecoderBytes);
    jpeg_mem_src(info, job.Data, static_cast<unsigned long>(job.Size));
    jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(info, TRUE);
    job.Budget.Base.progress_monitor = LimitScans;
    job.Budget.Allowed = MaxBlockPasses * PictureBlocks(*info);
    info->progress = &job.Budget.Base;
    ChooseOutput(job);
    jpeg_calc_output_dimensions(info);
    job.Orientation = OrientationOf(*info);
    if (!PrepareTarget(job))
        return false;
    jpeg_start_decompress(info); // reads every scan of a progressive file
    if (!AllCoefficientsArrived(*info))
        Fail(reinterpret_cast<j_common_ptr>(info), Msg::JpegIncomplete);
    ReadRows(job);
    jpeg_finish_decompress(info);
    return true;
}

// The one place libjpeg's errors jump back to; the decompressor is destroyed
// on every path.
bool RunDecoder(TDecodeJob& job) noexcept
{
    jpeg_error_mgr& base = job.Error.Base;
    job.Info.err = jpeg_std_error(&base);
    base.error_exit = ExitWithError;
    base.emit_message = EmitMessage;
    base.output_message = DiscardMessage;
    volatile bool decoded = false;
    if (setjmp(job.Error.Jump) == 0)
        decoded = DecodeInto(job);
    jpeg_destroy_decompress(&job.Info);
    return decoded;
}

// The shown picture is written in square tiles: a turned picture reads a
// column of stored rows for each shown row, and a tile's columns stay in
// the cache while they are read.
constexpr int32_t ReorientTile = 64;

template <size_t PixelBytes>
void Reorient(const TBitmap& stored, TBitmap& shown, const TOrientation& o)
{
    // Stored rows lie at one step from each other, so a shown row reads its
    // pixels at one step too: a stored pixel apart, or a stored row when
    // turned. Origin is the stored address of the shown top-left pixel.
    const int32_t width = shown.Width();
    const int32_t height = shown.Height();
    const uint8_t* origin = stored.ScanLineRead(0);
    const ptrdiff_t rowStep = stored.Height() > 1 ? stored.ScanLineRead(1) - origin : 0;
    ptrdiff_t stepX = o.Swap ? rowStep : ptrdiff_t(PixelBytes);
    ptrdiff_t stepY = o.Swap ? ptrdiff_t(PixelBytes) : rowStep;
    if (o.ReverseX) {
        origin += stepX * (width - 1);
        stepX = -stepX;
    }
    if (o.ReverseY) {
        origin += stepY * (height - 1);
        stepY = -stepY;
    }
    std::vector<uint8_t*> outRows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        outRows[size_t(y)] = shown.ScanLine(y);
    for (int32_t top = 0; top < height; top += ReorientTile)
        for (int32_t left = 0; left < width; left += ReorientTile) {
            const int32_t bottom = std::min(height, top + ReorientTile);
            const int32_t count = std::min(width, left + ReorientTile) - left;
            for (int32_t y = top; y < bottom; ++y) {
                const uint8_t* in = origin + stepY * y + stepX * left;
                uint8_t* out = outRows[size_t(y)] + size_t(left) * PixelBytes;
                for (int32_t n = count; n > 0; --n, in += stepX, out += PixelBytes)
                    for (size_t k = 0; k < PixelBytes; ++k)
                        out[k] = in[k];
            }
        }
}

TBitmap Oriented(const TBitmap& stored, int orientation)
{
    if (orientation <= 1 || orientation > 8)
        return stored;
    const TOrientation& o = Orientations[orientation];
    TBitmap shown(o.Swap ? stored.Height() : stored.Width(), o.Swap ? stored.Width() : stored.Height(),
        stored.PixelFormat());
    shown.SetPalette(stored.Palette());
    if (stored.BitsPerPixel() == 8)
        Reorient<1>(stored, shown, o);
    else
        Reorient<3>(stored, shown, o);
    return shown;
}

} // namespace

TBitmap DecodeJpeg(const uint8_t* data, size_t size)
{
    TDecodeJob job;
    job.Data = data;
    job.Size = size;
    if (!RunDecoder(job)) {
        if (job.Failure)
            std::rethrow_exception(job.Failure);
        RaiseError(job.Error.FixedText ? job.Error.FixedText : job.Error.Message);
    }
    return Oriented(job.Stored, job.Orientation);
}

TBitmap LoadJpegFile(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path, MaxChartFileBytes);
    return DecodeJpeg(bytes.data(), bytes.size());
}

std::optional<TPictureSize> JpegSizeOf(const uint8_t* data, size_t size)
{
    if (!LooksLikeJpeg(data, size))
        return std::nullopt;
    // Segments from the first marker on, each skipped by its length, up to
    // a start-of-frame marker (C0 to CF but for the tables C4, C8 and CC).
    size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const uint8_t code = data[at + 1];
        if (code == 0xFF) {
            ++at; // fill byte
            continue;
        }
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame && length >= 7 && at + 9 <= size)
            return TPictureSize{int64_t(data[at + 7]) << 8 | data[at + 8], int64_t(data[at + 5]) << 8 | data[at + 6]};
        if (frame || code == 0xDA || length < 2)
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

bool LooksLikeJpeg(const uint8_t* data, size_t size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}
