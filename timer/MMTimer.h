#pragma once
// TMMTimer: a millisecond timer, one-shot or periodic, whose OnTimer runs on the UI thread.
//
// The timer service elapses events on its own thread. There the callback only queues the event's
// identifier and the component's serial number for the UI thread, which drops it unless a component
// with that serial still exists, is enabled, still has that event as its current one and has an
// OnTimer handler. So a timer switched off, given a new interval, or destroyed while its event was
// under way runs nothing. A one-shot timer stays Enabled after it fired until it is switched off.
//
// Create, use and destroy components on the UI thread only.
#include "timer/TimerService.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QTimer;
class TimerRelay;

class TMMTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(TTIMERMode TimerMode READ TimerMode WRITE SetTimerMode)

  public:
    // The handler is called with the component as sender.
    using TNotifyEvent = std::function<void(TMMTimer* sender)>;

    // Reads the service's capabilities and asks for its finest resolution (at least 1 ms). Starts
    // disabled with Interval 10 and TIME_PERIODIC, or, when the capabilities cannot be read, with
    // resolution 0, Interval 0 and TIME_ONESHOT.
    explicit TMMTimer(QObject* owner, TimerService& service = DefaultTimerService());
    ~TMMTimer() override; // stops the timer when it is enabled

    bool Enabled() const { return fEnabled; }
    // Switching on a timer that is on does not restart its delay.
    void SetEnabled(bool value);

    std::int32_t Interval() const { return FInterval; }
    // Ignored when equal to the present interval or below the resolution (so a negative value always,
    // and 0 with a resolution of 1). Otherwise a running timer starts its delay afresh.
    void SetInterval(std::int32_t value);

    TTIMERMode TimerMode() const { return fTimermode; }
    void SetTimerMode(TTIMERMode value);

    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent handler) { FOnTimer = std::move(handler); }

    // The identifier of the event last created (kept after a stop; 0 when none was created) and the
    // requested resolution in ms (0 when none was requested).
    std::uint32_t TimerID() const { return fwTimerID; }
    std::uint16_t TimerRes() const { return fwTimerRes; }

  private:
    friend class TimerRelay;

    void StartTimer();
    void StopTimer();
    void FallbackElapsed();
    // UI thread: an event arrived from the service.
    static void Deliver(std::uint32_t id, std::uint64_t serial);

    std::uint32_t fwTimerID = 0;
    std::int32_t FInterval = 0;
    bool fEnabled = false;
    std::uint16_t fwTimerRes = 0;
    TTIMERMode fTimermode = TIME_ONESHOT;
    TNotifyEvent FOnTimer;

    TimerService& service_;
    TimerRelay* relay_;
    std::uint64_t serial_;       // never reused, so a late event cannot reach a newer component
    QTimer* fallback_ = nullptr; // stands in for an event the service refused
};
