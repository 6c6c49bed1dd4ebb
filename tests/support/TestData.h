#pragma once
// Paths of the test files: the shared third-party files (which may be
// absent) and our own small fixtures.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

inline std::filesystem::path SharedTestData(const std::string& relative)
{
    return std::filesystem::path(TAVELLIN_TESTDATA_DIR) / relative;
}

inline bool HaveSharedTestData() { return std::filesystem::exists(SharedTestData("MANIFEST.md")); }

// Skips the current test when the shared test files are not there.
#define REQUIRE_SHARED_TESTDATA()                                                                  \
    do {                                                                                           \
        if (!HaveSharedTestData())                                                                 \
            GTEST_SKIP() << "shared test data not found at " << TAVELLIN_TESTDATA_DIR;             \
    } while (0)
