#pragma once
// Work on untrusted bytes that a third-party library does and we cannot
// bound from outside (a document renderer has no way to stop it, a crash
// inside it would take the program down) runs in a child process of its
// own: past its time it is killed, its address space is capped, and
// whatever it does to its memory stays there. It hands its result back
// through a shared memory region.

#include <cstddef>
#include <cstdint>
#include <functional>

// Memory that a child process writes and its parent then reads; zero when
// made. Pages cost memory only once written.
class TSharedRegion {
public:
    explicit TSharedRegion(size_t size); // raises Msg::CannotIsolate when the system refuses it
    ~TSharedRegion();
    TSharedRegion(const TSharedRegion&) = delete;
    TSharedRegion& operator=(const TSharedRegion&) = delete;
    uint8_t* Data() const { return FData; }
    size_t Size() const { return FSize; }

private:
    uint8_t* FData = nullptr;
    size_t FSize = 0;
};

struct TIsolationLimits {
    double Seconds = 8;                         // wall time, then the child is killed
    uint64_t AddressSpace = uint64_t(1) << 30;  // beyond what the child starts with
};

enum class TIsolatedEnd {
    Finished, // `work` returned
    Failed,   // `work` threw, or the child crashed or ran out of its memory
    TimedOut, // killed at the time limit
};

// Whether this build caps the child's address space (sanitized builds
// cannot: they reserve terabytes of it up front).
bool AddressSpaceCapped();

// Runs `work` in a child process (a copy of this one; its standard output
// and error go nowhere) and waits for it. `work` should only write into a
// TSharedRegion: nothing else it changes reaches the caller. Raises
// Msg::CannotIsolate when no child process can be made.
TIsolatedEnd RunIsolated(const std::function<void()>& work, const TIsolationLimits& limits);
