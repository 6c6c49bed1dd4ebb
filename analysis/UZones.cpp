// The trace bands, their thinning and their digitising.

#include "UCluster.h"

#include "UErrors.h"
#include "UNumText.h"
#include "UParallel.h"
#include "UPixelLoops.h"
#include "UStrings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The Windows-1251 bytes of "нд": a band without trace in a column.
constexpr const char* NoData = "\xED\xE4";

bool RowInked(const TBitmap& b, int32_t y)
{
    if (b.PixelFormat() == TPixelFormat::pf24bit)
        return PixelLoops::RowHasBlack(b.ScanLineRead(y), b.Width());
    for (int32_t x = 0; x < b.Width(); ++x)
        if ((b.GetColor(x, y) & 0x00FFFFFFu) == 0)
            return true;
    return false;
}

// For the pixels [begin, end) of row y of the picture that are black:
// last := y. The array starts at begin.
void MarkLastBlack(const TBitmap& b, int32_t y, int32_t begin, int32_t end, int32_t* last)
{
    switch (b.PixelFormat()) {
    case TPixelFormat::pf24bit:
        PixelLoops::MarkBlackRow(b.ScanLineRead(y), begin, end, 3, y, nullptr, last);
        return;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfDevice:
        PixelLoops::MarkBlackRow(b.ScanLineRead(y), begin, end, 4, y, nullptr, last);
        return;
    default: break;
    }
    for (int32_t x = begin; x < end; ++x)
        if ((b.GetColor(x, y) & 0x00FFFFFFu) == 0)
            last[x - begin] = y;
}

// Thins the columns [begin, end) of a band of a 24-bit image: each column's
// black run is read (row 0 never counts), the band's rows turn white, and
// the run's midpoint turns black.
void ThinColumns(const std::vector<uint8_t*>& rows, const TZone& band, int32_t begin, int32_t end)
{
    const size_t n = size_t(end - begin);
    std::vector<int32_t> first(n, 0), last(n, 0);
    for (int32_t y = band.Top; y <= band.Bottom; ++y)
        PixelLoops::MarkBlackRow(rows[size_t(y)], begin, end, 3, y, first.data(), last.data());
    for (int32_t y = band.Top; y <= band.Bottom; ++y)
        std::memset(rows[size_t(y)] + 3 * size_t(begin), 0xFF, 3 * n);
    for (size_t i = 0; i < n; ++i)
        if (first[i] > 0 || last[i] > 0)
            std::memset(rows[size_t((first[i] + last[i]) / 2)] + 3 * (size_t(begin) + i), 0, 3);
}

// The lowest black row of each column of a band in the picture, -1 where
// there is none. Rows outside the picture hold no black.
std::vector<int32_t> FoundRows(const TBitmap& picture, const TZone& band, unsigned threads)
{
    const int32_t w = picture.Width();
    std::vector<int32_t> found(size_t(w), -1);
    const int32_t top = std::max(band.Top, 0), bottom = std::min(band.Bottom, picture.Height() - 1);
    if (top > bottom)
        return found;
    const unsigned ranges = Parallel::RangesFor(threads, int64_t(w) * (bottom - top + 1), w);
    Parallel::ForRanges(w, ranges, [&](unsigned, int64_t begin, int64_t end) {
        for (int32_t y = top; y <= bottom; ++y)
            MarkLastBlack(picture, y, int32_t(begin), int32_t(end), found.data() + begin);
    });
    return found;
}

// The number text of a found row: 1 at min, 0 at max; every found row is
// 1 when all are equal.
std::string ValueText(int32_t row, int32_t min, int32_t max)
{
    double v = 1.0;
    if (max > min)
        v = static_cast<double>(1.0L - static_cast<long double>(row - min) / static_cast<long double>(max - min));
    return FloatToText(v);
}

// The texts of every row from min to max, written once each.
std::vector<std::string> ValueTexts(int32_t min, int32_t max)
{
    std::vector<std::string> texts(size_t(max - min + 1));
    for (int32_t row = min; row <= max; ++row)
        texts[size_t(row - min)] = ValueText(row, min, max);
    return texts;
}

} // namespace

void TZones::Clear() { Items.clear(); }

TZone* TZones::Add()
{
    Items.push_back(std::make_unique<TZone>());
    return Items.back().get();
}

