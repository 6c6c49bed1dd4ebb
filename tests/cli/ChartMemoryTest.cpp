// The batch's memory gate and the estimate it is fed, from a chart file's
// header alone.

#include "TempFolder.h"
#include "UBmpFile.h"
#include "UChartMemory.h"
#include "UFileIO.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(MemoryGate, ChartsWaitWhileThoseInFlightFillTheBudget)
{
    TMemoryGate gate(100);
    gate.Acquire(60);
    gate.Acquire(40); // fits beside it
    std::atomic<bool> admitted = false;
    std::thread late([&] {
        gate.Acquire(50);
        admitted = true;
        gate.Release(50);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(admitted);
    gate.Release(60);
    late.join();
    EXPECT_TRUE(admitted);
    gate.Release(40);
    // One chart larger than the whole budget runs, alone.
    gate.Acquire(1000);
    gate.Release(1000);
}

TEST(MemoryGate, TheEstimateComesFromTheHeader)
{
    const TTempFolder dir;
    const fs::path chart = dir / "c.bmp";
    SaveBitmapFile(TBitmap(300, 200, TPixelFormat::pf24bit), chart.string());
    const uint64_t fileBytes = fs::file_size(chart);
    const uint64_t estimate = ChartMemoryEstimate(chart.string());
    // The file, and some copies of the picture at 24 bits or more.
    EXPECT_GE(estimate, fileBytes + 3 * 300 * 200 * 3);
    EXPECT_LE(estimate, fileBytes + 300 * 200 * 16);

    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const uint64_t largest = ChartMemoryEstimate("-");
    EXPECT_GE(largest, MaxChartFileBytes + MaxPictureBytes);
    EXPECT_EQ(ChartMemoryEstimate(fifo.string()), largest); // not opened: that would meet its writer
    EXPECT_EQ(ChartMemoryEstimate((dir / "missing.bmp").string()), 0u);
    WriteFileReplacing((dir / "text.bmp").string(), "not a chart");
    EXPECT_EQ(ChartMemoryEstimate((dir / "text.bmp").string()), 11u);
    // A PDF page's size is known only once it is drawn: as large as any.
    WriteFileReplacing((dir / "page.pdf").string(), "%PDF-1.4\n%%EOF\n");
    EXPECT_EQ(ChartMemoryEstimate((dir / "page.pdf").string()), largest);

    EXPECT_GT(BatchMemoryBudget(), 0u);
}

} // namespace
