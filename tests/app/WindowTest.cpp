// The main window as it starts, its About box, the view switches and Exit.

#include "AppHarness.h"
#include "UData.h"
#include "UFonts.h"
#include "UViews.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

// Checks the main window and the About box through the widgets a user would touch, with text
// measurements for labels, grid and memo. The fixture supplies the form, the About box and the
// recorded dialogs; table tests fill the shared Data and call FormActivate, which rebuilds the
// grid from it. The About box blocks its caller while open, so whatever has to happen inside it is
// queued on a timer before the menu action is triggered. The font test needs no window and calls
// the font functions directly.
TEST_F(AppTest, StartsOnTheDataPageWithTheEmptyTableAndAVisibleEmptyChartControl)
{
    form->show();
    form->FormActivate();
    EXPECT_EQ(form->PageControl->currentWidget(), form->TabData);
    EXPECT_EQ(form->PageControl->tabText(0), "Оцифровка");
    EXPECT_EQ(form->PageControl->tabText(1), "Данные");
    EXPECT_EQ(form->PageControl->tabText(2), "Анимация");
    EXPECT_EQ(form->windowTitle(), "Тавеллин");

    // An empty table still has two rows: the header and one data row, which is collapsed.
    EXPECT_EQ(form->SGData.RowCount(), 2);
    EXPECT_TRUE(form->SGData.RowCollapsed(1));
    // The row number and six leads.
    EXPECT_EQ(form->SGData.ColCount(), 7);
    const char* headers[] = {"NN", "I", "II", "III", "aVR", "aVL", "aVF"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(form->SGData.Cell(c, 0), headers[c]);

    EXPECT_TRUE(form->Img.Visible());
    EXPECT_FALSE(form->Img.HasPicture());
    for (QToolButton* b : {form->tbStretch, form->tbProportional, form->tbCWhite, form->tbCBlack, form->tbCRed, form->tbCBlue})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
}

TEST_F(AppTest, ComponentsCarryTheirNamesCaptionsAndHints)
{
    struct Case {
        const char* name;
        const char* caption;
    } cases[] = {{"acNew", "Новый"}, {"acOpen", "Открыть"}, {"acSave", "Сохранить"}, {"acClustering", "Кластеризация"},
        {"acFiltration", "Фильтрация"}, {"acDigitization", "Оцифровка"}, {"acAnimationRun", "Анимация"},
        {"acAnimationStop", "Остановка анимации"}, {"acStretch", "Растяжка"}, {"acProportional", "Пропорциональность"},
        {"acCWhite", "Кластер Фон"}, {"acCBlack", "Кластер График"}, {"acCRed", "Кластер Сетка"}, {"acCBlue", "Кластер Надписи"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = form->findChild<QAction*>(c.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        // The hint repeats the caption, so one string in the table serves both checks.
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(a->isEnabled());
        EXPECT_FALSE(a->icon().isNull());
    }
    const char* buttons[] = {"tbNew", "tbOpen", "tbSave", "tbRun", "tbDigit", "tbText", "tbAnimation", "tbAnimationStop"};
    for (const char* b : buttons)
        EXPECT_NE(form->ToolBar->findChild<QWidget*>(b), nullptr) << b;
    QStringList menus;
    for (QAction* m : form->menuBar()->actions())
        menus << m->text();
    // Compares order as well as wording. The ampersand belongs to the text, where it marks the
    // menu's access key.
    EXPECT_EQ(menus, QStringList({"&Файл", "Оцифровка", "Справка"}));
    EXPECT_EQ(form->findChild<QGroupBox*>("EKGBox")->title(), " ЭКГ ");
    EXPECT_EQ(form->findChild<QGroupBox*>("DataBox")->title(), " Значения отведений ");
    EXPECT_EQ(form->findChild<QGroupBox*>("DigitBox")->title(), " Значения ");
}

TEST_F(AppTest, StretchAndProportionalFollowTheirButtonsAndLeaveThePixels)
{
    TBitmap chart(4, 3, TPixelFormat::pf24bit);
    // Byte 3 of a 24-bit row is the blue byte of the second pixel, as pixels take three bytes in
    // blue, green, red order. It reads back below as RGB(0, 0, 99) at (1, 1).
    chart.ScanLine(1)[3] = 99;
    form->Img.SetPicture(chart);
    Press(form->tbStretch);
    EXPECT_TRUE(form->Img.Stretch());
    Press(form->tbProportional);
    EXPECT_TRUE(form->Img.Proportional());
    // A second press releases the button and has to turn stretching off again.
    Press(form->tbStretch);
    EXPECT_FALSE(form->Img.Stretch());
    EXPECT_EQ(form->Img.Picture()->GetColor(1, 1), RGB(0, 0, 99));
}

TEST_F(AppTest, AboutBoxIsCentredOnTheScreenFirstThenOnTheMainWindowSize)
{
    form->setGeometry(100, 80, 800, 500);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::vector<QPoint> places;
    for (int i = 0; i < 2; ++i) {
        // The zero timer is queued before the box opens and fires inside the box's own event loop.
        // There it records the position and closes the box; without it the trigger below would not
        // return.
        QTimer::singleShot(0, about, [&] {
            places.push_back(about->frameGeometry().topLeft());
            EXPECT_EQ(about->Version->text(), "Версия 1.1");
            EXPECT_EQ(about->ProductName->text(), "Тавеллин");
            EXPECT_FALSE(about->Authorship->text().isEmpty());
            // Character 27 is Escape, passed straight to the key handler.
            about->OKButtonKeyPress(QChar(27));
        });
        form->mHelpAbout->trigger();
    }
    ASSERT_EQ(places.size(), 2u);
    const QSize box = about->frameGeometry().size();
    // The first showing is centred on the screen, and the bounds at 0 keep the corner on it when
    // the box is larger than the screen.
    EXPECT_EQ(places[0], QPoint(std::max(0, (screen.width() - box.width()) / 2), std::max(0, (screen.height() - box.height()) / 2)));
    // Later placement uses the main window's size but not its position. With a frame 800 wide and
    // a box 300 wide, x is 250, although the window itself was moved to x = 100.
    EXPECT_EQ(places[1], QPoint((form->frameGeometry().width() - box.width()) / 2, (form->frameGeometry().height() - box.height()) / 2));
    EXPECT_FALSE(about->isVisible());
}

TEST_F(AppTest, AboutBoxClosesWithEscEnterAndOk)
{
    struct Case {
        const char* name;
        // Each way of closing runs from a timer while the box is open, so it has to work on a box
        // in its modal loop.
        std::function<void()> close;
        int result;
    } cases[] = {
        {"Esc on the OK button", [&] {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
             QApplication::sendEvent(about->OKButton, &esc);
         }, QDialog::Rejected},
        {"Enter", [&] {
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
             QApplication::sendEvent(about->OKButton, &enter);
         }, QDialog::Accepted},
        {"a click on OK", [&] { about->OKButton->click(); }, QDialog::Accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTimer::singleShot(0, about, c.close);
        // A box that did not close would block here; the second timer ends it.
        bool stillOpen = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, about, [&] {
            stillOpen = about->isVisible();
            // The result -1 is neither Accepted nor Rejected, so a box closed by the guard also
            // fails the result check.
            about->done(-1);
        });
        guard.start(500);
        form->mHelpAbout->trigger();
        // Stopped once the box has closed, so the guard cannot fire later and touch a box that is
        // no longer being tested.
        guard.stop();
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(about->result(), c.result);
    }
}

TEST_F(AppTest, AboutBoxLabelsShowTheirWholeTextWithTheBoxFont)
{
    about->FormActivate();
    int labels = 0;
    for (const QLabel* label : about->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue; // the program icon
        SCOPED_TRACE(label->objectName().toStdString());
        ++labels;
        const QRect room = label->contentsRect();
        // Measures with the label's own alignment and wrapping, so the rectangle matches the way
        // the text is laid out. Without the wrap flag a long paragraph would be measured as a
        // single line.
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect need = QFontMetrics(label->font()).boundingRect(room, flags, label->text());
        EXPECT_TRUE(room.contains(need)) << "needs " << need.width() << " x " << need.height() << " at " << need.x()
                                         << ", has " << room.width() << " x " << room.height();
        // A text can fit its label while the label itself sticks out of its parent, so both are
        // checked.
        EXPECT_TRUE(label->parentWidget()->contentsRect().contains(label->geometry()));
    }
    // Fixes how many labels carry text; without it the loop would also pass if it had found none.
    EXPECT_EQ(labels, 4);
}

TEST_F(AppTest, GridAndMemoShowWholeNumberTextsAndRowNumbersOnOneLine)
{
    // The widest number texts in the first row, and 100,000 rows.
    Data->Values.assign(100000, std::vector<double>(6, 0.5));
    // Long in different ways: a negative fraction with 15 digits, exponents of three digits, a
    // long negative whole number. 4.94E-324 is the smallest positive double.
    Data->Values[0] = {-0.920588235294118, 4.94065645841247E-324, -1.23456789012345E-300, -123456789012345, 0.000123456789012345, 1E15};
    form->show();
    form->FormActivate();
    // Pending layout work has to finish before cell rectangles are measured.
    QApplication::processEvents();
    const TGridView* view = form->SGDataView;
    // The model counts data rows alone, unlike SGData.RowCount, which includes the header. Model
    // row 99999 therefore carries number 100000.
    ASSERT_EQ(view->model()->rowCount(), 100000);
    EXPECT_FALSE(view->wordWrap());

    // Checks two things for a cell: its text area lies inside the cell, and the text in that
    // column's font is no wider than this area.
    auto fits = [&](int row, int column) {
        const QModelIndex index = view->model()->index(row, column);
        const QString text = index.data().toString();
        SCOPED_TRACE(text.toStdString());
        const QRect room = view->CellTextRect(index);
        EXPECT_TRUE(view->visualRect(index).contains(room));
        EXPECT_LE(QFontMetrics(view->CellFont(column)).horizontalAdvance(text), room.width());
    };
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), "-0.920588235294118");
    EXPECT_EQ(view->model()->index(0, 2).data().toString(), "4.94065645841247E-324");
    EXPECT_EQ(view->model()->index(99999, 0).data().toString(), "100000");
    for (int column = 1; column <= 6; ++column)
        fits(0, column);
    // These rows show 1, 9999, 99999 and 100000, so the number column is tried at one, four, five
    // and six digits.
    for (int row : {0, 9998, 99998, 99999})
        fits(row, 0);

    // A value text line of one band shows whole in the memo.
    const TMemoView* memo = form->DigitMemoView;
    form->PageControl->setCurrentWidget(form->TabData);
    QApplication::processEvents();
    // The document margin is taken from both sides of the viewport, hence twice.
    EXPECT_LE(QFontMetrics(memo->font()).horizontalAdvance("0.920588235294118") + 2 * memo->document()->documentMargin(),
        memo->viewport()->width());
}

TEST(FormFontTest, DigitsAreAboutFivePixelsWideWhateverFontStandsIn)
{
    const QFont form = FormFont();
    EXPECT_EQ(form.pixelSize(), 11);
    const qreal digit = QFontMetricsF(form).horizontalAdvance('0');
    EXPECT_GE(digit, 4.5);
    EXPECT_LE(digit, 5.5);

    // A wide face is condensed just as far as it must be.
    QFont wide("DejaVu Sans");
    wide.setPixelSize(11);
    ASSERT_GT(QFontMetricsF(wide).horizontalAdvance('0'), 6.0);
    const QFont narrowed = CondensedToFit(wide, "0", 5.5);
    EXPECT_LE(QFontMetricsF(narrowed).horizontalAdvance('0'), 5.5);
    // The lower bound catches squeezing too far: the digit must end between 5.3 and 5.5 pixels.
    EXPECT_GE(QFontMetricsF(narrowed).horizontalAdvance('0'), 5.3);
    // A digit of about 5 pixels already fits into 20, so the stretch must stay as it was.
    EXPECT_EQ(CondensedToFit(form, "0", 20).stretch(), form.stretch());
}

TEST_F(AppTest, ClosingTheAboutBoxRebuildsTheGridWithoutChangingIt)
{
    Data->Values = {{1, 2, 3, 4, 5, 6}};
    form->FormActivate();
    EXPECT_EQ(form->SGData.RowCount(), 2);
    EXPECT_EQ(form->SGData.Cell(1, 1), "1");
    // A value planted in the grid but not in Data; the next activation has to overwrite it, which
    // proves that the cells are filled anew.
    form->SGData.SetCell(1, 1, "stale");
    form->FormActivate();
    EXPECT_EQ(form->SGData.Cell(1, 1), "1");
}

TEST_F(AppTest, ExitClosesTheMainWindowWithoutAQuestion)
{
    form->show();
    form->mExit->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.Errors.empty());
}

TEST_F(AppTest, DialogFiltersParseAndMatchTheirOwnPatternsInAnyCase)
{
    const QList<TFileFilter> open = ParseFilter(OpenFilter);
    ASSERT_EQ(open.size(), 4);
    EXPECT_EQ(open[0].Description, "Графические файлы (*.jpg)");
    EXPECT_TRUE(MatchesPatterns("chart.JPEG", open[0].Patterns));
    EXPECT_TRUE(MatchesPatterns("chart.jpg", open[0].Patterns));
    // The picture filters are separate: a BMP file matches the second entry and not the JPEG one.
    EXPECT_FALSE(MatchesPatterns("chart.bmp", open[0].Patterns));
    EXPECT_TRUE(MatchesPatterns("CHART.BMP", open[1].Patterns));
    EXPECT_TRUE(MatchesPatterns("leads.txt", open[2].Patterns));
    EXPECT_TRUE(MatchesPatterns("anything", open[3].Patterns));
    const QList<TFileFilter> save = ParseFilter(SaveFilter);
    // The leads CSV filter is not part of this constant; the save request carries it separately in
    // MoreFilters.
    ASSERT_EQ(save.size(), 3);
    EXPECT_EQ(save[2].Description, "Все файлы");
}
