// Work in a child process: its result comes back through the shared
// region and nothing else; a throw, a crash, a run past the time bound or
// past the memory cap ends in a plain answer, and the caller goes on.

#include "UIsolation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Room enough for the work of these tests on a loaded machine.
const TIsolationLimits Limits{5, uint64_t(256) << 20};

TEST(Isolation, TheChildAnswersThroughTheSharedRegionOnly)
{
    TSharedRegion region(4096);
    int parentsOwn = 0;
    testing::internal::CaptureStderr();
    const TIsolatedEnd end = RunIsolated([&] {
        parentsOwn = 1;
        std::fputs("a message nobody is to see\n", stderr);
        std::memcpy(region.Data(), "drawn", 6);
    }, Limits);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(end, TIsolatedEnd::Finished);
    EXPECT_STREQ(reinterpret_cast<const char*>(region.Data()), "drawn");
    EXPECT_EQ(parentsOwn, 0);
}

TEST(Isolation, ThrowsAndCrashesEndAsFailures)
{
    EXPECT_EQ(RunIsolated([] { throw std::runtime_error("refused"); }, Limits), TIsolatedEnd::Failed);
    EXPECT_EQ(RunIsolated([] { std::abort(); }, Limits), TIsolatedEnd::Failed);
}

TEST(Isolation, AChildPastItsTimeIsKilled)
{
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(RunIsolated([] {
        volatile unsigned long spins = 0;
        for (;;)
            spins = spins + 1;
    }, TIsolationLimits{0.5, Limits.AddressSpace}), TIsolatedEnd::TimedOut);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_GE(seconds, 0.5);
    EXPECT_LT(seconds, 3.0);
}

TEST(Isolation, AChildPastItsAddressSpaceFails)
{
    if (!AddressSpaceCapped())
        GTEST_SKIP() << "this build does not cap the address space";
    EXPECT_EQ(RunIsolated([] {
        std::vector<char> huge(size_t(1) << 30, 1);
        std::printf("%d", huge[12345]);
    }, Limits), TIsolatedEnd::Failed);
    // Within the cap the same kind of work goes through.
    EXPECT_EQ(RunIsolated([] {
        std::vector<char> some(size_t(64) << 20, 1);
        std::printf("%d", some[12345]);
    }, Limits), TIsolatedEnd::Finished);
}

} // namespace
