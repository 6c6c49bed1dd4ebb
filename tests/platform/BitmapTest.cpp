#include "UBitmap.h"
#include "UErrors.h"

#include <gtest/gtest.h>

TEST(Bitmap, RowZeroIsTheTopRowInBothRowOrders)
{
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        TBitmap b(3, 4, TPixelFormat::pf24bit, topDown);
        b.ScanLine(0)[0] = 7;
        const ptrdiff_t stride = b.ScanLine(1) - b.ScanLine(0);
        EXPECT_EQ(stride, topDown ? 12 : -12);
        EXPECT_EQ(b.GetColor(0, 0), RGB(0, 0, 7));
    }
}

TEST(Bitmap, RowOutsideThePictureRaises)
{
    TBitmap b(2, 2, TPixelFormat::pf8bit);
    for (int y : {-1, 2}) {
        try {
            b.ScanLine(y);
            FAIL() << "row " << y;
        } catch (const EError& e) {
            EXPECT_STREQ(e.what(), "Scan line index out of range");
        }
    }
    EXPECT_THROW(TBitmap().ScanLineRead(0), EError);
}

TEST(Bitmap, CopiesShareUntilARowIsAskedFor)
{
    TBitmap a(4, 4, TPixelFormat::pf24bit);
    TBitmap b = a;
    EXPECT_TRUE(a.SharesPixelsWith(b));
    b.ScanLine(2)[0] = 200;
    EXPECT_FALSE(a.SharesPixelsWith(b));
    EXPECT_EQ(a.ScanLineRead(2)[0], 0);
    EXPECT_EQ(b.ScanLineRead(2)[0], 200);
}

TEST(Bitmap, SizesPastTheLimitAreRefusedBeforeAllocating)
{
    EXPECT_THROW(TBitmap(70000, 70000, TPixelFormat::pf24bit), EError);
    TBitmap b(1, 1, TPixelFormat::pf24bit);
    EXPECT_THROW(b.SetSize(-1, 5), EError);
    EXPECT_EQ(b.Width(), 1);
}
