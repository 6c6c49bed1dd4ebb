#include "UCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A block of w x h pixels from (sx, sy) of one bitmap to (dx, dy) of another,
// already clipped to both.
struct TBlock {
    int32_t DX = 0, DY = 0, SX = 0, SY = 0, W = 0, H = 0;
};

// Clips one axis of a copy: `d` and `s` are the first target and source
// coordinates, `n` the length; the extents are the two bitmaps' sizes.
// 64-bit, so that offsets near the ends of the int32 range cannot overflow.
bool ClipAxis(int64_t& d, int64_t& s, int64_t& n, int64_t targetExtent, int64_t sourceExtent)
{
    const int64_t skip = std::max({int64_t(0), -d, -s});
    d += skip;
    s += skip;
    n -= skip;
    n = std::min({n, targetExtent - d, sourceExtent - s});
    return n > 0;
}

bool ClipBlock(TBlock& b, int64_t dx, int64_t dy, int64_t w, int64_t h, int64_t sx, int64_t sy, const TBitmap& target,
    const TBitmap& source)
{
    if (!ClipAxis(dx, sx, w, target.Width(), source.Width()) || !ClipAxis(dy, sy, h, target.Height(), source.Height()))
        return false;
    b = {int32_t(dx), int32_t(dy), int32_t(sx), int32_t(sy), int32_t(w), int32_t(h)};
    return true;
}

bool IsPaletteFormat(TPixelFormat f)
{
    return f == TPixelFormat::pf1bit || f == TPixelFormat::pf4bit || f == TPixelFormat::pf8bit;
}

// Same stored form: the bytes mean the same colours in both bitmaps.
bool SameStoredForm(const TBitmap& a, const TBitmap& b)
{
    if (a.PixelFormat() != b.PixelFormat())
        return false;
    if (a.PixelFormat() == TPixelFormat::pfCustom)
        return a.BitFields() == b.BitFields();
    if (IsPaletteFormat(a.PixelFormat()))
        return a.Palette() == b.Palette();
    return true;
}

