#pragma once
// The main window: pages, toolbars, menus, actions and file dialogs, and the
// handlers that carry the program's commands.

#include "UAxis.h"
#include "UBitmap.h"
#include "UExtract.h"
#include "UGrid.h"
#include "UImage.h"
#include "UMemo.h"
#include "UTypes.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QCheckBox;
class QDoubleSpinBox;
class QProgressBar;
class QSpinBox;
class QGroupBox;
class QLabel;
class QStatusBar;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;
class TApplication;
class TFormAbout;
class TGridView;
class TImageView;
class TMemoView;
class TQuickPixels;

inline const char* const OpenFilter =
    "Графические файлы (*.jpg)|*.jpg;*.jpeg|Графические файлы (*.bmp)|*.bmp|Текстовые данные (*.txt)|*.txt|Все файлы|*.*";
inline const char* const SaveFilter = "Графические файлы (*.bmp)|*.bmp|Текстовые данные (*.txt)|*.txt|Все файлы|*.*";
// Offered after those, so that the indexes above keep their meaning.
inline const char* const OpenMoreFilters =
    "Графические файлы (*.png;*.tif;*.tiff)|*.png;*.tif;*.tiff|Документы PDF (*.pdf)|*.pdf";
inline const char* const SaveMoreFilters = "Данные отведений (*.csv)|*.csv";

class TFormMain final : public QMainWindow {
public:
    // The application runs every handler of the window (its error handler,
    // its cursor, its dialogs) and outlives the window.
    explicit TFormMain(TApplication& application, TFormAbout* about = nullptr, QWidget* parent = nullptr);
    ~TFormMain() override;

    void SetAbout(TFormAbout* about) { FormAbout = about; }

    // The chart state the document and panning commands work on. The two
    // bitmaps and two accessors live from FormCreate to FormDestroy.
    std::unique_ptr<TBitmap> SourceBitmap; // the chart as loaded
    std::unique_ptr<TBitmap> ViewBitmap;   // the scrolled view composed while dragging
    TRect DragRect;                        // where moves scroll the view
    TRect GrabRect;                        // where a left press records DownPoint
    TPoint DownPoint;
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    std::unique_ptr<TQuickPixels> SourcePixels;
    std::unique_ptr<TQuickPixels> ViewPixels;
    bool Dragged = false;    // a move has scrolled the view since the last press
    bool FreshImage = false; // a chart was installed and no release has happened since
    int32_t PanX = 0;        // accumulated scroll offsets
    int32_t PanY = 0;

    // The electrical axis of the lead table in Data, taken whenever the
    // table changes.
    TAxis TableAxis;
    // What the last Отведения found, for Save's 12-lead CSV; none before a
    // run and after New.
    std::optional<TExtraction> LeadsRun;

    // Models shown by the window's controls.
    TImageControl Img{"Img"};
    TImageControl ImgAnim{"ImgAnim"};
    TMemo DigitMemo;
    TStringGrid SGData;

    // Components, reachable by name as well (objectName).
    QToolBar* ToolBar = nullptr;
    QStatusBar* Status = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QProgressBar* pbLeads = nullptr; // moves while Отведения takes long
    QTabWidget* PageControl = nullptr;
    QWidget* TabDigit = nullptr;
    QWidget* TabData = nullptr;
    QWidget* TabAnimation = nullptr;
    QWidget* DigitBar = nullptr;
    QToolButton* tbStretch = nullptr;
    QToolButton* tbProportional = nullptr;
    QToolButton* tbCWhite = nullptr;
    QToolButton* tbCBlack = nullptr;
    QToolButton* tbCRed = nullptr;
    QToolButton* tbCBlue = nullptr;
    TImageView* ImgView = nullptr;
    TImageView* ImgAnimView = nullptr;
    TMemoView* DigitMemoView = nullptr;
    TGridView* SGDataView = nullptr;
    // The animation page's steering, above AnimationBox.
    QWidget* AnimationBar = nullptr;
    QDoubleSpinBox* seSpeed = nullptr; // frames per second
    QToolButton* tbStepBack = nullptr;
    QToolButton* tbStepForward = nullptr;
    QSpinBox* seTrail = nullptr; // rows, 0: no trail
    QCheckBox* cbAxisArrow = nullptr;
    QLabel* lbPosition = nullptr; // the row shown and its time
    QLabel* lbAxis = nullptr;     // the table's electrical axis

    QAction* acNew = nullptr;
    QAction* acOpen = nullptr;
    QAction* acSave = nullptr;
    QAction* acClustering = nullptr;
    QAction* acFiltration = nullptr;
    QAction* acDigitization = nullptr;
    QAction* acLeads = nullptr;
    QAction* acAnimationRun = nullptr;
    QAction* acAnimationStop = nullptr;
    QAction* acStepBack = nullptr;
    QAction* acStepForward = nullptr;
    QAction* acStretch = nullptr;
    QAction* acProportional = nullptr;
    QAction* acCWhite = nullptr;
    QAction* acCBlack = nullptr;
    QAction* acCRed = nullptr;
    QAction* acCBlue = nullptr;
    QAction* mExit = nullptr;
    QAction* mHelpAbout = nullptr;

    // The state of the two file dialogs.
    int OpenFilterIndex = 1;
    int SaveFilterIndex = 1;
    QString OpenInitialDir;
    QString SaveInitialDir;

    // Window handlers.
    void FormCreate();
    void FormActivate();
    void FormDestroy();
    void mExitClick();
    void mHelpAboutClick();
    void acStretchExecute();
    void acProportionalExecute();

    // Document commands.
    void acNewExecute();
    void acOpenExecute();
    void acSaveExecute();
    void InstallImage();

    // Analysis and animation commands.
    void acClusteringExecute();
    void acFiltrationExecute();
    void acDigitizationExecute();
    void acLeadsExecute();
    void acCWhiteExecute();
    void acCBlackExecute();
    void acCRedExecute();
    void acCBlueExecute();
    void ToggleCluster(TColor colour, bool down);
    void acAnimationRunExecute();
    void acAnimationStopExecute();

    // Steering the animation.
    void acStepBackExecute();
    void acStepForwardExecute();
    void seSpeedChange();
    void seTrailChange();
    void cbAxisArrowClick();
    void EKGFrame();
    // Takes the axis of the table now in Data and shows it; the animation
    // page's row label starts empty again.
    void DataChanged();

    // Chart view panning.
    void ImgMouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    void ImgMouseMove(TShiftState shift, int32_t x, int32_t y);
    void ImgMouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);

protected:
    bool event(QEvent* e) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePages();
    QWidget* CreateDigitPage();
    QWidget* CreateDataPage();
    QWidget* CreateAnimationPage();
    QWidget* CreateAnimationBar(QWidget* page);
    void RepaintStoppedFrame();
    QAction* MakeAction(const char* name, const char* caption, int glyph, void (TFormMain::*handler)());
    void Bind(QAction* action, void (TFormMain::*handler)());
    void SetStatus(const QString& text);
    bool PanningReady() const;
    void ShowAnimationPage();

    TApplication& FApplication;
    TFormAbout* FormAbout = nullptr;
    bool FActivatedOnce = false;
};
