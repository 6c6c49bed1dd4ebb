#include "UChartMaps.h"

#include "ULevelCounts.h"
#include "UVectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The spread of the paper's channels that is still white paper.
constexpr int MaxPaperTint = 12;

// Maps of about eleven hundred pixels along the long side keep a whole
// sheet's small squares four map pixels apart (a 280 mm sheet), and cost
// little to search.
int ScaleFor(int width, int height)
{
    const int longSide = std::max(width, height);
    return std::clamp((longSide + 550) / 1100, 1, 8);
}

// The paper is what most of a tile shows: grid lines, traces and text cover
// far less than a fifth of any tile, so the 80th percentile is paper.
uint8_t PaperLevel(const TPlane& plane, int x0, int y0, int x1, int y1)
{
    TLevelCounts levels;
    uint32_t count = 0;
    for (int y = y0; y < y1; ++y) {
        levels.Add(plane.Row(y) + x0, size_t(x1 - x0));
        count += uint32_t(x1 - x0);
    }
    const std::array<size_t, 256> hist = levels.Counts();
    const uint32_t wanted = count - count / 5;
    uint32_t seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += hist[size_t(v)];
        if (seen >= wanted)
            return uint8_t(v);
    }
    return 255;
}

// The channels of a picture whose paper is tinted (warm lamp light, a
// yellowed sheet), each scaled so that the paper is grey again.
VECTOR_CLONES void BalancedRange(const uint8_t* p, int width, const float* gains, uint8_t* lo, uint8_t* hi)
{
    for (int x = 0; x < width; ++x) {
        const float b = std::min(255.f, p[3 * x] * gains[0]), g = std::min(255.f, p[3 * x + 1] * gains[1]),
                    r = std::min(255.f, p[3 * x + 2] * gains[2]);
        lo[x] = uint8_t(std::min(b, std::min(g, r)));
        hi[x] = uint8_t(std::max(b, std::max(g, r)));
    }
}

// The paper's colour: what most of the picture shows, channel by channel
// (pen, grid and text cover far less than a quarter of it).
std::array<int, 3> PaperColour(const TBitmap& chart)
{
    std::array<std::array<uint32_t, 256>, 3> hist{};
    uint32_t count = 0;
    for (int y = 0; y < chart.Height(); y += 5) {
        const uint8_t* p = chart.ScanLineRead(y);
        for (int x = 0; x < chart.Width(); x += 5, ++count)
            for (int c = 0; c < 3; ++c)
                ++hist[size_t(c)][p[3 * x + c]];
    }
    std::array<int, 3> paper{255, 255, 255};
    for (int c = 0; c < 3; ++c) {
        uint32_t seen = 0;
        for (int v = 255; v > 0; --v)
            if ((seen += hist[size_t(c)][size_t(v)]) * 4 >= count) {
                paper[size_t(c)] = v;
                break;
            }
    }
    return paper;
}

VECTOR_CLONES void ChannelRange(const uint8_t* p, int width, uint8_t* lo, uint8_t* hi)
{
    for (int x = 0; x < width; ++x) {
        const uint8_t b = p[3 * x], g = p[3 * x + 1], r = p[3 * x + 2];
        lo[x] = std::min(b, std::min(g, r));
        hi[x] = std::max(b, std::max(g, r));
    }
}

VECTOR_CLONES void AddRow(const uint8_t* row, size_t count, uint32_t* sums)
{
    for (size_t x = 0; x < count; ++x)
        sums[x] += row[x];
}

// One map row from the column sums of its blocks' rows: the block's size
// known when compiled, the division by its area becomes a multiplication.
template <int S>
void BlockRow(const uint32_t* sums, int w, uint8_t* o)
{
    constexpr uint32_t area = uint32_t(S * S);
    for (int mx = 0; mx < w; ++mx) {
        uint32_t sum = 0;
        for (int dx = 0; dx < S; ++dx)
            sum += sums[size_t(mx * S + dx)];
        o[mx] = uint8_t((sum + area / 2) / area);
    }
}

