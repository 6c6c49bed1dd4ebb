#include "UPaperShade.h"

#include "UVectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// A shade below this share of the sheet's paper is no paper at all.
constexpr double NoPaperShare = 0.3;
// Dark patches up to this many times the widest stroke lie on the sheet.
constexpr double WidePatchShare = 4;

// Each pixel of the half-size plane is the brightest of its 2 x 2 block: a
// pen line one pixel wide already vanishes, and a shade loses nothing.
TPlane HalfByMax(const TPlane& plane)
{
    TPlane out((plane.Width + 1) / 2, (plane.Height + 1) / 2);
    for (int y = 0; y < out.Height; ++y) {
        const uint8_t* a = plane.Row(2 * y);
        const uint8_t* b = plane.Row(std::min(2 * y + 1, plane.Height - 1));
        uint8_t* o = out.Row(y);
        const int pairs = plane.Width / 2;
        for (int x = 0; x < pairs; ++x)
            o[x] = std::max(std::max(a[2 * x], a[2 * x + 1]), std::max(b[2 * x], b[2 * x + 1]));
        if (plane.Width % 2)
            o[pairs] = std::max(a[plane.Width - 1], b[plane.Width - 1]);
    }
    return out;
}

template <bool Brightest> VECTOR_CLONES void Along(const uint8_t* in, int width, int reach, uint8_t* out)
{
    std::copy_n(in, width, out);
    for (int d = 1; d <= reach && d < width; ++d) {
        for (int x = d; x < width; ++x)
            out[x] = Brightest ? std::max(out[x], in[x - d]) : std::min(out[x], in[x - d]);
        for (int x = 0; x + d < width; ++x)
            out[x] = Brightest ? std::max(out[x], in[x + d]) : std::min(out[x], in[x + d]);
    }
}

template <bool Brightest> VECTOR_CLONES void Combine(const uint8_t* in, int width, uint8_t* out)
{
    for (int x = 0; x < width; ++x)
        out[x] = Brightest ? std::max(out[x], in[x]) : std::min(out[x], in[x]);
}

// The brightest (or darkest) value within `reach` pixels along both axes.
template <bool Brightest> TPlane Spread(const TPlane& plane, int reach)
{
    TPlane across(plane.Width, plane.Height);
    for (int y = 0; y < plane.Height; ++y)
        Along<Brightest>(plane.Row(y), plane.Width, reach, across.Row(y));
    TPlane out(plane.Width, plane.Height);
    for (int y = 0; y < plane.Height; ++y) {
        const int a = std::max(0, y - reach), b = std::min(plane.Height - 1, y + reach);
        uint8_t* o = out.Row(y);
        std::copy_n(across.Row(a), plane.Width, o);
        for (int k = a + 1; k <= b; ++k)
            Combine<Brightest>(across.Row(k), plane.Width, o);
    }
    return out;
}

} // namespace

TPaperShade::TPaperShade(const TPlane& brightest, double strokePx) : FWidth(brightest.Width), FHeight(brightest.Height)
{
    if (brightest.Empty())
        return;
    // A closing: the brightest value near each pixel, then the darkest of
    // those; what is narrower than the window is gone, what is broader keeps
    // its level and its edges.
    const TPlane half = HalfByMax(brightest);
    const int reach = std::max(1, int(std::ceil(strokePx / 4)));
    FShade = Spread<false>(Spread<true>(half, reach), reach);
    // The sheet's paper as most of it shows; what is darker than a third of
    // it is no paper, however the light falls on the sheet.
    std::array<size_t, 256> hist{};
    for (uint8_t v : FShade.Pixels)
        ++hist[v];
    size_t seen = 0;
    int paper = 255;
    while (paper > 0 && (seen += hist[size_t(paper)]) < FShade.Pixels.size() / 4)
        --paper;
    const uint8_t none = uint8_t(paper * NoPaperShare);
    if (std::none_of(FShade.Pixels.begin(), FShade.Pixels.end(), [&](uint8_t v) { return v <= none; }))
        return;
    // A dark patch of a few millimetres (a blot, a hole in the print, a
    // crease's black fold) lies on the sheet: the paper around it is its
    // shade, and the pen may pass under it. Only what is broader is no paper.
    const int wideReach = std::max(reach + 1, int(std::ceil(strokePx * WidePatchShare / 4)));
    const TPlane wide = Spread<false>(Spread<true>(FShade, wideReach), wideReach);
    for (size_t i = 0; i < FShade.Pixels.size(); ++i)
        if (FShade.Pixels[i] <= none)
            FShade.Pixels[i] = wide.Pixels[i] <= none ? 0 : wide.Pixels[i];
}

void TPaperShade::Row(int y, float* out) const
{
    // Where a neighbour is no paper the pixel is none either: a blend with
    // the black beyond the sheet's edge would pass for a dark paper.
    if (FShade.Empty()) {
        std::fill(out, out + FWidth, 255.f);
        return;
    }
    // Chart pixel centre y + 0.5 lies at (y + 0.5) / 2 - 0.5 in shade rows.
    const double fy = std::clamp((y + 0.5) / 2 - 0.5, 0.0, double(FShade.Height - 1));
    const int y0 = int(fy), y1 = std::min(y0 + 1, FShade.Height - 1);
    const float ay = float(fy - y0);
    const uint8_t* r0 = FShade.Row(y0);
    const uint8_t* r1 = FShade.Row(y1);
    const int last = FShade.Width - 1;
    for (int x = 0; x < FWidth; ++x) {
        // Chart column x: even ones a quarter pixel left of a shade centre,
        // odd ones a quarter right.
        const int sx = x / 2;
        const int other = x % 2 ? std::min(sx + 1, last) : std::max(sx - 1, 0);
        if (!r0[sx] || !r1[sx] || !r0[other] || !r1[other]) {
            out[x] = 0;
            continue;
        }
        const float a = r0[sx] + (r1[sx] - r0[sx]) * ay;
        const float b = r0[other] + (r1[other] - r0[other]) * ay;
        out[x] = 0.75f * a + 0.25f * b;
    }
}
