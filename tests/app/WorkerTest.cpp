// Long work off the GUI thread: timers keep ticking while it runs, the busy
// indication comes only when the work outlasts its delay and always goes
// again, and the work's error reaches the caller.

#include "UErrors.h"
#include "UWorker.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Waits until the flag is up, for at most a few seconds, so that a fault
// fails the test instead of hanging it.
bool AwaitFlag(const std::atomic<bool>& flag)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!flag && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

} // namespace

TEST(Worker, TimersTickWhileTheWorkRuns)
{
    std::atomic<bool> ticked = false;
    bool sawTick = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { ticked = true; });
    timer.start(0);
    RunKeepingEventsAlive([&] { sawTick = AwaitFlag(ticked); }, [](bool) {}, 60'000);
    EXPECT_TRUE(sawTick);
}

TEST(Worker, TheBusyIndicationComesOnlyAfterItsDelayAndGoesAgain)
{
    std::vector<bool> calls;
    std::atomic<bool> shown = false;
    RunKeepingEventsAlive([&] { AwaitFlag(shown); },
        [&](bool busy) {
            calls.push_back(busy);
            shown = busy;
        },
        0);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));

    calls.clear();
    RunKeepingEventsAlive([] {}, [&](bool busy) { calls.push_back(busy); }, 60'000);
    EXPECT_TRUE(calls.empty());
}

TEST(Worker, TheWorksErrorIsRaisedToTheCallerAfterTheIndicationWent)
{
    std::vector<bool> calls;
    std::atomic<bool> shown = false;
    try {
        RunKeepingEventsAlive(
            [&] {
                AwaitFlag(shown);
                RaiseError("no grid");
            },
            [&](bool busy) {
                calls.push_back(busy);
                shown = busy;
            },
            0);
        ADD_FAILURE() << "no error raised";
    } catch (const EError& e) {
        EXPECT_STREQ(e.what(), "no grid");
    }
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}
