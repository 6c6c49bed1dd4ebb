#pragma once
// Digitizing: the thinned picture and its bands give one value per band and
// column, and the values give the value text.
//
// The value text has one line per picture column and one field per band,
// separated by a tab: the number text of the value (0 to 1, scaled over all
// bands together, 1 at the topmost trace row found), or "нд" where the band
// has no trace in that column.

#include "UBitmap.h"
#include "UZones.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TBandValues {
public:
    // The lowest pure black row of every band and column of the picture
    // (the canvas's colour values decide, at any depth). Rows of a band
    // outside the picture hold no black.
    TBandValues(const TBitmap& picture, const TZones& bands, unsigned threads = 0);

    int32_t Width() const { return FWidth; }
    size_t BandCount() const { return FRows.size(); }
    // The row found, or -1.
    int32_t Row(size_t band, int32_t x) const { return FRows[band][size_t(x)]; }
    // 1 at the topmost row found, 0 at the lowest; every found row is 1 when
    // all are equal. Nothing where no row was found.
    std::optional<double> Value(size_t band, int32_t x) const;

    // Each line of the value text, without its line end, left to right.
    void ForEachLine(const std::function<void(const std::string&)>& line) const;
    // The whole value text, every line ending in CR LF.
    std::string Text() const;

private:
    int32_t FWidth = 0;
    int32_t FMin = 0; // the topmost row found; FMin > FMax when none was
    int32_t FMax = 0;
    std::vector<std::vector<int32_t>> FRows;
};
