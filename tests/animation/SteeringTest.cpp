// The animation's controls: speed, single steps, the vector trail, the axis
// arrow and the current row. At their defaults the frames are the plain
// animation's, pixel for pixel.

#include "UData.h"
#include "UEKG.h"
#include "UEKGOverlay.h"
#include "UStrings.h"
#include "UText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

TColor ColourAt(const TBitmap& b, int32_t x, int32_t y) { return b.GetColor(x, y) & 0x00FFFFFFu; }

// The frame of one row as the plain animation draws it, through the
// animator's projection: white; the six axes from the point of MinValue to
// that of MaxValue; the red triangle I, II, III; the green aVR, aVF, aVL.
TBitmap PlainFrame(const TEKG& ekg, const std::vector<double>& row, int32_t width, int32_t height)
{
    TBitmap b(width, height, TPixelFormat::pf24bit);
    TCanvas c(b);
    c.BrushColor = clWhite;
    c.FillRect(c.ClipRect());
    c.PenColor = clBlue;
    for (int32_t k = 0; k < 6; ++k) {
        c.MoveTo(ekg.ProjectX(k, ekg.MinValue), ekg.ProjectY(k, ekg.MinValue));
        c.LineTo(ekg.ProjectX(k, ekg.MaxValue), ekg.ProjectY(k, ekg.MaxValue));
    }
    auto triangle = [&](TColor colour, std::initializer_list<std::pair<int32_t, size_t>> corners) {
        c.PenColor = colour;
        const auto first = *corners.begin();
        c.MoveTo(ekg.ProjectX(first.first, row[first.second]), ekg.ProjectY(first.first, row[first.second]));
        for (auto it = corners.begin() + 1; it != corners.end(); ++it)
            c.LineTo(ekg.ProjectX(it->first, row[it->second]), ekg.ProjectY(it->first, row[it->second]));
        c.LineTo(ekg.ProjectX(first.first, row[first.second]), ekg.ProjectY(first.first, row[first.second]));
    };
    triangle(clRed, {{0, 0}, {10, 1}, {8, 2}});
    triangle(clGreen, {{5, 3}, {9, 5}, {1, 4}});
    return b;
}

// Pixels where the two differ, with the colour the first has there.
std::vector<std::pair<TPoint, TColor>> Differences(const TBitmap& a, const TBitmap& b)
{
    std::vector<std::pair<TPoint, TColor>> d;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (ColourAt(a, x, y) != ColourAt(b, x, y))
                d.push_back({{x, y}, ColourAt(a, x, y)});
    return d;
}

// Eight rows of different shapes, some negative.
TArrData Rows()
{
    TArrData rows;
    for (int i = 0; i < 8; ++i) {
        std::vector<double> row;
        for (int j = 0; j < 6; ++j)
            row.push_back(std::sin(i * 0.9 + j * 1.7) * (j + 1) * 0.3 - 0.2);
        rows.push_back(row);
    }
    return rows;
}

class SteeringTest : public testing::Test {
protected:
    SteeringTest()
    {
        auto t = std::make_unique<TManualTimer>();
        Timer = t.get();
        Anim = std::make_unique<TEKG>(Table, std::move(t));
        Image.SetClientSize(400, 300);
        Table.Values = Rows();
    }

    // The frame shown after the next tick against the plain one of its row.
    size_t TickDifferences()
    {
        Timer->Fire();
        return Differences(*Image.Picture(), PlainFrame(*Anim, Table.Values[size_t(Anim->Frame)], Image.ClientWidth(), Image.ClientHeight())).size();
    }

    TData Table;
    TImageControl Image{"ImgAnim"};
    TManualTimer* Timer = nullptr;
    std::unique_ptr<TEKG> Anim;
};

