#include "UDigitize.h"

#include "UNumText.h"
#include "UParallel.h"
#include "UPixelLoops.h"

#include <algorithm>

namespace {

// The Windows-1251 bytes of "нд": a band without trace in a column.
constexpr const char* NoData = "\xED\xE4";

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

// The lowest black row of each column of a band in the picture, -1 where
// there is none.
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

// The value of a found row: 1 at min, 0 at max, from an extended-precision
// quotient; every found row is 1 when all are equal.
double ScaledValue(int32_t row, int32_t min, int32_t max)
{
    if (max <= min)
        return 1.0;
    return static_cast<double>(1.0L - static_cast<long double>(row - min) / static_cast<long double>(max - min));
}

} // namespace

TBandValues::TBandValues(const TBitmap& picture, const TZones& bands, unsigned threads)
    : FWidth(picture.Width()), FMin(picture.Height()), FMax(0)
{
    for (const TZone& band : bands.Items) {
        FRows.push_back(FoundRows(picture, band, threads));
        for (const int32_t row : FRows.back())
            if (row >= 0) {
                FMax = std::max(FMax, row);
                FMin = std::min(FMin, row);
            }
    }
}

std::optional<double> TBandValues::Value(size_t band, int32_t x) const
{
    const int32_t row = Row(band, x);
    if (row < 0)
        return std::nullopt;
    return ScaledValue(row, FMin, FMax);
}

void TBandValues::ForEachLine(const std::function<void(const std::string&)>& each) const
{
    // Rows repeat across columns, so their texts are made once each, unless
    // the rows between min and max outnumber the table's entries (a tall,
    // narrow picture), where each entry is written on its own.
    const bool rowTexts = FMin <= FMax && uint64_t(FMax - FMin) < uint64_t(FRows.size()) * uint64_t(FWidth);
    std::vector<std::string> texts;
    if (rowTexts)
        for (int32_t row = FMin; row <= FMax; ++row)
            texts.push_back(FloatToText(ScaledValue(row, FMin, FMax)));

    std::string line;
    for (int32_t x = 0; x < FWidth; ++x) {
        line.clear();
        for (const auto& found : FRows) {
            if (!line.empty())
                line += '\t';
            const int32_t row = found[size_t(x)];
            if (row < 0)
                line += NoData;
            else if (rowTexts)
                line += texts[size_t(row - FMin)];
            else
                line += FloatToText(ScaledValue(row, FMin, FMax));
        }
        each(line);
    }
}

std::string TBandValues::Text() const
{
    std::string text;
    ForEachLine([&text](const std::string& line) {
        text += line;
        text += "\r\n";
    });
    return text;
}
