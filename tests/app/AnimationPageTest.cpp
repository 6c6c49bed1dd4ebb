// The animation page's steering: speed, single frames while stopped, the
// trail, the axis arrow, the row label and the label of the table's
// electrical axis. Back at their defaults the frames are those of an
// animator that was never steered.

#include "AppHarness.h"
#include "Colours.h"
#include "LeadText.h"
#include "SyntheticEcg.h"
#include "UData.h"
#include "UEKG.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>

#include <fstream>

namespace {

void WriteLeadText(const std::filesystem::path& p, const TArrData& table)
{
    std::ofstream(p, std::ios::binary) << LeadTextOf(table);
}

// Three rows whose triangles and frontal vectors differ from row to row.
const TArrData ThreeRows = {{0.2, 0.9, 0.7, -0.55, -0.25, 0.8}, {0.9, 0.3, -0.6, -0.6, 0.75, -0.15}, {-0.4, -0.8, -0.4, 0.6, 0, -0.6}};

} // namespace

class AnimationPageTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        form->resize(800, 600);
        form->show();
    }

    void OpenTable(const TArrData& table)
    {
        const auto path = dir / "leads.txt";
        WriteLeadText(path, table);
        Open(path, 3);
        ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();
    }

    // The frame an animator that nobody steered shows for the row, laid out
    // on a control of ImgAnim's size.
    TBitmap PlainFrame(int32_t row)
    {
        TData table;
        table.Values = Data->Values;
        TEKG plain(table);
        TImageControl image;
        image.SetClientSize(form->ImgAnim.ClientWidth(), form->ImgAnim.ClientHeight());
        plain.Start(image);
        plain.Stop();
        plain.Frame = row;
        plain.Paint();
        return *image.Picture();
    }

    int32_t StepTo(int32_t row)
    {
        EKG->Frame = row - 1;
        form->acStepForward->trigger();
        EXPECT_EQ(EKG->Frame, row);
        return row;
    }
};

TEST_F(AnimationPageTest, ControlsStartAtThePlainAnimationsSettings)
{
    EXPECT_DOUBLE_EQ(form->seSpeed->value(), 16.7);
    EXPECT_EQ(EKG->FrameInterval(), TEKG::DefaultFrameInterval);
    EXPECT_EQ(form->seTrail->value(), 0);
    EXPECT_FALSE(form->cbAxisArrow->isChecked());
    for (const char* name : {"AnimationBox", "bvABottom", "bvALeft", "bvARight", "ImgAnim", "AnimationBar", "seSpeed",
             "tbStepBack", "tbStepForward", "seTrail", "cbAxisArrow", "lbAxis", "lbPosition"})
        EXPECT_NE(form->TabAnimation->findChild<QWidget*>(name), nullptr) << name;
    for (QAction* a : {form->acStepBack, form->acStepForward}) {
        EXPECT_EQ(a->toolTip(), a->text());
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_TRUE(a->isEnabled());
    }
}

TEST_F(AnimationPageTest, SpeedSetsTheTimerIntervalRunningOrNot)
{
    struct Case {
        double fps;
        uint32_t ms;
    } cases[] = {{50, 20}, {0.5, 2000}, {1000, 1}, {0.1, 10000}, {16.7, 60}};
    OpenTable(ThreeRows);
    form->acAnimationRun->trigger();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        form->seSpeed->setValue(c.fps);
        EXPECT_EQ(EKG->FrameInterval(), c.ms);
        EXPECT_EQ(EKG->Timer->Interval(), c.ms);
    }
    EXPECT_TRUE(EKG->Running());
    form->acNew->trigger(); // a setting of the user's, like the buttons' states
    form->seSpeed->setValue(25);
    EXPECT_EQ(EKG->FrameInterval(), 40u);
}

