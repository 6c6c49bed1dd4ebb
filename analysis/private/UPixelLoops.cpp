/*
 * Works through rows of packed blue, green, red pixels, either sorting them to their nearest
 * centre to sum or paint them, or looking for pure black. AccumulateRow and PaintRow pick an AVX2
 * version at run time for one to four centres, and the plain loop otherwise. The vector versions
 * take whole groups of pixels and leave the rest of the row to the plain loop, so both have to
 * settle ties alike. No state is kept between calls, so threads can work at once as long as their
 * sums and outputs are separate.
 */
#include "UPixelLoops.h"

#include "UVectorClones.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The target attribute and the processor check used below are GCC and Clang extensions; other
// builds have only the plain loops.
#define PIXEL_LOOPS_AVX2 1
#include <immintrin.h>
#endif

namespace PixelLoops {

namespace {

// The larger value comes first because an unsigned 3 - 5 would wrap to a huge number.
inline uint32_t AbsDiff(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

// The nearest centre of one pixel; of equal distances the later centre wins.
inline uint32_t NearestOf(const uint8_t* p, const TCentres& c)
{
    // The start value is the largest there is, so the first centre is taken at once. With no
    // centres the index is 0 all the same, so callers must pass at least one.
    uint32_t best = ~0u, index = 0;
    for (size_t i = 0; i < c.Count(); ++i) {
        const uint32_t d = AbsDiff(p[0], c.Blue[i]) + AbsDiff(p[1], c.Green[i]) + AbsDiff(p[2], c.Red[i]);
        if (d <= best) {
            best = d;
            index = uint32_t(i);
        }
    }
    return index;
}

// Adds to the sums it is given, so the caller has to start them at zero.
void AccumulatePixels(const uint8_t* p, int32_t n, const TCentres& c, TSums* sums)
{
    for (int32_t j = 0; j < n; ++j, p += 3) {
        TSums& s = sums[NearestOf(p, c)];
        ++s.Count;
        s.Blue += p[0];
        s.Green += p[1];
        s.Red += p[2];
    }
}

void PaintPixels(const uint8_t* p, int32_t n, const TCentres& c, const uint8_t* colours, uint8_t* out, int outBytes)
{
    for (int32_t j = 0; j < n; ++j, p += 3, out += outBytes) {
        const uint8_t* colour = colours + 3 * NearestOf(p, c);
        out[0] = colour[0];
        out[1] = colour[1];
        out[2] = colour[2];
        // The fourth byte of a 32-bit pixel is written as 0, as the vector version does.
        if (outBytes == 4)
            out[3] = 0;
    }
}

#ifdef PIXEL_LOOPS_AVX2

// Builds single functions for AVX2 while the rest of the file stays runnable on older processors.
// They may be called only after HaveAvx2 says yes.
#define AVX2 __attribute__((target("avx2")))

// Byte shuffles between 16 three-byte pixels (48 bytes in three registers)
// and their three channels (16 bytes each). Split[s][c]: the bytes of
// channel c that source register s holds; Merge[t][c]: the bytes of output
// register t taken from channel c. 0x80 gives 0.
struct TShuffles {
    uint8_t Split[3][3][16];
    uint8_t Merge[3][3][16];
};

constexpr TShuffles MakeShuffles()
{
    TShuffles t{};
    for (int s = 0; s < 3; ++s)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 16; ++k) {
                // Green (c = 1) of pixel 5 is byte 3 * 5 + 1 = 16 of the 48, so it is byte 0 of
                // register 1; for registers 0 and 2 the index falls outside 0 to 15 and the entry
                // gives 0.
                const int from = 3 * k + c - 16 * s;
                t.Split[s][c][k] = from >= 0 && from < 16 ? uint8_t(from) : 0x80;
                // The way back: output byte 16 has 16 % 3 = 1, so it is green, and 16 / 3 = 5, so
                // it is from pixel 5.
                const int o = 16 * s + k;
                t.Merge[s][c][k] = o % 3 == c ? uint8_t(o / 3) : 0x80;
            }
    return t;
}

alignas(16) constexpr TShuffles Shuffles = MakeShuffles();

// The aligned load is allowed because the table starts on a 16-byte bound and holds nothing but
// 16-byte arrays.
AVX2 inline __m128i Mask(const uint8_t (&m)[16]) { return _mm_load_si128(reinterpret_cast<const __m128i*>(m)); }

struct TChannels16 {
    __m128i Blue, Green, Red;
};

// Reads exactly 48 bytes. Each channel byte comes from one of the three registers and is 0 in the
// other two, so OR joins them.
AVX2 inline TChannels16 Split16(const uint8_t* p)
{
    const __m128i s[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))};
    __m128i c[3];
    for (int ch = 0; ch < 3; ++ch)
        c[ch] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(s[0], Mask(Shuffles.Split[0][ch])),
                                 _mm_shuffle_epi8(s[1], Mask(Shuffles.Split[1][ch]))),
            _mm_shuffle_epi8(s[2], Mask(Shuffles.Split[2][ch])));
    return {c[0], c[1], c[2]};
}

