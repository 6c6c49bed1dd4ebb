#pragma once
// Bitmaps in the manner of Windows device-independent bitmaps: rows padded
// to four bytes, stored bottom-up unless made top-down, with a palette for
// the depths up to 8 bits. Copies share their pixel memory until one of them
// is asked for a writable row; then it takes a copy of its own.

#include "UColor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// What a custom format stores: the header's bit count and compression and
// the three bit-field masks, in the order red, green, blue.
struct TBitFields {
    uint16_t BitCount = 0;
    uint32_t Compression = 0; // 0 BI_RGB, 3 BI_BITFIELDS
    uint32_t RedMask = 0;
    uint32_t GreenMask = 0;
    uint32_t BlueMask = 0;
    friend bool operator==(const TBitFields&, const TBitFields&) = default;
};

inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t BI_RLE8 = 1;
inline constexpr uint32_t BI_RLE4 = 2;
inline constexpr uint32_t BI_BITFIELDS = 3;

// The largest picture a chart file may hold. The largest chart users hold is
// an A3 sheet at 600 dpi, 9921 x 7016 (199 MiB at 24 bits); the bounds leave
// room above it: each side at most 65,535 pixels, and the pixels, held at 24
// bits, within 256 MiB. Every reader checks them from the header, before any
// pixel memory is taken, so that what the chart road keeps per pixel, row and
// column stays within a small multiple of that.
inline constexpr int64_t MaxPictureSide = 65535;
inline constexpr uint64_t MaxPictureBytes = uint64_t(256) << 20;
bool PictureSizeAllowed(int64_t width, int64_t height);
// The size a file's header declares, before any pixel is read.
struct TPictureSize {
    int64_t Width = 0;
    int64_t Height = 0;
};
// A chart file larger than this is refused while it is read: it holds more
// than any picture within the bounds needs (a 32-bit bitmap at the bound
// takes 342 MiB, a PNG of 8-bit RGBA stored without compression as much).
inline constexpr uint64_t MaxChartFileBytes = uint64_t(512) << 20;

// Bound on the pixel memory of one bitmap: a picture within the bounds above
// held at 32 bits, with its row padding. Larger sizes are refused with
// Msg::BitmapTooLarge before anything is allocated.
inline constexpr uint64_t MaxPixelBytes = uint64_t(384) << 20;

// Pixel memory of one bitmap. Large blocks are filled and copied on several
// threads: fresh memory costs mostly page faults, which spread well.
class TPixelMemory {
public:
    // Every byte set to `fill`, or left as the system gives it for nullopt.
    TPixelMemory(size_t size, std::optional<uint8_t> fill);
    TPixelMemory(const TPixelMemory& other);
    TPixelMemory& operator=(const TPixelMemory&) = delete;
    uint8_t* data() { return FData.get(); }
    const uint8_t* data() const { return FData.get(); }
    size_t size() const { return FSize; }
    void Fill(uint8_t value);

private:
    std::unique_ptr<uint8_t[]> FData;
    size_t FSize = 0;
};

class TBitmap {
public:
    TBitmap() = default; // 0 x 0, device-dependent, bottom-up
    TBitmap(int32_t width, int32_t height, TPixelFormat format, bool topDown = false);
    // For decoders that write every pixel: only the row padding is zeroed.
    static TBitmap ForWriting(int32_t width, int32_t height, TPixelFormat format, bool topDown = false);

    // Copies share the pixels (see above).
    TBitmap(const TBitmap&) = default;
    TBitmap& operator=(const TBitmap&) = default;
    TBitmap(TBitmap&&) noexcept = default;
    TBitmap& operator=(TBitmap&&) noexcept = default;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    TPixelFormat PixelFormat() const { return FFormat; }
    bool TopDown() const { return FTopDown; }

    // Bits per stored pixel: 1, 4, 8, 16 (15 and 16 bits), 24, 32; a custom
    // format gives its bit count; a device-dependent bitmap stores 32 bits.
    int BitsPerPixel() const;
    // Bytes of one stored row, padded to a multiple of four.
    size_t RowBytes() const { return FRowBytes; }
    size_t PixelBytes() const { return FRowBytes * size_t(FHeight); }

    // Changing the format converts the pixels through their colour values
    // (palette targets take the nearest entry). pfCustom takes its fields
    // from SetCustomFormat.
    void SetPixelFormat(TPixelFormat format);
    void SetCustomFormat(const TBitFields& fields);
    const TBitFields& BitFields() const { return FBitFields; }

    // New size; the part that old and new share keeps its pixels, new ones are 0.
    void SetSize(int32_t width, int32_t height);
    // Only changes how rows are laid out in memory; the picture stays.
    void SetTopDown(bool topDown);

    // The bitmap's palette; may hold fewer entries than 2^bits.
    const std::vector<TPaletteEntry>& Palette() const { return FPalette; }
    void SetPalette(std::vector<TPaletteEntry> palette);

    // Row y, row 0 the top of the picture. ScanLine gives the bitmap pixel
    // memory of its own first; both raise Msg::ScanLineOutOfRange outside
    // 0..Height-1.
    uint8_t* ScanLine(int32_t y);
    const uint8_t* ScanLineRead(int32_t y) const;

    // The colour value of a pixel, as the depth's colour rules read it, and
    // the write of a colour value; no bounds check. Slow path for conversions.
    TColor GetColor(int32_t x, int32_t y) const;
    void SetColor(int32_t x, int32_t y, TColor c);

    bool SharesPixelsWith(const TBitmap& other) const { return FPixels && FPixels == other.FPixels; }
    // Fills every byte of the pixel memory.
    void FillBytes(uint8_t value);

private:
    void Reallocate(int32_t width, int32_t height, int bits, bool zero = true);
    void Detach();
    const uint8_t* RowAddress(int32_t y) const;

    int32_t FWidth = 0;
    int32_t FHeight = 0;
    TPixelFormat FFormat = TPixelFormat::pfDevice;
    bool FTopDown = false;
    size_t FRowBytes = 0;
    TBitFields FBitFields;
    std::vector<TPaletteEntry> FPalette;
    std::shared_ptr<TPixelMemory> FPixels;
};

// Storage bits of a format (custom formats give 0: their bit count decides).
int BitsOfFormat(TPixelFormat format);
// Bytes of a row of `width` pixels at `bits`, padded to four; 0 on overflow.
uint64_t RowBytesFor(int64_t width, int bits);

// A 24-bit copy whose colours are those that the pixel rules read.
TBitmap ConvertTo24(const TBitmap& source);
