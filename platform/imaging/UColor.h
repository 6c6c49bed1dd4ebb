#pragma once
// Colour values and the conversions between them and stored pixels.
//
// A colour value is $00BBGGRR: red in the low byte, blue in the third. A
// 24-bit pixel in memory is the other way round: blue, green, red bytes.

#include <cstddef>
#include <cstdint>

using TColor = uint32_t;

inline constexpr TColor clBlack = 0;
inline constexpr TColor clRed = 255;
inline constexpr TColor clGreen = 32768;      // red 0, green 128, blue 0
inline constexpr TColor clBlue = 16711680;
inline constexpr TColor clWhite = 16777215;
inline constexpr TColor clLightGrey = 15790320; // 240, 240, 240
// What a canvas read outside its bitmap gives: no colour value has a top byte.
inline constexpr TColor clNone = 0xFFFFFFFFu;

inline constexpr uint8_t RedOf(TColor c) { return uint8_t(c & 0xFF); }
inline constexpr uint8_t GreenOf(TColor c) { return uint8_t((c >> 8) & 0xFF); }
inline constexpr uint8_t BlueOf(TColor c) { return uint8_t((c >> 16) & 0xFF); }
inline constexpr TColor RGB(uint32_t r, uint32_t g, uint32_t b) { return r + 256u * g + 65536u * b; }

// A logical palette entry, in the byte order of a Windows PALETTEENTRY.
struct TPaletteEntry {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    uint8_t Flags = 0;
    friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

// The 32-bit value of an entry's four bytes; with Flags 0 its colour value.
inline constexpr TColor EntryValue(const TPaletteEntry& e)
{
    return TColor(e.Red) | TColor(e.Green) << 8 | TColor(e.Blue) << 16 | TColor(e.Flags) << 24;
}

// Five-bit channel to eight bits: 8v + v div 4 (0 -> 0, 31 -> 255).
inline constexpr uint32_t Expand5(uint32_t v) { return v * 541052u >> 16; }
// Six-bit green of a 5-6-5 word to eight bits: 62 and 63 both give 255.
inline constexpr uint32_t Expand6(uint32_t v) { return v == 63 ? 255u : v * 135263u >> 15; }

inline constexpr TColor Color555(uint32_t w)
{
    return Expand5((w >> 10) & 31) | Expand5((w >> 5) & 31) << 8 | Expand5(w & 31) << 16;
}
inline constexpr TColor Color565(uint32_t w)
{
    return Expand5((w >> 11) & 31) | Expand6((w >> 5) & 63) << 8 | Expand5(w & 31) << 16;
}
inline constexpr uint16_t Word555(TColor c)
{
    return uint16_t(1024u * (RedOf(c) / 8u) + 32u * (GreenOf(c) / 8u) + BlueOf(c) / 8u);
}
inline constexpr uint16_t Word565(TColor c)
{
    return uint16_t(2048u * (RedOf(c) / 8u) + 32u * (GreenOf(c) / 4u) + BlueOf(c) / 8u);
}

// The entry nearest to c by squared RGB distance; the lowest index wins a
// tie. Only the first `count` entries take part; count 0 gives 0.
uint32_t NearestPaletteIndex(const TPaletteEntry* entries, size_t count, TColor c);
