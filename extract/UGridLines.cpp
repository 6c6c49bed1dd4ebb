#include "UGridLines.h"

#include "UInkRuns.h"
#include "UMedian.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Patches of this size hold enough of each line to show where the lines lie,
// and are small enough that a photographed sheet's bend keeps its lines
// straight within one; along the lines, longer than the tallest wave, which
// may lie on a line's place for much of its height.
constexpr double PatchAcrossMm = 20;
constexpr double PatchAlongMm = 40;
// A family of lines shows in a patch's ink where its places hold on average
// this share of each line's length as ink, and several times what lies
// between them: a pen crossing the lines inks all places alike.
constexpr double MinLineCover = 0.1;
constexpr double LineContrast = 3;
// Small squares to a large one.
constexpr int LargeSquare = 5;
// A patch shows the lines where this many of them hold ink in all but one
// of these stretches along it.
constexpr int MinLines = 3;
constexpr int Stretches = 8;
// The share of the sheet's patches that must show the lines for the ink to
// hold the grid.
constexpr double MinSheetShare = 0.2;
// How far beside a line's width the pen is looked for.
constexpr int BesideReach = 2;

enum : uint8_t { OnLine = 1, Erased = 2 };

// The ink seen across and along one family of lines: u across them, v
// along; vertical lines run along y.
struct TView {
    int Width = 0;
    bool Vertical = true;
    int U(const TPlane& p) const { return Vertical ? p.Width : p.Height; }
    int V(const TPlane& p) const { return Vertical ? p.Height : p.Width; }
    size_t At(int u, int v) const { return Vertical ? size_t(v) * size_t(Width) + size_t(u) : size_t(u) * size_t(Width) + size_t(v); }
};

struct TPatch {
    int U0, U1, V0, V1;
};

// One line's columns (across u), first and last, in each stretch along the
// patch: a photographed sheet's lines bend a little.
using TLinePlace = std::array<std::pair<int, int>, Stretches>;

// The first row (along v) of stretch k of the patch.
int StretchStart(const TPatch& patch, int k)
{
    return patch.V0 + int(int64_t(k) * (patch.V1 - patch.V0) / Stretches);
}

// The stretch each row along the patch lies in.
std::vector<uint8_t> StretchesOf(const TPatch& patch)
{
    std::vector<uint8_t> out(static_cast<size_t>(patch.V1 - patch.V0));
    for (int k = 0; k < Stretches; ++k)
        for (int v = StretchStart(patch, k); v < StretchStart(patch, k + 1); ++v)
            out[size_t(v - patch.V0)] = uint8_t(k);
    return out;
}

// The lines' places in one patch, the small squares' [0] and the large
// ones' [1] apart.
struct TPatchLines {
    std::vector<TLinePlace> Places[2];
    bool Inked[2] = {false, false}; // the kind's places hold ink along the patch
    bool Shown = false;             // the lines leave their ink all along the patch
};

