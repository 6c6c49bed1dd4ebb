/*
 * Loads bitmaps of a shared test folder twice, composes one copy with the reference routine and
 * the other with the fast one on two threads, and compares the views byte by byte. Files that do
 * not load or attach are passed over.
 */
#include "BitmapBytes.h"
#include "TestData.h"
#include "UBmpFile.h"
#include "UErrors.h"
#include "UPanView.h"
#include "UQPixels.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(PanView, RealBitmapsComposeAlikeOnBothRoutes)
{
    REQUIRE_SHARED_TESTDATA();
    int composed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SharedTestData("bmpsuite/g"))) {
        SCOPED_TRACE(entry.path().filename().string());
        TBitmap a, b;
        try {
            a = LoadBitmapFile(entry.path().string());
            b = LoadBitmapFile(entry.path().string());
        } catch (const EError&) {
            continue; // the decoder's own tests cover refused files
        }
        TBitmap viewA = a, viewB = b;
        TQuickPixels sa, sb, va, vb;
        try {
            sa.Attach(a), sb.Attach(b), va.Attach(viewA), vb.Attach(viewB);
        } catch (const EError&) {
            continue;
        }
        ComposeWrappedViewReference(sa, va, a.Width() / 3, a.Height() / 2);
        ComposeWrappedView(sb, vb, a.Width() / 3, a.Height() / 2, 2);
        EXPECT_EQ(BytesOf(viewA), BytesOf(viewB));
        ++composed;
    }
    // Without this count the test would also pass if each file had been skipped.
    EXPECT_GT(composed, 10);
}