void BlockRow(const uint32_t* sums, int w, int s, uint8_t* o)
{
    switch (s) {
    case 1: return BlockRow<1>(sums, w, o);
    case 2: return BlockRow<2>(sums, w, o);
    case 3: return BlockRow<3>(sums, w, o);
    case 4: return BlockRow<4>(sums, w, o);
    case 5: return BlockRow<5>(sums, w, o);
    case 6: return BlockRow<6>(sums, w, o);
    case 7: return BlockRow<7>(sums, w, o);
    case 8: return BlockRow<8>(sums, w, o);
    }
    const uint32_t area = uint32_t(s * s);
    for (int mx = 0; mx < w; ++mx) {
        uint32_t sum = 0;
        for (int dx = 0; dx < s; ++dx)
            sum += sums[size_t(mx * s + dx)];
        o[mx] = uint8_t((sum + area / 2) / area);
    }
}

// The plane reduced to `scale` pixels per map pixel along each axis, each
// map pixel the rounded mean of its block.
TPlane BlockMeans(const TPlane& full, int scale)
{
    const int s = scale;
    const int w = full.Width / s, h = full.Height / s;
    TPlane out(w, h);
    std::vector<uint32_t> sums(static_cast<size_t>(w) * size_t(s));
    for (int my = 0; my < h; ++my) {
        std::fill(sums.begin(), sums.end(), 0u);
        // Column sums over the block's rows first, then across each block.
        for (int dy = 0; dy < s; ++dy)
            AddRow(full.Row(my * s + dy), sums.size(), sums.data());
        BlockRow(sums.data(), w, s, out.Row(my));
    }
    return out;
}

// Tiles of about a fortieth of the long side: a few large squares.
int LightTile(int width, int height) { return std::max(16, std::max(width, height) / 40); }

} // namespace

TPaperLight::TPaperLight(const TPlane& plane, int scale, int tile)
{
    const int tileMap = std::max(4, tile / scale);
    FTile = tileMap * scale;
    FColumns = std::max(1, (plane.Width + tileMap - 1) / tileMap);
    FRows = std::max(1, (plane.Height + tileMap - 1) / tileMap);
    FLevels.assign(size_t(FColumns) * size_t(FRows), 255.f);
    for (int ty = 0; ty < FRows; ++ty)
        for (int tx = 0; tx < FColumns; ++tx) {
            const int x0 = tx * tileMap, y0 = ty * tileMap;
            const int x1 = std::min(plane.Width, x0 + tileMap), y1 = std::min(plane.Height, y0 + tileMap);
            if (x1 > x0 && y1 > y0)
                FLevels[size_t(ty) * size_t(FColumns) + size_t(tx)] = std::max<float>(1.f, PaperLevel(plane, x0, y0, x1, y1));
        }
    // A tile filled by a dark printed block (a thick label, a black border)
    // would pass for dark paper; paper does not change that fast, so each
    // tile keeps at least what its neighbours say, less a little.
    std::vector<float> smooth(FLevels);
    for (int ty = 0; ty < FRows; ++ty)
        for (int tx = 0; tx < FColumns; ++tx) {
            float best = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = tx + dx, ny = ty + dy;
                    if (nx >= 0 && ny >= 0 && nx < FColumns && ny < FRows)
                        best = std::max(best, FLevels[size_t(ny) * size_t(FColumns) + size_t(nx)]);
                }
            float& own = smooth[size_t(ty) * size_t(FColumns) + size_t(tx)];
            own = std::max(own, best * 0.8f);
        }
    FLevels.swap(smooth);
}

float TPaperLight::At(double x, double y) const
{
    if (FLevels.empty())
        return 255.f;
    const double fx = std::clamp(x / FTile - 0.5, 0.0, double(FColumns - 1));
    const double fy = std::clamp(y / FTile - 0.5, 0.0, double(FRows - 1));
    const int x0 = int(fx), y0 = int(fy);
    const int x1 = std::min(x0 + 1, FColumns - 1), y1 = std::min(y0 + 1, FRows - 1);
    const double ax = fx - x0, ay = fy - y0;
    auto level = [&](int tx, int ty) { return double(FLevels[size_t(ty) * size_t(FColumns) + size_t(tx)]); };
    const double top = level(x0, y0) * (1 - ax) + level(x1, y0) * ax;
    const double bottom = level(x0, y1) * (1 - ax) + level(x1, y1) * ax;
    return float(top * (1 - ay) + bottom * ay);
}

