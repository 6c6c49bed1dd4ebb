/*
 * Builds the main window with its tool bar, menus and three tabbed pages, and ties them to the
 * models it holds. Commands go from a QAction through Bind into FApplication.Run, and the chart's
 * mouse events reach the same Run through the model's callbacks, so an error in either ends in the
 * application's error handler. The constructor makes the actions first, because tool bar, menus
 * and chart page share them. The shared EKG object must exist before the window is built, and Data
 * before it is first shown or activated.
 */
#include "UnitMain.h"

#include "UAbout.h"
#include "UApplication.h"
#include "UData.h"
#include "UEKG.h"
#include "UFonts.h"
#include "UProduct.h"
#include "UQPixels.h"
#include "UViews.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The index is padded to two digits: 4 loads glyph04.png.
QIcon Glyph(int index) { return QIcon(QString(":/icons/glyph%1.png").arg(index, 2, 10, QChar('0'))); }

// An invisible strip that only keeps a margin.
QWidget* Bevel(const char* name, int width, int height, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    // A zero leaves that dimension to the layout.
    if (width)
        w->setFixedWidth(width);
    if (height)
        w->setFixedHeight(height);
    return w;
}

// A group box whose content is framed by the bevels left, right and bottom.
QGroupBox* FramedBox(const char* name, const QString& caption, const char* left, const char* right, const char* bottom,
    QWidget* content, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The content sits between two strips 8 pixels wide, and a strip 8 pixels high runs below all
    // three columns. Nothing lies above it, where the caption is.
    grid->addWidget(Bevel(left, 8, 0, box), 0, 0);
    grid->addWidget(content, 0, 1);
    grid->addWidget(Bevel(right, 8, 0, box), 0, 2);
    grid->addWidget(Bevel(bottom, 0, 8, box), 1, 0, 1, 3);
    content->setParent(box);
    return box;
}

// A page whose controls stand side by side, edge to edge.
QHBoxLayout* PageRow(QWidget* page, const char* name)
{
    page->setObjectName(name);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

// A group box that its one control fills.
QGroupBox* FilledBox(const char* name, const QString& caption, QWidget* content, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(content);
    return box;
}

} // namespace

TFormMain::TFormMain(TApplication& application, TFormAbout* about, QWidget* parent)
    : QMainWindow(parent), FApplication(application), FormAbout(about)
{
    setObjectName("FormMain");
    setWindowTitle(QString::fromUtf8(Product::Name));
    setWindowIcon(QIcon(":/icons/tavellin.png"));
    setGeometry(341, 218, 928, 480);
    setFont(FormFont());

    CreateActions();
    CreateToolBar();
    CreateMenus();
    CreatePages();

    Status = new QStatusBar(this);
    Status->setObjectName("Status");
    Status->setFixedHeight(19);
    Status->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(Status);
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel0->setMinimumWidth(50);
    // The last panel reaches to the right end of the bar.
    Status->addWidget(StatusPanel0, 1);
    pbLeads = new QProgressBar(Status);
    pbLeads->setObjectName("pbLeads");
    pbLeads->setRange(0, 0); // no steps to count: it only moves
    pbLeads->setFixedWidth(160);
    pbLeads->setToolTip("Отведения");
    pbLeads->hide();
    // Permanent widgets stand at the right end and are not covered by temporary status messages.
    Status->addPermanentWidget(pbLeads);
    setStatusBar(Status);

    Img.OnMouseDown = [this](TMouseButton b, TShiftState s, int32_t x, int32_t y) {
        // The arguments can be captured by reference because Run calls the handler before it
        // returns.
        FApplication.Run([&] { ImgMouseDown(b, s, x, y); });
    };
    Img.OnMouseMove = [this](TShiftState s, int32_t x, int32_t y) { FApplication.Run([&] { ImgMouseMove(s, x, y); }); };
    Img.OnMouseUp = [this](TMouseButton b, TShiftState s, int32_t x, int32_t y) {
        FApplication.Run([&] { ImgMouseUp(b, s, x, y); });
    };

    // The callback sits in the shared object and captures this window, so the destructor has to
    // take it back.
    EKG->OnFrame = [this] { EKGFrame(); };

    // An exception in FormCreate is shown in the error box, and the construction of the window
    // still completes.
    FApplication.Run([this] { FormCreate(); });
}

