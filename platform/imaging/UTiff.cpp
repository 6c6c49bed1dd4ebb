#include "UTiff.h"

#include "UErrors.h"
#include "UStrings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <tiffio.h>

namespace {

// What libtiff may take in one allocation: a whole 16-bit colour strip of a
// picture at the picture bound, no more.
constexpr tmsize_t MaxLibraryAllocation = tmsize_t(2 * MaxPictureBytes);
// What the strips or tiles of one picture may decode to in all. Tiles far
// larger than the picture, or strips claimed many times, would otherwise
// make a small file cost minutes.
constexpr uint64_t MaxDecodedBytes = 4 * MaxPictureBytes;

// The bytes libtiff reads through the client procedures below, and the
// first error it reported since the last step began.
struct TMemoryFile {
    const uint8_t* Data = nullptr;
    uint64_t Size = 0;
    uint64_t Position = 0;
    std::string FirstError;
};

TMemoryFile& FileOf(thandle_t handle) { return *static_cast<TMemoryFile*>(handle); }

tmsize_t ReadBytes(thandle_t handle, void* buffer, tmsize_t count)
{
    TMemoryFile& file = FileOf(handle);
    if (count <= 0 || file.Position >= file.Size)
        return 0;
    const uint64_t n = std::min<uint64_t>(uint64_t(count), file.Size - file.Position);
    std::memcpy(buffer, file.Data + file.Position, size_t(n));
    file.Position += n;
    return tmsize_t(n);
}

tmsize_t WriteBytes(thandle_t, void*, tmsize_t) { return -1; }

toff_t Seek(thandle_t handle, toff_t offset, int whence)
{
    TMemoryFile& file = FileOf(handle);
    const uint64_t base = whence == SEEK_CUR ? file.Position : whence == SEEK_END ? file.Size : 0;
    // libtiff passes backward moves as unsigned offsets that wrap.
    const uint64_t target = base + offset;
    if (target > file.Size)
        return toff_t(-1);
    file.Position = target;
    return target;
}

int Close(thandle_t) { return 0; }
toff_t SizeOf(thandle_t handle) { return FileOf(handle).Size; }
int NoMapping(thandle_t, void**, toff_t*) { return 0; }
void NoUnmapping(thandle_t, void*, toff_t) {}

// The name libtiff gives the file in its messages.
constexpr const char* FileName = "TIFF";

// Kept, never printed: the first error becomes the text of ours, without
// libtiff's function name and the file name it puts before some messages.
int KeepError(TIFF*, void* user, const char*, const char* format, va_list args)
{
    TMemoryFile& file = *static_cast<TMemoryFile*>(user);
    if (file.FirstError.empty()) {
        char text[400];
        std::vsnprintf(text, sizeof text, format, args);
        const std::string_view message(text);
        const std::string prefix = std::string(FileName) + ": ";
        file.FirstError = message.substr(message.rfind(prefix, 0) == 0 ? prefix.size() : 0);
    }
    return 1; // handled: libtiff's process-wide handlers, which print, are not called
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

[[noreturn]] void Fail(const TMemoryFile& file)
{
    RaiseError(FormatText(Msg::TiffError, {file.FirstError.empty() ? "unreadable data" : file.FirstError}));
}

struct TOptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
struct TTiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct TRgbaEnd {
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

// The codecs of scanners and fax software; the rarer ones of libtiff stay
// closed, so that no untrusted file reaches their code.
bool CompressionAllowed(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
    case COMPRESSION_JPEG:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
        return true;
    default:
        return false;
    }
}

std::string CompressionName(uint16_t compression)
{
    const TIFFCodec* codec = TIFFFindCODEC(compression);
    return codec && codec->name ? codec->name : std::to_string(compression);
}

// Refuses, before anything is decoded, a picture whose strips or tiles
// would decode to far more bytes than its pixels need.
void RequireBoundedWork(TIFF* tiff)
{
    const bool tiled = TIFFIsTiled(tiff) != 0;
    const uint64_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    const uint64_t pieceBytes = tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    if (pieces == 0 || pieceBytes == 0)
        RaiseError(FormatText(Msg::TiffError, {"no image data"}));
    if (pieceBytes > uint64_t(MaxLibraryAllocation) || pieces > MaxDecodedBytes / pieceBytes)
        RaiseError(Msg::ImageTooLarge);
}

// Rows read at once: one strip or one row of tiles, so that each is decoded
// once. libtiff cuts large uncompressed strips into small ones itself.
uint32_t BandRows(TIFF* tiff, uint32_t height)
{
    uint32_t rows = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    return rows == 0 ? height : std::min(rows, height);
}

// Orientations whose first stored row is the bottom of the picture.
bool StoredBottomUp(uint16_t orientation)
{
    return orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT ||
           orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
}

// libtiff's colours carry premultiplied alpha; over white each one gains
// what the pixel does not cover.
inline uint8_t OverWhite(uint32_t premultiplied, uint32_t alpha)
{
    return uint8_t(std::min<uint32_t>(255, premultiplied + 255 - alpha));
}

void PutAbgrRow(const uint32_t* abgr, uint32_t width, uint8_t* bgr)
{
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t p = abgr[x];
        const uint32_t a = TIFFGetA(p);
        bgr[3 * x] = OverWhite(TIFFGetB(p), a);
        bgr[3 * x + 1] = OverWhite(TIFFGetG(p), a);
        bgr[3 * x + 2] = OverWhite(TIFFGetR(p), a);
    }
}

using TTiff = std::unique_ptr<TIFF, TTiffClose>;

// The first directory of the file; null when libtiff cannot read it (its
// reason kept in `file`). "m": no mapping, every read goes through ReadBytes.
TTiff Open(TMemoryFile& file)
{
    std::unique_ptr<TIFFOpenOptions, TOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        RaiseError(FormatText(Msg::TiffError, {"out of memory"}));
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), MaxLibraryAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, &file);
    return TTiff(TIFFClientOpenExt(FileName, "rm", &file, ReadBytes, WriteBytes, Seek, Close, SizeOf, NoMapping,
        NoUnmapping, options.get()));
}

} // namespace