void TZones::Detect(const TBitmap* bitmap, unsigned threads)
{
    Clear();
    if (!bitmap)
        return;
    const int32_t h = bitmap->Height();
    std::vector<char> inked(static_cast<size_t>(h));
    const unsigned ranges = Parallel::RangesFor(threads, int64_t(bitmap->Width()) * h, h);
    Parallel::ForRanges(h, ranges, [&](unsigned, int64_t begin, int64_t end) {
        for (int64_t y = begin; y < end; ++y)
            inked[size_t(y)] = RowInked(*bitmap, int32_t(y));
    });
    TZone* open = nullptr;
    for (int32_t y = 0; y < h; ++y) {
        if (!open && inked[size_t(y)]) {
            open = Add();
            open->Top = y;
            open->Bottom = h - 1;
        } else if (open && !inked[size_t(y)]) {
            open->Bottom = y - 1;
            open = nullptr;
        }
    }
}

void TClusters::ThinBands(TBitmap& bitmap)
{
    if (Zones.Items.empty())
        return;
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    std::vector<uint8_t*> rows(static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        rows[size_t(y)] = bitmap.ScanLine(y);
    for (const auto& band : Zones.Items) {
        const unsigned ranges = Parallel::RangesFor(Threads, int64_t(w) * (band->Bottom - band->Top + 1), w);
        Parallel::ForRanges(w, ranges, [&](unsigned, int64_t begin, int64_t end) {
            ThinColumns(rows, *band, int32_t(begin), int32_t(end));
        });
    }
}

void TClusters::Filter(TImageControl& image)
{
    if (!WorkBitmap)
        RaiseError(Msg::ClusteringFirst);
    if (WorkBitmap->PixelFormat() != TPixelFormat::pf24bit)
        *WorkBitmap = ConvertTo24(*WorkBitmap);
    TBitmap* picture = image.Picture();
    if (picture && picture->PixelFormat() == TPixelFormat::pf24bit && picture->Width() == WorkBitmap->Width()
        && picture->Height() == WorkBitmap->Height()) {
        // Same size and form: drawing the picture into WorkBitmap, thinning
        // it and drawing it back leaves both with the thinned picture. So the
        // picture is thinned in place and WorkBitmap shares its pixels;
        // WorkBitmap lets go of its own first, lest the picture must copy them.
        *WorkBitmap = TBitmap(0, 0, TPixelFormat::pf24bit);
        try {
            Zones.Detect(picture, Threads);
            ThinBands(*picture);
        } catch (...) {
            *WorkBitmap = *picture;
            throw;
        }
        *WorkBitmap = *picture;
    } else {
        TCanvas work(*WorkBitmap);
        if (picture)
            work.Draw(0, 0, *picture);
        Zones.Detect(WorkBitmap.get(), Threads);
        ThinBands(*WorkBitmap);
        // Drawn once, after the thinning: a draw before it would be
        // overwritten by the same pixels.
        image.Canvas().Draw(0, 0, *WorkBitmap);
    }
    image.Repaint();
}

void TClusters::Digitize(TImageControl& image, TMemo& memo)
{
    if (Zones.Items.empty())
        RaiseError(Msg::FiltrationFirst);
    TCanvas canvas = image.Canvas();
    const TBitmap& picture = canvas.Bitmap();
    const int32_t w = picture.Width();

    std::vector<std::vector<int32_t>> table;
    int32_t min = picture.Height(), max = 0;
    for (const auto& band : Zones.Items) {
        table.push_back(FoundRows(picture, *band, Threads));
        for (const int32_t row : table.back())
            if (row >= 0) {
                max = std::max(max, row);
                min = std::min(min, row);
            }
    }
    // Rows repeat across columns, so their texts are made once each, unless
    // the rows between min and max outnumber the table's entries (a tall,
    // narrow picture), where each entry is written on its own.
    const bool rowTexts = min <= max && uint64_t(max - min) < uint64_t(table.size()) * uint64_t(w);
    const std::vector<std::string> texts = rowTexts ? ValueTexts(min, max) : std::vector<std::string>();

    memo.Hide();
    memo.Clear();
    std::string line;
    for (int32_t x = 0; x < w; ++x) {
        line.clear();
        for (const auto& found : table) {
            if (!line.empty())
                line += '\t';
            const int32_t row = found[size_t(x)];
            if (row < 0)
                line += NoData;
            else if (rowTexts)
                line += texts[size_t(row - min)];
            else
                line += ValueText(row, min, max);
        }
        memo.Add(line);
    }
    memo.Show();
}
