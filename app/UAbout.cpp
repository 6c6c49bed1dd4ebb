/*
 * Builds a fixed-size about dialog and refreshes its texts and place at each showing. The
 * constructor lays out the labels but leaves name, version and authorship empty; showEvent fills
 * them through FormActivate, then moves the window before the base class handles the event. OK
 * accepts and Escape rejects.
 */
#include "UAbout.h"

#include "UFonts.h"
#include "UProduct.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
const char* const AuthorshipPattern = "Разработка: команда проекта «%1», 2026";
const char* const ContactLine = "Вопросы и предложения: через трекер задач проекта";
} // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName("FormAbout");
    setWindowTitle("О программе...");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(315, 221);
    setFont(FormFont());

    // Qt parents own their children, so nothing here is deleted by hand. Positions inside the
    // panel count from its own corner.
    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setGeometry(8, 8, 297, 169);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);

    auto* icon = new QLabel(panel);
    icon->setObjectName("ProgramIcon");
    icon->setGeometry(18, 18, 48, 48);
    icon->setPixmap(QPixmap(":/icons/tavellin.png"));
    icon->setScaledContents(true);

    ProductName = new QLabel(panel);
    ProductName->setObjectName("ProductName");
    ProductName->setGeometry(80, 24, 201, 24);
    // The copy starts from the dialog's font, so that must be set by now, and so must the label's
    // geometry: its height of 24 limits the shrinking.
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(19);
    // Faces with tall ascenders would have the name's line overflow its label.
    ProductName->setFont(ShrunkToLineHeight(bold, ProductName->height()));
    ProductName->setWordWrap(true);

    Version = new QLabel(panel);
    Version->setObjectName("Version");
    Version->move(120, 64);

    Authorship = new QLabel(panel);
    Authorship->setObjectName("Authorship");
    Authorship->setGeometry(8, 104, 281, 25);
    Authorship->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Authorship->setWordWrap(true);

    Contact = new QLabel(ContactLine, panel);
    Contact->setObjectName("Contact");
    Contact->setGeometry(8, 136, 281, 25);
    Contact->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Contact->setWordWrap(true);

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(119, 188, 75, 25);
    OKButton->setDefault(true);
    OKButton->installEventFilter(this);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Only stores the place: a visible window stays put until its next showing, and the first showing
// is centred regardless.
void TFormAbout::PlaceAt(int left, int top) { FPlace = {left, top}; }

void TFormAbout::showEvent(QShowEvent* e)
{
    FormActivate();
    if (!FPositionSpent) {
        // The first showing is centred on the screen.
        FPositionSpent = true;
        // Without a primary screen the empty rectangle measures 0 by 0, and the max turns the
        // negative offsets into 0. A screen 1920 wide and a frame 315 wide give x = 802.
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
        move(std::max(0, (screen.width() - frameGeometry().width()) / 2), std::max(0, (screen.height() - frameGeometry().height()) / 2));
    } else {
        move(FPlace);
    }
    QDialog::showEvent(e);
}

void TFormAbout::FormActivate()
{
    ProductName->setText(QString::fromUtf8(Product::Name));
    Version->setText(QString("Версия %1").arg(Product::Version));
    // The label was given a position but no size, so it is fitted here, once its text is known.
    Version->adjustSize();
    Authorship->setText(QString::fromUtf8(AuthorshipPattern).arg(QString::fromUtf8(Product::Name)));
}

void TFormAbout::OKButtonKeyPress(QChar key)
{
    if (key.unicode() == 27)
        reject();
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* e)
{
    // The type check must precede the cast. Returning true ends the event here, so neither the
    // button nor the dialog handles the same Escape again.
    if (watched == OKButton && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            OKButtonKeyPress(QChar(27));
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
