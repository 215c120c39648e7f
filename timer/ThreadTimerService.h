#pragma once
// The real timer service: one thread that sleeps until the earliest steady-clock deadline.
#include "timer/TimerService.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

class ThreadTimerService final : public TimerService {
  public:
    static constexpr std::uint32_t kPeriodMin = 1;
    static constexpr std::uint32_t kPeriodMax = 1000000;

    ThreadTimerService();
    ~ThreadTimerService() override;
    ThreadTimerService(const ThreadTimerService&) = delete;
    ThreadTimerService& operator=(const ThreadTimerService&) = delete;

    bool getDevCaps(TimeCaps& caps) override;
    void beginPeriod(std::uint32_t) override {} // steady-clock waits are already as fine as the kernel allows
    // Refuses a delay outside kPeriodMin..kPeriodMax, an unknown mode or an empty callback.
    std::uint32_t setEvent(std::uint32_t delayMs, std::uint32_t resolution, TimerCallback callback,
                           TimerMode mode) override;
    // When it returns, the event's callback is not running and will not run again (except when called
    // from inside that callback, which then simply finishes).
    void killEvent(std::uint32_t id) override;

  private:
    using Clock = std::chrono::steady_clock;
    struct Event {
        Clock::time_point deadline;
        Clock::duration period;
        TimerMode mode;
        TimerCallback callback;
    };

    void run();

    std::mutex mutex_;
    std::condition_variable wake_;     // an event was added, or the service stops
    std::condition_variable finished_; // a callback returned
    std::map<std::uint32_t, Event> events_;
    std::uint32_t nextId_ = 1;
    std::uint32_t runningId_ = 0; // the event whose callback runs now, 0 when none
    bool stopping_ = false;
    std::thread thread_; // last: starts once the state above exists
};