// Every frame at the defaults, and again once the controls went back to
// them, is the plain animation's, at two sizes over more than a round.
TEST_F(SteeringTest, AtTheDefaultsEveryFrameIsThePlainOne)
{
    for (const auto& [w, h] : {std::pair{400, 300}, std::pair{97, 61}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Image.SetClientSize(w, h);
        Anim->Start(Image);
        EXPECT_EQ(Timer->Interval(), 60u);
        EXPECT_EQ(Anim->TrailLength(), 0);
        EXPECT_FALSE(Anim->AxisArrow());
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(TickDifferences(), 0u) << "row " << Anim->Frame;

        Anim->SetTrailLength(4);
        Anim->SetAxisArrow(-40);
        Anim->SetFramesPerSecond(25);
        EXPECT_NE(TickDifferences(), 0u);
        Anim->SetTrailLength(0);
        Anim->SetAxisArrow(std::nullopt);
        Anim->SetFramesPerSecond(1000.0 / 60);
        EXPECT_EQ(Timer->Interval(), 60u);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(TickDifferences(), 0u) << "row " << Anim->Frame;
    }
}

TEST_F(SteeringTest, SpeedSetsTheTimerAtOnceRunningOrNot)
{
    const struct {
        double Fps;
        uint32_t Interval;
    } cases[] = {{25, 40}, {16, 63}, {1000, 1}, {5000, 1}, {0.01, TEKG::MaxFrameInterval}, {0, 40}, {-3, 40}, {NAN, 40}};
    Anim->Start(Image);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fps);
        if (c.Fps == 0)
            Anim->SetFramesPerSecond(25); // what the changes-nothing cases keep
        Anim->SetFramesPerSecond(c.Fps);
        EXPECT_EQ(Timer->Interval(), c.Interval);
        EXPECT_EQ(Anim->FrameInterval(), c.Interval);
        EXPECT_TRUE(Timer->Enabled());
    }
    Anim->SetFrameInterval(100);
    EXPECT_DOUBLE_EQ(Anim->FramesPerSecond(), 10);
    Anim->SetFrameInterval(0);
    EXPECT_EQ(Timer->Interval(), 1u);
}

// While stopped a step moves one row either way, wrapping round, lays out
// for the table as it is now and shows the plain frame of its row; while
// running it does nothing.
TEST_F(SteeringTest, StepsMoveOneRowWhileStopped)
{
    Anim->Reset();
    const struct {
        bool Forward;
        int32_t Row;
    } steps[] = {{true, 1}, {true, 2}, {false, 1}, {false, 0}, {false, 7}, {true, 0}};
    int repaints = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.Row));
        EXPECT_TRUE(s.Forward ? Anim->StepForward(Image) : Anim->StepBack(Image));
        EXPECT_EQ(Anim->Frame, s.Row);
        EXPECT_EQ(Image.RepaintCount(), ++repaints);
        EXPECT_EQ(Differences(*Image.Picture(), PlainFrame(*Anim, Table.Values[size_t(s.Row)], 400, 300)).size(), 0u);
    }
    EXPECT_FALSE(Timer->Enabled());

    Table.Values[3][2] = 40; // a new range, taken by the next step
    Anim->StepForward(Image);
    EXPECT_EQ(Anim->MaxValue, 40);

    Anim->Start(Image);
    const int32_t shown = Anim->Frame;
    EXPECT_FALSE(Anim->StepForward(Image));
    EXPECT_FALSE(Anim->StepBack(Image));
    EXPECT_EQ(Anim->Frame, shown);
    EXPECT_EQ(Image.RepaintCount(), repaints + 1);

    Anim->Stop();
    Table.Values.clear();
    EXPECT_TRUE(Anim->StepBack(Image));
    EXPECT_EQ(Anim->Frame, 0);
}

// The arrow: drawn over the figure and nothing else changed; from the
// centre in the hexaxial direction (clockwise on the screen, 0 right, +90
// down), thick, ending at two fifths of the size.
TEST_F(SteeringTest, TheAxisArrowPointsClockwiseFromLeadI)
{
    Anim->Start(Image);
    Timer->Fire();
    const TBitmap plain = *Image.Picture();
    for (const double degrees : {0.0, 90.0, -30.0, 60.0, 180.0, -150.0, 135.0}) {
        SCOPED_TRACE(degrees);
        Anim->SetAxisArrow(degrees);
        Anim->Paint();
        const TBitmap& shown = *Image.Picture();
        for (const auto& [p, colour] : Differences(shown, plain))
            ASSERT_EQ(colour, clAxisArrow) << p.X << ", " << p.Y;

        const double a = degrees * std::numbers::pi / 180;
        auto at = [&](double along, double across) {
            return ColourAt(shown, int32_t(std::lround(200 + along * std::cos(a) - across * std::sin(a))),
                int32_t(std::lround(150 + along * std::sin(a) + across * std::cos(a))));
        };
        EXPECT_EQ(at(0, 0), clAxisArrow);
        for (double along : {20.0, 60.0, 110.0})
            for (double across : {-2.0, 0.0, 2.0})
                EXPECT_EQ(at(along, across), clAxisArrow) << along << " across " << across;
        EXPECT_EQ(at(116, 0), clAxisArrow);
        EXPECT_NE(at(124, 0), clAxisArrow); // 120 long
        EXPECT_NE(at(-20, 0), clAxisArrow);
        EXPECT_NE(at(60, 8), clAxisArrow); // the shaft is narrow, the head wide
        EXPECT_EQ(at(100, 8), clAxisArrow);
    }
    Anim->SetAxisArrow(std::nullopt);
    Anim->Paint();
    EXPECT_TRUE(Differences(*Image.Picture(), plain).empty());
}

