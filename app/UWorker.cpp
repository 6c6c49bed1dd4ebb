/*
 * Starts the work on another thread and waits for it in slices of 15 ms, processing events in
 * between on the calling thread.
 */
#include "UWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <chrono>
#include <future>

void RunKeepingEventsAlive(const std::function<void()>& work, const std::function<void(bool)>& busy, int indicateAfterMs)
{
    // The async policy is needed: a deferred task would never report ready, and the loop would not
    // end.
    std::future<void> done = std::async(std::launch::async, work);
    QElapsedTimer clock;
    clock.start();
    bool indicated = false;
    // A few dozen looks a second keep the indicator smooth and cost nothing.
    while (done.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready) {
        if (!indicated && clock.elapsed() >= indicateAfterMs) {
            indicated = true;
            busy(true);
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Work that ended early never showed the indicator, so there is nothing to take back.
    if (indicated)
        busy(false);
    // An exception from the work is rethrown here, after busy(false).
    done.get();
}