AVX2 inline void Merge16(const TChannels16& c, uint8_t* out)
{
    for (int t = 0; t < 3; ++t) {
        const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(c.Blue, Mask(Shuffles.Merge[t][0])),
                                           _mm_shuffle_epi8(c.Green, Mask(Shuffles.Merge[t][1]))),
            _mm_shuffle_epi8(c.Red, Mask(Shuffles.Merge[t][2])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * t), v);
    }
}

// A pixel's key against centre i is (distance << Shift) + (K - 1 - i): the
// smallest key is the nearest centre, the later one on equal distances.
// Its low bits, the tag K - 1 - i, name the winner. Keys stay below 2^15.
template <int K>
struct TKeys {
    // Just enough low bits to hold the tags 0 to K - 1. With K = 4 and centres 1 and 3 both at
    // distance 10, the keys are 40 + 2 = 42 and 40 + 0 = 40, so centre 3 wins.
    static constexpr int Shift = K <= 1 ? 0 : K <= 2 ? 1 : 2;
    __m256i Blue[K], Green[K], Red[K], Tag[K];
    __m256i TagMask;

    AVX2 explicit TKeys(const TCentres& c)
    {
        for (int i = 0; i < K; ++i) {
            // Centres and pixels are both shifted beforehand, so the sum of their differences is
            // already the shifted distance and only the tag has to be added.
            Blue[i] = _mm256_set1_epi16(int16_t(c.Blue[size_t(i)] << Shift));
            Green[i] = _mm256_set1_epi16(int16_t(c.Green[size_t(i)] << Shift));
            Red[i] = _mm256_set1_epi16(int16_t(c.Red[size_t(i)] << Shift));
            Tag[i] = _mm256_set1_epi16(int16_t(K - 1 - i));
        }
        TagMask = _mm256_set1_epi16(int16_t((1 << Shift) - 1));
    }

    // The winning tags of 16 pixels, in 16-bit lanes.
    AVX2 inline __m256i Tags(const TChannels16& p) const
    {
        const __m256i b = _mm256_slli_epi16(_mm256_cvtepu8_epi16(p.Blue), Shift);
        const __m256i g = _mm256_slli_epi16(_mm256_cvtepu8_epi16(p.Green), Shift);
        const __m256i r = _mm256_slli_epi16(_mm256_cvtepu8_epi16(p.Red), Shift);
        // All bits set is 65535 in the unsigned minimum below, so the first centre's key replaces
        // it.
        __m256i best = _mm256_set1_epi16(-1);
        for (int i = 0; i < K; ++i) {
            const __m256i d = _mm256_add_epi16(
                _mm256_add_epi16(_mm256_abs_epi16(_mm256_sub_epi16(b, Blue[i])), _mm256_abs_epi16(_mm256_sub_epi16(g, Green[i]))),
                _mm256_add_epi16(_mm256_abs_epi16(_mm256_sub_epi16(r, Red[i])), Tag[i]));
            best = _mm256_min_epu16(best, d);
        }
        return _mm256_and_si256(best, TagMask);
    }
};

AVX2 inline __m128i PackTags(__m256i tags)
{
    // Packing the two halves as separate registers keeps the pixels in order, which a 256-bit pack
    // would not.
    return _mm_packus_epi16(_mm256_castsi256_si128(tags), _mm256_extracti128_si256(tags, 1));
}

AVX2 inline uint64_t Total(__m256i v)
{
    return uint64_t(_mm256_extract_epi64(v, 0)) + uint64_t(_mm256_extract_epi64(v, 1)) + uint64_t(_mm256_extract_epi64(v, 2))
        + uint64_t(_mm256_extract_epi64(v, 3));
}

