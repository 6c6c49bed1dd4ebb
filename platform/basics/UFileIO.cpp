#include "UFileIO.h"

#include "UErrors.h"
#include "UStrings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void RaiseFileError(const char* pattern, const std::string& path, int error)
{
    RaiseError(FormatText(pattern, {FullPathName(path), std::strerror(error)}));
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

// Removes the temporary file at scope exit unless the replace went through.
class TTempFile {
public:
    explicit TTempFile(std::string path) : FPath(std::move(path)) {}
    ~TTempFile() { if (!FKept) ::unlink(FPath.c_str()); }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    const std::string& Path() const { return FPath; }
    void Keep() { FKept = true; }

private:
    std::string FPath;
    bool FKept = false;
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

// A new file beside the target, created with the usual mode (less umask);
// its name starts with a dot so that a file listing does not show it.
int CreateTempBeside(const std::filesystem::path& target, std::string& tempPath)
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
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            tempPath = candidate;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// A symbolic link is followed, so the file it names is the one replaced.
std::string ReplaceTarget(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
        if (!ec)
            return resolved.string();
    }
    return FullPathName(path);
}

void SyncDirectory(const std::filesystem::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        RaiseFileError(Msg::CannotOpenFile, path, errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        RaiseFileError(Msg::CannotOpenFile, path, errno);
    if (S_ISDIR(info.st_mode))
        RaiseFileError(Msg::CannotOpenFile, path, EISDIR);

    std::vector<uint8_t> bytes;
    // The size is a hint only: a growing file or a pipe reads to its end.
    size_t used = 0;
    bytes.resize(S_ISREG(info.st_mode) ? size_t(info.st_size) + 1 : 65536);
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(file.Get(), bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            RaiseFileError(Msg::CannotReadFile, path, errno);
        }
        if (n == 0)
            break;
        used += size_t(n);
    }
    bytes.resize(used);
    return bytes;
}

void WriteFileReplacing(const std::string& path, std::string_view bytes)
{
    const std::filesystem::path target = ReplaceTarget(path);
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        RaiseFileError(Msg::CannotCreateFile, path, EISDIR);
    // Replacing by rename would get past a file that may not be written.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        RaiseFileError(Msg::CannotCreateFile, path, errno);

    std::string tempPath;
    TFileHandle file(CreateTempBeside(target, tempPath));
    if (file.Get() < 0)
        RaiseFileError(Msg::CannotCreateFile, path, errno);
    TTempFile temp(tempPath);
    if (exists)
        ::fchmod(file.Get(), info.st_mode & 07777);

    if (const int error = WriteAll(file.Get(), bytes))
        RaiseFileError(Msg::CannotWriteFile, path, error);
    if (::fsync(file.Get()) != 0)
        RaiseFileError(Msg::CannotWriteFile, path, errno);
    if (const int error = file.Close())
        RaiseFileError(Msg::CannotWriteFile, path, error);
    if (::rename(temp.Path().c_str(), target.c_str()) != 0)
        RaiseFileError(Msg::CannotCreateFile, path, errno);
    temp.Keep();
    SyncDirectory(target.parent_path());
}

std::string FullPathName(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec)
        full = path;
    return full.lexically_normal().string();
}