TFormMain::~TFormMain()
{
    // The controls go first, while the models they show still exist.
    Img.OnChange = nullptr;
    ImgAnim.OnChange = nullptr;
    DigitMemo.OnChange = nullptr;
    SGData.OnChange = nullptr;
    if (EKG) // shut down before the window when the program ends
        EKG->OnFrame = nullptr;
    // The base class would delete its child widgets only after the members are destroyed, and the
    // views refer to models that are members. Taking the tab widget out and deleting it here
    // removes the views first.
    delete takeCentralWidget();
    FormDestroy();
}

// The window owns the action. The caption serves as its tool tip as well, and the glyph number
// picks the icon file.
QAction* TFormMain::MakeAction(const char* name, const char* caption, int glyph, void (TFormMain::*handler)())
{
    auto* a = new QAction(Glyph(glyph), QString::fromUtf8(caption), this);
    a->setObjectName(name);
    a->setToolTip(a->text());
    Bind(a, handler);
    return a;
}

void TFormMain::Bind(QAction* action, void (TFormMain::*handler)())
{
    // The checked flag that triggered passes is ignored; handlers of check-style actions read the
    // state from their buttons. Both lambdas capture the handler by value, so it stays valid for
    // as long as the connection does.
    connect(action, &QAction::triggered, this, [this, handler] { FApplication.Run([this, handler] { (this->*handler)(); }); });
}

void TFormMain::CreateActions()
{
    acNew = MakeAction("acNew", "Новый", 0, &TFormMain::acNewExecute);
    acOpen = MakeAction("acOpen", "Открыть", 1, &TFormMain::acOpenExecute);
    acSave = MakeAction("acSave", "Сохранить", 2, &TFormMain::acSaveExecute);
    acClustering = MakeAction("acClustering", "Кластеризация", 4, &TFormMain::acClusteringExecute);
    acFiltration = MakeAction("acFiltration", "Фильтрация", 5, &TFormMain::acFiltrationExecute);
    acDigitization = MakeAction("acDigitization", "Оцифровка", 6, &TFormMain::acDigitizationExecute);
    acLeads = MakeAction("acLeads", "Отведения", 14, &TFormMain::acLeadsExecute);
    acAnimationRun = MakeAction("acAnimationRun", "Анимация", 3, &TFormMain::acAnimationRunExecute);
    acAnimationStop = MakeAction("acAnimationStop", "Остановка анимации", 7, &TFormMain::acAnimationStopExecute);
    acStepBack = MakeAction("acStepBack", "Кадр назад", 15, &TFormMain::acStepBackExecute);
    acStepForward = MakeAction("acStepForward", "Кадр вперёд", 16, &TFormMain::acStepForwardExecute);
    acStretch = MakeAction("acStretch", "Растяжка", 8, &TFormMain::acStretchExecute);
    acProportional = MakeAction("acProportional", "Пропорциональность", 9, &TFormMain::acProportionalExecute);
    acCWhite = MakeAction("acCWhite", "Кластер Фон", 10, &TFormMain::acCWhiteExecute);
    acCBlack = MakeAction("acCBlack", "Кластер График", 11, &TFormMain::acCBlackExecute);
    acCRed = MakeAction("acCRed", "Кластер Сетка", 12, &TFormMain::acCRedExecute);
    acCBlue = MakeAction("acCBlue", "Кластер Надписи", 13, &TFormMain::acCBlueExecute);
    // The chart page's buttons are check-style: a press flips the down state,
    // then the action runs with the new state.
    for (QAction* a : {acStretch, acProportional, acCWhite, acCBlack, acCRed, acCBlue})
        a->setCheckable(true);

    // These two actions have no icon, so they are made without MakeAction, but Bind still puts
    // their errors through the same handler.
    mExit = new QAction("Выход", this);
    mExit->setObjectName("mExit");
    Bind(mExit, &TFormMain::mExitClick);
    mHelpAbout = new QAction("О программе", this);
    mHelpAbout->setObjectName("mHelpAbout");
    mHelpAbout->setToolTip("О программе");
    Bind(mHelpAbout, &TFormMain::mHelpAboutClick);
}

