/*
 * Sorts the pixels of a chart into colour classes and carries the window's later commands on the
 * result. Run makes the 24-bit working image and moves the class centres in three passes, and
 * PaintClasses then writes each pixel in the seed colour its nearest centre stands for. Filter
 * needs that working image and fills Zones, and Digitize needs those bands, so the commands go in
 * the order Run, Render, Filter, Digitize. The loops over rows are cut up by Parallel and done by
 * PixelLoops.
 */
#include "UCluster.h"

#include "UDigitize.h"
#include "UErrors.h"
#include "UParallel.h"
#include "UPixelLoops.h"
#include "UStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::unique_ptr<TClusters> Clusters;

void UCluster_Initialize()
{
    // A repeated call keeps the existing set with its clusters and bands.
    if (!Clusters)
        Clusters = std::make_unique<TClusters>();
}

void UCluster_Finalize() { Clusters.reset(); }

namespace {

TBGR BytesOf(TColor c) { return {BlueOf(c), GreenOf(c), RedOf(c)}; }

// The mean of a channel sum, a half to the even neighbour (the default
// rounding mode), from an extended-precision quotient.
uint8_t RoundedMean(double sum, int32_t count)
{
    // A sum of 5 over 2 pixels gives 2.5 and so 2, while 7 over 2 gives 3.5 and so 4. The count
    // must not be 0, which TCluster::Recentre checks first.
    const long double mean = std::nearbyintl(static_cast<long double>(sum) / static_cast<long double>(count));
    return uint8_t(std::clamp(mean, 0.0L, 255.0L));
}

// Entry i of each channel belongs to Items[i], so sums and colours can use the same index. The
// result is a snapshot and has to be made again after the centres move.
PixelLoops::TCentres CentresOf(const std::vector<TCluster>& items)
{
    PixelLoops::TCentres c;
    for (const TCluster& item : items) {
        c.Blue.push_back(item.Centre.Blue);
        c.Green.push_back(item.Centre.Green);
        c.Red.push_back(item.Centre.Red);
    }
    return c;
}

// The pointers are gathered on the calling thread before the ranges start, and serve only while
// the bitmap keeps its pixels.
std::vector<const uint8_t*> RowsOf(const TBitmap& b, int32_t rows)
{
    std::vector<const uint8_t*> r(size_t(std::max(rows, 0)));
    for (int32_t y = 0; y < rows; ++y)
        r[size_t(y)] = b.ScanLineRead(y);
    return r;
}

std::vector<uint8_t*> WritableRowsOf(TBitmap& b, int32_t rows)
{
    std::vector<uint8_t*> r(size_t(std::max(rows, 0)));
    for (int32_t y = 0; y < rows; ++y)
        r[size_t(y)] = b.ScanLine(y);
    return r;
}

// What a row write of 3 or 4 bytes per pixel can render straight into: a
// 24-bit target takes the bytes that a draw of a 24-bit copy would copy, a
// 32-bit one those that the draw's colour conversion writes. 0: neither.
int DirectBytes(const TBitmap& target)
{
    switch (target.PixelFormat()) {
    case TPixelFormat::pf24bit: return 3;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfDevice: return 4;
    default: return 0;
    }
}

} // namespace

// Centre is copied from Seed, which works because Seed is declared before it in the class.
TCluster::TCluster(TColor seed) : Seed(BytesOf(seed)), Centre(Seed) { Reset(); }

// The centre is kept, so the next pass starts from the last means. Visible goes back to true, so a
// Run shows hidden clusters again.
void TCluster::Reset()
{
    PixelCount = 0;
    SumRed = 0;
    SumGreen = 0;
    SumBlue = 0;
    Visible = true;
}

void TCluster::Recentre()
{
    // A cluster that won no pixels keeps its centre, and the division by zero is avoided.
    if (PixelCount == 0)
        return;
    Centre.Red = RoundedMean(SumRed, PixelCount);
    Centre.Green = RoundedMean(SumGreen, PixelCount);
    Centre.Blue = RoundedMean(SumBlue, PixelCount);
}

// Taken from the seed, which stays fixed while the centre moves, so a cluster can be found by this
// colour after a Run.
TColor TCluster::SeedColor() const { return RGB(Seed.Red, Seed.Green, Seed.Blue); }

