#include "UInkPieces.h"

#include "ULevelCounts.h"
#include "UUnionFind.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Below this the ink plane holds the paper's noise and JPEG ringing.
constexpr int NoiseLevel = 16;

// Whether any of eight bytes is at or above t (1 .. 128): the low seven bits
// plus 128 - t reach the top bit exactly then, and a set top bit is 128 or more.
bool AnyAtLeast(uint64_t v, uint8_t t)
{
    constexpr uint64_t ones = 0x0101010101010101ull, tops = 0x8080808080808080ull;
    return (((v & ~tops) + ones * uint64_t(128 - t)) | v) & tops;
}

} // namespace

uint8_t PenThreshold(const TPlane& ink)
{
    TLevelCounts levels;
    for (int y = 0; y < ink.Height; y += 2) {
        const uint8_t* row = ink.Row(y);
        int x = 0;
        for (uint64_t word = 0; x + 8 <= ink.Width; x += 8) {
            std::memcpy(&word, row + x, 8);
            if (AnyAtLeast(word, NoiseLevel))
                levels.Add(row + x, 8);
        }
        levels.Add(row + x, size_t(ink.Width - x));
    }
    const std::array<size_t, 256> histogram = levels.Counts();
    size_t inked = 0;
    for (int v = NoiseLevel; v < 256; ++v)
        inked += histogram[v];
    if (inked == 0)
        return 128;
    // The pen's own level: what the darker tenth of the inked pixels reach
    // (a stroke's core; its edges and the noise are fainter).
    size_t above = 0;
    int pen = 255;
    while (pen > NoiseLevel && (above += histogram[pen]) < inked / 10)
        --pen;
    return uint8_t(std::clamp(pen / 2, NoiseLevel, 128));
}

std::vector<TInkRun> PenRuns(const TPlane& ink, uint8_t threshold)
{
    threshold = std::clamp<uint8_t>(threshold, 1, 128);
    std::vector<TInkRun> runs;
    for (int y = 0; y < ink.Height; ++y) {
        const uint8_t* row = ink.Row(y);
        int x = 0;
        while (x < ink.Width) {
            // Paper is most of a sheet: skip it eight pixels at a time.
            uint64_t word = 0;
            while (x + 8 <= ink.Width && (std::memcpy(&word, row + x, 8), !AnyAtLeast(word, threshold)))
                x += 8;
            while (x < ink.Width && row[x] < threshold)
                ++x;
            if (x >= ink.Width)
                break;
            const int start = x;
            while (x < ink.Width && row[x] >= threshold)
                ++x;
            runs.push_back({y, start, x});
        }
    }
    return runs;
}

TInkPieces GroupRuns(const std::vector<TInkRun>& runs)
{
    const int n = int(runs.size());
    TUnionFind sets(static_cast<size_t>(n));
    // The previous row's runs, walked alongside the current row's: two runs
    // of neighbouring rows touch when their spans overlap or meet at a corner.
    int prevBegin = 0, prevEnd = 0;
    for (int i = 0; i < n;) {
        const int y = runs[size_t(i)].Y;
        int rowEnd = i;
        while (rowEnd < n && runs[size_t(rowEnd)].Y == y)
            ++rowEnd;
        if (prevEnd > prevBegin && runs[size_t(prevBegin)].Y == y - 1) {
            int p = prevBegin;
            for (int c = i; c < rowEnd; ++c) {
                const TInkRun& cur = runs[size_t(c)];
                while (p < prevEnd && runs[size_t(p)].X1 < cur.X0)
                    ++p;
                for (int q = p; q < prevEnd && runs[size_t(q)].X0 <= cur.X1; ++q)
                    sets.Join(c, q);
            }
        }
        prevBegin = i;
        prevEnd = rowEnd;
        i = rowEnd;
    }

    TInkPieces out;
    std::vector<int> pieceOf(size_t(n), -1);
    std::vector<int> counts;
    for (int i = 0; i < n; ++i) {
        const int root = sets.Find(i);
        if (pieceOf[size_t(root)] < 0) {
            pieceOf[size_t(root)] = int(out.Pieces.size());
            const TInkRun& r = runs[size_t(i)];
            out.Pieces.push_back({{r.X0, r.Y, r.X1, r.Y + 1}, 0, 0, 0});
            counts.push_back(0);
        }
        const int k = pieceOf[size_t(root)];
        pieceOf[size_t(i)] = k;
        TInkPiece& piece = out.Pieces[size_t(k)];
        const TInkRun& r = runs[size_t(i)];
        piece.Box.Left = std::min(piece.Box.Left, r.X0);
        piece.Box.Right = std::max(piece.Box.Right, r.X1);
        piece.Box.Bottom = r.Y + 1;
        piece.Pixels += r.X1 - r.X0;
        ++counts[size_t(k)];
    }
    int first = 0;
    for (size_t k = 0; k < out.Pieces.size(); ++k) {
        out.Pieces[k].FirstRun = first;
        first += counts[k];
    }
    out.Runs.resize(size_t(n));
    std::vector<int> filled(out.Pieces.size(), 0);
    for (int i = 0; i < n; ++i) {
        const TInkPiece& piece = out.Pieces[size_t(pieceOf[size_t(i)])];
        out.Runs[size_t(piece.FirstRun + filled[size_t(pieceOf[size_t(i)])]++)] = runs[size_t(i)];
    }
    for (TInkPiece& piece : out.Pieces)
        piece.RunCount = counts[size_t(&piece - out.Pieces.data())];
    return out;
}
