#include "UFileIO.h"

#include "UErrors.h"
#include "UStrings.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

// "-" stands for standard input or output and has no place in the folder.
std::string ShownPath(const std::string& path) { return path == "-" ? path : FullPathName(path); }

[[noreturn]] void RaiseFileError(const char* pattern, const std::string& path, int error)
{
    RaiseError(FormatText(pattern, {ShownPath(path), std::strerror(error)}));
}

// Closes a descriptor at scope exit unless released.
class TFileHandle {
public:
    explicit TFileHandle(int fd) : FFd(fd) {}
    ~TFileHandle() { if (FFd >= 0) ::close(FFd); }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return FFd; }
    // Closes now and gives close's error (0 when it went well).
    int Close()
    {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int FFd;
};

int WriteAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= size_t(n);
    }
    return 0;
}

// Tries fresh names beside the target until `make` takes one (it fails
// with EEXIST for a name in use); gives make's descriptor or result. The
// names start with a dot so that a file listing does not show them.
template <class F>
int TryNamesBeside(const std::filesystem::path& target, std::string& chosen, F make)
{
    std::random_device seed;
    std::mt19937 random(seed());
    const std::filesystem::path dir = target.parent_path();
    // Short enough to stay within the limit of a name even for a long target.
    std::string stem = ".";
    stem += target.filename().string().substr(0, 200);
    stem += ".tmp";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = (dir / (stem + std::to_string(random() % 1'000'000'000))).string();
        const int result = make(candidate);
        if (result >= 0 || errno != EEXIST) {
            chosen = candidate;
            return result;
        }
    }
    errno = EEXIST;
    return -1;
}

// A new file beside the target, created with the usual mode (less umask).
int CreateTempBeside(const std::filesystem::path& target, std::string& tempPath)
{
    return TryNamesBeside(target, tempPath,
        [](const std::string& name) { return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
}

// A file without a name in the target's folder, so that a run ended by a
// signal leaves nothing behind; it gets a name through /proc/self/fd once
// whole. -1 where the file system or a missing /proc does not allow it.
int CreateUnnamedBeside(const std::filesystem::path& target)
{
    if (::access("/proc/self/fd", X_OK) != 0)
        return -1;
    const std::filesystem::path dir = target.parent_path();
    return ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

int NameUnnamed(int fd, const std::filesystem::path& target, std::string& tempPath)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return TryNamesBeside(target, tempPath, [&self](const std::string& name) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    });
}

void SyncDirectory(const std::filesystem::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// "512 MiB" for whole mebibytes, else the bytes.
std::string SizeText(uint64_t bytes)
{
    constexpr uint64_t MiB = uint64_t(1) << 20;
    return bytes % MiB == 0 ? std::to_string(bytes / MiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// Reads a descriptor to its end; a regular file's size is only a hint, so a
// growing file or a pipe reads to its end, and the limit holds either way.
std::vector<uint8_t> ReadAll(int fd, const std::string& name, uint64_t maxBytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        RaiseFileError(Msg::CannotOpenFile, name, errno);
    if (S_ISDIR(info.st_mode))
        RaiseFileError(Msg::CannotOpenFile, name, EISDIR);
    auto tooLarge = [&] { RaiseError(FormatText(Msg::FileTooLarge, {ShownPath(name), SizeText(maxBytes)})); };
    if (S_ISREG(info.st_mode) && uint64_t(info.st_size) > maxBytes)
        tooLarge();

    // The buffer never grows past the limit: one byte more is read apart.
    std::vector<uint8_t> bytes;
    size_t used = 0;
    const uint64_t hint = S_ISREG(info.st_mode) ? uint64_t(info.st_size) + 1 : 65536;
    bytes.resize(size_t(std::min(maxBytes, hint)));
    for (;;) {
        if (used == bytes.size()) {
            if (used == maxBytes) {
                uint8_t probe;
                ssize_t n;
                while ((n = ::read(fd, &probe, 1)) < 0 && errno == EINTR) {
                }
                if (n < 0)
                    RaiseFileError(Msg::CannotReadFile, name, errno);
                if (n > 0)
                    tooLarge();
                break;
            }
            bytes.resize(size_t(std::min<uint64_t>(maxBytes, std::max<uint64_t>(uint64_t(bytes.size()) * 2, 65536))));
        }
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            RaiseFileError(Msg::CannotReadFile, name, errno);
        }
        if (n == 0)
            break;
        used += size_t(n);
    }
    bytes.resize(used);
    bytes.shrink_to_fit();
    return bytes;
}

// Where an output's bytes go, and how.
struct TDestination {
    std::string Name;
    bool Straight = false; // a device, FIFO or socket: written into
    bool IsSocket = false;
    bool Exists = false;
    mode_t Mode = 0;
};

// A link whose target does not exist: the name at the end of its chain.
std::string DanglingTarget(const std::string& path)
{
    std::filesystem::path name = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return name.string();
        std::error_code ec;
        const std::filesystem::path to = std::filesystem::read_symlink(name, ec);
        if (ec)
            RaiseFileError(Msg::CannotCreateFile, path, ec.value());
        name = to.is_absolute() ? to : name.parent_path() / to;
    }
    RaiseFileError(Msg::CannotCreateFile, path, ELOOP);
}

TDestination Resolve(const std::string& path)
{
    TDestination d;
    struct stat info {};
    // The kernel follows every link, the /proc/self/fd ones too.
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT)
            RaiseFileError(Msg::CannotCreateFile, path, errno);
        struct stat link {};
        const bool isLink = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        d.Name = isLink ? DanglingTarget(path) : FullPathName(path);
        return d;
    }
    if (S_ISDIR(info.st_mode))
        RaiseFileError(Msg::CannotCreateFile, path, EISDIR);
    // A disk or a partition under a chart's output name is a slip of the
    // keyboard far more often than an intent; its contents would be lost.
    if (S_ISBLK(info.st_mode))
        RaiseError(FormatText(Msg::CannotCreateFile, {path, Msg::BlockDeviceOutput}));
    d.Exists = true;
    d.Mode = info.st_mode;
    if (!S_ISREG(info.st_mode)) {
        d.Straight = true;
        d.IsSocket = S_ISSOCK(info.st_mode);
        d.Name = path;
        return d;
    }
    // A link to a regular file: the file is replaced, the link stays.
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
    d.Name = ec ? FullPathName(path) : resolved.string();
    return d;
}

int ConnectSocket(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

constexpr size_t OutputBufferBytes = size_t(1) << 16;

} // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path, uint64_t maxBytes)
{
    TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        RaiseFileError(Msg::CannotOpenFile, path, errno);
    return ReadAll(file.Get(), path, maxBytes);
}

std::vector<uint8_t> ReadStandardInput(uint64_t maxBytes) { return ReadAll(STDIN_FILENO, "-", maxBytes); }

TOutputFile::TOutputFile(const std::string& path) : FPath(path)
{
    const TDestination d = Resolve(path);
    FTarget = d.Name;
    if (d.Straight) {
        FFd = d.IsSocket ? ConnectSocket(d.Name) : ::open(d.Name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (FFd < 0)
            Fail(Msg::CannotCreateFile, errno);
        return;
    }
    // Replacing by rename would get past a file that may not be written.
    if (d.Exists && ::access(FTarget.c_str(), W_OK) != 0)
        Fail(Msg::CannotCreateFile, errno);
    FReplacing = true;
    FFd = CreateUnnamedBeside(FTarget);
    FUnnamed = FFd >= 0;
    if (!FUnnamed)
        FFd = CreateTempBeside(FTarget, FTempPath);
    if (FFd < 0) {
        FTempPath.clear();
        Fail(Msg::CannotCreateFile, errno);
    }
    if (d.Exists)
        ::fchmod(FFd, d.Mode & 07777);
}

TOutputFile TOutputFile::StandardOutput()
{
    std::fflush(stdout); // what stdio holds goes first
    TOutputFile out;
    out.FPath.push_back('-'); // not = "-": GCC 12 at -O3 takes that assignment for an overlapping copy
    out.FFd = STDOUT_FILENO;
    out.FOwnsFd = false;
    return out;
}

TOutputFile::TOutputFile(TOutputFile&& other) noexcept
    : FPath(std::move(other.FPath))
    , FTarget(std::move(other.FTarget))
    , FTempPath(std::exchange(other.FTempPath, std::string()))
    , FFd(std::exchange(other.FFd, -1))
    , FOwnsFd(other.FOwnsFd)
    , FReplacing(other.FReplacing)
    , FUnnamed(other.FUnnamed)
    , FBuffer(std::move(other.FBuffer))
{
}

TOutputFile::~TOutputFile()
{
    if (FFd >= 0 && FOwnsFd)
        ::close(FFd);
    if (!FTempPath.empty())
        ::unlink(FTempPath.c_str());
}

void TOutputFile::Fail(const char* pattern, int error) const
{
    RaiseError(FormatText(pattern, {ShownPath(FPath), std::strerror(error)}));
}

void TOutputFile::Flush()
{
    if (FFd < 0)
        throw std::logic_error("TOutputFile: the output is closed");
    if (const int error = WriteAll(FFd, FBuffer))
        Fail(Msg::CannotWriteFile, error);
    FBuffer.clear();
}

void TOutputFile::Write(std::string_view bytes)
{
    if (FBuffer.size() + bytes.size() <= OutputBufferBytes) {
        FBuffer += bytes;
        return;
    }
    Flush();
    if (bytes.size() < OutputBufferBytes) {
        FBuffer = bytes;
        return;
    }
    if (const int error = WriteAll(FFd, bytes))
        Fail(Msg::CannotWriteFile, error);
}

void TOutputFile::Commit()
{
    Flush();
    if (!FOwnsFd) {
        FFd = -1;
        return;
    }
    if (FReplacing && ::fsync(FFd) != 0)
        Fail(Msg::CannotWriteFile, errno);
    if (FUnnamed && NameUnnamed(FFd, FTarget, FTempPath) != 0) {
        FTempPath.clear();
        Fail(Msg::CannotCreateFile, errno);
    }
    const int fd = std::exchange(FFd, -1);
    if (::close(fd) != 0)
        Fail(Msg::CannotWriteFile, errno);
    if (!FReplacing)
        return;
    if (::rename(FTempPath.c_str(), FTarget.c_str()) != 0)
        Fail(Msg::CannotCreateFile, errno);
    FTempPath.clear();
    SyncDirectory(std::filesystem::path(FTarget).parent_path());
}

void WriteFileReplacing(const std::string& path, std::string_view bytes)
{
    TOutputFile out(path);
    out.Write(bytes);
    out.Commit();
}

std::optional<TFileIdentity> IdentityOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return TFileIdentity{info.st_dev, info.st_ino};
}

std::optional<TFileIdentity> IdentityOfStandardInput()
{
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0)
        return std::nullopt;
    return TFileIdentity{info.st_dev, info.st_ino};
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

std::string FullPathName(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec)
        full = path;
    return full.lexically_normal().string();
}
