/*
 * Checks that the fast compose routine leaves the same bytes as the reference one, which is itself
 * checked against a plain modulo formula. Most cases go through ExpectRoutesAgree, which builds
 * two identical source and view pairs from equal seeds, runs one routine on each and compares
 * views, sources and the palette cache. The remaining tests cover a source and view of different
 * depths, and accessors that are detached or differ in size, where nothing may be written.
 */
#include "BitmapBytes.h"
#include "UErrors.h"
#include "UPanView.h"
#include "UQPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// ShortWithDuplicates applies to source and view alike; ViewReversed changes the view only, so one
// colour sits at different indexes on the two sides and an index cannot simply be copied across.
enum class TPalettes { Default, ShortWithDuplicates, ViewReversed };

// Entries 0 and 2 are equal, and 1 and 4 differ only in the flags byte, so the choice among equal
// colours shows. With five entries, random 4-bit and 8-bit pixels also hold indexes past the last
// one.
std::vector<TPaletteEntry> ShortWithDuplicates()
{
    return {{0, 0, 0, 0}, {255, 255, 255, 3}, {0, 0, 0, 0}, {200, 10, 10, 0}, {255, 255, 255, 0}};
}

// Source and view as the program has them (the view a copy of the source),
// each with random contents of its own.
struct TPair {
    TBitmap Source;
    TBitmap View;
    TQuickPixels SourcePixels;
    TQuickPixels ViewPixels;

    // The order matters: the view inherits the source's palette by the copy, the noise then gives
    // each its own contents, and the accessors attach last, when palettes and pixels are settled.
    TPair(int32_t w, int32_t h, TPixelFormat f, TPalettes palettes, std::mt19937& random)
        : Source(w, h, f)
    {
        if (palettes == TPalettes::ShortWithDuplicates)
            Source.SetPalette(ShortWithDuplicates());
        View = Source;
        if (palettes == TPalettes::ViewReversed) {
            std::vector<TPaletteEntry> reversed = Source.Palette();
            std::reverse(reversed.begin(), reversed.end());
            View.SetPalette(reversed);
        }
        FillRandom(Source, random);
        FillRandom(View, random);
        SourcePixels.Attach(Source);
        ViewPixels.Attach(View);
    }
};

// Both routes on two identical pairs: the same bytes everywhere, padding
// included, and the same palette cache in the view accessor.
void ExpectRoutesAgree(int32_t w, int32_t h, TPixelFormat f, TPalettes palettes, int32_t bx, int32_t by, unsigned threads)
{
    SCOPED_TRACE(testing::Message() << "threads " << threads);
    // Equal seeds give both pairs the same noise; 35 x 39 seeds with 35 * 7919 + 39 = 277204.
    std::mt19937 randomA(uint32_t(w * 7919 + h)), randomB(uint32_t(w * 7919 + h));
    TPair reference(w, h, f, palettes, randomA);
    TPair fast(w, h, f, palettes, randomB);
    // If the pairs differed from the start, the comparisons below would say nothing about the
    // routines.
    ASSERT_EQ(BytesOf(reference.View), BytesOf(fast.View));
    ComposeWrappedViewReference(reference.SourcePixels, reference.ViewPixels, bx, by);
    ComposeWrappedView(fast.SourcePixels, fast.ViewPixels, bx, by, threads);
    EXPECT_EQ(BytesOf(reference.View), BytesOf(fast.View));
    EXPECT_EQ(BytesOf(reference.Source), BytesOf(fast.Source)) << "the source is only read";
    // The cache outlives the call and decides whether the next palette write searches, so it
    // counts as part of the result.
    EXPECT_EQ(reference.ViewPixels.LastColor(), fast.ViewPixels.LastColor());
    EXPECT_EQ(reference.ViewPixels.LastIndex(), fast.ViewPixels.LastIndex());
}

const TPixelFormat AllDepths[] = {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
    TPixelFormat::pf15bit, TPixelFormat::pf16bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit};

// Tells 15-bit from 16-bit in the trace; values up to 8 mark the palette depths.
int DepthOf(TPixelFormat f) { return f == TPixelFormat::pf15bit ? 15 : BitsOfFormat(f); }

} // namespace

