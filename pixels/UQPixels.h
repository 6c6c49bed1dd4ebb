#pragma once
// Direct pixel access to a bitmap of any common depth, in colour values.
// Attach picks the two routines of the bitmap's depth once; every pixel call
// is then one indirect call on the bitmap's memory, with no depth test, no
// bounds check and no allocation. Coordinates are the caller's duty.

#include "UBitmap.h"
#include "UColor.h"

#include <array>
#include <cstdint>
#include <memory>

class TQuickPixels;
using TGetPixelProc = TColor (*)(TQuickPixels& self, int32_t x, int32_t y);
using TSetPixelProc = void (*)(TQuickPixels& self, int32_t x, int32_t y, TColor c);

// A logical palette: version, entry count and room for 256 entries.
struct TLogPalette {
    uint16_t Version = 0;
    uint16_t NumEntries = 0;
    std::array<TPaletteEntry, 256> Entries{};
};

class TQuickPixels {
public:
    TQuickPixels(); // not attached: every field zero, no palette object
    ~TQuickPixels();
    TQuickPixels(const TQuickPixels&) = delete;
    TQuickPixels& operator=(const TQuickPixels&) = delete;

    // Raises "Bitmap format is not supported (UQPIXELS, line 146)" for a
    // format with no depth (the palette object and the row addresses of the
    // previous Attach are then left alone) and Msg::ScanLineOutOfRange for a
    // bitmap of fewer than two rows. Either way BitsPerPixel is 0 and both
    // routines are empty afterwards: the accessor is not attached.
    void Attach(TBitmap& bitmap);

    TColor GetPixel(int32_t x, int32_t y) { return FGetPixel(*this, x, y); }
    void SetPixel(int32_t x, int32_t y, TColor c) { FSetPixel(*this, x, y, c); }

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    int32_t BitsPerPixel() const { return FBitsPerPixel; }
    uint8_t* FirstRow() const { return FFirstRow; }
    int32_t RowStride() const { return FRowStride; }
    const TLogPalette& PaletteTable() const { return FPaletteTable; }
    bool HasPaletteObject() const { return FPaletteHandle != nullptr; }
    uint32_t LastIndex() const { return FLastIndex; }
    TColor LastColor() const { return FLastColor; }
    bool Attached() const { return FBitsPerPixel != 0; }
    // How many nearest-palette searches the cache did not spare.
    uint64_t PaletteSearches() const { return FPaletteSearches; }

    // What GetPixel gives for a pixel holding palette index i (0..255): the
    // entry's four bytes, flags in the top byte.
    TColor PaletteColor(uint32_t i) const { return EntryValue(FPaletteTable.Entries[i & 255]); }
    // The index SetPixel stores for c at a palette depth, through the
    // one-entry cache. Only while attached to a palette depth.
    uint32_t NearestIndex(TColor c);

private:
    struct TPaletteObject;
    friend struct TDepthRoutines;

    void MakePalette(const TBitmap& bitmap, int32_t depth);

    TBitmap* FBitmap = nullptr;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FBitsPerPixel = 0;
    uint8_t* FFirstRow = nullptr;
    int32_t FRowStride = 0;
    TLogPalette FPaletteTable;
    std::unique_ptr<TPaletteObject> FPaletteHandle;
    uint32_t FLastIndex = 0;
    TColor FLastColor = 0;
    TSetPixelProc FSetPixel = nullptr;
    TGetPixelProc FGetPixel = nullptr;
    uint64_t FPaletteSearches = 0;
};