// The working image stays, so Filter can still run after a Clear, while Digitize raises until
// bands are found again.
void TClusters::Clear()
{
    Items.clear();
    Zones.Clear();
}

// The reference holds only until the next Add or Clear, since the vector may move its items.
TCluster& TClusters::Add(TColor seed) { return Items.emplace_back(seed); }

int32_t TClusters::Nearest(uint32_t pixel) const
{
    const int b = int(pixel & 0xFF), g = int((pixel >> 8) & 0xFF), r = int((pixel >> 16) & 0xFF);
    // The largest possible distance is 3 * 255 = 765, so the first cluster beats this start value
    // and -1 comes only from an empty list.
    double best = 250000.0;
    int32_t result = -1;
    for (size_t i = 0; i < Items.size(); ++i) {
        const TBGR& c = Items[i].Centre;
        const double d = std::abs(c.Red - r) + std::abs(c.Green - g) + std::abs(c.Blue - b);
        // The <= lets a later cluster win a tie, as PixelLoops does; with a strict < the two would
        // class pixels differently.
        if (d <= best) {
            best = d;
            result = int32_t(i);
        }
    }
    return result;
}

void TClusters::SetSource(const TBitmap* bitmap)
{
    // A null bitmap leaves the earlier working image in place.
    if (!bitmap)
        return;
    if (WorkBitmap)
        *WorkBitmap = ConvertTo24(*bitmap);
    else
        WorkBitmap = std::make_unique<TBitmap>(ConvertTo24(*bitmap));
}

void TClusters::ResetStats()
{
    for (TCluster& item : Items)
        item.Reset();
}

void TClusters::Accumulate(uint32_t pixel)
{
    const int32_t i = Nearest(pixel);
    if (i < 0)
        return;
    TCluster& c = Items[size_t(i)];
    ++c.PixelCount;
    c.SumRed += (pixel >> 16) & 0xFF;
    c.SumGreen += (pixel >> 8) & 0xFF;
    c.SumBlue += pixel & 0xFF;
}

// Adds to the counts and sums already there, so ResetStats has to come before each pass.
void TClusters::AccumulateAll()
{
    if (!WorkBitmap || Items.empty())
        return;
    const TBitmap source = ConvertTo24(*WorkBitmap); // shares the pixels of a 24-bit image
    const int32_t w = source.Width(), h = source.Height();
    if (source.Empty())
        return;
    const std::vector<const uint8_t*> rows = RowsOf(source, h);
    // Integer sums per range of rows, added up in range order: the totals are
    // those of a pixel-by-pixel walk, since every partial double sum of it
    // is an integer below 2^53 and so exact.
    const PixelLoops::TCentres centres = CentresOf(Items);
    const unsigned ranges = Parallel::RangesFor(Threads, int64_t(w) * h, h);
    // One set of sums per range, so the threads need no lock.
    std::vector<std::vector<PixelLoops::TSums>> partial(ranges, std::vector<PixelLoops::TSums>(Items.size()));
    Parallel::ForRanges(h, ranges, [&](unsigned r, int64_t begin, int64_t end) {
        for (int64_t y = begin; y < end; ++y)
            PixelLoops::AccumulateRow(rows[size_t(y)], w, centres, partial[r].data());
    });
    for (size_t i = 0; i < Items.size(); ++i) {
        PixelLoops::TSums total;
        for (const auto& p : partial) {
            total.Count += p[i].Count;
            total.Blue += p[i].Blue;
            total.Green += p[i].Green;
            total.Red += p[i].Red;
        }
        TCluster& c = Items[i];
        c.PixelCount = int32_t(int64_t(c.PixelCount) + int64_t(total.Count));
        c.SumRed += double(total.Red);
        c.SumGreen += double(total.Green);
        c.SumBlue += double(total.Blue);
    }
}

void TClusters::Recentre()
{
    for (TCluster& item : Items)
        item.Recentre();
}

// The first pass after AddSeeds measures against the seed colours, the later ones against the
// means of the pass before. A second Run without new seeds goes on from the moved centres.
// Painting uses the centres left by the third Recentre.
void TClusters::Run(const TBitmap& bitmap)
{
    SetSource(&bitmap);
    for (int pass = 0; pass < 3; ++pass) {
        ResetStats();
        AccumulateAll();
        Recentre();
    }
}