// Index of a packed (1- or 4-bit) pixel and its write; the leftmost pixel
// sits in the high bits of a byte.
uint32_t PackedIndex(const uint8_t* row, int64_t x, int bits)
{
    const int64_t bit = x * bits;
    const unsigned shift = unsigned(8 - bits - bit % 8);
    return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

void SetPackedIndex(uint8_t* row, int64_t x, int bits, uint32_t index)
{
    const int64_t bit = x * bits;
    const unsigned shift = unsigned(8 - bits - bit % 8);
    const uint8_t mask = uint8_t(((1u << bits) - 1) << shift);
    uint8_t& b = row[bit / 8];
    b = uint8_t((b & ~mask) | ((index << shift) & mask));
}

// One row of a block between bitmaps of the same stored form.
void CopyRowBytes(uint8_t* to, const uint8_t* from, const TBlock& b, int bits)
{
    if (bits >= 8) {
        const size_t bytes = size_t(bits / 8);
        std::memcpy(to + size_t(b.DX) * bytes, from + size_t(b.SX) * bytes, size_t(b.W) * bytes);
        return;
    }
    int32_t i = 0;
    // Both starts on a byte boundary: whole bytes at once, the tail pixel by pixel.
    if (int64_t(b.DX) * bits % 8 == 0 && int64_t(b.SX) * bits % 8 == 0) {
        const int32_t perByte = 8 / bits;
        const int32_t wholeBytes = b.W / perByte;
        std::memcpy(to + int64_t(b.DX) * bits / 8, from + int64_t(b.SX) * bits / 8, size_t(wholeBytes));
        i = wholeBytes * perByte;
    }
    for (; i < b.W; ++i)
        SetPackedIndex(to, int64_t(b.DX) + i, bits, PackedIndex(from, int64_t(b.SX) + i, bits));
}

void CopyBlock(TBitmap& target, const TBitmap& source, const TBlock& b)
{
    if (SameStoredForm(target, source)) {
        const int bits = source.BitsPerPixel();
        for (int32_t j = 0; j < b.H; ++j)
            CopyRowBytes(target.ScanLine(b.DY + j), source.ScanLineRead(b.SY + j), b, bits);
        return;
    }
    const int bits = target.BitsPerPixel();
    if (target.PixelFormat() == TPixelFormat::pf1bit || target.PixelFormat() == TPixelFormat::pf4bit
        || target.PixelFormat() == TPixelFormat::pf8bit) {
        // Pictures hold few distinct colours (a classified chart has five at
        // most), so the nearest-entry search runs once per run of a colour.
        const auto& palette = target.Palette();
        const size_t usable = std::min(palette.size(), size_t(1) << bits);
        TColor last = clNone;
        uint32_t index = 0;
        for (int32_t j = 0; j < b.H; ++j) {
            uint8_t* to = target.ScanLine(b.DY + j);
            for (int32_t i = 0; i < b.W; ++i) {
                const TColor c = source.GetColor(b.SX + i, b.SY + j) & 0x00FFFFFFu;
                if (c != last) {
                    last = c;
                    index = NearestPaletteIndex(palette.data(), usable, c);
                }
                SetPackedIndex(to, int64_t(b.DX) + i, bits, index);
            }
        }
        return;
    }
    for (int32_t j = 0; j < b.H; ++j)
        for (int32_t i = 0; i < b.W; ++i)
            target.SetColor(b.DX + i, b.DY + j, source.GetColor(b.SX + i, b.SY + j));
}

// A copy from a bitmap onto itself reads from a snapshot: the snapshot shares
// the pixels, and the first row write gives the target memory of its own.
void CopyClipped(TBitmap& target, int64_t dx, int64_t dy, int64_t w, int64_t h, const TBitmap& source, int64_t sx,
    int64_t sy)
{
    TBlock b;
    if (!ClipBlock(b, dx, dy, w, h, sx, sy, target, source))
        return;
    if (&source == &target) {
        const TBitmap snapshot = source;
        CopyBlock(target, snapshot, b);
    } else {
        CopyBlock(target, source, b);
    }
}

// The pixels of a line, without its end point: step i of n along the major
// axis (the longer of the two extents), the minor offset rounded to nearest,
// a half away from the start. n is at most 2^32 - 1 and so is the minor
// extent, so i * minor + major / 2 stays below 2^64.
struct TLine {
    int64_t X0 = 0, Y0 = 0;
    int64_t SX = 1, SY = 1; // step direction of x and y
    uint64_t Major = 0, Minor = 0;
    bool XMajor = true;
};

TLine LineOf(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    TLine l;
    l.X0 = x0;
    l.Y0 = y0;
    l.SX = x1 < x0 ? -1 : 1;
    l.SY = y1 < y0 ? -1 : 1;
    const uint64_t ax = uint64_t(std::llabs(x1 - x0)), ay = uint64_t(std::llabs(y1 - y0));
    l.XMajor = ax >= ay;
    l.Major = l.XMajor ? ax : ay;
    l.Minor = l.XMajor ? ay : ax;
    return l;
}

// The steps i in [0, n) whose major coordinate lies in [0, extent).
bool MajorRange(const TLine& l, int64_t extent, uint64_t& first, uint64_t& last)
{
    const int64_t start = l.XMajor ? l.X0 : l.Y0;
    const int64_t step = l.XMajor ? l.SX : l.SY;
    const int64_t n = int64_t(l.Major);
    // start + step * i in [0, extent - 1]
    int64_t lo = step > 0 ? -start : start - (extent - 1);
    int64_t hi = step > 0 ? extent - 1 - start : start;
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, n - 1);
    if (lo > hi)
        return false;
    first = uint64_t(lo);
    last = uint64_t(hi);
    return true;
}

} // namespace

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& source)
{
    CopyClipped(FTarget, x, y, source.Width(), source.Height(), source, 0, 0);
}

