#pragma once
// The application object's services that the commands rely on: the title,
// the application-wide cursor, the default error handler, and a timer that
// ticks on the GUI thread.

#include "UDialogs.h"
#include "UTimer.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

enum TCursor : int { crDefault = 0, crHourGlass = -11, crSizeAll = -22 };

class TApplication {
public:
    explicit TApplication(IDialogs& dialogs) : FDialogs(dialogs) {}

    QString Title;

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);

    // Runs one event handler. An error raised inside ends the handler and is
    // shown in a message box with its text; the program goes on.
    void Run(const std::function<void()>& handler);
    void HandleException(const std::exception& e);

    IDialogs& Dialogs() { return FDialogs; }

    // Shows the hourglass while a long command runs. After an error the
    // default handler puts the default cursor back.
    template <class F>
    void WithHourglass(F&& work)
    {
        SetCursor(crHourGlass);
        work();
        SetCursor(crDefault);
    }

private:
    IDialogs& FDialogs;
    TCursor FCursor = crDefault;
};

// An ITimer on a QTimer; its ticks go through the application's default
// error handler.
class TQtTimer final : public ITimer {
public:
    explicit TQtTimer(TApplication& application);
    void SetInterval(uint32_t ms) override;
    uint32_t Interval() const override { return FInterval; }
    void SetEnabled(bool on) override;
    bool Enabled() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
    uint32_t FInterval = 1000;
};