// Sets only the flag, for all clusters with this seed; the picture changes at the next
// PaintClasses.
void TClusters::ShowCluster(TColor seed)
{
    for (TCluster& item : Items)
        if (item.SeedColor() == seed)
            item.Visible = true;
}

void TClusters::HideCluster(TColor seed)
{
    for (TCluster& item : Items)
        if (item.SeedColor() == seed)
            item.Visible = false;
}

void TClusters::PaintClasses(TBitmap& target) const
{
    if (!WorkBitmap || Items.empty())
        return;
    const TBitmap source = ConvertTo24(*WorkBitmap);
    const int32_t w = source.Width(), h = source.Height();

    // Each cluster's pixels take its seed colour, or grey while it is hidden.
    std::vector<uint8_t> colours;
    // Three bytes per cluster, blue first and in the order of Items, because PaintRow reads the
    // colour of cluster i at 3 * i.
    for (const TCluster& item : Items) {
        const TBGR c = item.Visible ? item.Seed : BytesOf(clLightGrey);
        colours.insert(colours.end(), {c.Blue, c.Green, c.Red});
    }
    const PixelLoops::TCentres centres = CentresOf(Items);
    auto paint = [&](const std::vector<const uint8_t*>& from, const std::vector<uint8_t*>& to, int32_t width,
                     int bytes) {
        const int32_t rows = int32_t(to.size());
        const unsigned ranges = Parallel::RangesFor(Threads, int64_t(width) * rows, rows);
        Parallel::ForRanges(rows, ranges, [&](unsigned, int64_t begin, int64_t end) {
            for (int64_t y = begin; y < end; ++y)
                PixelLoops::PaintRow(from[size_t(y)], width, centres, colours.data(), to[size_t(y)], bytes);
        });
    };

    if (const int bytes = DirectBytes(target)) {
        // Only the part that a draw at (0, 0) would cover, written in place.
        const int32_t cw = std::min(w, target.Width()), ch = std::min(h, target.Height());
        if (cw > 0 && ch > 0)
            paint(RowsOf(source, ch), WritableRowsOf(target, ch), cw, bytes);
    } else {
        // Other formats are classified as 24 bits first, and the canvas draw converts the result.
        TBitmap copy = TBitmap::ForWriting(w, h, TPixelFormat::pf24bit);
        paint(RowsOf(source, h), WritableRowsOf(copy, h), w, 3);
        TCanvas(target).Draw(0, 0, copy);
    }
}

void TClusters::Render(TImageControl* image)
{
    if (!WorkBitmap || !image || Items.empty())
        return;
    PaintClasses(image->Canvas().Bitmap());
    image->Repaint();
}

void TClusters::Filter(TImageControl& image)
{
    // Checked before the working image, the bands or the control is touched.
    if (!WorkBitmap)
        RaiseError(Msg::ClusteringFirst);
    // ThinBands raises on other formats.
    if (WorkBitmap->PixelFormat() != TPixelFormat::pf24bit)
        *WorkBitmap = ConvertTo24(*WorkBitmap);
    // The bands come from what the control shows, so a black cluster painted grey while hidden
    // gives none. Parts of the working image that the picture does not cover keep their pixels.
    if (const TBitmap* picture = image.Picture())
        TCanvas(*WorkBitmap).Draw(0, 0, *picture);
    Zones.Detect(WorkBitmap.get(), Threads);
    ThinBands(*WorkBitmap, Zones, Threads);
    // Drawn once, after the thinning: a draw before it would be overwritten
    // by the same pixels.
    image.Canvas().Draw(0, 0, *WorkBitmap);
    image.Repaint();
}

void TClusters::Digitize(TImageControl& image, TMemo& memo)
{
    if (Zones.Items.empty())
        RaiseError(Msg::FiltrationFirst);
    // Read from the control's picture, which therefore still has to show the thinned traces that
    // belong to Zones.
    const TBandValues values(image.Canvas().Bitmap(), Zones, Threads);
    memo.Hide();
    memo.Clear();
    values.ForEachLine([&memo](const std::string& line) { memo.Add(line); });
    memo.Show();
}
