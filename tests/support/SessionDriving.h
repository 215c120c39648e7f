#pragma once
// Driving the tone session by hand: delivery of what the fake device and the millisecond timers have
// posted, a timer that elapses when the test says so, and an autopilot for the sequence player, which
// waits for events in a loop of its own.
#include "tests/support/SessionFakes.h"
#include "session/ToneSession.h"
#include "timer/PrecisionTimer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

// Delivers what the fake device and the timer relay have posted, one generation after another (an Open
// queues chunks, a reset returns headers whose Done asks for the close, ...). Qt timers do not run here,
// so the one-second level check never runs behind a test's back.
inline void settle() {
    for (int i = 0; i < 20; ++i)
        QCoreApplication::sendPostedEvents();
}

// The timer's pending event elapses and its handler runs. False when the timer had nothing pending.
// The test's clock moves on to the event's due time first (never back), as time would.
inline bool elapse(SessionFakes& fakes, PrecisionTimer* timer) {
    if (!timer->enabled()) return false;
    if (const FakeTimerService::Event* e = fakes.timers.find(timer->eventId()))
        fakes.timers.setNow(std::max(fakes.timers.now(), e->dueMs));
    if (!fakes.timers.fire(timer->eventId())) return false;
    settle();
    return true;
}

// The delay of the timer's pending event, or -1 when it has none.
inline int pendingDelay(const SessionFakes& fakes, const PrecisionTimer* timer) {
    const FakeTimerService::Event* e = fakes.timers.find(timer->eventId());
    return e ? static_cast<int>(e->delayMs) : -1;
}

// Stands in for time while the sequence player waits: on every turn of the event loop it runs the
// test's script, then lets the earliest pending millisecond timer elapse. After `limit` turns it gives
// up and stops the sequence, so a fault ends the test instead of hanging it.
class Autopilot {
  public:
    Autopilot(ToneSession& session, SessionFakes& fakes, int limit = 500)
        : session_(session), fakes_(fakes), limit_(limit) {
        tick_.setInterval(0);
        QObject::connect(&tick_, &QTimer::timeout, [this] { turn(); });
        tick_.start();
    }
    ~Autopilot() { tick_.stop(); }

    std::function<void()> script;
    // How late each timer elapses after its due time, on the test's clock.
    std::int64_t lateMs = 0;
    // Each timer let elapse, as "delay@opens": its delay and how many devices had been opened by then.
    QStringList elapsed;
    bool gaveUp = false;

  private:
    void turn() {
        if (++turns_ > limit_) {
            gaveUp = true;
            tick_.stop();
            session_.stopSequence();
            return;
        }
        if (script) script();
        if (fakes_.timers.pending().empty()) return;
        const FakeTimerService::Event next = fakes_.timers.pending().front();
        elapsed << QStringLiteral("%1@%2").arg(next.delayMs).arg(fakes_.device.opens);
        fakes_.timers.setNow(std::max(fakes_.timers.now(), next.dueMs + lateMs));
        fakes_.timers.fire(next.id);
    }

    ToneSession& session_;
    SessionFakes& fakes_;
    const int limit_;
    int turns_ = 0;
    QTimer tick_;
};

// The first argument of every signal a spy saw, in order.
template <typename T> QList<T> changes(const QSignalSpy& spy) {
    QList<T> seen;
    for (const QList<QVariant>& args : spy) seen << args.at(0).value<T>();
    return seen;
}

// A session as a new window would find it, with its fakes. The level check that creation arms has run
// already, so only a test's own level changes arm it again.
struct SessionUnderTest {
    std::unique_ptr<SessionFakes> fakes = std::make_unique<SessionFakes>();
    ToneSession& session = fakes->session;

    SessionUnderTest() { session.applyLevels(); }
    ~SessionUnderTest() {
        session.output().stopTone();
        settle();
    }
};
