/*
 * Stores pictures of 1 to 32 bits per pixel in one block of padded rows, and reads, writes and
 * converts their colours. Rows are numbered from the top of the picture; RowAddress alone turns
 * that number into a place in memory, for both storage orders. A pixel block may be shared between
 * bitmaps, so writers call Detach first or work on a block just allocated. Changes of size, order
 * or format keep the old bitmap in a local copy, allocate a new block and carry the pixels over
 * from that copy.
 */
#include "UBitmap.h"

#include "UErrors.h"
#include "UParallel.h"
#include "UStrings.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// One colour component of a pixel word: its mask, the position of its lowest bit and its width.
// Zero Bits means the format lacks the component.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;
};

TChannel ChannelOf(uint32_t mask)
{
    TChannel ch;
    ch.Mask = mask;
    // A zero mask would give a shift of 32 below, which is undefined for a 32-bit value.
    if (mask == 0)
        return ch;
    // For mask 0x07E0 the lowest set bit is 5, and 0x3F remains after the shift, so Bits is 6.
    ch.Shift = std::countr_zero(mask);
    ch.Bits = std::bit_width(mask >> ch.Shift);
    return ch;
}

// A channel of any width scales to and from eight bits rounding to nearest,
// so that 0 and the channel's maximum meet 0 and 255, and an eight-bit value
// survives a write and a read through a channel of eight bits or more.
uint32_t ReadChannel(uint32_t word, const TChannel& ch)
{
    // Besides giving an absent channel the value 0, this keeps max from being 0 in the division.
    if (ch.Bits == 0)
        return 0;
    const uint64_t v = (word & ch.Mask) >> ch.Shift;
    const uint64_t max = (uint64_t(1) << ch.Bits) - 1;
    // Half the divisor is added to round to nearest: 16 in a five-bit channel gives (4080 + 15) /
    // 31 = 132. The sum is done in 64 bits because a wide channel times 255 overflows 32.
    return uint32_t((v * 255 + max / 2) / max);
}

uint32_t WriteChannel(uint32_t value8, const TChannel& ch)
{
    if (ch.Bits == 0)
        return 0;
    const uint64_t max = (uint64_t(1) << ch.Bits) - 1;
    // The reverse of ReadChannel: 132 into five bits gives (4092 + 127) / 255 = 16, the value it
    // was read from.
    const uint64_t v = (uint64_t(value8) * max + 127) / 255;
    return uint32_t(v << ch.Shift) & ch.Mask;
}

// The custom formats that the pixel accessor also reads get its rules.
enum class TCustomKind { As15, As16, As32, Masks };

TCustomKind KindOf(const TBitFields& f)
{
    // With BI_RGB the masks are not looked at; the bit count alone decides the layout.
    if (f.BitCount == 16 && f.Compression == BI_RGB)
        return TCustomKind::As15;
    if (f.BitCount == 16 && f.Compression == BI_BITFIELDS && f.GreenMask == 0x07E0 && f.RedMask == 0xF800 && f.BlueMask == 0x001F)
        return TCustomKind::As16;
    if (f.BitCount == 16 && f.Compression == BI_BITFIELDS && f.GreenMask == 0x03E0 && f.RedMask == 0x7C00 && f.BlueMask == 0x001F)
        return TCustomKind::As15;
    if (f.BitCount == 32 && f.Compression == BI_RGB)
        return TCustomKind::As32;
    if (f.BitCount == 32 && f.Compression == BI_BITFIELDS && f.RedMask == 0x00FF0000 && f.GreenMask == 0x0000FF00 && f.BlueMask == 0x000000FF)
        return TCustomKind::As32;
    return TCustomKind::Masks;
}