// 32 pixels a step: the tags of two groups of 16 as bytes, and each
// cluster's channel sums by byte sums (vpsadbw) of the masked channels.
template <int K>
AVX2 void AccumulateRowAvx2(const uint8_t* row, int32_t width, const TCentres& centres, TSums* sums)
{
    const TKeys<K> keys(centres);
    const __m256i zero = _mm256_setzero_si256();
    __m256i tag8[K], blue[K], green[K], red[K];
    uint64_t count[K];
    for (int i = 0; i < K; ++i) {
        // The tag that marks centre i, repeated in each byte, so that count and sums below are
        // indexed by centre and not by tag.
        tag8[i] = _mm256_set1_epi8(char(K - 1 - i));
        blue[i] = green[i] = red[i] = zero;
        count[i] = 0;
    }
    int32_t x = 0;
    for (; x + 32 <= width; x += 32) {
        const uint8_t* p = row + 3 * size_t(x);
        const TChannels16 a = Split16(p), b = Split16(p + 48);
        // The 256-bit pack works on each half separately and gives a0-7, b0-7, a8-15, b8-15; the
        // permute swaps the middle quarters so that all of a comes before b.
        const __m256i tags = _mm256_permute4x64_epi64(_mm256_packus_epi16(keys.Tags(a), keys.Tags(b)), 0xD8);
        // Group a goes into the low half, to line up with the tags.
        const __m256i pb = _mm256_set_m128i(b.Blue, a.Blue), pg = _mm256_set_m128i(b.Green, a.Green),
                      pr = _mm256_set_m128i(b.Red, a.Red);
        for (int i = 0; i < K; ++i) {
            // Bytes are 0xFF where the pixel belongs to centre i. Each pixel has one tag, so it is
            // counted for one centre only.
            const __m256i m = _mm256_cmpeq_epi8(tags, tag8[i]);
            count[i] += uint64_t(__builtin_popcount(uint32_t(_mm256_movemask_epi8(m))));
            // Each 64-bit lane gains the sum of 8 bytes, at most 8 * 255 = 2040 a step, so the
            // lanes have ample room for a row.
            blue[i] = _mm256_add_epi64(blue[i], _mm256_sad_epu8(_mm256_and_si256(m, pb), zero));
            green[i] = _mm256_add_epi64(green[i], _mm256_sad_epu8(_mm256_and_si256(m, pg), zero));
            red[i] = _mm256_add_epi64(red[i], _mm256_sad_epu8(_mm256_and_si256(m, pr), zero));
        }
    }
    for (int i = 0; i < K; ++i) {
        sums[i].Count += count[i];
        sums[i].Blue += Total(blue[i]);
        sums[i].Green += Total(green[i]);
        sums[i].Red += Total(red[i]);
    }
    // The last 0 to 31 pixels, added to the same sums.
    AccumulatePixels(row + 3 * size_t(x), width - x, centres, sums);
}

// 16 pixels a step: the tags pick the colour bytes by a byte shuffle of a
// table indexed by tag.
template <int K>
AVX2 void PaintRowAvx2(const uint8_t* row, int32_t width, const TCentres& centres, const uint8_t* colours, uint8_t* out,
    int outBytes)
{
    const TKeys<K> keys(centres);
    alignas(16) uint8_t table[3][16] = {};
    // Tags run against the order of the centres: with four of them, centre 0 has tag 3 and centre
    // 3 has tag 0.
    for (int i = 0; i < K; ++i)
        for (int c = 0; c < 3; ++c)
            table[c][K - 1 - i] = colours[3 * i + c];
    const __m128i tb = _mm_load_si128(reinterpret_cast<const __m128i*>(table[0]));
    const __m128i tg = _mm_load_si128(reinterpret_cast<const __m128i*>(table[1]));
    const __m128i tr = _mm_load_si128(reinterpret_cast<const __m128i*>(table[2]));
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        // Tags lie in 0 to 3, so the shuffles below index straight into the tables and never meet
        // the high bit that would give 0.
        const __m128i tags = PackTags(keys.Tags(Split16(row + 3 * size_t(x))));
        const TChannels16 c = {_mm_shuffle_epi8(tb, tags), _mm_shuffle_epi8(tg, tags), _mm_shuffle_epi8(tr, tags)};
        uint8_t* o = out + size_t(outBytes) * size_t(x);
        if (outBytes == 3) {
            Merge16(c, o);
            continue;
        }
        const __m128i zero = _mm_setzero_si128();
        // Pairs blue with green and red with zero, then interleaves the pairs into blue, green,
        // red, 0 for each pixel, four pixels per store.
        const __m128i bgLow = _mm_unpacklo_epi8(c.Blue, c.Green), bgHigh = _mm_unpackhi_epi8(c.Blue, c.Green);
        const __m128i r0Low = _mm_unpacklo_epi8(c.Red, zero), r0High = _mm_unpackhi_epi8(c.Red, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi16(bgLow, r0Low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_unpackhi_epi16(bgLow, r0Low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32), _mm_unpacklo_epi16(bgHigh, r0High));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 48), _mm_unpackhi_epi16(bgHigh, r0High));
    }
    // The last 0 to 15 pixels; a full vector store here would run past the end of the row.
    PaintPixels(row + 3 * size_t(x), width - x, centres, colours, out + size_t(outBytes) * size_t(x), outBytes);
}

