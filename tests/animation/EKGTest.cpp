#include "ErrorText.h"
#include "UData.h"
#include "UEKG.h"
#include "UErrors.h"
#include "UStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using TRow = std::vector<double>;

// Lead rows in table order I, II, III, aVR, aVL, aVF.
TArrData Rows(std::initializer_list<TRow> rows) { return TArrData(rows); }

TColor ColourAt(const TBitmap& b, int32_t x, int32_t y) { return b.GetColor(x, y) & 0x00FFFFFFu; }

int CountColour(const TBitmap& b, TColor c)
{
    int n = 0;
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            n += ColourAt(b, x, y) == c;
    return n;
}

// Empty text when equal, else the first differing pixel.
std::string Difference(const TBitmap& actual, const TBitmap& expected)
{
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return "size " + std::to_string(actual.Width()) + "x" + std::to_string(actual.Height());
    for (int32_t y = 0; y < actual.Height(); ++y)
        for (int32_t x = 0; x < actual.Width(); ++x)
            if (ColourAt(actual, x, y) != ColourAt(expected, x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                    std::to_string(ColourAt(actual, x, y)) + ", expected " + std::to_string(ColourAt(expected, x, y));
    return {};
}

// The text of the EError that f raises; empty when it raises none.
void Line(TCanvas& c, TColor colour, std::initializer_list<TPoint> points)
{
    c.PenColor = colour;
    auto p = points.begin();
    c.MoveTo(p->X, p->Y);
    for (++p; p != points.end(); ++p)
        c.LineTo(p->X, p->Y);
}

// A white 400 x 300 frame with the six axes of a table ranging 0 to 1, worked
// out by hand: 150 * cos 30 = 129.9, 150 * sin 30 = 75.
TBitmap ReferenceAxes()
{
    TBitmap b(400, 300, TPixelFormat::pf24bit);
    TCanvas c(b);
    c.BrushColor = clWhite;
    c.FillRect(c.ClipRect());
    Line(c, clBlue, {{50, 150}, {350, 150}});
    Line(c, clBlue, {{70, 225}, {330, 75}});
    Line(c, clBlue, {{125, 280}, {275, 20}});
    Line(c, clBlue, {{200, 300}, {200, 0}});
    Line(c, clBlue, {{275, 280}, {125, 20}});
    Line(c, clBlue, {{330, 225}, {70, 75}});
    return b;
}

class EKGTest : public ::testing::Test {
protected:
    EKGTest()
    {
        auto t = std::make_unique<TManualTimer>();
        Timer = t.get();
        Anim = std::make_unique<TEKG>(Table, std::move(t));
        Image.SetClientSize(400, 300);
    }

    void StartWith(TArrData rows)
    {
        Table.Values = std::move(rows);
        Anim->Start(Image);
    }

    const TBitmap& Shown() { return *Image.Picture(); }

    TData Table;
    TImageControl Image{"ImgAnim"};
    TManualTimer* Timer = nullptr;
    std::unique_ptr<TEKG> Anim;
};

TEST_F(EKGTest, StartsStoppedWithoutTargetAndWithTheInitialFields)
{
    EXPECT_EQ(Anim->Target, nullptr);
    EXPECT_TRUE(Anim->BackBitmap.Empty());
    EXPECT_EQ(Anim->BackBitmap.PixelFormat(), TPixelFormat::pfDevice);
    EXPECT_FALSE(Timer->Enabled());
    EXPECT_EQ(Timer->Interval(), 60u);
    EXPECT_EQ(Anim->Frame, 0);
    EXPECT_EQ(Anim->Size, 0);
    EXPECT_EQ(Anim->CentreX, 0);
    EXPECT_EQ(Anim->MinValue, 0.0);
    EXPECT_EQ(Anim->MaxValue, 1.0);

    Anim->Paint(); // no target: nothing to draw on
    EXPECT_FALSE(Image.HasPicture());

    TEKG own(Table); // without a timer of its own it ticks by hand
    ASSERT_NE(dynamic_cast<TManualTimer*>(own.Timer.get()), nullptr);
    EXPECT_EQ(own.Timer->Interval(), 60u);
    EXPECT_FALSE(own.Timer->Enabled());
}

TEST_F(EKGTest, LayoutTakesCentreSizeAndRangeFromTargetAndTable)
{
    struct TCase {
        int32_t W, H, CentreX, CentreY, Size;
    };
    const TCase cases[] = {{400, 300, 200, 150, 300}, {300, 400, 150, 200, 300}, {401, 301, 200, 150, 301}, {7, 7, 3, 3, 7}};
    Table.Values = Rows({{-2, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 5, 0}});
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        Image.SetClientSize(c.W, c.H);
        Anim->Start(Image);
        EXPECT_EQ(Anim->CentreX, c.CentreX);
        EXPECT_EQ(Anim->CentreY, c.CentreY);
        EXPECT_EQ(Anim->Size, c.Size);
        EXPECT_EQ(Anim->BackBitmap.Width(), c.W);
        EXPECT_EQ(Anim->BackBitmap.Height(), c.H);
        EXPECT_EQ(Anim->MinValue, -2.0);
        EXPECT_EQ(Anim->MaxValue, 5.0);
    }
}

struct TProjectCase {
    const char* Name;
    TArrData Table;
    int32_t W, H, Axis;
    double Value;
    int32_t X, Y;
};

void PrintTo(const TProjectCase& c, std::ostream* os) { *os << c.Name; }

class ProjectTest : public EKGTest, public ::testing::WithParamInterface<TProjectCase> {};

TEST_P(ProjectTest, PlacesTheValueOnItsAxis)
{
    const TProjectCase& c = GetParam();
    Image.SetClientSize(c.W, c.H);
    StartWith(c.Table);
    EXPECT_EQ(Anim->ProjectX(c.Axis, c.Value), c.X);
    EXPECT_EQ(Anim->ProjectY(c.Axis, c.Value), c.Y);
}

const TArrData UnitRange = {{0, 1, 0, 0, 0, 0}};

INSTANTIATE_TEST_SUITE_P(Cases, ProjectTest,
    ::testing::Values(TProjectCase{"IAtOne", UnitRange, 400, 300, 0, 1.0, 350, 150},
        TProjectCase{"IIAtOne", UnitRange, 400, 300, 10, 1.0, 275, 280},
        TProjectCase{"aVFAtOne", UnitRange, 400, 300, 9, 1.0, 200, 300},
        TProjectCase{"IAtZero", UnitRange, 400, 300, 0, 0.0, 50, 150},
        TProjectCase{"IAtHalfIsTheCentre", UnitRange, 400, 300, 0, 0.5, 200, 150},
        // 2.5 pixels from the centre round to 2, 3.5 to 4.
        TProjectCase{"HalfPixelToEvenDown", UnitRange, 10, 10, 0, 0.75, 7, 5},
        TProjectCase{"HalfPixelToEvenUp", UnitRange, 10, 10, 0, 0.85, 9, 5},
        // The value, not its distance from the minimum, is scaled.
        TProjectCase{"ShiftedRange", {{2, 4, 2, 2, 2, 2}}, 400, 300, 0, 4.0, 650, 150},
        // The empty table's range 1e50 to -1e50: the minimum lies Size away
        // on axis k + 6, the maximum at the centre.
        TProjectCase{"EmptyTableMinimum", {}, 400, 300, 3, 1e50, 200, 450},
        TProjectCase{"EmptyTableMaximum", {}, 400, 300, 3, -1e50, 200, 150},
        // Ranges at the edges of double still scale.
        TProjectCase{"RangeWiderThanDouble", {{-1e308, 1e308, 0, 0, 0, 0}}, 400, 300, 0, -1e308, -100, 150},
        TProjectCase{"TinyRange", {{0, 1e-300, 0, 0, 0, 0}}, 400, 300, 0, 1e-300, 350, 150}),
    [](const auto& info) { return std::string(info.param.Name); });

// A frame of one known row, compared pixel for pixel with one drawn by hand:
// axes blue, the red triangle I-II-III over them, the green aVR-aVF-aVL
// last, each line without its end point, white elsewhere.
TEST_F(EKGTest, PaintDrawsAxesAndBothTrianglesAndShowsThemOnce)
{
    StartWith(Rows({{1, 1, 0, 0.5, 0, 1}}));
    Anim->Paint();

    TBitmap expected = ReferenceAxes();
    TCanvas c(expected);
    Line(c, clRed, {{350, 150}, {275, 280}, {275, 20}, {350, 150}});
    Line(c, clGreen, {{200, 150}, {200, 300}, {70, 225}, {200, 150}});
    ASSERT_TRUE(Image.HasPicture());
    EXPECT_EQ(Difference(Shown(), expected), "");
    EXPECT_EQ(Difference(Anim->BackBitmap, expected), "");
    EXPECT_EQ(Image.RepaintCount(), 1);

    Anim->Paint();
    EXPECT_EQ(Image.RepaintCount(), 2);
}

// No range, or one so narrow that the points leave the integer plane: the
// axes alone, as diameters through the centre, and no error.
TEST_F(EKGTest, RangeWithoutScaleShowsFullLengthAxesAlone)
{
    const double justAboveOne = std::nextafter(1.0, 2.0);
    const struct {
        const char* Name;
        TArrData Table;
    } cases[] = {{"AllZero", Rows({{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}})},
        {"AllEqual", Rows({{5, 5, 5, 5, 5, 5}})},
        {"OneStepOfDouble", Rows({{1, justAboveOne, 1, 1, 1, 1}})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartWith(c.Table);
        EXPECT_EQ(ErrorOf([&] { Anim->ProjectX(0, Anim->MaxValue); }), Msg::InvalidFloatOperation);
        EXPECT_EQ(ErrorOf([&] { Anim->ProjectY(1, Anim->MinValue); }), Msg::InvalidFloatOperation);
        EXPECT_NO_THROW(Anim->Paint());
        EXPECT_NO_THROW(Timer->Fire());
        EXPECT_EQ(Difference(Shown(), ReferenceAxes()), "");
    }
}

TEST_F(EKGTest, EmptyTablePaintsAxesFromAfarToTheCentre)
{
    StartWith({});
    Timer->Fire();
    EXPECT_EQ(Anim->Frame, 0);
    const TBitmap& b = Shown();
    EXPECT_EQ(CountColour(b, clRed), 0);
    EXPECT_EQ(CountColour(b, clGreen), 0);
    // Every axis ends at the centre, which each line leaves out.
    EXPECT_EQ(ColourAt(b, 200, 150), clWhite);
    EXPECT_EQ(ColourAt(b, 0, 150), clBlue);
    EXPECT_EQ(ColourAt(b, 199, 150), clBlue);
    EXPECT_EQ(ColourAt(b, 201, 150), clWhite);
    EXPECT_EQ(ColourAt(b, 200, 299), clBlue);
    EXPECT_EQ(ColourAt(b, 200, 151), clBlue);
    // Axes k + 6 all point into the lower half.
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 400; ++x)
            ASSERT_EQ(ColourAt(b, x, y), clWhite) << x << ", " << y;
}

// Rows told apart by lead I alone: 0.1, 0.3 and 0.9 put its point on axis 0
// at x 80, 140 and 320, where the other rows' red lines do not pass.
TEST_F(EKGTest, TicksShowTheRowsInTurnFromRowOne)
{
    const TArrData rows = Rows({{0.1, 1, 0, 0, 0, 0}, {0.3, 1, 0, 0, 0, 0}, {0.9, 1, 0, 0, 0, 0}});
    StartWith(rows);
    Anim->Reset();
    Anim->Start(Image);
    const int32_t expected[] = {1, 2, 0, 1, 2};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i + 1));
        Timer->Fire();
        ASSERT_EQ(Anim->Frame, expected[i]);
        EXPECT_EQ(Image.RepaintCount(), int(i) + 1);
        for (int32_t r = 0; r < 3; ++r) {
            const double lead = rows[size_t(r)][0];
            const TColor c = ColourAt(Shown(), Anim->ProjectX(0, lead), Anim->ProjectY(0, lead));
            EXPECT_EQ(c, r == expected[i] ? clRed : clBlue) << "row " << r;
        }
    }
}

