/*
 * Keeps one override cursor on Qt's stack at a time and turns exceptions from handlers into an
 * error box. Timer ticks pass through the same Run as other handlers, so an exception in either
 * resets the cursor first.
 */
#include "UApplication.h"

#include "UErrors.h"
#include "UStrings.h"

#include <QApplication>
#include <QCursor>

void TApplication::SetCursor(TCursor cursor)
{
    if (cursor == FCursor)
        return;
    // Qt stacks override cursors, so the old one is popped before another goes on; otherwise a
    // return to the default would uncover it.
    if (FCursor != crDefault)
        QApplication::restoreOverrideCursor();
    FCursor = cursor;
    if (cursor == crHourGlass)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (cursor == crSizeAll)
        QApplication::setOverrideCursor(QCursor(Qt::SizeAllCursor));
}

void TApplication::Run(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

void TApplication::HandleException(const std::exception& e)
{
    // A command that failed half-way must not leave the hourglass behind.
    SetCursor(crDefault);
    FDialogs.ShowError(Title, QString::fromUtf8(e.what()));
}

TQtTimer::TQtTimer(TApplication& application)
{
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(int(FInterval));
    // The application is captured by reference and must outlive the timer.
    QObject::connect(&FTimer, &QTimer::timeout, [this, &application] {
        if (OnTimer)
            application.Run(OnTimer);
    });
}

void TQtTimer::SetInterval(uint32_t ms)
{
    FInterval = ms;
    FTimer.setInterval(int(ms));
}

void TQtTimer::SetEnabled(bool on)
{
    if (on == FTimer.isActive())
        return;
    if (!on) {
        FTimer.stop();
        return;
    }
    FTimer.start();
    // A failed start shows only in the timer staying inactive.
    if (!FTimer.isActive())
        RaiseError(Msg::NotEnoughTimers);
}
