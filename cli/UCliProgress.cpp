/*
 * Counts finished charts and keeps one progress line below the failure messages. The constructor,
 * the destructor and the public methods take FLock and then call DrawProgress or ClearProgress,
 * which expect it held and must not lock again, since std::mutex is not recursive. A failure wipes
 * the line, prints its own and draws the progress anew.
 */
#include "UCliProgress.h"

#include <cstdio>
#include <utility>

namespace {

// Rounds to the nearest second, for times not below zero: 59.6 gives 1:00, 3725 gives 1:02:05.
std::string Clock(double seconds)
{
    const long total = long(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

} // namespace

TBatchReport::TBatchReport(size_t total, bool showProgress, std::string unit)
    : FTotal(total), FShow(showProgress), FUnit(std::move(unit)), FStart(std::chrono::steady_clock::now())
{
    std::lock_guard guard(FLock);
    DrawProgress();
}

TBatchReport::~TBatchReport()
{
    std::lock_guard guard(FLock);
    ClearProgress();
}

void TBatchReport::Failed(const std::string& name, const std::string& text)
{
    std::lock_guard guard(FLock);
    ClearProgress();
    std::fprintf(stderr, "%s: %s\n", name.c_str(), text.c_str());
    DrawProgress();
}

void TBatchReport::ChartDone()
{
    std::lock_guard guard(FLock);
    ++FDone;
    // Hundreds of small charts a second would flood the terminal.
    const auto now = std::chrono::steady_clock::now();
    // The last chart passes this limit, so the line ends at the full count.
    if (FDone < FTotal && now - FLastDraw < std::chrono::milliseconds(100))
        return;
    DrawProgress();
}

void TBatchReport::DrawProgress()
{
    if (!FShow)
        return;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
    std::string line = std::to_string(FDone) + "/" + std::to_string(FTotal) + " " + FUnit;
    // With no chart finished the rate would be zero, and the time left is divided by it. 50 of 200
    // done in 10 s give 5.0/s and 150 / 5 = 30 s, shown as 0:30.
    if (FDone > 0 && elapsed > 0) {
        const double rate = double(FDone) / elapsed;
        char figures[64];
        std::snprintf(figures, sizeof figures, ", %.1f ", rate);
        line += figures + FUnit + "/s, " + Clock(double(FTotal - FDone) / rate) + " left";
    }
    // Back to the line's start and clear it, so a shorter line leaves no tail.
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    FDrawn = true;
    FLastDraw = std::chrono::steady_clock::now();
}

void TBatchReport::ClearProgress()
{
    // Without a drawn line nothing is written, so a run with progress off gets no escape codes.
    if (!FDrawn)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    FDrawn = false;
}
