#pragma once
// A timer service for tests: it records what is asked of it and lets the test say when an event
// elapses. Everything runs on the calling thread.
#include "timer/TimerService.h"

#include <cstdint>
#include <vector>

class FakeTimerService final : public TimerService {
  public:
    struct Event {
        std::uint32_t id;
        std::uint32_t delayMs;
        std::uint32_t resolution;
        TimerMode mode;
        TimerCallback callback;
        std::int64_t dueMs; // on the test's clock: when set, plus the delay (and a period per firing)
    };

    bool getDevCaps(TimeCaps& caps) override;
    void beginPeriod(std::uint32_t resolution) override { beginPeriods_.push_back(resolution); }
    std::uint32_t setEvent(std::uint32_t delayMs, std::uint32_t resolution, TimerCallback callback,
                           TimerMode mode) override;
    void killEvent(std::uint32_t id) override;

    // What getDevCaps reports; `available` false makes it fail.
    void setCaps(TimeCaps caps, bool available = true) {
        caps_ = caps;
        capsAvailable_ = available;
    }
    // The test's clock in ms, which only the test moves; it dates the events setEvent creates.
    void setNow(std::int64_t ms) { nowMs_ = ms; }
    std::int64_t now() const { return nowMs_; }
    std::int64_t nowNs() const override { return nowMs_ * 1'000'000; }
    // While set, setEvent creates nothing and returns 0.
    void setRefuse(bool refuse) { refuse_ = refuse; }
    // Runs the callback of a pending event, as the service thread would; a one-shot event is then gone.
    // False when no such event is pending.
    bool fire(std::uint32_t id);

    const std::vector<Event>& pending() const { return pending_; }
    const Event* find(std::uint32_t id) const;
    const std::vector<std::uint32_t>& kills() const { return kills_; }
    const std::vector<std::uint32_t>& beginPeriods() const { return beginPeriods_; }
    int setEventCalls() const { return setEventCalls_; }

  private:
    TimeCaps caps_{1, 1000000};
    bool capsAvailable_ = true;
    bool refuse_ = false;
    std::int64_t nowMs_ = 0;
    std::uint32_t nextId_ = 1;
    int setEventCalls_ = 0;
    std::vector<Event> pending_;
    std::vector<std::uint32_t> kills_;
    std::vector<std::uint32_t> beginPeriods_;
};
