#pragma once
// Whole-file reads and writes with the program's error texts.
//
// What an output name leads to decides how it is written. A regular file, a
// name not yet taken, or a symbolic link to either (a dangling link creates
// its target; a link to a file replaces that file and stays a link): the
// bytes go to a temporary file beside it, which replaces it once complete,
// so a failed write leaves the old file whole (where the file system allows,
// the temporary file has no name until then, so that nothing is left of it
// when the program is killed). A character or block device,
// a FIFO or a socket, or a link to one: the bytes go straight into it, and
// every write error is reported; the node itself is never replaced.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

inline constexpr uint64_t NoReadLimit = UINT64_MAX;

// Every byte of the file; more than maxBytes raises Msg::FileTooLarge as
// soon as the read passes them, so a pipe or a device that never ends costs
// no more than the limit.
std::vector<uint8_t> ReadFileBytes(const std::string& path, uint64_t maxBytes = NoReadLimit);
// The same from standard input (named "-" in messages).
std::vector<uint8_t> ReadStandardInput(uint64_t maxBytes);

// An output being written: bytes are taken as they come, and Commit makes
// them the file's. Destroyed without Commit, a temporary file is removed and
// whatever the name led to stays as it was (a device keeps what it got).
class TOutputFile {
public:
    explicit TOutputFile(const std::string& path);
    // Standard output, written straight; named "-" in messages.
    static TOutputFile StandardOutput();
    ~TOutputFile();
    TOutputFile(TOutputFile&& other) noexcept;
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;
    TOutputFile& operator=(TOutputFile&&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    TOutputFile() = default;
    void Flush();
    [[noreturn]] void Fail(const char* pattern, int error) const;

    std::string FPath;     // as given, for messages
    std::string FTarget;   // the name that gets the bytes
    std::string FTempPath; // the named temporary file, while there is one
    int FFd = -1;
    bool FOwnsFd = true;
    bool FReplacing = false; // through a temporary file, renamed onto the target
    bool FUnnamed = false;   // ... which has no name until it is whole
    std::string FBuffer;
};

void WriteFileReplacing(const std::string& path, std::string_view bytes);

// Which file a name or standard input is, by device and inode (links
// followed); none when there is no such file.
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};
std::optional<TFileIdentity> IdentityOf(const std::string& path);
std::optional<TFileIdentity> IdentityOfStandardInput();

// A write past the file size limit (ulimit -f) then fails with EFBIG, which
// the writers report, instead of the signal ending the program.
void IgnoreFileSizeSignal();

// The full path of a file name, as the open dialog gives it.
std::string FullPathName(const std::string& path);
