// The program's entry: module start-up, the two windows, the event loop and
// shutdown in the reverse order.

#include "UAbout.h"
#include "UApplication.h"
#include "UDialogs.h"
#include "UProduct.h"
#include "UFileIO.h"
#include "UStartup.h"
#include "UText.h"
#include "UnitMain.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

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

    TQtDialogs dialogs;
    TApplication application(dialogs);
    application.Title = QString::fromUtf8(Product::Name);
    QApplication::setWindowIcon(QIcon(":/icons/tavellin.png"));

    StartModules(std::make_unique<TQtTimer>(application));

    auto formMain = std::make_unique<TFormMain>(application);
    auto formAbout = std::make_unique<TFormAbout>(formMain.get());
    formAbout->hide();
    formMain->SetAbout(formAbout.get());

    formMain->showMaximized();
    formMain->activateWindow();
    const int result = app.exec();

    StopModules();
    formAbout.reset();
    formMain.reset();
    return result;
}