// The patch's lines, or none where its ink does not show where they lie.
TPatchLines LineWindows(const TPlane& ink, const TView& view, const TPatch& patch, double pitch, uint8_t level)
{
    TPatchLines out;
    const int length = patch.V1 - patch.V0;
    // Inked rows per column, the patch's and a line's width beyond: a line
    // on the patch's edge is taken whole.
    const int reach = std::max(1, int(pitch / 3));
    const int c0 = std::max(0, patch.U0 - 2 * reach), c1 = std::min(view.U(ink), patch.U1 + 2 * reach);
    // Per stretch along the patch, per column: the inked rows, counted in
    // the plane's own order.
    const size_t n = size_t(c1 - c0);
    std::vector<int> along(Stretches * n, 0);
    auto stretchStart = [&](int k) { return StretchStart(patch, k); };
    for (int k = 0; k < Stretches; ++k) {
        int* counts = along.data() + size_t(k) * n;
        if (view.Vertical)
            for (int v = stretchStart(k); v < stretchStart(k + 1); ++v) {
                const uint8_t* row = ink.Row(v) + c0;
                for (size_t i = 0; i < n; ++i)
                    counts[i] += row[i] >= level;
            }
        else
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* row = ink.Row(c0 + int(i));
                int sum = 0;
                for (int v = stretchStart(k); v < stretchStart(k + 1); ++v)
                    sum += row[v] >= level;
                counts[i] = sum;
            }
    }
    std::vector<int> cover(n, 0);
    std::vector<std::array<int, Stretches>> stretches(n);
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < Stretches; ++k) {
            stretches[i][size_t(k)] = along[size_t(k) * n + i];
            cover[i] += stretches[i][size_t(k)];
        }
    auto coverAt = [&](int u) { return cover[size_t(u - c0)]; };
    // Of the stretches along the patch, how many hold a column's ink.
    auto spreadOf = [&](const std::array<int, Stretches>& inked) {
        int spread = 0;
        for (const int rows : inked)
            spread += rows >= MinLineCover * length / Stretches;
        return spread;
    };
    // The patch folded onto one large square in half-pixel bins: the large
    // squares' lines stand out where only they are bold, and a trace lying
    // along one place for a while does not outweigh them.
    const double period = LargeSquare * pitch;
    const int bins = std::max(4 * LargeSquare, int(std::lround(2 * period)));
    std::vector<double> sum(size_t(bins), 0), count(size_t(bins), 0);
    for (int u = patch.U0; u < patch.U1; ++u) {
        const double f = (u + 0.5) / period - std::floor((u + 0.5) / period);
        const int b = std::min(bins - 1, int(f * bins));
        sum[size_t(b)] += double(coverAt(u)) / length;
        count[size_t(b)] += 1;
    }
    std::vector<double> mean(size_t(bins), 0);
    for (int b = 0; b < bins; ++b)
        mean[size_t(b)] = count[size_t(b)] > 0 ? sum[size_t(b)] / count[size_t(b)] : 0;
    const int peak = int(std::max_element(mean.begin(), mean.end()) - mean.begin());
    const double middle = MedianOf(mean);
    const double top = mean[size_t(peak)];
    if (top < MinLineCover || top < LineContrast * middle)
        return out;
    // Each kind of line's width (the large squares' are often bolder than
    // the small ones'): the columns about its places, all of them together,
    // that stand well above what lies between lines.
    const double first = (peak + 0.5) / bins * period;
    const int k0 = int(std::floor((patch.U0 - first) / pitch));
    auto isLarge = [](int k) { return (k % LargeSquare + LargeSquare) % LargeSquare == 0; };
    int lo[2] = {0, 0}, hi[2] = {0, 0};
    for (int large = 0; large < 2; ++large) {
        std::vector<double> profile(size_t(2 * reach + 1), 0), seen(size_t(2 * reach + 1), 0);
        for (int k = k0; first + k * pitch < patch.U1; ++k)
            if (isLarge(k) == bool(large))
                for (int d = -reach; d <= reach; ++d)
                    if (const int u = int(std::floor(first + k * pitch)) + d; u >= c0 && u < c1) {
                        profile[size_t(d + reach)] += double(coverAt(u)) / length;
                        seen[size_t(d + reach)] += 1;
                    }
        for (size_t d = 0; d < profile.size(); ++d)
            profile[d] = seen[d] > 0 ? profile[d] / seen[d] : 0;
        const int centre = int(std::max_element(profile.begin(), profile.end()) - profile.begin());
        const double half = (profile[size_t(centre)] + middle) / 2;
        int a = centre, b = centre;
        while (a > 0 && profile[size_t(a - 1)] >= half)
            --a;
        while (b + 1 < int(profile.size()) && profile[size_t(b + 1)] >= half)
            ++b;
        lo[large] = a - reach;
        hi[large] = b - reach;
    }
    // Each place's window and how much of the patch's length its ink
    // spreads over.
    std::vector<TLinePlace>* places = out.Places;
    const int drift = std::clamp(reach / 2, 1, 2);
    std::vector<int> spreads[2];
    int lines = 0;
    // A line the picture's edge cuts through belongs to the patch at that
    // edge: its part on the picture is still the line's.
    const int before = patch.U0 == 0 ? reach : 0, beyond = patch.U1 == view.U(ink) ? reach : 0;
    for (int k = k0 - 1; first + k * pitch < patch.U1 + beyond; ++k) {
        const int at = int(std::floor(first + k * pitch)), large = isLarge(k);
        int from = std::max(c0, at + lo[large]), to = std::min(c1 - 1, at + hi[large]);
        if (at < patch.U0 - before || from > to)
            continue;
        // A line bent or bolder than its kind takes in the columns beside
        // it that hold ink all along the patch, as the line does.
        const int lowest = std::max(c0, at - reach), highest = std::min(c1 - 1, at + reach);
        while (from > lowest && spreadOf(stretches[size_t(from - 1 - c0)]) >= Stretches - 1)
            --from;
        while (to < highest && spreadOf(stretches[size_t(to + 1 - c0)]) >= Stretches - 1)
            ++to;
        // Stretch by stretch the line lies where its columns hold the most
        // ink, within a drift of its place.
        TLinePlace place;
        std::array<int, Stretches> inked{};
        for (size_t s = 0; s < Stretches; ++s) {
            int best = -1, shift = 0;
            for (const int d : {0, -1, 1, -2, 2}) {
                if (std::abs(d) > drift || from + d < c0 || to + d >= c1)
                    continue;
                int sum = 0, most = 0;
                for (int u = from + d; u <= to + d; ++u) {
                    sum += stretches[size_t(u - c0)][s];
                    most = std::max(most, stretches[size_t(u - c0)][s]);
                }
                if (sum > best) {
                    best = sum;
                    shift = d;
                    inked[s] = most;
                }
            }
            place[s] = {from + shift, to + shift};
        }
        // A line leaves its ink all along the patch; a pen's stroke or a
        // pulse's edge on a line's place fills a stretch of it only.
        const int spread = spreadOf(inked);
        lines += spread >= Stretches - 1;
        places[large].push_back(place);
        spreads[large].push_back(spread);
    }
    out.Shown = lines >= MinLines;
    // Where the grid left no ink along the patch at one kind of place (small
    // squares printed faint, or as dots) those places hold only pen; each
    // kind is judged by all its places, as a faint stretch of one line or
    // a tall wave on another's place says nothing of the pattern.
    for (int large = 0; large < 2; ++large) {
        if (!spreads[large].empty())
            out.Inked[large] = MedianOf(spreads[large]) >= Stretches / 2;
    }
    return out;
}