void TFormMain::CreateMenus()
{
    QMenu* mFile = menuBar()->addMenu("&Файл");
    mFile->setObjectName("mFile");
    // The menus hold the same action objects as the tool bar, so disabling an action or changing
    // its text shows in both places.
    mFile->addAction(acNew);
    mFile->addAction(acOpen);
    mFile->addAction(acSave);
    // addSeparator returns the separator's action, which is what gets the name.
    mFile->addSeparator()->setObjectName("mSep");
    mFile->addAction(mExit);
    QMenu* mDigit = menuBar()->addMenu("Оцифровка");
    mDigit->setObjectName("mDigit");
    mDigit->addAction(acClustering);
    mDigit->addAction(acFiltration);
    mDigit->addAction(acDigitization);
    mDigit->addAction(acLeads);
    QMenu* mHelp = menuBar()->addMenu("Справка");
    mHelp->setObjectName("mHelp");
    mHelp->addAction(mHelpAbout);
    menuBar()->setObjectName("MainMenu");
}

void TFormMain::CreateToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setFixedHeight(29);
    ToolBar->setIconSize(QSize(16, 16));
    // With its toggle action invisible, the window's context menu does not offer to hide the bar.
    ToolBar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, ToolBar);
    auto separator = [this](const char* name) {
        auto* s = new QWidget(ToolBar);
        s->setFixedWidth(8);
        // addWidget returns the action that stands for the strip, so the name goes to that action
        // and not to the widget.
        ToolBar->addWidget(s)->setObjectName(name);
    };
    // The bar creates the tool button itself, so it can be looked up and named only after the
    // action has been added.
    auto button = [this](QAction* a, const char* name) { ToolBar->addAction(a); ToolBar->widgetForAction(a)->setObjectName(name); };
    separator("tbDisp");
    button(acNew, "tbNew");
    button(acOpen, "tbOpen");
    button(acSave, "tbSave");
    separator("tbSpace");
    button(acClustering, "tbRun");
    button(acFiltration, "tbDigit");
    button(acDigitization, "tbText");
    button(acLeads, "tbLeads");
    separator("ToolButton1");
    button(acAnimationRun, "tbAnimation");
    button(acAnimationStop, "tbAnimationStop");
}

QWidget* TFormMain::CreateDigitPage()
{
    auto* page = new QWidget;
    QHBoxLayout* row = PageRow(page, "TabDigit");

    DigitBar = new QWidget(page);
    DigitBar->setObjectName("DigitBar");
    DigitBar->setFixedWidth(57);
    auto* grid = new QGridLayout(DigitBar);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    auto button = [this, grid](QAction* a, const char* name, int r, int c) {
        auto* b = new QToolButton(DigitBar);
        b->setObjectName(name);
        // The button takes its icon, tool tip and check state from the action and triggers it when
        // clicked, so the two stay in step.
        b->setDefaultAction(a);
        b->setFixedSize(25, 22);
        b->setIconSize(QSize(16, 16));
        grid->addWidget(b, r, c);
        return b;
    };
    // The buttons form a grid of two columns and three rows. The pointers are kept because the
    // stretch and proportional handlers read the check state from them.
    tbStretch = button(acStretch, "tbStretch", 0, 0);
    tbProportional = button(acProportional, "tbProportional", 0, 1);
    tbCWhite = button(acCWhite, "tbCWhite", 1, 0);
    tbCBlack = button(acCBlack, "tbCBlack", 1, 1);
    tbCRed = button(acCRed, "tbCRed", 2, 0);
    tbCBlue = button(acCBlue, "tbCBlue", 2, 1);
    // The empty row 3 takes the spare height, which keeps the buttons at the top.
    grid->setRowStretch(3, 1);
    row->addWidget(DigitBar);

    // The view starts without a parent; the layout of the frame adopts it.
    ImgView = new TImageView(Img);
    ImgView->setObjectName("Img");
    // The stretch factor gives the chart all the width that the fixed bar of 57 pixels leaves.
    row->addWidget(FramedBox("EKGBox", " ЭКГ ", "bvLeft", "bvRight", "bvBottom", ImgView, page), 1);
    return page;
}

