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
        std::uint32_t delay_ms;
        std::uint32_t resolution;
        TTIMERMode mode;
        TimerCallback callback;
        std::int64_t due_ms; // on the test's clock: when set, plus the delay (and a period per firing)
    };

    bool GetDevCaps(TimeCaps& caps) override;
    void BeginPeriod(std::uint32_t resolution) override { begin_periods_.push_back(resolution); }
    std::uint32_t SetEvent(std::uint32_t delay_ms, std::uint32_t resolution, TimerCallback callback,
                           TTIMERMode mode) override;
    void KillEvent(std::uint32_t id) override;

    // What GetDevCaps reports; `available` false makes it fail.
    void SetCaps(TimeCaps caps, bool available = true) {
        caps_ = caps;
        caps_available_ = available;
    }
    // The test's clock in ms, which only the test moves; it dates the events SetEvent creates.
    void SetNow(std::int64_t ms) { now_ms_ = ms; }
    std::int64_t Now() const { return now_ms_; }
    // While set, SetEvent creates nothing and returns 0.
    void SetRefuse(bool refuse) { refuse_ = refuse; }
    // Runs the callback of a pending event, as the service thread would; a one-shot event is then gone.
    // False when no such event is pending.
    bool Fire(std::uint32_t id);

    const std::vector<Event>& Pending() const { return pending_; }
    const Event* Find(std::uint32_t id) const;
    const std::vector<std::uint32_t>& Kills() const { return kills_; }
    const std::vector<std::uint32_t>& BeginPeriods() const { return begin_periods_; }
    int SetEventCalls() const { return set_event_calls_; }

  private:
    TimeCaps caps_{1, 1000000};
    bool caps_available_ = true;
    bool refuse_ = false;
    std::int64_t now_ms_ = 0;
    std::uint32_t next_id_ = 1;
    int set_event_calls_ = 0;
    std::vector<Event> pending_;
    std::vector<std::uint32_t> kills_;
    std::vector<std::uint32_t> begin_periods_;
};
