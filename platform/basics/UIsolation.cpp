#include "UIsolation.h"

#include "UErrors.h"
#include "UStrings.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TAVELLIN_CAP_ADDRESS_SPACE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVELLIN_CAP_ADDRESS_SPACE 0
#endif
#endif
#ifndef TAVELLIN_CAP_ADDRESS_SPACE
#define TAVELLIN_CAP_ADDRESS_SPACE 1
#endif

namespace {

[[noreturn]] void CannotIsolate(int error) { RaiseError(FormatText(Msg::CannotIsolate, {std::strerror(error)})); }

// The address space the process holds now, from /proc.
uint64_t AddressSpaceInUse()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
}

void ApplyLimits(const TIsolationLimits& limits)
{
    // A backstop for the parent's own timer, should the parent die.
    const rlim_t seconds = rlim_t(std::ceil(limits.Seconds)) + 1;
    const rlimit cpu{seconds, seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    if (AddressSpaceCapped()) {
        const rlim_t cap = rlim_t(AddressSpaceInUse() + limits.AddressSpace);
        const rlimit address{cap, cap};
        setrlimit(RLIMIT_AS, &address);
    }
}

void SilenceOutput()
{
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
}

[[noreturn]] void RunChild(const std::function<void()>& work, const TIsolationLimits& limits)
{
    SilenceOutput();
    ApplyLimits(limits);
    int status = 0;
    try {
        work();
    } catch (...) {
        status = 1;
    }
    // No exit handlers, no destructors of statics: they belong to the parent.
    ::_exit(status);
}

} // namespace

bool AddressSpaceCapped() { return TAVELLIN_CAP_ADDRESS_SPACE != 0; }

TSharedRegion::TSharedRegion(size_t size) : FSize(size)
{
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data == MAP_FAILED)
        CannotIsolate(errno);
    FData = static_cast<uint8_t*>(data);
}

TSharedRegion::~TSharedRegion() { ::munmap(FData, FSize); }

TIsolatedEnd RunIsolated(const std::function<void()>& work, const TIsolationLimits& limits)
{
    const pid_t child = ::fork();
    if (child < 0)
        CannotIsolate(errno);
    if (child == 0)
        RunChild(work, limits);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(limits.Seconds);
    // Polled rather than waited on with a signal: a signal handler would be
    // process-wide state, and the other threads of the program may have
    // children of their own.
    auto pause = std::chrono::microseconds(100);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TIsolatedEnd::Finished : TIsolatedEnd::Failed;
        if (done < 0 && errno != EINTR)
            return TIsolatedEnd::Failed; // reaped elsewhere (SIGCHLD ignored): no status to trust
        if (Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return TIsolatedEnd::TimedOut;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
}
