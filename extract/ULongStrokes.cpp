#include "ULongStrokes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

// Directions a straight stroke is followed in, over half a turn: every
// 11.25°, fine enough that a two-pixel stroke between two of them is
// followed for several times its width.
constexpr int Directions = 16;

struct TDirection {
    double Dx = 0, Dy = 0; // along
    double Nx = 0, Ny = 0; // across, half a pixel
};

std::array<TDirection, Directions> MakeDirections()
{
    std::array<TDirection, Directions> out{};
    for (int k = 0; k < Directions; ++k) {
        const double a = k * std::numbers::pi / Directions;
        out[size_t(k)] = {std::cos(a), std::sin(a), -0.5 * std::sin(a), 0.5 * std::cos(a)};
    }
    return out;
}

int Round(double v) { return int(std::floor(v + 0.5)); }

} // namespace

std::vector<TInkRun> WithoutLongRuns(const TInkPieces& pieces, const TInkPiece& piece, int longAcross, int longDown)
{
    const TInkRun* runs = pieces.Runs.data() + piece.FirstRun;
    const int count = piece.RunCount, width = piece.Box.Width();
    // Each pixel's column run: its length above it (itself included) from
    // the top down, then the whole length on the way back up.
    std::vector<int> offset(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        offset[size_t(i) + 1] = offset[size_t(i)] + (runs[i].X1 - runs[i].X0);
    std::vector<int> length(static_cast<size_t>(offset[size_t(count)]));
    std::vector<int> lastY(size_t(width), -2), carried(size_t(width), 0);
    for (int i = 0; i < count; ++i) {
        const TInkRun& r = runs[i];
        for (int x = r.X0; x < r.X1; ++x) {
            const size_t c = size_t(x - piece.Box.Left);
            carried[c] = lastY[c] == r.Y - 1 ? carried[c] + 1 : 1;
            lastY[c] = r.Y;
            length[size_t(offset[size_t(i)] + x - r.X0)] = carried[c];
        }
    }
    std::fill(lastY.begin(), lastY.end(), -2);
    for (int i = count - 1; i >= 0; --i) {
        const TInkRun& r = runs[i];
        for (int x = r.X0; x < r.X1; ++x) {
            const size_t c = size_t(x - piece.Box.Left);
            int& len = length[size_t(offset[size_t(i)] + x - r.X0)];
            // Going up, the run below already holds the column run's whole length.
            if (lastY[c] == r.Y + 1)
                len = carried[c];
            else
                carried[c] = len;
            lastY[c] = r.Y;
        }
    }

    std::vector<TInkRun> kept;
    for (int i = 0; i < count; ++i) {
        const TInkRun& r = runs[i];
        if (r.X1 - r.X0 > longAcross)
            continue;
        int x = r.X0;
        while (x < r.X1) {
            while (x < r.X1 && length[size_t(offset[size_t(i)] + x - r.X0)] > longDown)
                ++x;
            const int start = x;
            while (x < r.X1 && length[size_t(offset[size_t(i)] + x - r.X0)] <= longDown)
                ++x;
            if (x > start)
                kept.push_back({r.Y, start, x});
        }
    }
    return kept;
}

TStrokeMask StraightStrokes(const TPlane& ink, uint8_t threshold, const TInkBox& window, int longStroke)
{
    TStrokeMask mask;
    const TInkBox w{std::max(0, window.Left), std::max(0, window.Top), std::min(ink.Width, window.Right),
                    std::min(ink.Height, window.Bottom)};
    if (w.Width() <= 0 || w.Height() <= 0 || longStroke < 2)
        return mask;
    // The window and a stroke's length around it, where strokes are measured,
    // with paper beyond as far as a walk from the window can step, so that
    // the walks need no bounds checks.
    const int reach = 2 * longStroke, pad = reach + 2;
    TStrokeMask around;
    around.Box = {w.Left - pad, w.Top - pad, w.Right + pad, w.Bottom + pad};
    const TInkBox& a = around.Box;
    around.Cells.assign(size_t(a.Width()) * size_t(a.Height()), TStrokeMask::Paper);
    const TInkBox measured{std::max(0, w.Left - longStroke), std::max(0, w.Top - longStroke),
                           std::min(ink.Width, w.Right + longStroke), std::min(ink.Height, w.Bottom + longStroke)};
    for (int y = measured.Top; y < measured.Bottom; ++y) {
        const uint8_t* row = ink.Row(y);
        for (int x = measured.Left; x < measured.Right; ++x)
            if (row[x] >= threshold)
                around.Cells[around.Index(x, y)] = TStrokeMask::Pen;
    }
    // Level and upright strokes first, exactly: a thick separator bar is one,
    // and once it is gone a letter's stroke that meets it ends there.
    constexpr uint8_t Upright = 3;
    auto markRuns = [&](int lines, int length, auto at) {
        for (int line = 0; line < lines; ++line)
            for (int i = 0; i < length;) {
                while (i < length && around.Cells[at(line, i)] == TStrokeMask::Paper)
                    ++i;
                const int start = i;
                while (i < length && around.Cells[at(line, i)] != TStrokeMask::Paper)
                    ++i;
                if (i - start >= longStroke)
                    for (int k = start; k < i; ++k)
                        around.Cells[at(line, k)] = Upright;
            }
    };
    const size_t width = size_t(a.Width());
    markRuns(a.Height(), a.Width(), [&](int y, int x) { return size_t(y) * width + size_t(x); });
    markRuns(a.Width(), a.Height(), [&](int x, int y) { return size_t(y) * width + size_t(x); });

    // A slanted stroke is followed along its middle give or take half a
    // pixel, so that one drawn between two directions is still followed. It
    // runs on across a level or upright stroke, which adds nothing to it.
    // The steps of each direction, as offsets of the middle and of the
    // pixels half a pixel to either side.
    const auto directions = MakeDirections();
    struct TStep {
        ptrdiff_t Offset[3]; // in the cells of `around`
        int Dx, Dy;          // of the middle
    };
    const ptrdiff_t stride = a.Width();
    std::vector<TStep> steps(size_t(Directions) * 2 * size_t(reach));
    for (int k = 0; k < Directions; ++k) {
        const TDirection& d = directions[size_t(k)];
        for (int sign = 0; sign < 2; ++sign)
            for (int t = 1; t <= reach; ++t) {
                TStep& st = steps[(size_t(k) * 2 + size_t(sign)) * size_t(reach) + size_t(t - 1)];
                const double x = (sign ? -t : t) * d.Dx, y = (sign ? -t : t) * d.Dy;
                for (int n = 0; n < 3; ++n) {
                    const double across = n == 0 ? 0 : n == 1 ? 1 : -1;
                    st.Offset[n] = Round(y + across * d.Ny) * stride + Round(x + across * d.Nx);
                }
                st.Dx = Round(x);
                st.Dy = Round(y);
            }
    }
    const uint8_t* cells = around.Cells.data();
    auto stepAt = [&](ptrdiff_t at, const TStep& st) {
        int best = 0;
        for (int n = 0; n < 3; ++n) {
            const uint8_t c = cells[at + st.Offset[n]];
            if (c == TStrokeMask::Pen)
                return 2;
            if (c == Upright)
                best = 1;
        }
        return best;
    };
    mask.Box = w;
    mask.Cells.assign(size_t(w.Width()) * size_t(w.Height()), TStrokeMask::Paper);
    // Neighbouring pixels of one stroke share its direction: try the last
    // one found first.
    int lastDirection = 0;
    auto onSlantedStroke = [&](int x, int y) {
        const ptrdiff_t at = ptrdiff_t(around.Index(x, y));
        for (int i = 0; i < Directions; ++i) {
            const int k = (lastDirection + i) % Directions;
            int length = 1, ends[2] = {0, 0};
            for (int sign = 0; sign < 2; ++sign) {
                const TStep* st = &steps[(size_t(k) * 2 + size_t(sign)) * size_t(reach)];
                int t = 0, s = 0;
                while (length < longStroke && t < reach && (s = stepAt(at, st[t])) > 0) {
                    length += s == 2;
                    ++t;
                }
                ends[sign] = t;
            }
            if (length < longStroke)
                continue;
            lastDirection = k;
            // The pixels walked over lie on the same stroke.
            for (int sign = 0; sign < 2; ++sign) {
                const TStep* st = &steps[(size_t(k) * 2 + size_t(sign)) * size_t(reach)];
                for (int t = 0; t < ends[sign]; ++t) {
                    const int px = x + st[t].Dx, py = y + st[t].Dy;
                    if (px >= w.Left && py >= w.Top && px < w.Right && py < w.Bottom &&
                        cells[at + st[t].Offset[0]] == TStrokeMask::Pen)
                        mask.Cells[mask.Index(px, py)] = TStrokeMask::Stroke;
                }
            }
            return true;
        }
        return false;
    };
    for (int y = w.Top; y < w.Bottom; ++y)
        for (int x = w.Left; x < w.Right; ++x) {
            const uint8_t c = around.At(x, y);
            uint8_t& cell = mask.Cells[mask.Index(x, y)];
            if (c == TStrokeMask::Paper || cell == TStrokeMask::Stroke)
                continue;
            cell = c == Upright || onSlantedStroke(x, y) ? TStrokeMask::Stroke : TStrokeMask::Pen;
        }
    // A stroke's frayed edge, followed by no direction, stays behind as
    // slivers along it: pen pixels with more stroke than pen around them.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<size_t> slivers;
        for (int y = w.Top; y < w.Bottom; ++y)
            for (int x = w.Left; x < w.Right; ++x) {
                if (mask.At(x, y) != TStrokeMask::Pen)
                    continue;
                int stroke = 0, penNear = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dx != 0 || dy != 0) {
                            const uint8_t c = mask.At(x + dx, y + dy);
                            stroke += c == TStrokeMask::Stroke;
                            penNear += c == TStrokeMask::Pen;
                        }
                if (stroke >= 3 && penNear <= 2)
                    slivers.push_back(mask.Index(x, y));
            }
        for (size_t i : slivers)
            mask.Cells[i] = TStrokeMask::Stroke;
    }
    return mask;
}

std::vector<TInkRun> TStrokeMask::PenRuns() const
{
    std::vector<TInkRun> runs;
    for (int y = Box.Top; y < Box.Bottom; ++y)
        for (int x = Box.Left; x < Box.Right;) {
            while (x < Box.Right && At(x, y) != Pen)
                ++x;
            const int start = x;
            while (x < Box.Right && At(x, y) == Pen)
                ++x;
            if (x > start)
                runs.push_back({y, start, x});
        }
    return runs;
}

bool PenContinues(const TInkBox& box, const TPlane& ink, uint8_t threshold, const TStrokeMask* strokes)
{
    for (int y : {box.Top - 2, box.Top - 1, box.Bottom, box.Bottom + 1})
        for (int x = box.Left - 1; x <= box.Right; ++x) {
            if (x < 0 || y < 0 || x >= ink.Width || y >= ink.Height || ink.At(x, y) < threshold)
                continue;
            if (!strokes || strokes->At(x, y) != TStrokeMask::Stroke)
                return true;
        }
    return false;
}
