// The animation commands of the main window and the controls that steer the
// animation: speed, single frames while stopped, the trail, the axis arrow,
// and the labels of the row shown and of the table's electrical axis.

#include "UnitMain.h"

#include "UApplication.h"
#include "UData.h"
#include "UEKG.h"
#include "UErrors.h"
#include "UStrings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

namespace {

// The speed the spin box shows at first: the animator's own 60 ms a frame,
// to the box's one decimal (16.7 frames a second, again 60 ms).
double DefaultFramesPerSecond()
{
    return std::round(10000.0 / TEKG::DefaultFrameInterval) / 10;
}

QLabel* Caption(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setContentsMargins(8, 0, 2, 0);
    return label;
}

QString AxisLabelText(const TAxis& axis)
{
    const std::string category = AxisCategoryText(axis.Category);
    if (!axis.Degrees)
        return QString::fromStdString(FormatText(Msg::AxisLabelUndetermined, {category}));
    return QString::fromStdString(FormatText(Msg::AxisLabel, {AxisDegreesText(axis), category}));
}

} // namespace

QWidget* TFormMain::CreateAnimationBar(QWidget* page)
{
    AnimationBar = new QWidget(page);
    AnimationBar->setObjectName("AnimationBar");
    auto* row = new QHBoxLayout(AnimationBar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);

    row->addWidget(Caption("Скорость:", AnimationBar));
    seSpeed = new QDoubleSpinBox(AnimationBar);
    seSpeed->setObjectName("seSpeed");
    seSpeed->setDecimals(1);
    seSpeed->setRange(0.1, 1000.0); // the animator's 10 s to 1 ms a frame
    seSpeed->setSingleStep(1.0);
    seSpeed->setSuffix(QString::fromUtf8(" кадр/с"));
    seSpeed->setKeyboardTracking(false); // typing "25" is not a pass through 2
    seSpeed->setValue(DefaultFramesPerSecond());
    connect(seSpeed, &QDoubleSpinBox::valueChanged, this, [this] { FApplication.Run([this] { seSpeedChange(); }); });
    row->addWidget(seSpeed);

    auto button = [this](QAction* a, const char* name) {
        auto* b = new QToolButton(AnimationBar);
        b->setObjectName(name);
        b->setDefaultAction(a);
        b->setIconSize(QSize(16, 16));
        AnimationBar->layout()->addWidget(b);
        return b;
    };
    row->addSpacing(6);
    tbStepBack = button(acStepBack, "tbStepBack");
    tbStepForward = button(acStepForward, "tbStepForward");

    row->addWidget(Caption("След, строк:", AnimationBar));
    seTrail = new QSpinBox(AnimationBar);
    seTrail->setObjectName("seTrail");
    seTrail->setRange(0, 1000);
    seTrail->setKeyboardTracking(false);
    seTrail->setValue(0);
    connect(seTrail, &QSpinBox::valueChanged, this, [this] { FApplication.Run([this] { seTrailChange(); }); });
    row->addWidget(seTrail);

    row->addSpacing(8);
    cbAxisArrow = new QCheckBox(QString::fromUtf8("Стрелка оси"), AnimationBar);
    cbAxisArrow->setObjectName("cbAxisArrow");
    connect(cbAxisArrow, &QCheckBox::clicked, this, [this] { FApplication.Run([this] { cbAxisArrowClick(); }); });
    row->addWidget(cbAxisArrow);

    lbAxis = new QLabel(AnimationBar);
    lbAxis->setObjectName("lbAxis");
    lbAxis->setContentsMargins(12, 0, 0, 0);
    row->addWidget(lbAxis);
    row->addStretch(1);
    lbPosition = new QLabel(AnimationBar);
    lbPosition->setObjectName("lbPosition");
    row->addWidget(lbPosition);

    lbAxis->setText(AxisLabelText(TableAxis));
    return AnimationBar;
}

void TFormMain::ShowAnimationPage()
{
    if (PageControl->currentWidget() == TabAnimation)
        return;
    PageControl->setCurrentWidget(TabAnimation);
    // Lay the page out now, so that the animation takes the control's size.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void TFormMain::acAnimationRunExecute()
{
    ShowAnimationPage();
    EKG->Start(ImgAnim);
}

void TFormMain::acAnimationStopExecute()
{
    ShowAnimationPage();
    EKG->Stop();
}

void TFormMain::acStepBackExecute()
{
    ShowAnimationPage();
    EKG->StepBack(ImgAnim);
}

void TFormMain::acStepForwardExecute()
{
    ShowAnimationPage();
    EKG->StepForward(ImgAnim);
}

void TFormMain::seSpeedChange() { EKG->SetFramesPerSecond(seSpeed->value()); }

void TFormMain::seTrailChange()
{
    EKG->SetTrailLength(seTrail->value());
    RepaintStoppedFrame();
}

void TFormMain::cbAxisArrowClick()
{
    EKG->SetAxisArrow(cbAxisArrow->isChecked() ? TableAxis.Degrees : std::nullopt);
    RepaintStoppedFrame();
}

// A stopped animation shows a change of the trail or the arrow at once on
// the frame it stopped at; a running one shows it with its next frame.
void TFormMain::RepaintStoppedFrame()
{
    if (EKG->Running() || !EKG->Target)
        return;
    EKG->Layout();
    EKG->Paint();
}

void TFormMain::EKGFrame() { lbPosition->setText(QString::fromStdString(EKG->PositionText())); }

void TFormMain::DataChanged()
{
    TableAxis = ElectricalAxis(Data->Values, EKG->SampleRate().value_or(DefaultLeadRateHz));
    lbAxis->setText(AxisLabelText(TableAxis));
    EKG->SetAxisArrow(cbAxisArrow->isChecked() ? TableAxis.Degrees : std::nullopt);
    lbPosition->clear();
}