TEST(PanView, ViewPixelShowsTheSourcePixelOffsetWithWrapAround)
{
    const int32_t w = 13, h = 7;
    TBitmap source(w, h, TPixelFormat::pf24bit);
    // Each pixel's colour is its own position, red for x and green for y, so a wrong pixel in the
    // view tells where it came from.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            source.SetColor(x, y, RGB(uint32_t(x), uint32_t(y), 9));
    // The last offset is (30, 23) on a 13 x 7 source: view pixel (0, 0) must show source pixel (30
    // % 13, 23 % 7) = (4, 2).
    const struct {
        int32_t Bx, By;
    } offsets[] = {{0, 0}, {10, 0}, {3, 5}, {w - 1, h - 1}, {2 * w + 4, 3 * h + 2}};
    for (const auto& o : offsets) {
        for (bool fast : {false, true}) {
            SCOPED_TRACE(testing::Message() << o.Bx << "," << o.By << (fast ? " fast" : " reference"));
            TBitmap view = source;
            TQuickPixels s, v;
            s.Attach(source);
            v.Attach(view);
            if (fast)
                ComposeWrappedView(s, v, o.Bx, o.By);
            else
                ComposeWrappedViewReference(s, v, o.Bx, o.By);
            int wrong = 0;
            for (int32_t j = 0; j < h; ++j)
                for (int32_t i = 0; i < w; ++i)
                    wrong += view.GetColor(i, j) != RGB(uint32_t((o.Bx + i) % w), uint32_t((o.By + j) % h), 9);
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Awkward widths for the packed depths: not a whole byte, exactly one, one
// pixel, and a row with no padding at all (32 one-bit pixels).
TEST(PanView, FastRouteMatchesTheReferenceInEveryDepth)
{
    const struct {
        int32_t W, H;
    } sizes[] = {{35, 39}, {1, 2}, {8, 3}, {32, 4}, {13, 17}};
    for (TPixelFormat f : AllDepths) {
        const bool palette = DepthOf(f) <= 8;
        for (const auto& size : sizes) {
            const int32_t w = size.W, h = size.H;
            // Half of width 35 is 17, which starts inside a byte at one bit (2 bytes and 1 bit)
            // and at four bits (8 bytes and a nibble). The last two offsets lie beyond the bitmap
            // and must wrap.
            const struct {
                int32_t Bx, By;
            } offsets[] = {{0, 0}, {1, 1}, {w - 1, h - 1}, {w / 2, 0}, {w + 3, 2 * h + 1}, {5 * w + 1, h}};
            for (TPalettes p : {TPalettes::Default, TPalettes::ShortWithDuplicates, TPalettes::ViewReversed}) {
                if (!palette && p != TPalettes::Default)
                    continue;
                // Three threads are more than the two rows of the 1 x 2 size.
                for (const auto& o : offsets)
                    for (unsigned threads : {1u, 3u}) {
                        SCOPED_TRACE(testing::Message() << "bits " << DepthOf(f) << ", " << w << "x" << h
                                                        << ", palettes " << int(p) << ", offset " << o.Bx << ","
                                                        << o.By);
                        ExpectRoutesAgree(w, h, f, p, o.Bx, o.By, threads);
                    }
            }
        }
    }
}

TEST(PanView, AccessorsOfTwoDepthsStillGiveTheReferenceView)
{
    std::mt19937 random(11);
    TBitmap sourceA(9, 5, TPixelFormat::pf24bit);
    FillRandom(sourceA, random);
    // Copied after the fill, so both sources hold the same noise.
    TBitmap sourceB = sourceA;
    TBitmap viewA(9, 5, TPixelFormat::pf4bit);
    TBitmap viewB = viewA;
    TQuickPixels sa, sb, va, vb;
    sa.Attach(sourceA), sb.Attach(sourceB), va.Attach(viewA), vb.Attach(viewB);
    ComposeWrappedViewReference(sa, va, 4, 3);
    ComposeWrappedView(sb, vb, 4, 3, 2);
    EXPECT_EQ(BytesOf(viewA), BytesOf(viewB));
}

TEST(PanView, NothingIsTouchedUnlessBothAccessorsAreAttachedAtOneSize)
{
    std::mt19937 random(3);
    TBitmap source(6, 4, TPixelFormat::pf24bit);
    FillRandom(source, random);
    TBitmap view(6, 4, TPixelFormat::pf24bit);
    TBitmap device(6, 4, TPixelFormat::pfDevice);
    TBitmap wider(7, 4, TPixelFormat::pf24bit);
    TQuickPixels s, v;
    s.Attach(source);
    v.Attach(view);
    const std::vector<uint8_t> before = BytesOf(view);

    TQuickPixels detached;
    // A refused Attach still records the bitmap's size, here the same 6 x 4 as the view, so only
    // the attached state can tell this accessor from a usable one.
    EXPECT_THROW(detached.Attach(device), EError);
    TQuickPixels other;
    // This one is attached, but 7 pixels wide against 6.
    other.Attach(wider);
    for (TQuickPixels* from : {&detached, &other}) {
        ComposeWrappedView(*from, v, 1, 1);
        ComposeWrappedViewReference(*from, v, 1, 1);
        EXPECT_EQ(BytesOf(view), before);
    }
    ComposeWrappedView(s, detached, 1, 1);
    ComposeWrappedViewReference(s, detached, 1, 1);
    // The device bitmap is the target here, and its bytes must still be zero.
    EXPECT_EQ(BytesOf(device), std::vector<uint8_t>(device.PixelBytes(), 0));
}
