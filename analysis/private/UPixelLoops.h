#pragma once
// The per-pixel loops of the analysis over rows of three-byte pixels (blue,
// green, red): AVX2 code where the processor has it, plain loops elsewhere,
// with the same results. Private to the analysis library.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PixelLoops {

// The centres of the clusters, in cluster order, one channel per array.
struct TCentres {
    std::vector<uint16_t> Blue, Green, Red;
    size_t Count() const { return Blue.size(); }
};

// Pixel count and channel sums of one cluster.
struct TSums {
    uint64_t Count = 0, Blue = 0, Green = 0, Red = 0;
};

// Adds the `width` pixels of a row to the sums of their nearest centres
// (ties to the later centre); `sums` has one entry per centre.
void AccumulateRow(const uint8_t* row, int32_t width, const TCentres& centres, TSums* sums);

// Writes, for each of the `width` pixels of `row`, the colour of its
// nearest centre (`colours`: blue, green, red bytes per centre) into `out`,
// whose pixels are `outBytes` (3 or 4) apart; a fourth byte is set to 0.
void PaintRow(const uint8_t* row, int32_t width, const TCentres& centres, const uint8_t* colours, uint8_t* out,
    int outBytes);

// Whether any of the `width` pixels of a row is pure black.
bool RowHasBlack(const uint8_t* row, int32_t width);

// For the pixels x in [begin, end) of a row that are pure black (pixels
// `bytes` apart; the first three bytes count): last[x] := y, and first[x] := y
// while first[x] is 0 (no first: nullptr). Arrays are indexed from `begin`.
void MarkBlackRow(const uint8_t* row, int32_t begin, int32_t end, int bytes, int32_t y, int32_t* first, int32_t* last);

} // namespace PixelLoops