TEST_F(EKGTest, OneRowTableAlwaysShowsRowZero)
{
    StartWith(Rows({{0.1, 1, 0, 0, 0, 0}}));
    for (int i = 0; i < 3; ++i) {
        Timer->Fire();
        EXPECT_EQ(Anim->Frame, 0);
    }
    EXPECT_EQ(ColourAt(Shown(), 80, 150), clRed);
}

TEST_F(EKGTest, StopKeepsTheFrameAndStartGoesOnWithTheNextRow)
{
    StartWith(Rows({{0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}}));
    Timer->Fire();
    Anim->Stop();
    EXPECT_FALSE(Timer->Enabled());
    Timer->Fire(); // a stopped timer does not tick
    EXPECT_EQ(Anim->Frame, 1);
    EXPECT_EQ(Image.RepaintCount(), 1);

    Anim->Start(Image);
    EXPECT_TRUE(Timer->Enabled());
    Timer->Fire();
    EXPECT_EQ(Anim->Frame, 2);

    Anim->Reset();
    EXPECT_FALSE(Timer->Enabled());
    EXPECT_EQ(Anim->Frame, 0);
}

// The size and range are taken at Start and Reset only; a Start while
// running takes them anew and leaves the timer on.
TEST_F(EKGTest, LayoutFollowsTheTargetOnlyAtTheNextStartOrReset)
{
    StartWith(Rows({{0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}}));
    Timer->Fire();
    Image.SetClientSize(200, 100);
    Table.Values = Rows({{0, 4, 0, 0, 0, 0}, {0, 4, 0, 0, 0, 0}});
    Timer->Fire();
    EXPECT_EQ(Anim->Size, 300);
    EXPECT_EQ(Anim->MaxValue, 1.0);
    EXPECT_EQ(Shown().Width(), 400);

    const int32_t shown = Anim->Frame;
    Anim->Start(Image);
    EXPECT_TRUE(Timer->Enabled());
    EXPECT_EQ(Anim->Frame, shown);
    EXPECT_EQ(Anim->Size, 100);
    EXPECT_EQ(Anim->CentreX, 100);
    EXPECT_EQ(Anim->MaxValue, 4.0);
    Timer->Fire();
    EXPECT_EQ(Shown().Width(), 200);
    EXPECT_EQ(Shown().Height(), 100);

    Image.SetClientSize(60, 80);
    Anim->Reset();
    EXPECT_EQ(Anim->Size, 60);
    EXPECT_EQ(Anim->CentreY, 40);
}

