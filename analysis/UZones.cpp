/*
 * Finds the runs of rows that hold pure black and thins the trace in each run to one pixel per
 * column. Detect marks the inked rows on several threads, then walks the marks in order on the
 * calling thread to build the bands. ThinBands clips such bands to the bitmap and cuts each into
 * column ranges, so that the threads write separate bytes of the same rows.
 */
#include "UZones.h"

#include "UErrors.h"
#include "UParallel.h"
#include "UPixelLoops.h"
#include "UStrings.h"

#include <algorithm>
#include <cstring>

namespace {

bool RowInked(const TBitmap& b, int32_t y)
{
    if (b.PixelFormat() == TPixelFormat::pf24bit)
        return PixelLoops::RowHasBlack(b.ScanLineRead(y), b.Width());
    for (int32_t x = 0; x < b.Width(); ++x)
        if ((b.GetColor(x, y) & 0x00FFFFFFu) == 0)
            return true;
    return false;
}

// Thins the columns [begin, end) of a band of a 24-bit image: each column's
// black run is read (row 0 never counts), the band's rows turn white, and
// the run's midpoint turns black.
void ThinColumns(const std::vector<uint8_t*>& rows, const TZone& band, int32_t begin, int32_t end)
{
    const size_t n = size_t(end - begin);
    // 0 stands for "no black found", which is why black in row 0 cannot count.
    std::vector<int32_t> first(n, 0), last(n, 0);
    for (int32_t y = band.Top; y <= band.Bottom; ++y)
        PixelLoops::MarkBlackRow(rows[size_t(y)], begin, end, 3, y, first.data(), last.data());
    // The whole band must be read before this, since it wipes the trace.
    for (int32_t y = band.Top; y <= band.Bottom; ++y)
        std::memset(rows[size_t(y)] + 3 * size_t(begin), 0xFF, 3 * n);
    // Black from row 10 to row 15 leaves row (10 + 15) / 2 = 12. Gaps between the first and last
    // black row are ignored.
    for (size_t i = 0; i < n; ++i)
        if (first[i] > 0 || last[i] > 0)
            std::memset(rows[size_t((first[i] + last[i]) / 2)] + 3 * (size_t(begin) + i), 0, 3);
}

} // namespace

TZone& TZones::Add() { return Items.emplace_back(); }

void TZones::Detect(const TBitmap* bitmap, unsigned threads)
{
    Clear();
    if (!bitmap)
        return;
    const int32_t h = bitmap->Height();
    // One char per row lets threads write neighbouring entries; the packed bits of a vector of
    // bool would share bytes.
    std::vector<char> inked(static_cast<size_t>(h));
    const unsigned ranges = Parallel::RangesFor(threads, int64_t(bitmap->Width()) * h, h);
    Parallel::ForRanges(h, ranges, [&](unsigned, int64_t begin, int64_t end) {
        for (int64_t y = begin; y < end; ++y)
            inked[size_t(y)] = RowInked(*bitmap, int32_t(y));
    });
    bool inside = false;
    for (int32_t y = 0; y < h; ++y) {
        if (!inside && inked[size_t(y)]) {
            // The bottom starts at the last row, so a band that reaches the edge needs no closing.
            // With 5 rows and ink in 1, 2 and 4 the bands are 1 to 2 and 4 to 4.
            Items.push_back({y, h - 1});
            inside = true;
        } else if (inside && !inked[size_t(y)]) {
            Items.back().Bottom = y - 1;
            inside = false;
        }
    }
}

void ThinBands(TBitmap& bitmap, const TZones& bands, unsigned threads)
{
    if (bands.Items.empty())
        return;
    if (bitmap.PixelFormat() != TPixelFormat::pf24bit)
        RaiseError(Msg::UnsupportedBitmap);
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    std::vector<uint8_t*> rows(static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        rows[size_t(y)] = bitmap.ScanLine(y);
    for (const TZone& band : bands.Items) {
        // Rows outside the bitmap have nothing to thin.
        const TZone inside{std::max(band.Top, 0), std::min(band.Bottom, h - 1)};
        if (inside.Top > inside.Bottom)
            continue;
        const unsigned ranges = Parallel::RangesFor(threads, int64_t(w) * (inside.Bottom - inside.Top + 1), w);
        Parallel::ForRanges(w, ranges, [&](unsigned, int64_t begin, int64_t end) {
            ThinColumns(rows, inside, int32_t(begin), int32_t(end));
        });
    }
}