std::vector<TPaletteEntry> DefaultPalette(int bits)
{
    std::vector<TPaletteEntry> p;
    if (bits == 1) {
        p = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (bits == 4) {
        static const uint8_t vga[16][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
            {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255},
            {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (auto& c : vga)
            p.push_back({c[0], c[1], c[2], 0});
    } else {
        // Three bits of red, three of green and two of blue, each stretched to 0..255: index 37 is
        // 001 001 01 and gives (36, 36, 85).
        for (int i = 0; i < 256; ++i)
            p.push_back({uint8_t((i >> 5) * 255 / 7), uint8_t(((i >> 2) & 7) * 255 / 7), uint8_t((i & 3) * 255 / 3), 0});
    }
    return p;
}

// Copies the first `count` pixels of a row and nothing of the rest: the
// padding bits of the old row must not reappear as pixels of a wider one.
// Packed rows hold their leftmost pixel in the high bits of a byte.
void CopyLeadingPixels(uint8_t* to, const uint8_t* from, int32_t count, int bits)
{
    const uint64_t usedBits = uint64_t(count) * uint64_t(bits);
    const size_t whole = size_t(usedBits / 8);
    std::memcpy(to, from, whole);
    // Three pixels of 4 bits are 12 bits: one whole byte, then rest = 4 and a mask whose low byte
    // is 0xF0, which keeps the left pixel and clears the right one.
    if (const unsigned rest = unsigned(usedBits % 8))
        to[whole] = uint8_t(from[whole] & (0xFF00u >> rest));
}

} // namespace

namespace {

// Runs work(begin, end) over [0, size) in pieces, on several threads when
// the block is large enough to repay starting them.
template <class F>
void SplitBytes(size_t size, F work)
{
    // Below 4 MiB one piece runs on the calling thread. From there on a piece covers at least 1
    // MiB, with at most one per core and eight in all: 6 MiB on eight cores makes six pieces.
    constexpr int64_t ParallelFrom = int64_t(4) << 20, BytesPerPiece = int64_t(1) << 20;
    const int64_t n = int64_t(size);
    const unsigned pieces = n < ParallelFrom ? 1 : std::min(8u, Parallel::RangesFor(0, n, n, BytesPerPiece));
    Parallel::ForRanges(n, pieces, [&work](unsigned, int64_t begin, int64_t end) { work(size_t(begin), size_t(end)); });
}

} // namespace

// Without a fill value the bytes are left uninitialised, so the caller must write them before
// anything reads them.
TPixelMemory::TPixelMemory(size_t size, std::optional<uint8_t> fill) : FData(new uint8_t[size]), FSize(size)
{
    if (fill)
        Fill(*fill);
}

// Makes a separate block of the same size; Detach relies on this to part two bitmaps. The pieces
// do not overlap, so the threads need no lock.
TPixelMemory::TPixelMemory(const TPixelMemory& other) : FData(new uint8_t[other.FSize]), FSize(other.FSize)
{
    const uint8_t* from = other.data();
    uint8_t* to = data();
    SplitBytes(FSize, [from, to](size_t a, size_t b) { std::memcpy(to + a, from + a, b - a); });
}

void TPixelMemory::Fill(uint8_t value)
{
    uint8_t* to = data();
    SplitBytes(FSize, [to, value](size_t a, size_t b) { std::memset(to + a, value, b - a); });
}

int BitsOfFormat(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfDevice: return 32;
    // The depth of a custom format lies in its bit fields, so 0 here means "ask BitsPerPixel".
    case TPixelFormat::pfCustom: return 0;
    }
    return 0;
}

bool PictureSizeAllowed(int64_t width, int64_t height)
{
    // The sign tests come first because a negative side would turn huge in the unsigned product.
    // The size is counted at three bytes per pixel without row padding; a side of 0 passes.
    return width >= 0 && height >= 0 && width <= MaxPictureSide && height <= MaxPictureSide
        && uint64_t(width) * uint64_t(height) * 3 <= MaxPictureBytes;
}

// Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) /
// 32 * 4 = 16 bytes. The result 0 marks refused arguments, but is also the honest answer for width
// 0.
uint64_t RowBytesFor(int64_t width, int bits)
{
    if (width < 0 || bits <= 0 || width > (int64_t(1) << 40))
        return 0;
    return (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4;
}

TBitmap::TBitmap(int32_t width, int32_t height, TPixelFormat format, bool topDown)
{
    FFormat = format;
    FTopDown = topDown;
    // The fields must be set before Reallocate below, because BitsPerPixel takes a custom format's
    // depth from them.
    if (format == TPixelFormat::pfCustom)
        FBitFields = {32, BI_RGB, 0x00FF0000, 0x0000FF00, 0x000000FF};
    if (BitsOfFormat(format) != 0 && BitsOfFormat(format) <= 8 && format != TPixelFormat::pfDevice)
        FPalette = DefaultPalette(BitsOfFormat(format));
    Reallocate(width, height, BitsPerPixel());
}

int TBitmap::BitsPerPixel() const
{
    return FFormat == TPixelFormat::pfCustom ? FBitFields.BitCount : BitsOfFormat(FFormat);
}

// Gives the bitmap a new block and drops its hold on the old one; it carries no pixels over. The
// size checks come before the members change, so a refused size leaves dimensions and pixels as
// they were.
void TBitmap::Reallocate(int32_t width, int32_t height, int bits, bool zero)
{
    if (width < 0 || height < 0)
        RaiseError(Msg::InvalidBitmap);
    const uint64_t row = RowBytesFor(width, bits);
    // A row of 0 bytes is an error only when there are pixels to hold. With sides below 2^31 and
    // at most 32 bits per pixel the product fits in 64 bits.
    if ((width > 0 && row == 0) || row * uint64_t(height) > MaxPixelBytes)
        RaiseError(Msg::BitmapTooLarge);
    FWidth = width;
    FHeight = height;
    FRowBytes = size_t(row);
    FPixels = std::make_shared<TPixelMemory>(FRowBytes * size_t(FHeight), zero ? std::optional<uint8_t>(0) : std::nullopt);
}

// Skips clearing the pixels for a caller that is going to write all of them; until then their
// contents are undefined.
TBitmap TBitmap::ForWriting(int32_t width, int32_t height, TPixelFormat format, bool topDown)
{
    TBitmap b;
    b.FFormat = format;
    b.FTopDown = topDown;
    if (BitsOfFormat(format) != 0 && BitsOfFormat(format) <= 8 && format != TPixelFormat::pfDevice)
        b.FPalette = DefaultPalette(BitsOfFormat(format));
    b.Reallocate(width, height, b.BitsPerPixel(), false);
    // The padding is never written by a decoder but is saved with the rows.
    const size_t used = (size_t(width) * size_t(b.BitsPerPixel()) + 7) / 8;
    // For 5 pixels of 24 bits, used is 15 of 16 bytes, so one byte per row is cleared. When rows
    // have no padding the loop ends at once.
    for (int32_t y = 0; y < height && used < b.FRowBytes; ++y)
        std::memset(b.FPixels->data() + size_t(y) * b.FRowBytes + used, 0, b.FRowBytes - used);
    return b;
}

// Copy on write: a shared block is replaced by a copy of its own, and the other holders keep the
// old one. A sole owner keeps its block, so row pointers stay valid.
void TBitmap::Detach()
{
    if (FPixels && FPixels.use_count() > 1)
        FPixels = std::make_shared<TPixelMemory>(*FPixels);
}

const uint8_t* TBitmap::RowAddress(int32_t y) const
{
    if (y < 0 || y >= FHeight || !FPixels)
        RaiseError(Msg::ScanLineOutOfRange);
    // In a bottom-up bitmap of height 4, row 0 of the picture is row 3 in memory.
    const size_t memoryRow = FTopDown ? size_t(y) : size_t(FHeight - 1 - y);
    return FPixels->data() + memoryRow * FRowBytes;
}

uint8_t* TBitmap::ScanLine(int32_t y)
{
    RowAddress(y); // range check before any copy is made
    Detach();
    // The address is taken again because Detach may have moved the pixels to a new block. For the
    // same reason a pointer should be fetched anew after the bitmap has been copied.
    return const_cast<uint8_t*>(RowAddress(y));
}

const uint8_t* TBitmap::ScanLineRead(int32_t y) const { return RowAddress(y); }

// Sets raw bytes, padding included, not colours: in the packed formats one byte holds several
// palette indices.
void TBitmap::FillBytes(uint8_t value)
{
    if (!FPixels)
        return;
    Detach();
    FPixels->Fill(value);
}

// The pixels keep their indices, so they take on the new colours; GetColor reads an index past the
// end of the palette as 0.
void TBitmap::SetPalette(std::vector<TPaletteEntry> palette) { FPalette = std::move(palette); }

// Keeps the upper left part that both sizes share, in either storage order, because rows are
// matched by their number from the top.
void TBitmap::SetSize(int32_t width, int32_t height)
{
    if (width == FWidth && height == FHeight && FPixels)
        return;
    TBitmap old = *this;
    Reallocate(width, height, BitsPerPixel());
    const int32_t rows = std::min(old.FHeight, FHeight);
    const int32_t columns = std::min(old.FWidth, FWidth);
    // Writing without Detach is allowed here, since Reallocate has just made a block that no other
    // bitmap holds.
    for (int32_t y = 0; y < rows; ++y)
        CopyLeadingPixels(const_cast<uint8_t*>(RowAddress(y)), old.RowAddress(y), columns, BitsPerPixel());
}

void TBitmap::SetTopDown(bool topDown)
{
    if (topDown == FTopDown)
        return;
    TBitmap old = *this;
    // Must change before the loop: RowAddress then places rows in the new order, while the old
    // copy still finds them in the former one. The picture itself looks the same afterwards.
    FTopDown = topDown;
    FPixels = std::make_shared<TPixelMemory>(FRowBytes * size_t(FHeight), std::nullopt);
    for (int32_t y = 0; y < FHeight; ++y)
        std::memcpy(const_cast<uint8_t*>(RowAddress(y)), old.RowAddress(y), FRowBytes);
}

void TBitmap::SetCustomFormat(const TBitFields& fields)
{
    if (fields.BitCount != 16 && fields.BitCount != 32)
        RaiseError(Msg::UnsupportedBitmap);
    TBitmap old = *this;
    FFormat = TPixelFormat::pfCustom;
    FBitFields = fields;
    FPalette.clear();
    Reallocate(old.FWidth, old.FHeight, BitsPerPixel());
    // Pixels travel as eight-bit colours, so channels wider than eight bits lose their extra
    // precision.
    for (int32_t y = 0; y < FHeight; ++y)
        for (int32_t x = 0; x < FWidth; ++x)
            SetColor(x, y, old.GetColor(x, y));
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == FFormat)
        return;
    if (format == TPixelFormat::pfCustom) {
        // Without fields from the caller, custom means 32 bits with red in bits 16 to 23, green in
        // 8 to 15 and blue in 0 to 7.
        SetCustomFormat({32, BI_RGB, 0x00FF0000, 0x0000FF00, 0x000000FF});
        return;
    }
    // This copy also keeps the old palette, which GetColor needs in the loop below after FPalette
    // has changed.
    TBitmap old = *this;
    FFormat = format;
    const int bits = BitsOfFormat(format);
    if (bits <= 8 && format != TPixelFormat::pfDevice) {
        if (old.FPalette.empty() || BitsOfFormat(old.FFormat) != bits || old.FFormat == TPixelFormat::pfCustom)
            FPalette = DefaultPalette(bits);
    } else {
        FPalette.clear();
    }
    Reallocate(old.FWidth, old.FHeight, bits);
    for (int32_t y = 0; y < FHeight; ++y)
        for (int32_t x = 0; x < FWidth; ++x)
            SetColor(x, y, old.GetColor(x, y));
}

// Only y is checked; x must lie in 0 to Width() - 1.
TColor TBitmap::GetColor(int32_t x, int32_t y) const
{
    const uint8_t* row = RowAddress(y);
    auto entry = [this](uint32_t i) -> TColor { return i < FPalette.size() ? EntryValue(FPalette[i]) : 0; };
    auto rgb = [](const uint8_t* p) -> TColor { return RGB(p[2], p[1], p[0]); };
    switch (FFormat) {
    // The leftmost pixel is the highest bit: x = 10 is in byte 1, at bit 7 - 2 = 5.
    case TPixelFormat::pf1bit: return entry((row[x >> 3] >> (7 - (x & 7))) & 1);
    case TPixelFormat::pf4bit: return entry((x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4);
    case TPixelFormat::pf8bit: return entry(row[x]);
    case TPixelFormat::pf15bit: return Color555(uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8);
    case TPixelFormat::pf16bit: return Color565(uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8);
    case TPixelFormat::pf24bit: return rgb(row + 3 * x);
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfDevice: return rgb(row + 4 * x);
    case TPixelFormat::pfCustom: break;
    }
    uint32_t word;
    if (FBitFields.BitCount == 16) {
        word = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
    } else {
        const uint8_t* p = row + 4 * x;
        // Built byte by byte, lowest first, so the result depends on neither the processor's byte
        // order nor alignment.
        word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    switch (KindOf(FBitFields)) {
    case TCustomKind::As15: return Color555(word);
    case TCustomKind::As16: return Color565(word);
    case TCustomKind::As32: return RGB((word >> 16) & 255, (word >> 8) & 255, word & 255);
    case TCustomKind::Masks: break;
    }
    return RGB(ReadChannel(word, ChannelOf(FBitFields.RedMask)), ReadChannel(word, ChannelOf(FBitFields.GreenMask)),
        ReadChannel(word, ChannelOf(FBitFields.BlueMask)));
}

void TBitmap::SetColor(int32_t x, int32_t y, TColor c)
{
    // Checks the row before Detach, so that a bad y costs no copy of the pixels.
    RowAddress(y);
    Detach();
    uint8_t* row = const_cast<uint8_t*>(RowAddress(y));
    // Only the entries that the depth can address take part.
    auto index = [this, c]() {
        // In a 4-bit bitmap with 256 palette entries, a match at index 200 would be cut to 200 &
        // 15 = 8, a different colour.
        const size_t usable = std::min(FPalette.size(), size_t(1) << BitsOfFormat(FFormat));
        return NearestPaletteIndex(FPalette.data(), usable, c);
    };
    auto put16 = [row, x](uint32_t w) {
        row[2 * x] = uint8_t(w);
        row[2 * x + 1] = uint8_t(w >> 8);
    };
    switch (FFormat) {
    case TPixelFormat::pf1bit: {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = index() != 0 ? row[x >> 3] | bit : row[x >> 3] & ~bit;
        return;
    }
    case TPixelFormat::pf4bit: {
        const uint8_t i = uint8_t(index() & 15);
        uint8_t& b = row[x >> 1];
        // Two pixels share the byte, the even x in the high half, so the neighbour's half is put
        // back unchanged.
        b = (x & 1) ? uint8_t((b & 0xF0) | i) : uint8_t((b & 0x0F) | i << 4);
        return;
    }
    case TPixelFormat::pf8bit: row[x] = uint8_t(index()); return;
    case TPixelFormat::pf15bit: put16(Word555(c)); return;
    case TPixelFormat::pf16bit: put16(Word565(c)); return;
    case TPixelFormat::pf24bit:
        row[3 * x] = BlueOf(c);
        row[3 * x + 1] = GreenOf(c);
        row[3 * x + 2] = RedOf(c);
        return;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfDevice:
        row[4 * x] = BlueOf(c);
        row[4 * x + 1] = GreenOf(c);
        row[4 * x + 2] = RedOf(c);
        row[4 * x + 3] = 0;
        return;
    case TPixelFormat::pfCustom: break;
    }
    uint32_t word = 0;
    switch (KindOf(FBitFields)) {
    case TCustomKind::As15: word = Word555(c); break;
    case TCustomKind::As16: word = Word565(c); break;
    case TCustomKind::As32: word = uint32_t(RedOf(c)) << 16 | uint32_t(GreenOf(c)) << 8 | BlueOf(c); break;
    case TCustomKind::Masks:
        // Bits that belong to none of the three masks are written as 0.
        word = WriteChannel(RedOf(c), ChannelOf(FBitFields.RedMask)) | WriteChannel(GreenOf(c), ChannelOf(FBitFields.GreenMask))
            | WriteChannel(BlueOf(c), ChannelOf(FBitFields.BlueMask));
        break;
    }
    if (FBitFields.BitCount == 16) {
        put16(word);
    } else {
        uint8_t* p = row + 4 * x;
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(word >> (8 * i));
    }
}

TBitmap ConvertTo24(const TBitmap& source)
{
    if (source.PixelFormat() == TPixelFormat::pf24bit)
        return source;
    TBitmap out(source.Width(), source.Height(), TPixelFormat::pf24bit);
    for (int32_t y = 0; y < source.Height(); ++y) {
        // Fetched once per row, so the range check and Detach are not repeated for each pixel as
        // SetColor would do.
        uint8_t* row = out.ScanLine(y);
        for (int32_t x = 0; x < source.Width(); ++x) {
            const TColor c = source.GetColor(x, y);
            row[3 * x] = BlueOf(c);
            row[3 * x + 1] = GreenOf(c);
            row[3 * x + 2] = RedOf(c);
        }
    }
    return out;
}
