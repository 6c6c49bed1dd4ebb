#include "UInkBreaks.h"

#include <algorithm>
#include <vector>

namespace {

// Greyscale closing of `n` values `step` apart: the most ink within `r`
// on either side, then the least of that within `r`. A dip of up to 2r
// values between ink is raised to its sides' lesser ink; ink stays as wide.
void CloseLine(uint8_t* v, int n, ptrdiff_t step, int r, std::vector<uint8_t>& grown)
{
    grown.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        uint8_t most = 0;
        for (int j = std::max(0, i - r); j <= std::min(n - 1, i + r); ++j)
            most = std::max(most, v[j * step]);
        grown[size_t(i)] = most;
    }
    for (int i = 0; i < n; ++i) {
        uint8_t least = 255;
        for (int j = std::max(0, i - r); j <= std::min(n - 1, i + r); ++j)
            least = std::min(least, grown[size_t(j)]);
        v[i * step] = least;
    }
}

} // namespace

TPlane CloseInkBreaks(const TPlane& ink, int top, int bottom, const TColumnSpan* spans, int count, int gap)
{
    top = std::clamp(top, 0, ink.Height);
    bottom = std::clamp(bottom, top, ink.Height);
    TPlane out(ink.Width, bottom - top);
    const int r = std::max(1, (gap + 1) / 2);
    std::vector<uint8_t> grown;
    for (int s = 0; s < count; ++s) {
        const int from = std::clamp(spans[s].From, 0, ink.Width), to = std::clamp(spans[s].To, from, ink.Width);
        for (int y = top; y < bottom; ++y)
            std::copy(ink.Row(y) + from, ink.Row(y) + to, out.Row(y - top) + from);
        for (int x = from; x < to; ++x)
            CloseLine(out.Pixels.data() + x, out.Height, out.Width, r, grown);
        for (int y = 0; y < out.Height; ++y)
            CloseLine(out.Row(y) + from, to - from, 1, r, grown);
    }
    return out;
}
