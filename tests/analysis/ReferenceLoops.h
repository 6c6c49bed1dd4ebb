/*
 * Pixels are matched to the nearest of a few colour clusters, repainted in seed colours, thinned
 * to at most one black pixel per column of a band, and read back as tab-separated numbers.
 * ClustersOf makes the list that Run refines in place and Render paints from. Filter then works on
 * the picture Render left in the image control and returns the bands, which Digitize needs along
 * with the thinned picture.
 */
#pragma once
// Plain, pixel-by-pixel versions of the clustering, thinning and digitizing
// loops, written for clarity and not speed. The module's own loops must give
// exactly their results.

#include "UCanvas.h"
#include "UImage.h"
#include "UNumText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace Reference {

// The seed stays fixed and is the colour painted; the centre moves during Run and decides which
// pixels belong. Member order matters, because ClustersOf and Run fill the first six by position
// and leave the rest to their defaults.
struct TCluster {
    uint8_t SeedB, SeedG, SeedR;
    int CentreB, CentreG, CentreR;
    int32_t PixelCount = 0;
    double SumR = 0, SumG = 0, SumB = 0;
    bool Visible = true;
};

inline std::vector<TCluster> ClustersOf(const std::vector<TColor>& seeds)
{
    std::vector<TCluster> c;
    for (TColor s : seeds)
        c.push_back({BlueOf(s), GreenOf(s), RedOf(s), BlueOf(s), GreenOf(s), RedOf(s)});
    return c;
}

inline int Nearest(const std::vector<TCluster>& c, int b, int g, int r)
{
    // Byte colours differ by at most 3 * 255 = 765, so this start value rejects no pixel and -1
    // comes back just for an empty list.
    double best = 250000.0;
    int result = -1;
    for (size_t i = 0; i < c.size(); ++i) {
        const double d = std::abs(c[i].CentreR - r) + std::abs(c[i].CentreG - g) + std::abs(c[i].CentreB - b);
        // On a tie the later cluster wins: with centres differing only in blue, 0 and 10, a pixel
        // of blue 5 goes to the second.
        if (d <= best) {
            best = d;
            result = int(i);
        }
    }
    return result;
}

inline int RoundMean(double sum, int32_t count)
{
    // In the default rounding mode halves go to the even number: 5 / 2 gives 2, 7 / 2 gives 4. The
    // count must not be zero.
    return int(std::nearbyintl(static_cast<long double>(sum) / static_cast<long double>(count)));
}

// Three passes over a 24-bit image.
inline void Run(std::vector<TCluster>& c, const TBitmap& work)
{
    for (int pass = 0; pass < 3; ++pass) {
        // Clears counts and sums but carries the centres into the next pass, so the final
        // PixelCount is that of the third pass alone. Visible also returns to true.
        for (auto& k : c)
            k = {k.SeedB, k.SeedG, k.SeedR, k.CentreB, k.CentreG, k.CentreR};
        for (int32_t y = 0; y < work.Height(); ++y) {
            const uint8_t* row = work.ScanLineRead(y);
            for (int32_t x = 0; x < work.Width(); ++x) {
                const uint8_t* p = row + 3 * x;
                const int i = Nearest(c, p[0], p[1], p[2]);
                if (i < 0)
                    continue;
                ++c[size_t(i)].PixelCount;
                c[size_t(i)].SumB += p[0];
                c[size_t(i)].SumG += p[1];
                c[size_t(i)].SumR += p[2];
            }
        }
        // A cluster that won no pixels keeps its centre, which also avoids a division by zero.
        for (auto& k : c)
            if (k.PixelCount != 0) {
                k.CentreR = RoundMean(k.SumR, k.PixelCount);
                k.CentreG = RoundMean(k.SumG, k.PixelCount);
                k.CentreB = RoundMean(k.SumB, k.PixelCount);
            }
    }
}

