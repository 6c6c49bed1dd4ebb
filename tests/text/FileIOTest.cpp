/*
 * Exercises whole-file reads, replacing writes, path normalising and file identity against real
 * files, FIFOs, sockets, pipes, links and devices. Tests that need disk space work in a temporary
 * folder of their own, and most failures are checked by comparing the complete message that
 * ErrorOf returns. For writes, the checks look at both the bytes that arrived and what is left in
 * the folder, so a stray temporary file or a replaced node shows up. Some tests change state of
 * the whole process (current folder, signal handler, size limit, standard input) and put it back
 * before they compare results.
 */
#include "ErrorText.h"
#include "TempFolder.h"
#include "UErrors.h"
#include "UFileIO.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty Dir and the
// entry counts below depend only on what that test made.
class FileIOTest : public ::testing::Test {
protected:
    // Follows links. A file that cannot be opened gives an empty string, just as an empty file
    // does, so compare against non-empty text to prove that a file exists.
    static std::string Slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Truncates what was there. The stream is a temporary that closes at the end of the statement,
    // so the bytes can be read back on the next line.
    static void Put(const fs::path& p, const std::string& bytes)
    {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Counts direct entries only, hidden ones included but without "." and "..": a folder with a
    // file inside it counts as one.
    size_t EntryCount() const { return size_t(std::distance(fs::directory_iterator(Dir), fs::directory_iterator())); }

    TTempFolder Dir;
};

} // namespace

TEST_F(FileIOTest, ReadGivesEveryByte)
{
    // The length is passed because the text holds a zero byte: without the 6 the string would end
    // after "a". The \r\n and \xFF would show any text-mode translation.
    const std::string bytes = std::string("a\0b\r\n\xFF", 6);
    Put(Dir / "f.bin", bytes);
    const std::vector<uint8_t> read = ReadFileBytes((Dir / "f.bin").string());
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
    Put(Dir / "empty", "");
    EXPECT_TRUE(ReadFileBytes((Dir / "empty").string()).empty());
}

TEST_F(FileIOTest, MissingFileNamesItsFullPath)
{
    // The current folder belongs to the whole process, so it is restored before the expectation
    // and before the fixture removes Dir.
    const fs::path saved = fs::current_path();
    fs::create_directory(Dir / "sub");
    fs::current_path(Dir);
    // The name is relative and has a detour through "sub", while the message must show it absolute
    // and with "sub/.." folded away.
    const std::string error = ErrorOf([] { ReadFileBytes("sub/../missing.txt"); });
    fs::current_path(saved);
    EXPECT_EQ(error, "Cannot open file \"" + (Dir / "missing.txt").string() + "\". No such file or directory");
}

TEST_F(FileIOTest, DirectoryDoesNotRead)
{
    // On Linux a plain read-only open of a folder succeeds and only reading it fails, yet the
    // message expected here is the one for opening.
    EXPECT_EQ(ErrorOf([&] { ReadFileBytes(Dir.string()); }),
              "Cannot open file \"" + Dir.string() + "\". Is a directory");
}

TEST_F(FileIOTest, WriteCreatesAndReplacesLeavingNoTemporaryFile)
{
    const fs::path target = Dir / "out.txt";
    WriteFileReplacing(target.string(), "first");
    EXPECT_EQ(Slurp(target), "first");

    // Mode 0640 differs from both 0644, the usual result of a new file, and 0600, the usual mode
    // of a temporary one, so finding it afterwards shows that the old file's mode was carried
    // over.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    WriteFileReplacing(target.string(), std::string("x\0y", 3));
    EXPECT_EQ(Slurp(target), std::string("x\0y", 3));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileIOTest, DirectoryOfThatNameIsNotReplaced)
{
    const fs::path target = Dir / "taken";
    fs::create_directory(target);
    Put(target / "inside", "kept");
    EXPECT_EQ(ErrorOf([&] { WriteFileReplacing(target.string(), "new"); }),
              "Cannot create file \"" + target.string() + "\". Is a directory");
    EXPECT_EQ(Slurp(target / "inside"), "kept");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileIOTest, MissingFolderFailsToCreate)
{
    // "nowhere" is never made: writing must not create missing parent folders.
    const fs::path target = Dir / "nowhere" / "out.txt";
    EXPECT_EQ(ErrorOf([&] { WriteFileReplacing(target.string(), "x"); }),
              "Cannot create file \"" + target.string() + "\". No such file or directory");
}

