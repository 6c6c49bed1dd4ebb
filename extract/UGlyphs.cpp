#include "UGlyphs.h"

#include <algorithm>
#include <cmath>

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

// White regions of the box that do not reach its border (through four neighbours).
int CountHoles(std::span<const TInkRun> runs, std::span<const TInkRun> more, const TInkBox& box)
{
    const int w = box.Width() + 2, h = box.Height() + 2;
    // 0 white, 1 ink, 2 white reached.
    std::vector<uint8_t> cell(size_t(w) * size_t(h), 0);
    for (std::span<const TInkRun> part : {runs, more})
        for (const TInkRun& r : part)
            std::fill_n(cell.begin() + (r.Y - box.Top + 1) * w + (r.X0 - box.Left + 1), r.X1 - r.X0, uint8_t(1));
    const int minimum = std::max(2, box.Width() * box.Height() / 300);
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

float ShapeDistance(const TGlyphShape& shape, const TGlyphModel& model)
{
    // Means over the cells seen, each cell weighed by how little of it is hidden.
    float modelCells[Cells];
    float shapeMean = 0, modelMean = 0, seen = 0;
    for (int i = 0; i < Cells; ++i) {
        modelCells[i] = float(HexDigit(model.Grid[i])) / 15.0f;
        const float weight = std::max(0.0f, 1 - shape.Hidden[size_t(i)]);
        modelMean += weight * modelCells[i];
        shapeMean += weight * shape.Grid[size_t(i)];
        seen += weight;
    }
    seen = std::max(seen, 1.0f);
    shapeMean = std::max(shapeMean / seen, 1e-3f);
    modelMean = std::max(modelMean / seen, 1e-3f);
    float grid = 0;
    for (int i = 0; i < Cells; ++i) {
        // Hidden pixels may have been ink: the shape's share lies anywhere
        // from what is seen to that plus what is hidden.
        const float low = shape.Grid[size_t(i)] / shapeMean, high = low + shape.Hidden[size_t(i)] / shapeMean;
        const float m = modelCells[i] / modelMean;
        const float d = m < low ? low - m : m > high ? m - high : 0;
        grid += d * d;
    }
    grid /= Cells;
    const float aspect = std::log(float(shape.Box.Width()) / float(shape.Box.Height()) / model.Aspect);
    const int holes = int(model.Holes);
    const int holeMiss = holes < shape.Holes ? shape.Holes - holes : holes > shape.MaxHoles ? holes - shape.MaxHoles : 0;
    return grid + AspectWeight * aspect * aspect + HoleWeight * float(holeMiss);
}

float TGlyphReading::DistanceTo(char code) const
{
    for (size_t i = 0; i < Codes.size(); ++i)
        if (Codes[i] == code)
            return Distances[i];
    return 1e9f;
}

char TGlyphReading::Best() const
{
    if (Codes.empty())
        return 0;
    return Codes[size_t(std::min_element(Distances.begin(), Distances.end()) - Distances.begin())];
}

TGlyphReading ReadGlyph(const TGlyphShape& shape)
{
    TGlyphReading reading;
    for (const TGlyphModel& model : GlyphModels()) {
        const float d = ShapeDistance(shape, model);
        auto at = std::find(reading.Codes.begin(), reading.Codes.end(), model.Code);
        if (at == reading.Codes.end()) {
            reading.Codes.push_back(model.Code);
            reading.Distances.push_back(d);
            reading.Fonts.push_back(model.Font);
            continue;
        }
        const size_t i = size_t(at - reading.Codes.begin());
        if (d < reading.Distances[i]) {
            reading.Distances[i] = d;
            reading.Fonts[i] = model.Font;
        }
    }
    return reading;
}
