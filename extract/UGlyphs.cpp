#include "UGlyphs.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

constexpr int Cells = GlyphGrid * GlyphGrid;
// Weights of the three parts of a distance: the grid's (a mean square of
// shares over their mean, so that a bold and a light stroke of one shape
// agree), the ink box's proportion (squared log ratio) and each hole too
// many or too few.
constexpr float AspectWeight = 1.5f;
constexpr float HoleWeight = 0.35f;

struct TOverlap {
    int Cell = 0;
    float Share = 0; // of the pixel, in cell units
};

// For each pixel along a span of `length`, the cells it falls in and by how much.
std::vector<std::vector<TOverlap>> Overlaps(int length)
{
    std::vector<std::vector<TOverlap>> out(static_cast<size_t>(length));
    const float step = float(GlyphGrid) / float(length);
    for (int i = 0; i < length; ++i) {
        const float a = float(i) * step, b = float(i + 1) * step;
        for (int c = int(a); c < GlyphGrid && float(c) < b; ++c) {
            const float share = std::min(b, float(c + 1)) - std::max(a, float(c));
            if (share > 0)
                out[size_t(i)].push_back({c, share});
        }
    }
    return out;
}

// A printed character's counter is at least a stroke across each way, and
// strokes are about this share of the character's height: a smaller gap
// enclosed by ink is the blur of a photo or a JPEG between two strokes, or
// a grid line left under the letter, not a counter.
constexpr double StrokeShare = 1.0 / 8;

// White regions of the box that do not reach its border (through four neighbours).
int CountHoles(std::span<const TInkRun> runs, std::span<const TInkRun> more, const TInkBox& box)
{
    const int w = box.Width() + 2, h = box.Height() + 2;
    // 0 white, 1 ink, 2 white reached.
    std::vector<uint8_t> cell(size_t(w) * size_t(h), 0);
    for (std::span<const TInkRun> part : {runs, more})
        for (const TInkRun& r : part)
            std::fill_n(cell.begin() + (r.Y - box.Top + 1) * w + (r.X0 - box.Left + 1), r.X1 - r.X0, uint8_t(1));
    const double stroke = StrokeShare * box.Height();
    const int minimum = std::max({2, box.Width() * box.Height() / 300, int(stroke * stroke)});
    std::vector<int> stack;
    int holes = 0;
    for (int start = 0; start < w * h; ++start) {
        if (cell[size_t(start)] != 0)
            continue;
        // The first white cell found is the frame's corner: everything it
        // reaches is outside; any later region is enclosed.
        const bool outside = start == 0;
        int size = 0;
        stack.assign(1, start);
        cell[size_t(start)] = 2;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++size;
            const int x = i % w, y = i / w;
            const int next[4] = {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1, y + 1 < h ? i + w : -1};
            for (int n : next)
                if (n >= 0 && cell[size_t(n)] == 0) {
                    cell[size_t(n)] = 2;
                    stack.push_back(n);
                }
        }
        if (!outside && size >= minimum)
            ++holes;
    }
    return holes;
}

int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

} // namespace

TGlyphShape ShapeOf(std::span<const TInkRun> runs, std::span<const TInkRun> hidden, const TInkBox& box)
{
    TGlyphShape shape;
    shape.Box = box;
    const auto across = Overlaps(box.Width()), down = Overlaps(box.Height());
    auto spread = [&](std::span<const TInkRun> part, std::array<float, Cells>& grid) {
        for (const TInkRun& r : part)
            for (const TOverlap& oy : down[size_t(r.Y - box.Top)])
                for (int x = r.X0; x < r.X1; ++x)
                    for (const TOverlap& ox : across[size_t(x - box.Left)])
                        grid[size_t(oy.Cell * GlyphGrid + ox.Cell)] += oy.Share * ox.Share;
    };
    spread(runs, shape.Grid);
    spread(hidden, shape.Hidden);
    for (const TInkRun& r : runs)
        shape.Pixels += r.X1 - r.X0;
    shape.Holes = CountHoles(runs, {}, box);
    shape.MaxHoles = hidden.empty() ? shape.Holes : CountHoles(runs, hidden, box);
    return shape;
}

TGlyphReader::TGlyphReader()
{
    for (const TGlyphModel& m : GlyphModels()) {
        TModel model;
        model.Code = m.Code;
        model.Holes = m.Holes;
        model.LogAspect = std::log(m.Aspect);
        float mean = 0;
        for (int i = 0; i < Cells; ++i)
            mean += model.Grid[size_t(i)] = float(HexDigit(m.Grid[i])) / 15.0f;
        mean = std::max(mean / Cells, 1e-3f);
        for (float& c : model.Grid)
            c /= mean;
        FModels.push_back(model);
    }
    // The letters of lead names first: the best reading of a name's letter
    // is then found early, and it rules most other models out half-way.
    FLeadModels = size_t(std::stable_partition(FModels.begin(), FModels.end(), [](const TModel& m) {
                             return LeadLetters.find(m.Code) != std::string_view::npos;
                         }) - FModels.begin());
}

