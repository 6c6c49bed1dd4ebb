// PNG files we write, read back by Qt's reader (libpng): the same pixels
// for every depth and row order, at a size where row padding shows.

#include "UErrors.h"
#include "UPngWriter.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(PngWriter, QtReadsEveryPixelBack)
{
    const struct {
        const char* Name;
        TPixelFormat Format;
        bool TopDown;
    } cases[] = {
        {"24 bits top-down", TPixelFormat::pf24bit, true},
        {"24 bits bottom-up", TPixelFormat::pf24bit, false},
        {"32 bits", TPixelFormat::pf32bit, false},
        {"8 bits with a palette", TPixelFormat::pf8bit, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // At 24 bits a row takes 35 * 3 = 105 bytes and at 8 bits 35, neither a multiple of four.
        TBitmap b(35, 39, c.Format, c.TopDown);
        if (c.Format == TPixelFormat::pf8bit) {
            std::vector<TPaletteEntry> palette(256);
            for (int i = 0; i < 256; ++i)
                palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
            // Set before the pixels, so that SetColor chooses its entries from this palette.
            b.SetPalette(palette);
        }
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                b.SetColor(x, y, RGB(x * 7, y * 6, (x * y) % 256));
        const std::vector<uint8_t> png = EncodePng(b);
        const QImage q = QImage::fromData(png.data(), int(png.size()), "PNG");
        ASSERT_FALSE(q.isNull());
        ASSERT_EQ(q.width(), 35);
        ASSERT_EQ(q.height(), 39);
        int differing = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                // The expected colour is read back from the bitmap and not computed again: 256
                // palette entries can't hold every colour of the pattern, so an 8-bit pixel may
                // differ from what was set.
                const TColor c = b.GetColor(x, y);
                const QRgb p = q.pixel(x, y);
                // Adds 1 for a differing pixel, however many of its channels are off.
                differing += qRed(p) != RedOf(c) || qGreen(p) != GreenOf(c) || qBlue(p) != BlueOf(c);
            }
        EXPECT_EQ(differing, 0);
    }
    // A bitmap without pixels is refused with an error and yields no file.
    EXPECT_THROW(EncodePng(TBitmap()), EError);
}
