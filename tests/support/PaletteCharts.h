#pragma once
// Charts stored with a palette, each to be compared with its 24-bit twin
// (ConvertTo24: the same colour at every pixel).

#include "UBitmap.h"
#include "UColor.h"

#include <string>
#include <vector>

struct TChartInks {
    TColor Paper;
    TColor Grid;
    TColor Label;
    TColor Trace;
};

// Paper with a grid every 7 columns and 9 rows, label blocks along the top
// and two wavy traces two pixels thick, at an awkward size.
inline TBitmap InkedChart(TPixelFormat format, std::vector<TPaletteEntry> palette, const TChartInks& inks)
{
    TBitmap b(61, 40, format);
    b.SetPalette(std::move(palette));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            TColor c = x % 7 == 0 || y % 9 == 0 ? inks.Grid : inks.Paper;
            if (y >= 2 && y < 6 && x % 12 >= 3 && x % 12 < 8)
                c = inks.Label;
            const int first = 12 + x % 5, second = 27 + (x / 3) % 4;
            if (y == first || y == first + 1 || y == second || y == second + 1)
                c = inks.Trace;
            b.SetColor(x, y, c);
        }
    return b;
}

inline TPaletteEntry Entry(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 0}; }

// The 16 colours of the VGA palette, as a 4-bit chart stores them.
inline std::vector<TPaletteEntry> VgaPalette()
{
    return {Entry(0, 0, 0), Entry(128, 0, 0), Entry(0, 128, 0), Entry(128, 128, 0), Entry(0, 0, 128), Entry(128, 0, 128),
        Entry(0, 128, 128), Entry(192, 192, 192), Entry(128, 128, 128), Entry(255, 0, 0), Entry(0, 255, 0),
        Entry(255, 255, 0), Entry(0, 0, 255), Entry(255, 0, 255), Entry(0, 255, 255), Entry(255, 255, 255)};
}

inline std::vector<TPaletteEntry> GreyPalette()
{
    std::vector<TPaletteEntry> p;
    for (int i = 0; i < 256; ++i)
        p.push_back(Entry(uint8_t(i), uint8_t(i), uint8_t(i)));
    return p;
}

struct TPaletteChart {
    std::string Name;
    TBitmap Chart;
    std::vector<TColor> Classes; // the seeds of the cluster buttons to press
};

// An 8-bit chart whose darkest entry is (30, 30, 30), not pure black; a
// 4-bit chart in the VGA colours; a greyscale chart clustered to black and
// red, so that its light pixels take the red class.
inline std::vector<TPaletteChart> PaletteCharts()
{
    const TChartInks dim{RGB(250, 250, 245), RGB(230, 60, 60), RGB(40, 40, 200), RGB(30, 30, 30)};
    const TChartInks vga{RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 0)};
    const TChartInks grey{RGB(245, 245, 245), RGB(170, 170, 170), RGB(110, 110, 110), RGB(20, 20, 20)};
    return {
        {"8-bit without pure black",
            InkedChart(TPixelFormat::pf8bit, {Entry(30, 30, 30), Entry(250, 250, 245), Entry(230, 60, 60), Entry(40, 40, 200)}, dim),
            {clBlack, clRed, clWhite, clBlue}},
        {"4-bit in the VGA colours", InkedChart(TPixelFormat::pf4bit, VgaPalette(), vga), {clBlack, clRed, clWhite, clBlue}},
        {"8-bit grey", InkedChart(TPixelFormat::pf8bit, GreyPalette(), grey), {clBlack, clRed}},
    };
}