QWidget* TFormMain::CreateDataPage()
{
    auto* page = new QWidget;
    QHBoxLayout* row = PageRow(page, "TabData");
    SGDataView = new TGridView(SGData);
    SGDataView->setObjectName("SGData");
    row->addWidget(FilledBox("DataBox", " Значения отведений ", SGDataView, page), 1);
    DigitMemoView = new TMemoView(DigitMemo);
    DigitMemoView->setObjectName("DigitMemo");
    QGroupBox* digitBox = FilledBox("DigitBox", " Значения ", DigitMemoView, page);
    // The memo's box keeps 120 pixels, and the grid takes the rest as the window grows.
    digitBox->setFixedWidth(120);
    row->addWidget(digitBox);
    return page;
}

QWidget* TFormMain::CreateAnimationPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabAnimation");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreateAnimationBar(page));
    ImgAnim.SetProportional(true);
    ImgAnimView = new TImageView(ImgAnim);
    ImgAnimView->setObjectName("ImgAnim");
    // The bar above keeps its natural height, and the stretch factor gives the remaining height to
    // the picture. The frame has no caption.
    layout->addWidget(FramedBox("AnimationBox", QString(), "bvALeft", "bvARight", "bvABottom", ImgAnimView, page), 1);
    return page;
}

void TFormMain::CreatePages()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    TabDigit = CreateDigitPage();
    TabData = CreateDataPage();
    TabAnimation = CreateAnimationPage();
    // addTab hands each page to the tab widget, so deleting that widget deletes the pages with
    // everything on them.
    PageControl->addTab(TabDigit, "Оцифровка");
    PageControl->addTab(TabData, "Данные");
    PageControl->addTab(TabAnimation, "Анимация");
    // The data page is in front at the start, although it is the second tab.
    PageControl->setCurrentWidget(TabData);
    setCentralWidget(PageControl);
}

bool TFormMain::event(QEvent* e)
{
    // The base class handles the event first, so its own reaction is complete when FormActivate
    // runs.
    const bool result = QMainWindow::event(e);
    // Without a window manager the first showing may bring no activation;
    // the window is still the one the user works in.
    const bool firstShow = e->type() == QEvent::Show && !FActivatedOnce;
    // Later activations run FormActivate again, and a first showing followed by an activation runs
    // it twice, so it must bear repeating. Once the flag is set, another showing alone does not
    // trigger it.
    if (e->type() == QEvent::WindowActivate || firstShow) {
        FActivatedOnce = true;
        FApplication.Run([this] { FormActivate(); });
    }
    return result;
}

void TFormMain::FormCreate()
{
    // Double buffering is Qt's default for widgets, and the chart view marks
    // itself opaque (it paints its whole area).
    SourceBitmap = std::make_unique<TBitmap>();
    // The four objects are created empty here and live until FormDestroy.
    ViewBitmap = std::make_unique<TBitmap>();
    SourcePixels = std::make_unique<TQuickPixels>();
    ViewPixels = std::make_unique<TQuickPixels>();
}

void TFormMain::FormActivate()
{
    // The folder of the program file, without a trailing separator.
    OpenInitialDir = QCoreApplication::applicationDirPath();
    // Both folders are set again at each activation, so a value stored in between lasts until the
    // window is next activated.
    SaveInitialDir = OpenInitialDir;
    Data->ShowInGrid(SGData);
}

void TFormMain::FormDestroy()
{
    // By now the destructor has deleted the views, so no paint can come between these steps.
    SourceBitmap.reset();
    ViewBitmap.reset();
    SourcePixels.reset();
    ViewPixels.reset();
}

void TFormMain::mExitClick() { close(); }

void TFormMain::mHelpAboutClick()
{
    // The about box is optional: without one, the command does nothing.
    if (!FormAbout)
        return;
    const QRect outer = frameGeometry();
    FormAbout->PlaceAt((outer.width() - FormAbout->frameGeometry().width()) / 2,
        (outer.height() - FormAbout->frameGeometry().height()) / 2);
    // exec keeps the user in the box and returns when it is closed.
    FormAbout->exec();
}

// The button mirrors its action, which has flipped before the handler runs, so this is the state
// after the press.
void TFormMain::acStretchExecute() { Img.SetStretch(tbStretch->isChecked()); }

void TFormMain::acProportionalExecute() { Img.SetProportional(tbProportional->isChecked()); }

void TFormMain::SetStatus(const QString& text) { StatusPanel0->setText(text); }