TEST_F(AnimationPageTest, StepsMoveOneRowWhileStoppedAndShowIt)
{
    OpenTable(ThreeRows);
    form->PageControl->setCurrentWidget(form->TabData);
    form->acStepForward->trigger();
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabAnimation);
    EXPECT_EQ(EKG->Frame, 1);
    EXPECT_EQ(form->lbPosition->text(), "Строка 2 из 3");
    EXPECT_TRUE(SamePixels(*form->ImgAnim.Picture(), PlainFrame(1)));
    form->acStepForward->trigger();
    form->acStepForward->trigger(); // past the last row: the first
    EXPECT_EQ(EKG->Frame, 0);
    form->acStepBack->trigger(); // before the first: the last
    EXPECT_EQ(EKG->Frame, 2);
    EXPECT_EQ(form->lbPosition->text(), "Строка 3 из 3");
    EXPECT_TRUE(SamePixels(*form->ImgAnim.Picture(), PlainFrame(2)));

    form->acAnimationRun->trigger();
    const int32_t running = EKG->Frame;
    form->acStepForward->trigger();
    form->acStepBack->trigger();
    EXPECT_EQ(EKG->Frame, running);
    EXPECT_TRUE(EKG->Running());

    EKG->Tick(); // a frame while playing names its row
    EXPECT_EQ(form->lbPosition->text(), QString("Строка %1 из 3").arg(EKG->Frame + 1));
    form->acNew->trigger();
    EXPECT_EQ(form->lbPosition->text(), "");
}

// The trail and the arrow change the frame at once while stopped; off
// again, the frame is the plain one, pixel for pixel.
TEST_F(AnimationPageTest, TrailAndArrowOffGiveThePlainFrame)
{
    TSyntheticEcg e;
    e.Seconds = 3;
    OpenTable(SyntheticLimbLeads(e));
    const int32_t row = StepTo(int32_t(SyntheticBeatTimes(e)[1] * e.RateHz) + 10); // inside a QRS complex
    const TBitmap plain = PlainFrame(row);
    ASSERT_TRUE(SamePixels(*form->ImgAnim.Picture(), plain));

    form->seTrail->setValue(40);
    EXPECT_EQ(EKG->TrailLength(), 40);
    EXPECT_FALSE(SamePixels(*form->ImgAnim.Picture(), plain));
    form->seTrail->setValue(0);
    EXPECT_TRUE(SamePixels(*form->ImgAnim.Picture(), plain));

    form->cbAxisArrow->click();
    ASSERT_TRUE(EKG->AxisArrow().has_value());
    EXPECT_EQ(EKG->AxisArrow(), form->TableAxis.Degrees);
    EXPECT_FALSE(SamePixels(*form->ImgAnim.Picture(), plain));
    form->cbAxisArrow->click();
    EXPECT_FALSE(EKG->AxisArrow().has_value());
    EXPECT_TRUE(SamePixels(*form->ImgAnim.Picture(), plain));

    // Frames played with everything back at its default are the plain ones.
    form->acAnimationRun->trigger();
    for (int i = 0; i < 3; ++i) {
        EKG->Tick();
        EXPECT_TRUE(SamePixels(*form->ImgAnim.Picture(), PlainFrame(EKG->Frame)));
    }
}

TEST_F(AnimationPageTest, TheAxisLabelFollowsTheTableInData)
{
    struct Case {
        const char* name;
        double axis; // NaN: a flat table
        const char* category;
    } cases[] = {
        {"normal", 60, "нормальная"},
        {"left", -60, "отклонение влево"},
        {"right", 120, "отклонение вправо"},
        {"extreme", -150, "крайнее отклонение"},
        {"flat", NAN, "не определена"},
    };
    const QRegularExpression degrees("^Электрическая ось: ([+-]?\\d+)°, (.+)$");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSyntheticEcg e;
        e.AxisDegrees = std::isnan(c.axis) ? 0 : c.axis;
        e.Seconds = 6;
        const TArrData table = std::isnan(c.axis) ? TArrData(3000, std::vector<double>(6, 0.1)) : SyntheticLimbLeads(e);
        OpenTable(table);
        const QString text = form->lbAxis->text();
        if (std::isnan(c.axis)) {
            EXPECT_EQ(text, "Электрическая ось: не определена");
            EXPECT_FALSE(form->TableAxis.Degrees.has_value());
        } else {
            const QRegularExpressionMatch m = degrees.match(text);
            ASSERT_TRUE(m.hasMatch()) << text.toStdString();
            EXPECT_NEAR(m.captured(1).toInt(), c.axis, 2);
            EXPECT_EQ(m.captured(2), QString::fromUtf8(c.category));
        }
        // With the arrow shown, a new table moves it.
        if (!form->cbAxisArrow->isChecked())
            form->cbAxisArrow->click();
        EXPECT_EQ(EKG->AxisArrow(), form->TableAxis.Degrees);
    }
    form->acNew->trigger();
    EXPECT_EQ(form->lbAxis->text(), "Электрическая ось: не определена");
    EXPECT_FALSE(EKG->AxisArrow().has_value());
}