struct TFamilyWindows {
    TView View;
    TPatch Patch;
    std::vector<TLinePlace> Windows[2]; // the small squares' lines, the large ones'
};

// The ink across a line's width and a pixel beyond it on either side, on
// row v along it; beyond it, not where another line crosses.
int InkAcross(const TPlane& ink, const std::vector<uint8_t>& marks, const TView& view, int from, int to, int v)
{
    int sum = 0;
    for (int u = from; u <= to; ++u)
        sum += ink.Pixels[view.At(u, v)];
    for (const int u : {from - 1, to + 1})
        if (u >= 0 && u < view.U(ink) && !(marks[view.At(u, v)] & OnLine))
            sum += ink.Pixels[view.At(u, v)];
    return sum;
}

struct TFamilyLines {
    TView View;
    TPatch Patch;
    TPatchLines Lines;
};

// Along one line's place: the ink within its width that has no pen beside
// it, nor the pen's own ink along it, is the line's.
void MarkLine(const TPlane& ink, std::vector<uint8_t>& marks, const TView& view, const TPatch& patch,
              const TLinePlace& place, uint8_t level, int lineInk, int alongAtLeast)
{
    const std::vector<uint8_t> stretchOf = StretchesOf(patch);
    const uint8_t penCore = uint8_t(std::min(255, 2 * level));
    const int across = view.U(ink);
    enum : uint8_t { Empty, Alone, Along, Beside };
    std::vector<uint8_t> kind(size_t(patch.V1 - patch.V0), Empty);
    const int vEnd = view.V(ink);
    // The sides of the line's width [from, to] (1 before it, 2 after it)
    // on which pen lies within BesideReach on row w.
    auto sidesOn = [&](int w, int from, int to) {
        int sides = 0;
        if (w < 0 || w >= vEnd)
            return sides;
        for (int d = 1; d <= BesideReach; ++d)
            for (const int side : {1, 2}) {
                const int u = side == 1 ? from - d : to + d;
                if (u < 0 || u >= across)
                    continue;
                const size_t i = view.At(u, w);
                // Another line's ink is no pen beside this one, nor is the
                // line's own soft edge right beside its width, lighter than
                // the pen's core.
                if (!(marks[i] & OnLine) && ink.Pixels[i] >= (d == 1 ? penCore : level))
                    sides |= side;
            }
        return sides;
    };
    // Whether the pen bridges the line on row v: it lies beside the line
    // there, or crosses it aslant from one side on the row before to the
    // other on the row after. Pen on the rows next to v on one side only
    // is a stroke's edge: the line beside a letter's stroke is no stub of it.
    auto penBeside = [&](int v, int from, int to) {
        if (sidesOn(v, from, to))
            return true;
        const int before = sidesOn(v - 1, from, to), after = sidesOn(v + 1, from, to);
        return ((before & 1) && (after & 2)) || ((before & 2) && (after & 1));
    };
    for (int v = patch.V0; v < patch.V1; ++v) {
        const auto [from, to] = place[stretchOf[size_t(v - patch.V0)]];
        bool inked = false;
        for (int u = from; u <= to && !inked; ++u)
            inked = ink.Pixels[view.At(u, v)] >= level;
        // The pen running along the line, wider or darker than it, holds
        // more ink across it than the line's own by at least a pixel of
        // the pen's edge.
        if (inked)
            kind[size_t(v - patch.V0)] = penBeside(v, from, to)                                       ? Beside
                                         : InkAcross(ink, marks, view, from, to, v) > lineInk + level ? Along
                                                                                                     : Alone;
    }
    const int n = patch.V1 - patch.V0;
    // It does so for longer than another line's crossing is wide, where
    // the lines' own print may thicken.
    for (int a = 0; a < n;) {
        if (kind[size_t(a)] != Along) {
            ++a;
            continue;
        }
        int b = a;
        while (b < n && kind[size_t(b)] == Along)
            ++b;
        std::fill(kind.begin() + a, kind.begin() + b, b - a > alongAtLeast ? Beside : Alone);
        a = b;
    }
    // What lies on the line's place with no pen beside it is the line's
    // own ink, even where the pen's tip runs into the line: that takes a
    // line's width off the tip at most.
    for (int a = 0; a < n; ++a)
        if (kind[size_t(a)] == Alone) {
            const int v = patch.V0 + a;
            const auto [from, to] = place[stretchOf[size_t(a)]];
            for (int u = from; u <= to; ++u)
                marks[view.At(u, v)] |= Erased;
        }
}

} // namespace

