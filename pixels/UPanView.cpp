#include "UPanView.h"

#include "UParallel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

namespace {

bool CanCompose(const TQuickPixels& source, const TQuickPixels& view)
{
    return source.Attached() && view.Attached() && source.Width() == view.Width() && source.Height() == view.Height()
        && source.Width() > 0 && source.Height() > 0;
}

// In 0..period-1 whatever the sign of the offset.
int32_t Wrap(int32_t offset, int32_t period)
{
    const int32_t r = offset % period;
    return r < 0 ? r + period : r;
}

// ---- Copying a row's pixels as a bit string --------------------------------
// Packed rows hold their leftmost pixel in the high bits of a byte, so bit
// position p of a row is bit 7 - p mod 8 of byte p div 8.

// n <= 8 bits from position pos, as the low n bits; reads only the bytes
// that hold them.
uint32_t ReadBits(const uint8_t* row, uint64_t pos, unsigned n)
{
    const uint8_t* p = row + pos / 8;
    const unsigned offset = unsigned(pos % 8);
    const uint32_t mask = (1u << n) - 1;
    if (offset + n <= 8)
        return (uint32_t(p[0]) >> (8 - offset - n)) & mask;
    const uint32_t two = uint32_t(p[0]) << 8 | p[1];
    return (two >> (16 - offset - n)) & mask;
}

// n bits within one byte from position pos; the byte's other bits stay.
void WriteBits(uint8_t* row, uint64_t pos, unsigned n, uint32_t value)
{
    uint8_t& b = row[pos / 8];
    const unsigned shift = 8 - unsigned(pos % 8) - n;
    const uint32_t mask = ((1u << n) - 1) << shift;
    b = uint8_t((b & ~mask) | ((value << shift) & mask));
}

void CopyBits(uint8_t* to, uint64_t toPos, const uint8_t* from, uint64_t fromPos, uint64_t count)
{
    if (const unsigned head = unsigned((8 - toPos % 8) % 8); head != 0 && count != 0) {
        const unsigned n = unsigned(std::min<uint64_t>(head, count));
        WriteBits(to, toPos, n, ReadBits(from, fromPos, n));
        toPos += n, fromPos += n, count -= n;
    }
    uint8_t* out = to + toPos / 8;
    const uint64_t whole = count / 8;
    if (fromPos % 8 == 0) {
        std::memcpy(out, from + fromPos / 8, size_t(whole));
    } else {
        for (uint64_t k = 0; k < whole; ++k)
            out[k] = uint8_t(ReadBits(from, fromPos + 8 * k, 8));
    }
    toPos += 8 * whole, fromPos += 8 * whole, count -= 8 * whole;
    if (count != 0)
        WriteBits(to, toPos, unsigned(count), ReadBits(from, fromPos, unsigned(count)));
}

// ---- What a GetPixel/SetPixel pair turns a stored pixel into ---------------

enum class TFixup { None, Bytes, Words, ClearFourth };

// A 15- or 16-bit word's round trip through a colour value. Each channel
// comes from one field and goes back to that field, and a zero field stays
// zero, so a word's round trip is the OR of its fields' round trips. Fields
// that come back as they were are kept by a mask, the others go through a
// table of their values.
struct TWordMap {
    std::array<int, 3> Shift{};
    std::array<uint32_t, 3> Mask{};
    std::array<std::array<uint16_t, 64>, 3> Out{};
    uint16_t Keep = 0;            // bits of the fields that come back unchanged
    std::array<int, 3> Changed{}; // the fields that do not
    int ChangedCount = 0;
};

struct TWrapJob {
    const uint8_t* SourceRow0 = nullptr;
    ptrdiff_t SourceStride = 0;
    uint8_t* ViewRow0 = nullptr;
    ptrdiff_t ViewStride = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Bx = 0;
    int32_t By = 0;
    int StorageBits = 0; // bits per stored pixel: 15 bits take 16
    TFixup Fixup = TFixup::None;
    std::array<uint8_t, 256> ByteMap{}; // packed and 8-bit: stored byte -> stored byte
    TWordMap Words{};
};

// For palette depths: the byte the view stores for each byte of the source,
// field by field. Goes through the view's cache as SetPixel would. False
// when every index maps to itself (the usual case: one palette on both).
bool BuildByteMap(TQuickPixels& source, TQuickPixels& view, int depth, std::array<uint8_t, 256>& byteMap)
{
    const uint32_t count = 1u << depth;
    const uint32_t mask = count - 1;
    std::array<uint8_t, 256> stored{};
    bool identity = true;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t i = view.NearestIndex(source.PaletteColor(k));
        // One bit: any index but 0 sets the bit.
        stored[k] = uint8_t(depth == 1 ? (i != 0 ? 1 : 0) : i & mask);
        identity = identity && stored[k] == k;
    }
    if (identity)
        return false;
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t out = 0;
        for (int shift = 0; shift < 8; shift += depth)
            out |= uint32_t(stored[(b >> shift) & mask]) << shift;
        byteMap[b] = uint8_t(out);
    }
    return true;
}

