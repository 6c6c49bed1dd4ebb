#include "UBmpFile.h"

#include "UErrors.h"
#include "UFileIO.h"
#include "UStrings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

// Reading: every count, size and offset of a file is checked against the
// file's length, in 64-bit arithmetic, before anything is read through it or
// allocated for it; a picture past the size bounds of UBitmap.h is refused
// as too large. The rules where files disagree with each other:
// - bfSize and biSizeImage of uncompressed files are ignored (many writers
//   get them wrong); the pixels are found through bfOffBits.
// - The palette is read from after the header (and its masks); it has
//   biClrUsed entries (2^bits when 0 or when the header has no such field),
//   of which only the first 2^bits are kept, and none that lies at or past
//   bfOffBits. A biClrUsed that runs past the end of the file is refused.
// - Pixel indexes beyond the palette are kept; they read as black.
// - The last row may lack its padding bytes; any other shortfall is refused.
// - RLE: pixels that no code sets keep index 0. A code that writes outside
//   the picture, or a jump past its right edge or top, is refused, and so is
//   a stream that ends before its end-of-bitmap code with rows still to come.
// - 2 bits per pixel is kept as 4 bits with the same palette.
// - Alpha masks and colour profiles are ignored: only colour is read.
// - JPEG, PNG, OS/2 Huffman and RLE24 codings and 64-bit pixels are refused
//   as not supported.

