#pragma once
// Standard error of a batch run: one line per failed chart and, while the
// charts run on a terminal, a progress line kept at the bottom. Safe to call
// from every worker.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

class TBatchReport {
public:
    // showProgress: draw the progress line (the caller decides whether
    // standard error is a terminal); unit: what is counted, in the plural.
    TBatchReport(size_t total, bool showProgress, std::string unit = "charts");
    ~TBatchReport();
    TBatchReport(const TBatchReport&) = delete;
    TBatchReport& operator=(const TBatchReport&) = delete;

    // "<name>: <text>" on a line of its own.
    void Failed(const std::string& name, const std::string& text);
    // One more chart finished, well or not.
    void ChartDone();

private:
    void DrawProgress();
    void ClearProgress();

    std::mutex FLock;
    size_t FTotal;
    size_t FDone = 0;
    bool FShow;
    std::string FUnit;
    bool FDrawn = false;
    std::chrono::steady_clock::time_point FStart;
    std::chrono::steady_clock::time_point FLastDraw;
};