void EraseGridLines(TPlane& ink, double pxPerMmX, double pxPerMmY)
{
    if (ink.Empty() || pxPerMmX < 2 || pxPerMmY < 2)
        return;
    const uint8_t level = uint8_t(std::lround(PenLevelOf(ink) / 2));
    std::vector<TFamilyLines> found;
    int patches = 0, shown = 0;
    // Per family, of the patches where its lines' places stand out, how many
    // show each kind of line inked.
    int placed[2] = {0, 0}, inked[2][2] = {{0, 0}, {0, 0}};
    for (const bool vertical : {true, false}) {
        const TView view{ink.Width, vertical};
        const double pitch = vertical ? pxPerMmX : pxPerMmY;
        const double patchU = PatchAcrossMm * pitch, patchV = PatchAlongMm * (vertical ? pxPerMmY : pxPerMmX);
        const int nu = std::max(1, int(std::lround(view.U(ink) / patchU)));
        const int nv = std::max(1, int(std::lround(view.V(ink) / patchV)));
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                const TPatch patch{int(int64_t(i) * view.U(ink) / nu), int(int64_t(i + 1) * view.U(ink) / nu),
                                   int(int64_t(j) * view.V(ink) / nv), int(int64_t(j + 1) * view.V(ink) / nv)};
                ++patches;
                TFamilyLines f{view, patch, LineWindows(ink, view, patch, pitch, level)};
                shown += f.Lines.Shown;
                if (f.Lines.Places[0].empty() && f.Lines.Places[1].empty())
                    continue;
                ++placed[vertical];
                for (int large = 0; large < 2; ++large)
                    inked[vertical][large] += f.Lines.Inked[large];
                found.push_back(std::move(f));
            }
    }
    // The grid is one pattern over the whole sheet: lines found in a few
    // patches only are a column of pulses or strokes that happen to line up.
    // On a sheet whose ink holds the grid, every patch where the lines'
    // places stand out is cleared, however sparse their ink there, at the
    // kinds of line the sheet's patches mostly show inked.
    if (double(shown) < MinSheetShare * patches)
        return;
    std::vector<TFamilyWindows> cleared;
    for (const TFamilyLines& f : found) {
        TFamilyWindows w{f.View, f.Patch, {}};
        for (int large = 0; large < 2; ++large)
            if (2 * inked[f.View.Vertical][large] >= placed[f.View.Vertical])
                w.Windows[large] = f.Lines.Places[large];
        cleared.push_back(std::move(w));
    }
    std::vector<uint8_t> marks(ink.Pixels.size(), 0);
    // Each kind of line's own ink across it, per family: what the rows of
    // its places hold where they are inked, mostly line (the pen crosses
    // lines briefly and runs along few of them).
    int lineInk[2][2] = {{0, 0}, {0, 0}};
    std::vector<int> across[2][2];
    for (const TFamilyWindows& f : cleared) {
        const std::vector<uint8_t> stretchOf = StretchesOf(f.Patch);
        for (int large = 0; large < 2; ++large)
            for (const TLinePlace& place : f.Windows[large])
                for (int v = f.Patch.V0; v < f.Patch.V1; ++v) {
                    const auto [from, to] = place[stretchOf[size_t(v - f.Patch.V0)]];
                    for (int u = from; u <= to; ++u)
                        marks[f.View.At(u, v)] |= OnLine;
                }
    }
    for (const TFamilyWindows& f : cleared) {
        const std::vector<uint8_t> stretchOf = StretchesOf(f.Patch);
        for (int large = 0; large < 2; ++large)
            for (const TLinePlace& place : f.Windows[large])
                for (int v = f.Patch.V0; v < f.Patch.V1; v += 4) {
                    const auto [from, to] = place[stretchOf[size_t(v - f.Patch.V0)]];
                    bool lineInked = false;
                    for (int u = from; u <= to; ++u)
                        lineInked = lineInked || ink.Pixels[f.View.At(u, v)] >= level;
                    if (lineInked)
                        across[f.View.Vertical][large].push_back(InkAcross(ink, marks, f.View, from, to, v));
                }
    }
    for (int vertical = 0; vertical < 2; ++vertical)
        for (int large = 0; large < 2; ++large)
            lineInk[vertical][large] = MedianOf(std::move(across[vertical][large]));
    for (const TFamilyWindows& f : cleared) {
        // The widest a crossing line may be: a third of its pitch.
        const int crossing = std::max(1, int((f.View.Vertical ? pxPerMmY : pxPerMmX) / 3));
        for (int large = 0; large < 2; ++large)
            for (const TLinePlace& place : f.Windows[large])
                MarkLine(ink, marks, f.View, f.Patch, place, level, lineInk[f.View.Vertical][large], crossing);
    }
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i] & Erased)
            ink.Pixels[i] = 0;
    // What is fainter than the pen's core on any line's place, of either
    // kind, is the line's: the soft edge of a line taken out, or lines too
    // faint to be inked whose ink would otherwise weigh as pen.
    for (const TFamilyLines& f : found) {
        const std::vector<uint8_t> stretchOf = StretchesOf(f.Patch);
        for (int large = 0; large < 2; ++large)
            for (const TLinePlace& place : f.Lines.Places[large])
                for (int v = f.Patch.V0; v < f.Patch.V1; ++v) {
                    const auto [from, to] = place[stretchOf[size_t(v - f.Patch.V0)]];
                    for (int u = from; u <= to; ++u)
                        if (uint8_t& p = ink.Pixels[f.View.At(u, v)]; p < level)
                            p = 0;
                }
    }
}