template <class TRoundTrip>
TWordMap BuildWordMap(const std::array<int, 3>& shifts, const std::array<uint32_t, 3>& masks, TRoundTrip roundTrip)
{
    TWordMap map;
    map.Shift = shifts;
    map.Mask = masks;
    for (int f = 0; f < 3; ++f) {
        bool same = true;
        for (uint32_t v = 0; v <= masks[f]; ++v) {
            map.Out[f][v] = roundTrip(v << shifts[f]);
            same = same && map.Out[f][v] == v << shifts[f];
        }
        if (same)
            map.Keep = uint16_t(map.Keep | masks[f] << shifts[f]);
        else
            map.Changed[map.ChangedCount++] = f;
    }
    return map;
}

void FixBytes(uint8_t* row, const TWrapJob& job)
{
    const uint64_t bits = uint64_t(job.Width) * unsigned(job.StorageBits);
    const size_t whole = size_t(bits / 8);
    for (size_t k = 0; k < whole; ++k)
        row[k] = job.ByteMap[row[k]];
    // The padding bits after the last pixel are no pixel and stay as they are.
    if (const unsigned rest = unsigned(bits % 8)) {
        const uint8_t used = uint8_t(0xFF00u >> rest);
        row[whole] = uint8_t((job.ByteMap[row[whole]] & used) | (row[whole] & ~used));
    }
}

// ANDs every stored word of a row with a mask given as a little-endian
// value; whole words at a time, which the compiler can vectorise.
template <class TWord>
void KeepBits(uint8_t* row, int32_t count, uint32_t littleEndianMask)
{
    uint8_t bytes[sizeof(TWord)];
    for (size_t k = 0; k < sizeof(TWord); ++k)
        bytes[k] = uint8_t(littleEndianMask >> (8 * k));
    TWord mask;
    std::memcpy(&mask, bytes, sizeof mask);
    for (int32_t x = 0; x < count; ++x) {
        TWord v;
        std::memcpy(&v, row + sizeof(TWord) * size_t(x), sizeof v);
        v &= mask;
        std::memcpy(row + sizeof(TWord) * size_t(x), &v, sizeof v);
    }
}

// Unchanged fields are masked, the `Changed` others looked up. The map is
// copied into locals first: the byte stores could otherwise alias it and
// force a reload for every pixel.
template <int Changed>
void FixWordFields(uint8_t* row, int32_t width, const TWordMap& m)
{
    const uint32_t keep = m.Keep;
    std::array<const uint16_t*, 3> table{};
    std::array<int, 3> shift{};
    std::array<uint32_t, 3> mask{};
    for (int k = 0; k < Changed; ++k) {
        table[size_t(k)] = m.Out[size_t(m.Changed[size_t(k)])].data();
        shift[size_t(k)] = m.Shift[size_t(m.Changed[size_t(k)])];
        mask[size_t(k)] = m.Mask[size_t(m.Changed[size_t(k)])];
    }
    uint8_t* const end = row + 2 * ptrdiff_t(width);
    for (uint8_t* p = row; p != end; p += 2) {
        const uint32_t w = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        uint32_t out = w & keep;
        for (int k = 0; k < Changed; ++k)
            out |= table[size_t(k)][(w >> shift[size_t(k)]) & mask[size_t(k)]];
        p[0] = uint8_t(out);
        p[1] = uint8_t(out >> 8);
    }
}

void FixWords(uint8_t* row, const TWrapJob& job)
{
    switch (job.Words.ChangedCount) {
    case 0: KeepBits<uint16_t>(row, job.Width, job.Words.Keep); break;
    case 1: FixWordFields<1>(row, job.Width, job.Words); break;
    case 2: FixWordFields<2>(row, job.Width, job.Words); break;
    default: FixWordFields<3>(row, job.Width, job.Words); break;
    }
}