namespace {

constexpr uint64_t FileHeaderBytes = 14;
constexpr uint32_t CoreHeaderBytes = 12;
constexpr uint32_t InfoHeaderBytes = 40;
constexpr uint32_t BI_JPEG = 4;
constexpr uint32_t BI_PNG = 5;
constexpr uint32_t BI_ALPHABITFIELDS = 6;
// OS/2 2.x headers give 3 and 4 other meanings: Huffman 1D and RLE24.
constexpr uint32_t OS2_HUFFMAN = 3;
constexpr uint32_t OS2_RLE24 = 4;
constexpr uint16_t Signature = 0x4D42; // "BM"
constexpr int32_t PixelsPerMetre = 2835; // 72 dots per inch

[[noreturn]] void Invalid() { RaiseError(Msg::InvalidBitmap); }
[[noreturn]] void Unsupported() { RaiseError(Msg::UnsupportedBitmap); }
[[noreturn]] void TooLarge() { RaiseError(Msg::BitmapTooLarge); }

// Little-endian reads that refuse to leave the file.
class TBytes {
public:
    TBytes(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
    size_t Size() const { return FSize; }
    bool Has(uint64_t at, uint64_t count) const { return at <= FSize && count <= FSize - at; }
    const uint8_t* At(uint64_t at, uint64_t count) const
    {
        if (!Has(at, count))
            Invalid();
        return FData + at;
    }
    uint16_t U16(uint64_t at) const
    {
        const uint8_t* p = At(at, 2);
        return uint16_t(p[0] | p[1] << 8);
    }
    uint32_t U32(uint64_t at) const
    {
        const uint8_t* p = At(at, 4);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int32_t I32(uint64_t at) const { return int32_t(U32(at)); }

private:
    const uint8_t* FData;
    size_t FSize;
};

enum class THeaderKind { Core, Os2, Windows };

struct THeader {
    THeaderKind Kind = THeaderKind::Windows;
    uint32_t Size = 0;
    int64_t Width = 0;
    int64_t Height = 0; // rows; TopDown gives their order
    bool TopDown = false;
    uint16_t Planes = 0;
    uint16_t BitCount = 0;
    uint32_t Compression = BI_RGB;
    uint32_t SizeImage = 0;
    bool HasColorsUsed = false;
    uint32_t ColorsUsed = 0;
    uint32_t Masks[3] = {}; // red, green, blue
    uint64_t TableStart = 0; // first byte after the header and its masks
};

THeaderKind KindOfHeader(uint32_t size)
{
    if (size == CoreHeaderBytes)
        return THeaderKind::Core;
    if (size == InfoHeaderBytes || size == 52 || size == 56 || size == 108 || size == 124)
        return THeaderKind::Windows;
    // OS/2 2.x headers may stop after any of their fields.
    if (size >= 16 && size <= 64 && (size % 4 == 0 || size == 42 || size == 46))
        return THeaderKind::Os2;
    Invalid();
}

// The fields after the first 16 bytes are optional in OS/2 2.x headers;
// those it leaves out keep their defaults.
THeader ReadHeader(const TBytes& file)
{
    if (!file.Has(0, FileHeaderBytes + 4) || file.U16(0) != Signature)
        Invalid();
    THeader h;
    h.Size = file.U32(FileHeaderBytes);
    h.Kind = KindOfHeader(h.Size);
    file.At(FileHeaderBytes, h.Size);
    h.TableStart = FileHeaderBytes + h.Size;
    if (h.Kind == THeaderKind::Core) {
        h.Width = file.U16(18);
        h.Height = file.U16(20);
        h.Planes = file.U16(22);
        h.BitCount = file.U16(24);
        return h;
    }
    h.Width = file.I32(18);
    const int64_t height = file.I32(22);
    h.TopDown = height < 0;
    h.Height = height < 0 ? -height : height;
    h.Planes = file.U16(26);
    h.BitCount = file.U16(28);
    if (h.Size >= 20)
        h.Compression = file.U32(30);
    if (h.Size >= 24)
        h.SizeImage = file.U32(34);
    if (h.Size >= 36) {
        h.HasColorsUsed = true;
        h.ColorsUsed = file.U32(46);
    }
    return h;
}

bool Contiguous(uint32_t mask)
{
    const uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

// Masks that name three separate runs of bits within the pixel.
bool ValidMasks(int bits, uint32_t red, uint32_t green, uint32_t blue)
{
    const uint64_t room = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (const uint32_t m : {red, green, blue})
        if (m == 0 || m > room || !Contiguous(m))
            return false;
    return (red & green) == 0 && (red & blue) == 0 && (green & blue) == 0;
}

bool IsPaletteDepth(int bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

void CheckCodingAndDepth(const THeader& h)
{
    const uint32_t c = h.Compression;
    const int bits = h.BitCount;
    if (h.Kind == THeaderKind::Os2 && (c == OS2_HUFFMAN || c == OS2_RLE24))
        Unsupported();
    if (h.Kind == THeaderKind::Os2 && c > BI_RLE4)
        Invalid();
    if (c == BI_JPEG || c == BI_PNG)
        Unsupported();
    switch (c) {
    case BI_RGB:
        if (bits == 64)
            Unsupported();
        if (!IsPaletteDepth(bits) && bits != 16 && bits != 24 && bits != 32)
            Invalid();
        return;
    case BI_RLE8:
    case BI_RLE4:
        // RLE rows always run bottom-up.
        if (bits != (c == BI_RLE8 ? 8 : 4) || h.TopDown)
            Invalid();
        return;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
        if (bits != 16 && bits != 32)
            Invalid();
        return;
    default: Invalid();
    }
}

// Masks live in the larger Windows headers, or just after a 40-byte one.
void ReadMasks(const TBytes& file, THeader& h)
{
    if (h.Compression != BI_BITFIELDS && h.Compression != BI_ALPHABITFIELDS)
        return;
    const uint64_t at = FileHeaderBytes + InfoHeaderBytes;
    for (int i = 0; i < 3; ++i)
        h.Masks[i] = file.U32(at + 4 * i);
    if (h.Size == InfoHeaderBytes)
        h.TableStart += h.Compression == BI_ALPHABITFIELDS ? 16 : 12;
    if (!ValidMasks(h.BitCount, h.Masks[0], h.Masks[1], h.Masks[2]))
        Invalid();
}

struct TLayout {
    TPixelFormat Format = TPixelFormat::pfDevice;
    TBitFields Fields;
    int StoredBits = 0;
};

TLayout LayoutOf(const THeader& h)
{
    TLayout l;
    const bool masks = h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS;
    const uint32_t r = h.Masks[0], g = h.Masks[1], b = h.Masks[2];
    switch (h.BitCount) {
    case 1: l.Format = TPixelFormat::pf1bit; break;
    case 2:
    case 4: l.Format = TPixelFormat::pf4bit; break;
    case 8: l.Format = TPixelFormat::pf8bit; break;
    case 16:
        if (!masks || (r == 0x7C00 && g == 0x03E0 && b == 0x001F))
            l.Format = TPixelFormat::pf15bit;
        else if (r == 0xF800 && g == 0x07E0 && b == 0x001F)
            l.Format = TPixelFormat::pf16bit;
        else
            l.Format = TPixelFormat::pfCustom;
        break;
    case 24: l.Format = TPixelFormat::pf24bit; break;
    default: l.Format = masks ? TPixelFormat::pfCustom : TPixelFormat::pf32bit; break;
    }
    if (l.Format == TPixelFormat::pfCustom)
        l.Fields = {h.BitCount, BI_BITFIELDS, r, g, b};
    l.StoredBits = l.Format == TPixelFormat::pfCustom ? h.BitCount : BitsOfFormat(l.Format);
    return l;
}

void CheckGeometry(const THeader& h)
{
    if (h.Planes != 1 || h.Width <= 0 || h.Height == 0)
        Invalid();
    if (!PictureSizeAllowed(h.Width, h.Height))
        TooLarge();
}

std::vector<TPaletteEntry> ReadPalette(const TBytes& file, const THeader& h, uint64_t pixelsAt)
{
    const uint64_t entryBytes = h.Kind == THeaderKind::Core ? 3 : 4;
    const uint64_t full = uint64_t(1) << h.BitCount;
    uint64_t declared = full;
    if (h.HasColorsUsed && h.ColorsUsed != 0)
        declared = h.ColorsUsed;
    if (h.HasColorsUsed && !file.Has(h.TableStart, declared * entryBytes))
        Invalid();
    const uint64_t room = (pixelsAt - h.TableStart) / entryBytes;
    const uint64_t count = std::min({declared, full, room});
    const uint8_t* p = file.At(h.TableStart, count * entryBytes);
    std::vector<TPaletteEntry> palette(count);
    for (uint64_t i = 0; i < count; ++i, p += entryBytes)
        palette[i] = {p[2], p[1], p[0], 0};
    return palette;
}

TBitmap MakeBitmap(const THeader& h, const TLayout& l)
{
    if (l.Format != TPixelFormat::pfCustom)
        return TBitmap(int32_t(h.Width), int32_t(h.Height), l.Format, h.TopDown);
    TBitmap b;
    b.SetTopDown(h.TopDown);
    b.SetCustomFormat(l.Fields);
    b.SetSize(int32_t(h.Width), int32_t(h.Height));
    return b;
}

void SetNibble(uint8_t* row, int64_t x, uint8_t index)
{
    uint8_t& b = row[x >> 1];
    b = (x & 1) ? uint8_t((b & 0xF0) | (index & 15)) : uint8_t((b & 0x0F) | index << 4);
}

void Widen2To4(const uint8_t* from, uint8_t* to, int64_t width)
{
    for (int64_t x = 0; x < width; ++x)
        SetNibble(to, x, uint8_t((from[x >> 2] >> (6 - 2 * (x & 3))) & 3));
}

// Bytes of uncompressed pixels the file must hold: the last row may go
// without its padding.
uint64_t PixelBytesNeeded(const THeader& h)
{
    const uint64_t lastRow = (uint64_t(h.Width) * h.BitCount + 7) / 8;
    return RowBytesFor(h.Width, h.BitCount) * uint64_t(h.Height - 1) + lastRow;
}

void ReadRows(const TBytes& file, const THeader& h, uint64_t pixelsAt, TBitmap& bitmap)
{
    const int64_t width = h.Width, height = h.Height;
    const uint64_t fileRow = RowBytesFor(width, h.BitCount);
    const uint8_t* pixels = file.At(pixelsAt, PixelBytesNeeded(h));
    const uint64_t available = file.Size() - pixelsAt;
    for (int64_t r = 0; r < height; ++r) {
        const uint8_t* from = pixels + uint64_t(r) * fileRow;
        uint8_t* to = bitmap.ScanLine(int32_t(h.TopDown ? r : height - 1 - r));
        if (h.BitCount == 2)
            Widen2To4(from, to, width);
        else
            std::memcpy(to, from, size_t(std::min(fileRow, available - uint64_t(r) * fileRow)));
    }
}

// Decodes an RLE8 or RLE4 stream into a bottom-up bitmap of zeros.
class TRleReader {
public:
    TRleReader(const uint8_t* data, size_t size, bool nibbles, TBitmap& bitmap)
        : FData(data), FSize(size), FNibbles(nibbles), FBitmap(bitmap), FWidth(bitmap.Width()), FHeight(bitmap.Height())
    {
    }

    void Run()
    {
        for (;;) {
            if (FSize - FAt < 2) {
                if (FY >= FHeight)
                    return; // every row is there; only the end code is missing
                Invalid();
            }
            const uint8_t count = FData[FAt], code = FData[FAt + 1];
            FAt += 2;
            if (count > 0)
                Repeat(count, code);
            else if (code == 0)
                NextLine();
            else if (code == 1)
                return;
            else if (code == 2)
                Jump();
            else
                Literal(code);
        }
    }

private:
    uint8_t* Row(int64_t count)
    {
        if (FY >= FHeight || count > FWidth - FX)
            Invalid();
        return FBitmap.ScanLine(int32_t(FHeight - 1 - FY));
    }
    void Put(uint8_t* row, int64_t x, uint8_t index)
    {
        if (FNibbles)
            SetNibble(row, x, index);
        else
            row[x] = index;
    }
    // Four bits repeat two alternating nibbles.
    void Repeat(uint8_t count, uint8_t value)
    {
        uint8_t* row = Row(count);
        for (int k = 0; k < count; ++k)
            Put(row, FX + k, FNibbles ? uint8_t((k & 1) ? value & 15 : value >> 4) : value);
        FX += count;
    }
    void NextLine()
    {
        FX = 0;
        FY = std::min(FY + 1, FHeight);
    }
    void Jump()
    {
        if (FSize - FAt < 2)
            Invalid();
        FX += FData[FAt];
        FY += FData[FAt + 1];
        FAt += 2;
        if (FX > FWidth || FY > FHeight)
            Invalid();
    }
    // Literal pixels, padded to a whole 16-bit word.
    void Literal(uint8_t count)
    {
        const size_t bytes = FNibbles ? (count + 1u) / 2 : count;
        if (FSize - FAt < bytes + (bytes & 1))
            Invalid();
        uint8_t* row = Row(count);
        const uint8_t* p = FData + FAt;
        for (int k = 0; k < count; ++k)
            Put(row, FX + k, FNibbles ? uint8_t((k & 1) ? p[k / 2] & 15 : p[k / 2] >> 4) : p[k]);
        FX += count;
        FAt += bytes + (bytes & 1);
    }

    const uint8_t* FData;
    size_t FSize;
    bool FNibbles;
    TBitmap& FBitmap;
    int64_t FWidth, FHeight;
    size_t FAt = 0;
    int64_t FX = 0;
    int64_t FY = 0; // counted from the bottom row
};

void ReadRle(const TBytes& file, const THeader& h, uint64_t pixelsAt, TBitmap& bitmap)
{
    uint64_t length = file.Size() - pixelsAt;
    if (h.SizeImage != 0)
        length = std::min<uint64_t>(length, h.SizeImage);
    TRleReader(file.At(pixelsAt, length), size_t(length), h.Compression == BI_RLE4, bitmap).Run();
}

// --- writing

class TWriter {
public:
    explicit TWriter(size_t reserve) { FBytes.reserve(reserve); }
    void U16(uint32_t v)
    {
        FBytes.push_back(uint8_t(v));
        FBytes.push_back(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Bytes(const uint8_t* p, size_t n) { FBytes.insert(FBytes.end(), p, p + n); }
    std::vector<uint8_t> Take() { return std::move(FBytes); }

private:
    std::vector<uint8_t> FBytes;
};

struct TFileForm {
    int Bits = 0;
    uint32_t Compression = BI_RGB;
    std::vector<uint32_t> Masks;
    std::vector<TPaletteEntry> Palette;
};

TFileForm FileFormOf(const TBitmap& b)
{
    TFileForm f;
    f.Bits = b.BitsPerPixel();
    switch (b.PixelFormat()) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit: {
        // A file cannot say "no palette": an empty one is written as black.
        const size_t full = size_t(1) << f.Bits;
        f.Palette = b.Palette();
        f.Palette.resize(f.Palette.empty() ? full : std::min(f.Palette.size(), full));
        break;
    }
    case TPixelFormat::pf16bit:
        f.Compression = BI_BITFIELDS;
        f.Masks = {0xF800, 0x07E0, 0x001F};
        break;
    case TPixelFormat::pfCustom: {
        // BI_RGB custom formats are the plain 15- and 32-bit layouts.
        const TBitFields& bf = b.BitFields();
        if (bf.Compression == BI_RGB)
            break;
        if (bf.Compression != BI_BITFIELDS || !ValidMasks(bf.BitCount, bf.RedMask, bf.GreenMask, bf.BlueMask))
            Unsupported();
        f.Compression = BI_BITFIELDS;
        f.Masks = {bf.RedMask, bf.GreenMask, bf.BlueMask};
        break;
    }
    default: break;
    }
    return f;
}

} // namespace

TBitmap DecodeBitmap(const uint8_t* data, size_t size)
{
    const TBytes file(data, size);
    THeader h = ReadHeader(file);
    CheckCodingAndDepth(h);
    ReadMasks(file, h);
    const TLayout layout = LayoutOf(h);
    CheckGeometry(h);
    const uint64_t pixelsAt = file.U32(10);
    if (pixelsAt < h.TableStart || pixelsAt >= size)
        Invalid();
    const bool rle = h.Compression == BI_RLE8 || h.Compression == BI_RLE4;
    if (!rle && !file.Has(pixelsAt, PixelBytesNeeded(h)))
        Invalid(); // truncated: refused before the pixel memory is made
    std::vector<TPaletteEntry> palette;
    if (IsPaletteDepth(h.BitCount))
        palette = ReadPalette(file, h, pixelsAt);

    TBitmap bitmap = MakeBitmap(h, layout);
    if (IsPaletteDepth(h.BitCount))
        bitmap.SetPalette(std::move(palette));
    if (rle)
        ReadRle(file, h, pixelsAt, bitmap);
    else
        ReadRows(file, h, pixelsAt, bitmap);
    return bitmap;
}

std::optional<TPictureSize> BitmapSizeOf(const uint8_t* data, size_t size)
{
    try {
        const THeader h = ReadHeader(TBytes(data, size));
        return TPictureSize{h.Width, h.Height};
    } catch (const EError&) {
        return std::nullopt;
    }
}

TBitmap LoadBitmapFile(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path, MaxChartFileBytes);
    return DecodeBitmap(bytes.data(), bytes.size());
}

std::vector<uint8_t> EncodeBitmap(const TBitmap& bitmap)
{
    if (bitmap.Empty())
        RaiseError(Msg::EmptyBitmap);
    const TFileForm form = FileFormOf(bitmap);
    const int32_t height = bitmap.Height();
    const size_t rowBytes = bitmap.RowBytes();
    const size_t pixelBytes = bitmap.PixelBytes();
    const size_t pixelsAt = size_t(FileHeaderBytes) + InfoHeaderBytes + 4 * form.Masks.size() + 4 * form.Palette.size();

    TWriter out(pixelsAt + pixelBytes);
    out.U16(Signature);
    out.U32(uint32_t(pixelsAt + pixelBytes));
    out.U32(0);
    out.U32(uint32_t(pixelsAt));
    out.U32(InfoHeaderBytes);
    out.U32(uint32_t(bitmap.Width()));
    out.U32(uint32_t(bitmap.TopDown() ? -height : height));
    out.U16(1);
    out.U16(uint32_t(form.Bits));
    out.U32(form.Compression);
    out.U32(uint32_t(pixelBytes));
    out.U32(PixelsPerMetre);
    out.U32(PixelsPerMetre);
    out.U32(uint32_t(form.Palette.size()));
    out.U32(0);
    for (const uint32_t m : form.Masks)
        out.U32(m);
    for (const TPaletteEntry& e : form.Palette) {
        const uint8_t quad[4] = {e.Blue, e.Green, e.Red, 0};
        out.Bytes(quad, 4);
    }
    // The rows go out in the order they are stored, as the height's sign says.
    for (int32_t r = 0; r < height; ++r)
        out.Bytes(bitmap.ScanLineRead(bitmap.TopDown() ? r : height - 1 - r), rowBytes);
    return out.Take();
}

void SaveBitmapFile(const TBitmap& bitmap, const std::string& path)
{
    const std::vector<uint8_t> bytes = EncodeBitmap(bitmap);
    WriteFileReplacing(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