// A table whose I and aVF run round a circle, as a QRS loop does: the
// trail marks the tips of the last rows (where the perpendiculars from the
// I and aVF points meet), fading from the newest, and no older ones.
TEST_F(SteeringTest, TheTrailJoinsTheTipsOfTheLastRows)
{
    TArrData loop;
    for (int i = 0; i < 24; ++i) {
        const double a = i * std::numbers::pi / 12;
        loop.push_back({1.6 + std::cos(a), 1.6, 1.6, 1.6, 1.6, 1.6 + std::sin(a)});
    }
    loop[0][1] = 0; // a range from 0 to 2.6
    Table.Values = loop;
    Anim->Start(Image);
    Anim->Frame = 14;
    Anim->Paint();
    const TBitmap plain = *Image.Picture();
    Anim->SetTrailLength(6);
    Anim->Paint();
    const TBitmap& shown = *Image.Picture();

    const std::set<TColor> shades(std::begin(TrailShades), std::end(TrailShades));
    std::set<TColor> used;
    for (const auto& [p, colour] : Differences(shown, plain)) {
        ASSERT_TRUE(shades.count(colour)) << p.X << ", " << p.Y << " is " << colour;
        used.insert(colour);
    }
    EXPECT_GE(used.size(), 3u);
    auto tip = [&](int row) {
        const std::vector<double>& r = loop[size_t(row)];
        return ColourAt(shown, Anim->ProjectX(0, r[0]), Anim->ProjectY(9, r[5]));
    };
    EXPECT_EQ(tip(14), TrailShades[0]);
    for (int row = 9; row <= 14; ++row)
        EXPECT_TRUE(shades.count(tip(row))) << "row " << row;
    EXPECT_EQ(tip(9), TrailShades[TrailShadeCount - 1]);
    for (int row : {0, 5, 8, 15, 20})
        EXPECT_FALSE(shades.count(tip(row))) << "row " << row;

    // Near the table's start the trail is shorter, not wrapped round.
    Anim->Frame = 1;
    Anim->Paint();
    EXPECT_FALSE(shades.count(tip(23)));
    EXPECT_TRUE(shades.count(tip(0)));
}

TEST_F(SteeringTest, CurrentRowTimeAndTheirText)
{
    const char saved = DecimalSeparator();
    SetDecimalSeparator(',');
    int frames = 0;
    Anim->OnFrame = [&] { ++frames; };
    Anim->Start(Image);
    for (int i = 0; i < 3; ++i)
        Timer->Fire();
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(Anim->CurrentRow(), 3);
    EXPECT_FALSE(Anim->CurrentTime());
    EXPECT_EQ(Anim->PositionText(), "Строка 4 из 8");

    Anim->SetSampleRate(500);
    ASSERT_TRUE(Anim->CurrentTime());
    EXPECT_DOUBLE_EQ(*Anim->CurrentTime(), 0.006);
    EXPECT_EQ(Anim->PositionText(), "Строка 4 из 8, 0,006 с");
    Anim->Stop();
    Anim->StepBack(Image);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(Anim->PositionText(), "Строка 3 из 8, 0,004 с");

    Anim->SetSampleRate(0);
    EXPECT_FALSE(Anim->SampleRate());
    Table.Values.clear();
    EXPECT_EQ(Anim->PositionText(), "");
    SetDecimalSeparator(saved);
}

} // namespace