inline void Render(const std::vector<TCluster>& c, const TBitmap& work, TImageControl& image)
{
    // Nearest would return -1 here, which is no valid index.
    if (c.empty())
        return;
    TBitmap copy = work;
    for (int32_t y = 0; y < copy.Height(); ++y)
        for (int32_t x = 0; x < copy.Width(); ++x) {
            uint8_t* p = copy.ScanLine(y) + 3 * x;
            const TCluster& k = c[size_t(Nearest(c, p[0], p[1], p[2]))];
            p[0] = k.Visible ? k.SeedB : 240;
            p[1] = k.Visible ? k.SeedG : 240;
            p[2] = k.Visible ? k.SeedR : 240;
        }
    image.Canvas().Draw(0, 0, copy);
    image.Repaint();
}

using TBands = std::vector<std::pair<int32_t, int32_t>>;

// Finds runs of rows holding at least one pure black pixel, both ends inclusive. In a 10-row
// bitmap with black in rows 3 to 5 and 8 to 9, the result is {3, 5} and {8, 9}.
inline TBands Detect(const TBitmap& b)
{
    TBands bands;
    bool inside = false;
    for (int32_t y = 0; y < b.Height(); ++y) {
        bool inked = false;
        const uint8_t* row = b.ScanLineRead(y);
        for (int32_t x = 0; x < b.Width(); ++x)
            if (row[3 * x] == 0 && row[3 * x + 1] == 0 && row[3 * x + 2] == 0)
                inked = true;
        if (!inside && inked) {
            // The last row stands as the bottom unless a blank row later closes the band.
            bands.push_back({y, b.Height() - 1});
            inside = true;
        } else if (inside && !inked) {
            bands.back().second = y - 1;
            inside = false;
        }
    }
    return bands;
}

// Column by column through the canvas.
inline TBands Filter(TBitmap& work, TImageControl& image)
{
    TCanvas canvas(work);
    if (image.Picture())
        canvas.Draw(0, 0, *image.Picture());
    const TBands bands = Detect(work);
    image.Canvas().Draw(0, 0, work);
    for (const auto& [top, bottom] : bands) {
        canvas.PenColor = clWhite;
        for (int32_t x = 0; x < work.Width(); ++x) {
            int32_t first = 0, last = 0;
            for (int32_t y = top; y <= bottom; ++y)
                if (canvas.GetPixel(x, y) == 0) {
                    last = y;
                    if (first == 0)
                        first = y;
                }
            canvas.MoveTo(x, top);
            // LineTo leaves out its end point, so it must aim one row past the band to whiten the
            // bottom row too.
            canvas.LineTo(x, bottom + 1);
            if (first > 0 || last > 0)
                canvas.SetPixel(x, (first + last) / 2, clBlack);
        }
    }
    image.Canvas().Draw(0, 0, work);
    return bands;
}

inline std::vector<std::string> Digitize(TImageControl& image, const TBands& bands)
{
    TCanvas canvas = image.Canvas();
    const int32_t w = canvas.Bitmap().Width();
    std::vector<std::vector<double>> table(bands.size(), std::vector<double>(size_t(w)));
    // Both start at the opposite extreme so that found rows narrow them. They span all bands
    // together, giving every curve one common scale.
    int32_t min = canvas.Bitmap().Height(), max = 0;
    for (size_t b = 0; b < bands.size(); ++b)
        for (int32_t x = 0; x < w; ++x) {
            // -1 marks a column without black. Scaled values lie between 0 and 1, so the sign
            // still tells gaps apart when the text is built.
            int32_t found = -1;
            for (int32_t y = bands[b].first; y <= bands[b].second; ++y)
                if (canvas.GetPixel(x, y) == 0)
                    found = y;
            table[b][size_t(x)] = found;
            if (found >= 0) {
                if (found > max)
                    max = found;
                if (found < min)
                    min = found;
            }
        }
    // Flips rows so that higher on the picture means larger: with min 20 and max 120, row 45
    // becomes 1 - 25 / 100 = 0.75. A single common row gives 1 instead of dividing by zero.
    for (auto& row : table)
        for (double& v : row)
            if (v >= 0)
                v = max == min ? 1.0 : static_cast<double>(1.0L - (v - min) / static_cast<long double>(max - min));
    std::vector<std::string> lines;
    for (int32_t x = 0; x < w; ++x) {
        std::string line;
        for (const auto& row : table) {
            const std::string field = row[size_t(x)] < 0 ? "\xED\xE4" : FloatToText(row[size_t(x)]);
            if (!line.empty())
                line += '\t';
            line += field;
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace Reference
