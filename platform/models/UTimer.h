#pragma once
// A timer whose ticks arrive on the GUI thread. The window program backs it
// with a Qt timer; tests and the command-line tool tick it by hand.

#include <cstdint>
#include <functional>

class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void SetInterval(uint32_t ms) = 0;
    virtual uint32_t Interval() const = 0;
    // Switching on a running timer changes nothing. Raises
    // Msg::NotEnoughTimers when the system cannot supply one.
    virtual void SetEnabled(bool on) = 0;
    virtual bool Enabled() const = 0;
    std::function<void()> OnTimer;
};

class TManualTimer final : public ITimer {
public:
    void SetInterval(uint32_t ms) override { FInterval = ms; }
    uint32_t Interval() const override { return FInterval; }
    void SetEnabled(bool on) override { FEnabled = on; }
    bool Enabled() const override { return FEnabled; }
    // One tick, when the timer is on.
    void Fire() { if (FEnabled && OnTimer) OnTimer(); }

private:
    uint32_t FInterval = 1000;
    bool FEnabled = false;
};