bool HaveAvx2() { return __builtin_cpu_supports("avx2"); }

#endif // PIXEL_LOOPS_AVX2

} // namespace

// The plain loops below are also built for AVX2 and picked at load time.

// Vector code handles up to four clusters, the most the chart ever has.

void AccumulateRow(const uint8_t* row, int32_t width, const TCentres& centres, TSums* sums)
{
#ifdef PIXEL_LOOPS_AVX2
    // More than four centres fall through to the plain loop, since the keys and their shifts are
    // laid out for four at most.
    if (HaveAvx2()) {
        switch (centres.Count()) {
        case 1: AccumulateRowAvx2<1>(row, width, centres, sums); return;
        case 2: AccumulateRowAvx2<2>(row, width, centres, sums); return;
        case 3: AccumulateRowAvx2<3>(row, width, centres, sums); return;
        case 4: AccumulateRowAvx2<4>(row, width, centres, sums); return;
        default: break;
        }
    }
#endif
    AccumulatePixels(row, width, centres, sums);
}

void PaintRow(const uint8_t* row, int32_t width, const TCentres& centres, const uint8_t* colours, uint8_t* out,
    int outBytes)
{
#ifdef PIXEL_LOOPS_AVX2
    if (HaveAvx2()) {
        switch (centres.Count()) {
        case 1: PaintRowAvx2<1>(row, width, centres, colours, out, outBytes); return;
        case 2: PaintRowAvx2<2>(row, width, centres, colours, out, outBytes); return;
        case 3: PaintRowAvx2<3>(row, width, centres, colours, out, outBytes); return;
        case 4: PaintRowAvx2<4>(row, width, centres, colours, out, outBytes); return;
        default: break;
        }
    }
#endif
    PaintPixels(row, width, centres, colours, out, outBytes);
}

// The OR of a pixel's three bytes is 0 only if all are 0: 0, 4, 0 gives 4 and does not count. A
// minimum of 0 over a step therefore means that it holds a black pixel, and the search ends after
// that step.
VECTOR_CLONES
bool RowHasBlack(const uint8_t* row, int32_t width)
{
    // Whole steps of a minimum without an early exit inside, so that each
    // step is vector code.
    constexpr int32_t Step = 512;
    for (int32_t x = 0; x < width; x += Step) {
        // The last step is shorter, so nothing past the row is read.
        const int32_t n = std::min(Step, width - x);
        const uint8_t* p = row + 3 * size_t(x);
        uint8_t least = 0xFF;
        for (int32_t j = 0; j < n; ++j)
            least = std::min(least, uint8_t(p[3 * j] | p[3 * j + 1] | p[3 * j + 2]));
        if (least == 0)
            return true;
    }
    return false;
}

// Calls must come with rising y: last then ends at the lowest black row and first stays at the
// topmost. Both arrays start at column begin, and first may be null. In first, 0 means nothing
// found yet, so black in row 0 leaves no trace there.
VECTOR_CLONES
void MarkBlackRow(const uint8_t* row, int32_t begin, int32_t end, int bytes, int32_t y, int32_t* first, int32_t* last)
{
    const uint8_t* p = row + size_t(bytes) * size_t(begin);
    const int32_t n = end - begin;
    // The stride is a constant 3 in this branch, while the other takes it from bytes and leaves a
    // fourth byte out of the test.
    if (bytes == 3) {
        for (int32_t j = 0; j < n; ++j) {
            const bool black = (p[3 * j] | p[3 * j + 1] | p[3 * j + 2]) == 0;
            last[j] = black ? y : last[j];
            if (first)
                first[j] = black && first[j] == 0 ? y : first[j];
        }
    } else {
        for (int32_t j = 0; j < n; ++j) {
            const bool black = (p[bytes * j] | p[bytes * j + 1] | p[bytes * j + 2]) == 0;
            last[j] = black ? y : last[j];
            if (first)
                first[j] = black && first[j] == 0 ? y : first[j];
        }
    }
}

} // namespace PixelLoops