void TPaperLight::Row(double y, int count, double step, float* out) const
{
    if (FLevels.empty()) {
        std::fill(out, out + count, 255.f);
        return;
    }
    const double fy = std::clamp(y / FTile - 0.5, 0.0, double(FRows - 1));
    const int y0 = int(fy), y1 = std::min(y0 + 1, FRows - 1);
    const double ay = fy - y0;
    std::vector<float> across(static_cast<size_t>(FColumns) + 1);
    for (int tx = 0; tx < FColumns; ++tx)
        across[size_t(tx)] = float(FLevels[size_t(y0) * size_t(FColumns) + size_t(tx)] * (1 - ay) +
                                   FLevels[size_t(y1) * size_t(FColumns) + size_t(tx)] * ay);
    across[size_t(FColumns)] = across[size_t(FColumns) - 1];
    // Sample i lies at x = (i + 0.5) * step, in tile units fx = (i + 0.5) *
    // step / tile - 0.5; between two tile centres the light is a straight
    // line, walked by adding its slope.
    const double perSample = step / FTile;
    int i = 0;
    for (; i < count && (i + 0.5) * perSample - 0.5 < 0; ++i)
        out[i] = across[0];
    for (int tx = 0; tx + 1 < FColumns && i < count; ++tx) {
        // Samples whose fx lies in [tx, tx + 1).
        const int end = std::min(count, int(std::ceil((tx + 1.5) / perSample - 0.5)));
        const float slope = across[size_t(tx) + 1] - across[size_t(tx)];
        const float perStep = float(perSample) * slope;
        float v = across[size_t(tx)] + float((i + 0.5) * perSample - 0.5 - tx) * slope;
        for (; i < end; ++i, v += perStep)
            out[i] = v;
    }
    for (; i < count; ++i)
        out[i] = across[size_t(FColumns) - 1];
}

TChartMaps ReadChartMaps(const TBitmap& chart)
{
    TChartMaps maps;
    maps.Width = chart.Width();
    maps.Height = chart.Height();
    // Paper within a few levels of grey is taken as it is; a tint is
    // balanced away, or a warm light would pass for the grid's colour and
    // its share in the pen for a coloured grid's.
    const std::array<int, 3> paper = PaperColour(chart);
    const int brightest = std::max({paper[0], paper[1], paper[2]});
    if (brightest - std::min({paper[0], paper[1], paper[2]}) > MaxPaperTint)
        for (int c = 0; c < 3; ++c) {
            maps.Gains[size_t(c)] = float(brightest) / float(std::max(paper[size_t(c)], 1));
            maps.Balanced = true;
        }
    maps.Darkest = TPlane(chart.Width(), chart.Height());
    maps.Brightest = TPlane(chart.Width(), chart.Height());
    for (int y = 0; y < chart.Height(); ++y)
        if (maps.Balanced)
            BalancedRange(chart.ScanLineRead(y), chart.Width(), maps.Gains.data(), maps.Darkest.Row(y),
                          maps.Brightest.Row(y));
        else
            ChannelRange(chart.ScanLineRead(y), chart.Width(), maps.Darkest.Row(y), maps.Brightest.Row(y));
    maps.Scale = ScaleFor(chart.Width(), chart.Height());
    maps.MinChannel = BlockMeans(maps.Darkest, maps.Scale);
    maps.MaxChannel = BlockMeans(maps.Brightest, maps.Scale);
    const int tile = LightTile(chart.Width(), chart.Height());
    maps.LightMin = TPaperLight(maps.MinChannel, maps.Scale, tile);
    maps.LightMax = TPaperLight(maps.MaxChannel, maps.Scale, tile);
    return maps;
}

TMinMap MinMapAt(const TChartMaps& maps, int scale)
{
    TMinMap map;
    map.Scale = scale;
    map.MinChannel = BlockMeans(maps.Darkest, scale);
    map.LightMin = TPaperLight(map.MinChannel, scale, LightTile(maps.Width, maps.Height));
    return map;
}
