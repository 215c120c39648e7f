#pragma once
// Millisecond timer events served on a thread of their own: the platform layer under PrecisionTimer.
// One event is one-shot or periodic; its callback runs on the service's thread, never on the caller's.
#include <cstdint>
#include <functional>

// Stored in one byte; the values are those the timer service knows as event types.
enum TimerMode : std::uint8_t { kTimerOneShot = 0, kTimerPeriodic = 1 };

// Shortest and longest delay or period in milliseconds that the service accepts.
struct TimeCaps {
    std::uint32_t periodMin = 0;
    std::uint32_t periodMax = 0;
};

// Called with the identifier of the event that elapsed.
using TimerCallback = std::function<void(std::uint32_t id)>;

class TimerService {
  public:
    virtual ~TimerService() = default;
    // False when the capabilities cannot be read.
    virtual bool getDevCaps(TimeCaps& caps) = 0;
    // Asks for the given resolution for the rest of the program's life.
    virtual void beginPeriod(std::uint32_t resolution) = 0;
    // Creates an event that elapses `delayMs` from now (and every `delayMs` after that when periodic).
    // Returns its identifier, never 0 and never handed out twice; 0 when the event was refused.
    virtual std::uint32_t setEvent(std::uint32_t delayMs, std::uint32_t resolution, TimerCallback callback,
                                   TimerMode mode) = 0;
    // Ends an event. An identifier that is unknown, 0 or already elapsed is ignored.
    virtual void killEvent(std::uint32_t id) = 0;
    // The service's clock, in nanoseconds: the steady clock, on which the sound device places timed edges.
    virtual std::int64_t nowNs() const;
};

// The process-wide service, created on first use and stopped when the program exits.
TimerService& defaultTimerService();