void TCanvas::CopyRect(int32_t dx, int32_t dy, int32_t w, int32_t h, const TBitmap& source, int32_t sx, int32_t sy)
{
    CopyClipped(FTarget, dx, dy, w, h, source, sx, sy);
}

TColor TCanvas::GetPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= FTarget.Width() || y >= FTarget.Height())
        return clNone;
    // A palette entry's flags byte is no part of the colour.
    return FTarget.GetColor(x, y) & 0x00FFFFFFu;
}

void TCanvas::SetPixel(int32_t x, int32_t y, TColor c)
{
    if (x < 0 || y < 0 || x >= FTarget.Width() || y >= FTarget.Height())
        return;
    FTarget.SetColor(x, y, c);
}

void TCanvas::LineTo(int32_t x, int32_t y)
{
    const TLine l = LineOf(FPenPos.X, FPenPos.Y, x, y);
    FPenPos = {x, y};
    uint64_t first = 0, last = 0;
    const int64_t majorExtent = l.XMajor ? FTarget.Width() : FTarget.Height();
    const int64_t minorExtent = l.XMajor ? FTarget.Height() : FTarget.Width();
    if (l.Major == 0 || FTarget.Empty() || !MajorRange(l, majorExtent, first, last))
        return;
    const int64_t majorStart = l.XMajor ? l.X0 : l.Y0, majorStep = l.XMajor ? l.SX : l.SY;
    const int64_t minorStart = l.XMajor ? l.Y0 : l.X0, minorStep = l.XMajor ? l.SY : l.SX;
    if (l.Minor == 0 && (minorStart < 0 || minorStart >= minorExtent))
        return;
    // Minor offset of step i: (i * Minor + Major / 2) div Major, kept as a
    // quotient and remainder that advance by Minor each step.
    const uint64_t numerator = first * l.Minor + l.Major / 2;
    uint64_t offset = numerator / l.Major, remainder = numerator % l.Major;
    for (uint64_t i = first; i <= last; ++i) {
        const int64_t m = minorStart + minorStep * int64_t(offset);
        // The minor coordinate moves one way only: once past the far side it never returns.
        if (m >= 0 && m < minorExtent) {
            const int64_t a = majorStart + majorStep * int64_t(i);
            if (l.XMajor)
                FTarget.SetColor(int32_t(a), int32_t(m), PenColor);
            else
                FTarget.SetColor(int32_t(m), int32_t(a), PenColor);
        } else if ((minorStep > 0) == (m >= minorExtent)) {
            break;
        }
        remainder += l.Minor;
        if (remainder >= l.Major) {
            remainder -= l.Major;
            ++offset;
        }
    }
}

TRect TCanvas::ClipRect() const { return {0, 0, FTarget.Width(), FTarget.Height()}; }

void TCanvas::FillRect(const TRect& r)
{
    const int32_t left = std::max(r.Left, 0), top = std::max(r.Top, 0);
    const int32_t right = std::min(r.Right, FTarget.Width()), bottom = std::min(r.Bottom, FTarget.Height());
    if (left >= right || top >= bottom)
        return;
    // The first row takes the colour through the bitmap's rules; for whole-byte
    // pixels the other rows are byte copies of it.
    for (int32_t x = left; x < right; ++x)
        FTarget.SetColor(x, top, BrushColor);
    const int bits = FTarget.BitsPerPixel();
    if (bits < 8) {
        for (int32_t y = top + 1; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                FTarget.SetColor(x, y, BrushColor);
        return;
    }
    const size_t bytes = size_t(bits / 8);
    const uint8_t* model = FTarget.ScanLine(top) + size_t(left) * bytes;
    for (int32_t y = top + 1; y < bottom; ++y)
        std::memcpy(FTarget.ScanLine(y) + size_t(left) * bytes, model, size_t(right - left) * bytes);
}
