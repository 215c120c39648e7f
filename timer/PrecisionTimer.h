#pragma once
// PrecisionTimer: a millisecond timer, one-shot or periodic, whose onTimer runs on the UI thread.
//
// The timer service elapses events on its own thread. There the callback only queues the event's
// identifier and the component's serial number for the UI thread, which drops it unless a component
// with that serial still exists, is enabled, still has that event as its current one and has an
// onTimer handler. So a timer switched off, given a new interval, or destroyed while its event was
// under way runs nothing. A one-shot timer stays Enabled after it fired until it is switched off.
//
// Create, use and destroy components on the UI thread only.
#include "timer/TimerService.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QTimer;
class TimerRelay;

class PrecisionTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ enabled WRITE setEnabled)
    Q_PROPERTY(int Interval READ interval WRITE setInterval)
    Q_PROPERTY(TimerMode TimerMode READ mode WRITE setMode)

  public:
    // The handler is called with the component as sender.
    using Handler = std::function<void(PrecisionTimer* sender)>;

    // Reads the service's capabilities and asks for its finest resolution (at least 1 ms). Starts
    // disabled with Interval 10 and kTimerPeriodic, or, when the capabilities cannot be read, with
    // resolution 0, Interval 0 and kTimerOneShot.
    explicit PrecisionTimer(QObject* owner, TimerService& service = defaultTimerService());
    ~PrecisionTimer() override; // stops the timer when it is enabled

    bool enabled() const { return enabled_; }
    // Switching on a timer that is on does not restart its delay.
    void setEnabled(bool value);

    std::int32_t interval() const { return interval_; }
    // Ignored when equal to the present interval or below the resolution (so a negative value always,
    // and 0 with a resolution of 1). Otherwise a running timer starts its delay afresh.
    void setInterval(std::int32_t value);

    TimerMode mode() const { return mode_; }
    void setMode(TimerMode value);

    const Handler& onTimer() const { return onTimer_; }
    void setOnTimer(Handler handler) { onTimer_ = std::move(handler); }

    // The identifier of the event last created (kept after a stop; 0 when none was created) and the
    // requested resolution in ms (0 when none was requested).
    std::uint32_t eventId() const { return eventId_; }
    std::uint16_t resolution() const { return resolution_; }

  private:
    friend class TimerRelay;

    void startTimer();
    void stopTimer();
    void fallbackElapsed();
    // UI thread: an event arrived from the service.
    static void deliver(std::uint32_t id, std::uint64_t serial);

    std::uint32_t eventId_ = 0;
    std::int32_t interval_ = 0;
    bool enabled_ = false;
    std::uint16_t resolution_ = 0;
    TimerMode mode_ = kTimerOneShot;
    Handler onTimer_;

    TimerService& service_;
    TimerRelay* relay_;
    std::uint64_t serial_;       // never reused, so a late event cannot reach a newer component
    QTimer* fallback_ = nullptr; // stands in for an event the service refused
};