// A file size limit makes the write itself fail, even for root.
TEST_F(FileIOTest, FailedWriteLeavesTheOldFileWhole)
{
    const fs::path target = Dir / "old.txt";
    Put(target, "old content");
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user can raise the soft
    // one again afterwards.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead, so
    // this must come before the limit is lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 10000 bytes against a limit of 4096: the file can be created and partly filled before the
    // failure, which is why the message says "write" and not "create".
    const std::string error = ErrorOf([&] { WriteFileReplacing(target.string(), std::string(10000, 'n')); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(error, "Cannot write file \"" + target.string() + "\". File too large");
    EXPECT_EQ(Slurp(target), "old content");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileIOTest, ReadOnlyFolderRefusesTheReplace)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    const fs::path target = Dir / "old.txt";
    Put(target, "old content");
    // Without the write bit names can still be looked up but no entry can be added. old.txt itself
    // remains writable, so the refusal expected here comes from the folder.
    fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ErrorOf([&] { WriteFileReplacing(target.string(), "new"); }),
              "Cannot create file \"" + target.string() + "\". Permission denied");
    fs::permissions(Dir, fs::perms::owner_all);
    EXPECT_EQ(Slurp(target), "old content");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST(FullPathName, AbsoluteAndLexicallyNormal)
{
    // The double slash collapses, "y/.." cancels out and "." drops. None of these folders needs to
    // exist, as the work is done on the text alone.
    EXPECT_EQ(FullPathName("/x//y/../z/./f.txt"), "/x/z/f.txt");
    EXPECT_EQ(FullPathName("a/./b/../c.txt"), (fs::current_path() / "a/c.txt").string());
}

// ---- what an output name leads to

namespace {

// Reads everything from a descriptor on a thread of its own, as a program
// at the other end of a FIFO, pipe or socket would.
class TDrain {
public:
    // The thread starts in the initialiser and keeps `this`, so the object must stay where it is;
    // the cases hold it through a unique_ptr.
    explicit TDrain(std::function<int()> open) : FThread([this, open] {
        // Opening happens on the thread because opening a FIFO for reading waits until a writer
        // opens it, and accept waits for a connection. On the test's own thread either would block
        // before the writing began.
        const int fd = open();
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            FBytes.append(buffer, size_t(n));
        if (fd >= 0)
            ::close(fd);
    })
    {
    }
    // Waits for the end of the input, so every write end must be closed first. Call it once: a
    // second join throws, and destroying a thread that was never joined ends the program.
    std::string Bytes()
    {
        FThread.join();
        return FBytes;
    }

private:
    // Declared before FThread so that it is constructed before the thread starts appending to it.
    std::string FBytes;
    std::thread FThread;
};

} // namespace

TEST_F(FileIOTest, DeviceFifoSocketAndPipeLinkAreWrittenIntoNotReplaced)
{
    const std::string bytes(100000, 'v'); // more than the output buffer and a pipe hold
    struct TCase {
        const char* Name;
        // Makes the node at the given path, starts its reader in `drain` and returns the name to
        // write to, which for the pipe is not the given path.
        std::function<std::string(const fs::path&, std::unique_ptr<TDrain>&)> Make; // the output name
        // The type the name itself must still have after the write; `unknown` marks the pipe case,
        // which leaves no node in Dir.
        fs::file_type Kind;
    };
    const TCase cases[] = {
        {"FIFO",
            [](const fs::path& p, std::unique_ptr<TDrain>& drain) {
                EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
                drain = std::make_unique<TDrain>([p] { return ::open(p.c_str(), O_RDONLY); });
                return p.string();
            },
            fs::file_type::fifo},
        {"link to a FIFO",
            [](const fs::path& p, std::unique_ptr<TDrain>& drain) {
                const fs::path fifo = p.parent_path() / "real-fifo";
                EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                fs::create_symlink(fifo, p);
                drain = std::make_unique<TDrain>([fifo] { return ::open(fifo.c_str(), O_RDONLY); });
                return p.string();
            },
            fs::file_type::symlink},
        {"socket",
            [](const fs::path& p, std::unique_ptr<TDrain>& drain) {
                const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
                EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                // Listening starts before the reader thread and the writer, so a connection made
                // before accept runs waits in the queue instead of being refused.
                EXPECT_EQ(::listen(listener, 1), 0);
                drain = std::make_unique<TDrain>([listener] {
                    const int fd = ::accept(listener, nullptr, nullptr);
                    ::close(listener);
                    return fd;
                });
                return p.string();
            },
            fs::file_type::socket},
        // /proc/self/fd/N is a link whose target text ("pipe:[...]") names
        // no file: only the kernel can follow it.
        {"link to a pipe in /proc/self/fd",
            [](const fs::path&, std::unique_ptr<TDrain>& drain) {
                int ends[2];
                EXPECT_EQ(::pipe(ends), 0);
                // Copied out of the array because `ends` is gone once this function returns, while
                // the reader still needs its descriptor. The reader closes the read end; the loop
                // below closes the write end.
                const int readEnd = ends[0], writeEnd = ends[1];
                drain = std::make_unique<TDrain>([readEnd] { return readEnd; });
                return "/proc/self/fd/" + std::to_string(writeEnd);
            },
            fs::file_type::unknown},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path name = Dir / (std::string("out-") + std::to_string(&c - cases));
        std::unique_ptr<TDrain> drain;
        const std::string path = c.Make(name, drain);
        {
            // The inner block destroys the output before Bytes() waits for the reader, which sees
            // the end only once the writing side is closed.
            TOutputFile out(path);
            out.Write(bytes);
            out.Commit();
        }
        // The descriptor is taken back from the name: "/proc/self/fd/7" gives 7.
        if (c.Kind == fs::file_type::unknown) {
            // The pipe's write end must close before the reader sees its end.
            const int fd = std::stoi(path.substr(path.rfind('/') + 1));
            ::close(fd);
        } else {
            EXPECT_EQ(fs::symlink_status(name).type(), c.Kind);
        }
        EXPECT_EQ(drain->Bytes().size(), bytes.size());
    }
    // Only the nodes the cases made are there: no file took a node's place.
    for (const auto& entry : fs::directory_iterator(Dir))
        EXPECT_NE(entry.symlink_status().type(), fs::file_type::regular) << entry.path();
}

TEST_F(FileIOTest, DeviceWriteErrorsAreReportedAndTheNodeStays)
{
    // /dev/full opens normally and fails each write for lack of space, so this part needs no
    // privileges and runs before the skip.
    EXPECT_EQ(ErrorOf([] { WriteFileReplacing("/dev/full", "x"); }),
        "Cannot write file \"/dev/full\". No space left on device");
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root; /dev/full was checked in place";
    const fs::path null = Dir / "null";
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    WriteFileReplacing(null.string(), "into the device");
    EXPECT_EQ(fs::symlink_status(null).type(), fs::file_type::character);
    EXPECT_EQ(EntryCount(), 1u);
    // A disk is refused before anything opens it: the node of a loop device
    // (never opened here) stays, nothing is made beside it.
    const fs::path disk = Dir / "disk";
    ASSERT_EQ(::mknod(disk.c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
    EXPECT_EQ(ErrorOf([&] { WriteFileReplacing(disk.string(), "x"); }),
        "Cannot create file \"" + disk.string() + "\". It is a block device, which is never written to.");
    EXPECT_EQ(fs::symlink_status(disk).type(), fs::file_type::block);
    EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(FileIOTest, LinksKeepTheirPlaceAndTheirTargetGetsTheBytes)
{
    struct TCase {
        const char* Name;
        const char* Target; // the link's text, relative to Dir
        bool TargetExists;
    };
    const TCase cases[] = {
        {"dangling link", "made.txt", false},
        {"link to a regular file", "old.txt", true},
        {"link through a link", "link-to-old", true},
        {"dangling link into a folder", "sub/made.txt", false},
    };
    fs::create_directory(Dir / "sub");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Put(Dir / "old.txt", "old");
        // The loop reuses its names, and create_symlink fails on one that exists. Removing a name
        // that is not there is no error, so the first round works too.
        fs::remove(Dir / "link-to-old");
        fs::create_symlink("old.txt", Dir / "link-to-old");
        fs::remove(Dir / "made.txt");
        fs::remove(Dir / "sub" / "made.txt");
        const fs::path link = Dir / "link";
        fs::remove(link);
        // A relative link text is resolved from the folder holding the link, so "sub/made.txt"
        // leads to Dir / "sub/made.txt" whatever the current folder is.
        fs::create_symlink(c.Target, link);
        WriteFileReplacing(link.string(), "new");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.Target);
        EXPECT_EQ(Slurp(link), "new");
        // Both cases with an existing target end at old.txt, "link-to-old" after two hops; the
        // dangling ones must create the file that their text names.
        const fs::path final = c.TargetExists ? Dir / "old.txt" : Dir / c.Target;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(final)));
        EXPECT_EQ(Slurp(final), "new");
    }
    // Every name is one that the cases made: no temporary file is left.
    for (const auto& entry : fs::directory_iterator(Dir))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(FileIOTest, AnOutputLeftUncommittedLeavesTheOldFileWhole)
{
    const fs::path target = Dir / "old.txt";
    Put(target, "old content");
    {
        // Commit is not called, so leaving the block must discard the new bytes.
        TOutputFile out(target.string());
        out.Write(std::string(200000, 'n')); // past the buffer: bytes reach the temporary file
    }
    EXPECT_EQ(Slurp(target), "old content");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileIOTest, ReadsPastTheirLimitAreRefusedWhileReading)
{
    Put(Dir / "ten.bin", std::string(10, 'x'));
    const std::string file = (Dir / "ten.bin").string();
    // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9.
    EXPECT_EQ(ReadFileBytes(file, 10).size(), 10u);
    EXPECT_EQ(ErrorOf([&] { ReadFileBytes(file, 9); }), "Cannot read file \"" + file + "\". It is larger than 9 bytes");
    // A device never ends: the limit ends the read.
    EXPECT_EQ(ErrorOf([] { ReadFileBytes("/dev/zero", uint64_t(1) << 20); }),
        "Cannot read file \"/dev/zero\". It is larger than 1 MiB");
    // A pipe tells no size; what it brings counts.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // 300000 bytes exceed a pipe's usual capacity of 64 KiB, so the write blocks until the reader
    // takes some and needs a thread of its own. Closing the write end afterwards is what ends the
    // read.
    std::thread writer([&] {
        const std::string bytes(300000, 'p');
        EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(ends[1]);
    });
    const std::string pipe = "/proc/self/fd/" + std::to_string(ends[0]);
    EXPECT_EQ(ReadFileBytes(pipe, 300000).size(), 300000u);
    writer.join();
    ::close(ends[0]);
    // Standard input is named "-" as on the command line, not as a file in
    // the current folder.
    const int savedInput = ::dup(STDIN_FILENO);
    // An endless device stands in for standard input, so only the limit can end the read. The real
    // input is put back before the message is compared.
    const int zero = ::open("/dev/zero", O_RDONLY);
    ASSERT_EQ(::dup2(zero, STDIN_FILENO), STDIN_FILENO);
    const std::string error = ErrorOf([] { ReadStandardInput(uint64_t(1) << 20); });
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    ::close(zero);
    EXPECT_EQ(error, "Cannot read file \"-\". It is larger than 1 MiB");
}

TEST_F(FileIOTest, IdentityFollowsLinksAndHardLinks)
{
    Put(Dir / "a", "a");
    fs::create_hard_link(Dir / "a", Dir / "hard");
    fs::create_symlink("a", Dir / "soft");
    Put(Dir / "b", "b");
    // The result may be empty, as for "none" below, so it is asserted first; otherwise two failed
    // lookups could compare equal.
    const auto a = IdentityOf((Dir / "a").string());
    ASSERT_TRUE(a);
    EXPECT_EQ(IdentityOf((Dir / "hard").string()), a);
    // The extra "." and the link make the name differ from "a", yet the identity has to match: it
    // belongs to the file and not to its name.
    EXPECT_EQ(IdentityOf((Dir / "." / "soft").string()), a);
    EXPECT_NE(IdentityOf((Dir / "b").string()), a);
    EXPECT_FALSE(IdentityOf((Dir / "none").string()));
}
