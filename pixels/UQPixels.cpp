#include "UQPixels.h"

#include "UErrors.h"
#include "UStrings.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// Stands in for the system palette object: the entries the bitmap's own
// palette defines. Entries of the table beyond those (zero, or what an
// earlier Attach left there) are never chosen by the nearest search.
struct TQuickPixels::TPaletteObject {
    std::array<TPaletteEntry, 256> Entries{};
    size_t Count = 0;
};

// The fourteen routines of the seven depths. A colour value is $00BBGGRR;
// in memory the whole-byte depths hold blue first, the packed depths hold
// their leftmost pixel in the high bits of a byte, and the 15- and 16-bit
// words are little-endian.
struct TDepthRoutines {
    static uint8_t* Row(TQuickPixels& q, int32_t y) { return q.FFirstRow + ptrdiff_t(y) * q.FRowStride; }

    static uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
    static void PutWord(uint8_t* p, uint16_t w)
    {
        p[0] = uint8_t(w);
        p[1] = uint8_t(w >> 8);
    }

    static TColor Get1(TQuickPixels& q, int32_t x, int32_t y)
    {
        return q.PaletteColor((Row(q, y)[x >> 3] >> (7 - (x & 7))) & 1);
    }
    static void Set1(TQuickPixels& q, int32_t x, int32_t y, TColor c)
    {
        uint8_t& b = Row(q, y)[x >> 3];
        const uint8_t bit = uint8_t(0x80u >> (x & 7));
        b = q.NearestIndex(c) != 0 ? uint8_t(b | bit) : uint8_t(b & ~bit);
    }

    static TColor Get4(TQuickPixels& q, int32_t x, int32_t y)
    {
        const uint8_t b = Row(q, y)[x >> 1];
        return q.PaletteColor((x & 1) ? b & 15u : uint32_t(b) >> 4);
    }
    static void Set4(TQuickPixels& q, int32_t x, int32_t y, TColor c)
    {
        uint8_t& b = Row(q, y)[x >> 1];
        const uint32_t i = q.NearestIndex(c) & 15u;
        b = (x & 1) ? uint8_t((b & 0xF0u) | i) : uint8_t((b & 0x0Fu) | i << 4);
    }

    static TColor Get8(TQuickPixels& q, int32_t x, int32_t y) { return q.PaletteColor(Row(q, y)[x]); }
    static void Set8(TQuickPixels& q, int32_t x, int32_t y, TColor c) { Row(q, y)[x] = uint8_t(q.NearestIndex(c)); }

    static uint8_t* WordAt(TQuickPixels& q, int32_t x, int32_t y) { return Row(q, y) + 2 * ptrdiff_t(x); }
    static TColor Get15(TQuickPixels& q, int32_t x, int32_t y) { return Color555(Word(WordAt(q, x, y))); }
    static void Set15(TQuickPixels& q, int32_t x, int32_t y, TColor c) { PutWord(WordAt(q, x, y), Word555(c)); }
    static TColor Get16(TQuickPixels& q, int32_t x, int32_t y) { return Color565(Word(WordAt(q, x, y))); }
    static void Set16(TQuickPixels& q, int32_t x, int32_t y, TColor c) { PutWord(WordAt(q, x, y), Word565(c)); }

    static TColor Get24(TQuickPixels& q, int32_t x, int32_t y)
    {
        const uint8_t* p = Row(q, y) + 3 * ptrdiff_t(x);
        return RGB(p[2], p[1], p[0]);
    }
    static void Set24(TQuickPixels& q, int32_t x, int32_t y, TColor c)
    {
        uint8_t* p = Row(q, y) + 3 * ptrdiff_t(x);
        p[0] = BlueOf(c);
        p[1] = GreenOf(c);
        p[2] = RedOf(c);
    }

    // The fourth byte is neither read nor kept.
    static TColor Get32(TQuickPixels& q, int32_t x, int32_t y)
    {
        const uint8_t* p = Row(q, y) + 4 * ptrdiff_t(x);
        return RGB(p[2], p[1], p[0]);
    }
    static void Set32(TQuickPixels& q, int32_t x, int32_t y, TColor c)
    {
        uint8_t* p = Row(q, y) + 4 * ptrdiff_t(x);
        p[0] = BlueOf(c);
        p[1] = GreenOf(c);
        p[2] = RedOf(c);
        p[3] = 0;
    }

