#include "UErrors.h"
#include "UFileIO.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileIO : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = fs::temp_directory_path() / ("tavellin-fileio-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(Dir, ec);
    }

    static std::string Slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Put(const fs::path& p, const std::string& bytes)
    {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    size_t EntryCount() const { return size_t(std::distance(fs::directory_iterator(Dir), fs::directory_iterator())); }

    static std::string ErrorOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const EError& e) {
            return e.what();
        }
        return "no error";
    }

    fs::path Dir;
};

} // namespace

TEST_F(FileIO, ReadGivesEveryByte)
{
    const std::string bytes = std::string("a\0b\r\n\xFF", 6);
    Put(Dir / "f.bin", bytes);
    const std::vector<uint8_t> read = ReadFileBytes((Dir / "f.bin").string());
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
    Put(Dir / "empty", "");
    EXPECT_TRUE(ReadFileBytes((Dir / "empty").string()).empty());
}

TEST_F(FileIO, MissingFileNamesItsFullPath)
{
    const fs::path saved = fs::current_path();
    fs::create_directory(Dir / "sub");
    fs::current_path(Dir);
    const std::string error = ErrorOf([] { ReadFileBytes("sub/../missing.txt"); });
    fs::current_path(saved);
    EXPECT_EQ(error, "Cannot open file \"" + (Dir / "missing.txt").string() + "\". No such file or directory");
}

TEST_F(FileIO, DirectoryDoesNotRead)
{
    EXPECT_EQ(ErrorOf([&] { ReadFileBytes(Dir.string()); }),
              "Cannot open file \"" + Dir.string() + "\". Is a directory");
}

TEST_F(FileIO, WriteCreatesAndReplacesLeavingNoTemporaryFile)
{
    const fs::path target = Dir / "out.txt";
    WriteFileReplacing(target.string(), "first");
    EXPECT_EQ(Slurp(target), "first");

    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteFileReplacing(target.string(), std::string("x\0y", 3));
    EXPECT_EQ(Slurp(target), std::string("x\0y", 3));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileIO, DirectoryOfThatNameIsNotReplaced)
{
    const fs::path target = Dir / "taken";
    fs::create_directory(target);
    Put(target / "inside", "kept");
    EXPECT_EQ(ErrorOf([&] { WriteFileReplacing(target.string(), "new"); }),
              "Cannot create file \"" + target.string() + "\". Is a directory");
    EXPECT_EQ(Slurp(target / "inside"), "kept");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileIO, MissingFolderFailsToCreate)
{
    const fs::path target = Dir / "nowhere" / "out.txt";
    EXPECT_EQ(ErrorOf([&] { WriteFileReplacing(target.string(), "x"); }),
              "Cannot create file \"" + target.string() + "\". No such file or directory");
}

// A file size limit makes the write itself fail, even for root.
TEST_F(FileIO, FailedWriteLeavesTheOldFileWhole)
{
    const fs::path target = Dir / "old.txt";
    Put(target, "old content");
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = ErrorOf([&] { WriteFileReplacing(target.string(), std::string(10000, 'n')); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(error, "Cannot write file \"" + target.string() + "\". File too large");
    EXPECT_EQ(Slurp(target), "old content");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileIO, ReadOnlyFolderRefusesTheReplace)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    const fs::path target = Dir / "old.txt";
    Put(target, "old content");
    fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ErrorOf([&] { WriteFileReplacing(target.string(), "new"); }),
              "Cannot create file \"" + target.string() + "\". Permission denied");
    fs::permissions(Dir, fs::perms::owner_all);
    EXPECT_EQ(Slurp(target), "old content");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST(FullPathName, AbsoluteAndLexicallyNormal)
{
    EXPECT_EQ(FullPathName("/x//y/../z/./f.txt"), "/x/z/f.txt");
    EXPECT_EQ(FullPathName("a/./b/../c.txt"), (fs::current_path() / "a/c.txt").string());
}