// Records what its owner does to it, into storage that outlives it.
class TSpyTimer final : public ITimer {
public:
    explicit TSpyTimer(std::vector<std::string>& log) : FLog(log) {}
    ~TSpyTimer() override { FLog.push_back("freed"); }
    void SetInterval(uint32_t ms) override { FInterval = ms; }
    uint32_t Interval() const override { return FInterval; }
    void SetEnabled(bool on) override
    {
        FEnabled = on;
        FLog.push_back(on ? "on" : "off");
    }
    bool Enabled() const override { return FEnabled; }

private:
    std::vector<std::string>& FLog;
    uint32_t FInterval = 0;
    bool FEnabled = false;
};

TEST(EKGModule, DestructionSwitchesTheTimerOffBeforeFreeingIt)
{
    std::vector<std::string> log;
    TData data;
    TImageControl image;
    {
        TEKG ekg(data, std::make_unique<TSpyTimer>(log));
        ekg.Start(image);
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"off", "freed"}));
}

TEST(EKGModule, InitializeMakesTheAnimatorOverTheLeadTable)
{
    UData_Initialize();
    UEKG_Initialize(nullptr);
    ASSERT_NE(EKG, nullptr);
    Data->Values = Rows({{-3, 7, 0, 0, 0, 0}});
    TImageControl image;
    image.SetClientSize(20, 20);
    EKG->Start(image);
    EXPECT_EQ(EKG->MinValue, -3.0);
    EXPECT_EQ(EKG->MaxValue, 7.0);
    UEKG_Finalize();
    EXPECT_EQ(EKG, nullptr);
    UData_Finalize();
}

} // namespace