    static void Use(TQuickPixels& q, TGetPixelProc get, TSetPixelProc set)
    {
        q.FGetPixel = get;
        q.FSetPixel = set;
    }

    static void Bind(TQuickPixels& q, int32_t depth)
    {
        switch (depth) {
        case 1: Use(q, Get1, Set1); break;
        case 4: Use(q, Get4, Set4); break;
        case 8: Use(q, Get8, Set8); break;
        case 15: Use(q, Get15, Set15); break;
        case 16: Use(q, Get16, Set16); break;
        case 24: Use(q, Get24, Set24); break;
        case 32: Use(q, Get32, Set32); break;
        default: break;
        }
    }
};

namespace {

// A custom format is read by the header's bit count and compression, and
// for bit fields by one mask: the green one tells 5-6-5 from 5-5-5, the red
// one tells the usual 8-8-8 layout of 32 bits.
int32_t CustomDepth(const TBitFields& f)
{
    if (f.BitCount == 16 && f.Compression == BI_RGB)
        return 15;
    if (f.BitCount == 16 && f.Compression == BI_BITFIELDS && f.GreenMask == 0x07E0)
        return 16;
    if (f.BitCount == 16 && f.Compression == BI_BITFIELDS && f.GreenMask == 0x03E0)
        return 15;
    if (f.BitCount == 32 && f.Compression == BI_RGB)
        return 32;
    if (f.BitCount == 32 && f.Compression == BI_BITFIELDS && f.RedMask == 0x00FF0000)
        return 32;
    return 0;
}

// 0: no depth for this format.
int32_t DepthOf(const TBitmap& bitmap)
{
    switch (bitmap.PixelFormat()) {
    case TPixelFormat::pfDevice: return 0;
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf15bit: return 15;
    case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit: return 32;
    case TPixelFormat::pfCustom: return CustomDepth(bitmap.BitFields());
    }
    return 0;
}

// The source line the message names has always been 146; it is part of the
// text users see.
[[noreturn]] void RaiseFormatNotSupported()
{
    RaiseError(FormatText(Msg::AssertionPattern, {Msg::BitmapFormatNotSupported, "UQPIXELS", "146"}));
}

// No colour value equals it (their top byte is 0), so the first write after
// an Attach always searches.
constexpr TColor NoCachedColor = 0x07FFFFFF;

} // namespace

TQuickPixels::TQuickPixels() = default;
TQuickPixels::~TQuickPixels() = default;

void TQuickPixels::Attach(TBitmap& bitmap)
{
    FBitsPerPixel = 0;
    FGetPixel = nullptr;
    FSetPixel = nullptr;
    FBitmap = &bitmap;
    FWidth = bitmap.Width();
    FHeight = bitmap.Height();

    const int32_t depth = DepthOf(bitmap);
    if (depth == 0)
        RaiseFormatNotSupported();

    FPaletteHandle.reset();
    if (depth <= 8)
        MakePalette(bitmap, depth);

    // Asking for a writable row gives the bitmap pixels of its own, so that
    // writes through the accessor show in no bitmap that shared them.
    FFirstRow = bitmap.ScanLine(0);
    FRowStride = int32_t(bitmap.ScanLine(1) - FFirstRow);

    // Only now, with both rows known, is the accessor attached.
    FBitsPerPixel = depth;
    TDepthRoutines::Bind(*this, depth);
}

void TQuickPixels::MakePalette(const TBitmap& bitmap, int32_t depth)
{
    const size_t count = size_t(1) << depth;
    const std::vector<TPaletteEntry>& source = bitmap.Palette();
    const size_t defined = std::min(source.size(), count);
    FPaletteTable.Version = 0x0300;
    FPaletteTable.NumEntries = uint16_t(count);
    std::copy_n(source.begin(), defined, FPaletteTable.Entries.begin());

    FPaletteHandle = std::make_unique<TPaletteObject>();
    std::copy_n(FPaletteTable.Entries.begin(), defined, FPaletteHandle->Entries.begin());
    FPaletteHandle->Count = defined;
    FLastColor = NoCachedColor;
}

uint32_t TQuickPixels::NearestIndex(TColor c)
{
    if (c == FLastColor)
        return FLastIndex;
    FLastColor = c;
    FLastIndex = NearestPaletteIndex(FPaletteHandle->Entries.data(), FPaletteHandle->Count, c);
    ++FPaletteSearches;
    return FLastIndex;
}