bool LooksLikeTiff(const uint8_t* data, size_t size)
{
    if (size < 4)
        return false;
    const bool little = data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0;
    const bool big = data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43);
    return little || big;
}

std::optional<TPictureSize> TiffSizeOf(const uint8_t* data, size_t size)
{
    TMemoryFile file;
    file.Data = data;
    file.Size = size;
    // Opened as the decoder opens it, so that what one reads the other does:
    // libtiff makes up for some damaged tables, and does not on every road.
    const TTiff tiff = Open(file);
    uint32_t width = 0, height = 0;
    if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    return TPictureSize{width, height};
}

TBitmap DecodeTiff(const uint8_t* data, size_t size)
{
    TMemoryFile file;
    file.Data = data;
    file.Size = size;
    const TTiff tiff = Open(file);
    if (!tiff)
        Fail(file);

    uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0)
        RaiseError(FormatText(Msg::TiffError, {"the picture has no pixels"}));
    if (!PictureSizeAllowed(width, height))
        RaiseError(Msg::ImageTooLarge);
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
    if (!CompressionAllowed(compression))
        RaiseError(FormatText(Msg::TiffCompressionUnsupported, {CompressionName(compression)}));
    RequireBoundedWork(tiff.get());

    char reason[1024] = "";
    if (!TIFFRGBAImageOK(tiff.get(), reason))
        RaiseError(FormatText(Msg::TiffUnsupported, {reason}));
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageBegin(&image, tiff.get(), 1, reason))
        RaiseError(FormatText(Msg::TiffUnsupported, {reason}));
    std::unique_ptr<TIFFRGBAImage, TRgbaEnd> imageEnd(&image);
    image.req_orientation = ORIENTATION_TOPLEFT;
    const bool bottomUp = StoredBottomUp(image.orientation);

    // Errors that libtiff met in the header and got past are no reason to
    // refuse; any error while the pixels are read is.
    file.FirstError.clear();
    TBitmap picture = TBitmap::ForWriting(int32_t(width), int32_t(height), TPixelFormat::pf24bit, true);
    const uint32_t band = BandRows(tiff.get(), height);
    std::vector<uint32_t> raster(size_t(width) * band);
    for (uint32_t first = 0; first < height; first += band) {
        const uint32_t rows = std::min(band, height - first);
        image.row_offset = int(first);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), width, rows) || !file.FirstError.empty())
            Fail(file);
        // Stored rows first..first+rows-1 arrive in picture order; bottom-up
        // storage puts them at the mirrored place.
        const uint32_t top = bottomUp ? height - first - rows : first;
        for (uint32_t i = 0; i < rows; ++i)
            PutAbgrRow(&raster[size_t(i) * width], width, picture.ScanLine(int32_t(top + i)));
    }
    return picture;
}
