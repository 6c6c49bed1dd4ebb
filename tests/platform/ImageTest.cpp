/*
 * Drives the image control through its public calls and checks three things: the picture it owns,
 * how often it reports a change, and the rectangle it would show the picture in. The single tests
 * count OnChange calls through a lambda, so the place where that handler is attached decides what
 * gets counted. The display rules are a table instead: each row sets a client size, an optional
 * picture and the two scaling flags, then compares DisplayRect with the expected result.
 */
#include "UImage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

TEST(ImageControl, CanvasWithoutPictureMakesAWhiteOneOfTheClientSize)
{
    TImageControl img;
    img.SetClientSize(7, 5);
    int changes = 0;
    // Attached after SetClientSize, so the count of 1 below belongs to the Canvas call that
    // creates the picture.
    img.OnChange = [&] { ++changes; };
    ASSERT_FALSE(img.HasPicture());

    TCanvas canvas = img.Canvas();
    ASSERT_TRUE(img.HasPicture());
    EXPECT_EQ(img.Picture()->Width(), 7);
    EXPECT_EQ(img.Picture()->Height(), 5);
    EXPECT_EQ(img.Picture()->PixelFormat(), TPixelFormat::pfDevice);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            ASSERT_EQ(img.Picture()->GetColor(x, y), clWhite);
    EXPECT_EQ(changes, 1);

    // Later canvases draw on the same picture.
    canvas.SetPixel(2, 3, clRed);
    // The client size matters only while there is no picture: growing it to 20 x 20 now must
    // neither resize the 7 x 5 picture nor lose the red pixel.
    img.SetClientSize(20, 20);
    EXPECT_EQ(img.Canvas().GetPixel(2, 3), clRed);
    EXPECT_EQ(img.Picture()->Width(), 7);
}

TEST(ImageControl, PictureIsACopyOfItsOwn)
{
    TBitmap original(3, 2, TPixelFormat::pf24bit);
    original.SetColor(0, 0, clBlue);
    TImageControl img;
    img.SetPicture(original);
    // Independence is checked both ways: red drawn in the control leaves the original blue, and
    // red set later in the original leaves the control's pixel black.
    img.Canvas().SetPixel(0, 0, clRed);
    EXPECT_EQ(original.GetColor(0, 0), clBlue);
    original.SetColor(1, 1, clRed);
    EXPECT_EQ(img.Picture()->GetColor(1, 1), clBlack);
    EXPECT_EQ(img.Picture()->GetColor(0, 0), clRed);

    img.ClearPicture();
    EXPECT_FALSE(img.HasPicture());
    EXPECT_EQ(img.Picture(), nullptr);
}

TEST(ImageControl, ChangesAndRepaintsReachTheView)
{
    TImageControl img;
    int changes = 0;
    img.OnChange = [&] { ++changes; };
    img.SetStretch(true);
    img.SetStretch(true); // no change, no call
    img.SetProportional(true);
    img.Hide();
    EXPECT_FALSE(img.Visible());
    img.SetPicture(TBitmap(2, 2, TPixelFormat::pf24bit));
    // The four are the first SetStretch, SetProportional, Hide and SetPicture.
    EXPECT_EQ(changes, 4);
    img.Repaint();
    img.Repaint();
    EXPECT_EQ(img.RepaintCount(), 2);
    // Repaint reports a change even though no property differs, which takes the count from 4 to 6.
    EXPECT_EQ(changes, 6);
}

namespace {

struct TDisplayCase {
    const char* Name;
    int32_t PictureW, PictureH; // 0 x 0: no picture
    int32_t ClientW, ClientH;
    bool Stretch, Proportional;
    // Left, top, right, bottom. For 3508 x 2480 in 800 x 600 the width limits, and the height is
    // 2480 * 800 / 3508 = 565.6, so 566.
    TRect Expected;
};

// Scaling keeps the aspect to the nearest pixel (halves round up), the
// limiting side taking the client's extent; no side drops below one pixel.
const TDisplayCase DisplayCases[] = {
    {"no picture", 0, 0, 100, 100, true, true, {0, 0, 0, 0}},
    {"own size even when larger", 300, 200, 100, 100, false, false, {0, 0, 300, 200}},
    {"own size when smaller", 30, 20, 100, 100, false, false, {0, 0, 30, 20}},
    {"stretch fills a larger picture", 300, 200, 100, 50, true, false, {0, 0, 100, 50}},
    {"stretch fills a smaller picture", 10, 10, 100, 50, true, false, {0, 0, 100, 50}},
    {"proportional shrinks a wider one", 400, 200, 100, 100, false, true, {0, 0, 100, 50}},
    {"proportional shrinks a taller one", 200, 400, 100, 100, false, true, {0, 0, 50, 100}},
    {"proportional, only the width too large", 150, 50, 100, 100, false, true, {0, 0, 100, 33}},
    {"proportional, only the height too large", 60, 120, 100, 100, false, true, {0, 0, 50, 100}},
    {"proportional leaves a smaller one", 50, 20, 100, 100, false, true, {0, 0, 50, 20}},
    {"proportional leaves an exact fit", 100, 100, 100, 100, false, true, {0, 0, 100, 100}},
    {"both grow a smaller one", 50, 20, 100, 100, true, true, {0, 0, 100, 40}},
    {"both shrink a larger one", 400, 300, 200, 100, true, true, {0, 0, 133, 100}},
    {"both round to nearest", 3, 2, 100, 100, true, true, {0, 0, 100, 67}},
    {"both round a half up", 4, 1, 10, 10, true, true, {0, 0, 10, 3}},
    {"a chart into a window", 3508, 2480, 800, 600, false, true, {0, 0, 800, 566}},
    {"one pixel at least", 1000, 1, 10, 10, false, true, {0, 0, 10, 1}},
    {"no client area", 40, 30, 0, 0, false, true, {0, 0, 0, 0}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TDisplayCase.
void PrintTo(const TDisplayCase& c, std::ostream* os) { *os << c.Name; }

class ImageDisplayTest : public testing::TestWithParam<TDisplayCase> {};

} // namespace

TEST_P(ImageDisplayTest, Rect)
{
    const TDisplayCase& c = GetParam();
    TImageControl img;
    img.SetClientSize(c.ClientW, c.ClientH);
    // A zero width skips SetPicture, so that row tests a control that never had a picture.
    if (c.PictureW > 0)
        img.SetPicture(TBitmap(c.PictureW, c.PictureH, TPixelFormat::pf8bit));
    img.SetStretch(c.Stretch);
    img.SetProportional(c.Proportional);
    EXPECT_EQ(img.DisplayRect(), c.Expected);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// so two rows may not differ in punctuation alone. The cast is needed because isalnum is undefined
// for negative char values.
INSTANTIATE_TEST_SUITE_P(Rules, ImageDisplayTest, testing::ValuesIn(DisplayCases), [](const auto& info) {
    std::string name = info.param.Name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});