// View row j: source columns bx..W-1 of source row (by + j) mod H, then
// columns 0..bx-1.
void ComposeRow(const TWrapJob& job, int32_t j)
{
    const int64_t sourceY = (int64_t(job.By) + j) % job.Height;
    const uint8_t* from = job.SourceRow0 + ptrdiff_t(sourceY) * job.SourceStride;
    uint8_t* to = job.ViewRow0 + ptrdiff_t(j) * job.ViewStride;
    const uint64_t leftBits = uint64_t(job.Width - job.Bx) * unsigned(job.StorageBits);
    const uint64_t rightBits = uint64_t(job.Bx) * unsigned(job.StorageBits);
    if (job.StorageBits % 8 == 0) {
        std::memcpy(to, from + rightBits / 8, size_t(leftBits / 8));
        std::memcpy(to + leftBits / 8, from, size_t(rightBits / 8));
    } else {
        CopyBits(to, 0, from, rightBits, leftBits);
        CopyBits(to, leftBits, from, 0, rightBits);
    }
    switch (job.Fixup) {
    case TFixup::None: break;
    case TFixup::Bytes: FixBytes(to, job); break;
    case TFixup::Words: FixWords(to, job); break;
    case TFixup::ClearFourth: KeepBits<uint32_t>(to, job.Width, 0x00FFFFFF); break;
    }
}

void ComposeBand(const TWrapJob& job, int32_t firstRow, int32_t endRow)
{
    for (int32_t j = firstRow; j < endRow; ++j)
        ComposeRow(job, j);
}

void SetUpFixup(TWrapJob& job, TQuickPixels& source, TQuickPixels& view)
{
    switch (source.BitsPerPixel()) {
    case 1:
    case 4:
    case 8:
        if (BuildByteMap(source, view, source.BitsPerPixel(), job.ByteMap))
            job.Fixup = TFixup::Bytes;
        break;
    case 15:
        job.Fixup = TFixup::Words;
        job.Words = BuildWordMap({10, 5, 0}, {31, 31, 31}, [](uint32_t w) { return Word555(Color555(w)); });
        break;
    case 16:
        job.Fixup = TFixup::Words;
        job.Words = BuildWordMap({11, 5, 0}, {31, 63, 31}, [](uint32_t w) { return Word565(Color565(w)); });
        break;
    case 32: job.Fixup = TFixup::ClearFourth; break;
    default: break;
    }
}

} // namespace

void ComposeWrappedViewReference(TQuickPixels& source, TQuickPixels& view, int32_t bx, int32_t by)
{
    if (!CanCompose(source, view))
        return;
    const int32_t w = source.Width();
    const int32_t h = source.Height();
    bx = Wrap(bx, w);
    by = Wrap(by, h);
    for (int32_t i = 0; i < w; ++i)
        for (int32_t j = 0; j < h; ++j)
            view.SetPixel(i, j, source.GetPixel(int32_t((int64_t(bx) + i) % w), int32_t((int64_t(by) + j) % h)));
}

void ComposeWrappedView(TQuickPixels& source, TQuickPixels& view, int32_t bx, int32_t by, unsigned threads)
{
    if (!CanCompose(source, view))
        return;
    // Another depth on each side, or one bitmap on both, needs the
    // colour-by-colour route (in place, its column order decides the result).
    if (source.BitsPerPixel() != view.BitsPerPixel() || source.FirstRow() == view.FirstRow()) {
        ComposeWrappedViewReference(source, view, bx, by);
        return;
    }
    TWrapJob job;
    job.SourceRow0 = source.FirstRow();
    job.SourceStride = source.RowStride();
    job.ViewRow0 = view.FirstRow();
    job.ViewStride = view.RowStride();
    job.Width = source.Width();
    job.Height = source.Height();
    job.Bx = Wrap(bx, job.Width);
    job.By = Wrap(by, job.Height);
    job.StorageBits = source.BitsPerPixel() == 15 ? 16 : source.BitsPerPixel();
    SetUpFixup(job, source, view);
    const unsigned bands = Parallel::RangesFor(threads, int64_t(job.Width) * job.Height, job.Height);
    Parallel::ForRanges(job.Height, bands,
        [&job](unsigned, int64_t begin, int64_t end) { ComposeBand(job, int32_t(begin), int32_t(end)); });
    // Leave the view's palette cache as the last SetPixel of the reference
    // route would: on the colour of view pixel (W-1, H-1).
    if (view.BitsPerPixel() <= 8)
        view.NearestIndex(
            source.GetPixel(job.Bx == 0 ? job.Width - 1 : job.Bx - 1, job.By == 0 ? job.Height - 1 : job.By - 1));
}