TGlyphReader::TPrepared TGlyphReader::Prepare(const TGlyphShape& shape)
{
    // The shape's shares over their mean, each cell weighed by how little of
    // it is hidden; hidden pixels may have been ink, so a hidden cell's share
    // lies anywhere from what is seen to that plus what is hidden.
    TPrepared p;
    float mean = 0, seen = 0;
    for (int i = 0; i < Cells; ++i) {
        const float weight = std::max(0.0f, 1 - shape.Hidden[size_t(i)]);
        mean += weight * shape.Grid[size_t(i)];
        seen += weight;
        p.AnyHidden |= shape.Hidden[size_t(i)] > 0;
    }
    mean = std::max(mean / std::max(seen, 1.0f), 1e-3f);
    for (int i = 0; i < Cells; ++i) {
        p.Low[size_t(i)] = shape.Grid[size_t(i)] / mean;
        p.High[size_t(i)] = p.Low[size_t(i)] + shape.Hidden[size_t(i)] / mean;
    }
    p.LogAspect = std::log(float(shape.Box.Width()) / float(shape.Box.Height()));
    p.Holes = shape.Holes;
    p.MaxHoles = shape.MaxHoles;
    return p;
}

float TGlyphReader::Distance(const TModel& m, const TPrepared& shape, float bound)
{
    const float a = shape.LogAspect - m.LogAspect;
    float d = AspectWeight * a * a;
    const int holes = int(m.Holes);
    d += HoleWeight * float(holes < shape.Holes ? shape.Holes - holes : holes > shape.MaxHoles ? holes - shape.MaxHoles : 0);
    // The proportion alone may reach the bound, or the cells summed so far.
    float grid = 0;
    for (int row = 0; row < GlyphGrid && d + grid / Cells < bound; ++row) {
        const int end = (row + 1) * GlyphGrid;
        if (shape.AnyHidden) {
            for (int i = row * GlyphGrid; i < end; ++i) {
                const float v = m.Grid[size_t(i)], low = shape.Low[size_t(i)], high = shape.High[size_t(i)];
                const float e = v < low ? low - v : v > high ? v - high : 0;
                grid += e * e;
            }
        } else {
            for (int i = row * GlyphGrid; i < end; ++i) {
                const float e = shape.Low[size_t(i)] - m.Grid[size_t(i)];
                grid += e * e;
            }
        }
    }
    return d + grid / Cells;
}

TGlyphReading TGlyphReader::Read(const TGlyphShape& shape) const
{
    TGlyphReading reading;
    if (shape.Box.Width() <= 0 || shape.Box.Height() <= 0)
        return reading;
    const TPrepared prepared = Prepare(shape);
    for (size_t i = 0; i < FModels.size(); ++i) {
        // A lead letter's model further than the letter's nearest so far,
        // or far behind the best, changes nothing; another character's
        // matters only where it is the best.
        const TModel& m = FModels[i];
        float& slot = reading.Distances[size_t(m.Code)];
        const float bound =
            i < FLeadModels ? std::min(slot, reading.BestDistance + FarMargin) : reading.BestDistance;
        const float distance = Distance(m, prepared, bound);
        if (distance >= bound)
            continue;
        if (i < FLeadModels)
            slot = distance;
        if (distance < reading.BestDistance)
            reading.BestDistance = distance;
    }
    for (float& d : reading.Distances)
        if (d > reading.BestDistance + FarMargin)
            d = FarDistance;
    return reading;
}

char TGlyphReader::LeadLetter(const TGlyphShape& shape, float within) const
{
    if (shape.Box.Width() <= 0 || shape.Box.Height() <= 0)
        return 0;
    const TPrepared prepared = Prepare(shape);
    char best = 0;
    float nearest = std::nextafter(within, FarDistance);
    for (size_t i = 0; i < FLeadModels; ++i) {
        const float distance = Distance(FModels[i], prepared, nearest);
        if (distance < nearest) {
            nearest = distance;
            best = FModels[i].Code;
        }
    }
    if (!best)
        return 0;
    // Any other character nearer still makes it no lead letter.
    for (size_t i = FLeadModels; i < FModels.size(); ++i)
        if (Distance(FModels[i], prepared, nearest) < nearest)
            return 0;
    return best;
}
