// The program's entry: module start-up, the two windows, the event loop and
// shutdown in the reverse order.

#include "UAbout.h"
#include "UApplication.h"
#include "UDialogs.h"
#include "UFileIO.h"
#include "UStartup.h"
#include "UText.h"
#include "UnitMain.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Every text the user sees is Russian, the standard dialogs' included.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // Number text and lead files use the decimal symbol of the user's
    // regional settings, taken once at start.
    SetDecimalSeparator(LocaleDecimalSeparator());
    IgnoreFileSizeSignal();

    StartModules(std::make_unique<TQtTimer>());

    TQtDialogs dialogs;
    TApplication application(dialogs);
    Application = &application;
    application.Title = "Тавеллин";
    QApplication::setWindowIcon(QIcon(":/icons/tavellin.png"));

    auto* formMain = new TFormMain;
    auto* formAbout = new TFormAbout(formMain);
    formAbout->hide();
    formMain->SetAbout(formAbout);

    formMain->showMaximized();
    formMain->activateWindow();
    const int result = app.exec();

    StopModules();
    delete formAbout;
    delete formMain;
    Application = nullptr;
    return result;
}
