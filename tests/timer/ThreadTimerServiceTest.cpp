// The real timer service, alone and under PrecisionTimer. Waits are generous; no test asserts on time.
#include "timer/ThreadTimerService.h"
#include "timer/PrecisionTimer.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Upper limit in milliseconds for a wait that normally ends much sooner; only a failing test uses
// it up.
constexpr int kWaitMs = 10000;

// setEvent() answers 0 for a zero delay, one above periodMax, a null callback or an unknown mode.
// 0 is therefore never a valid identifier, and killEvent() has to take it, like a killed or
// unknown one, without effect.
TEST(ThreadTimerService, RefusesWhatItCannotServeAndIgnoresUnknownIdentifiers) {
    ThreadTimerService service;
    TimeCaps caps;
    ASSERT_TRUE(service.getDevCaps(caps));
    EXPECT_EQ(caps.periodMin, 1u);
    EXPECT_GE(caps.periodMax, 100000u);
    const auto noop = [](std::uint32_t) {};
    EXPECT_EQ(service.setEvent(0, 1, noop, kTimerOneShot), 0u);
    EXPECT_EQ(service.setEvent(caps.periodMax + 1, 1, noop, kTimerOneShot), 0u);
    EXPECT_EQ(service.setEvent(10, 1, nullptr, kTimerOneShot), 0u);
    EXPECT_EQ(service.setEvent(10, 1, noop, static_cast<TimerMode>(2)), 0u);

    // With the longest delay, at least 100 seconds, neither event can elapse during the test.
    const auto a = service.setEvent(caps.periodMax, 1, noop, kTimerOneShot);
    service.killEvent(a);
    const auto b = service.setEvent(caps.periodMax, 1, noop, kTimerPeriodic);
    EXPECT_NE(a, 0u);
    EXPECT_GT(b, a); // never reused
    service.killEvent(b);
    service.killEvent(b);
    service.killEvent(0);
    service.killEvent(b + 1000);
}

// A caller may free what its callback uses as soon as killEvent() returns, so a call still running
// at that moment would break the promise too.
TEST(ThreadTimerService, NoCallbackRunsAfterKillEventReturns) {
    ThreadTimerService service;
    // Atomic because the service calls back on a thread other than the test's.
    std::atomic<int> calls{0};
    const auto id = service.setEvent(
        1, 1, [&](std::uint32_t) { ++calls; }, kTimerPeriodic);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls >= 3; }, kWaitMs));
    service.killEvent(id);
    const int after = calls;
    // About thirty periods of 1 ms, in which an event still alive would count on.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls, after);
}

// killEvent() has to let running callbacks end, but not when called from the callback itself: that
// would wait for its own end and hang.
TEST(ThreadTimerService, CallbackMayKillItsOwnEvent) {
    ThreadTimerService service;
    std::atomic<int> calls{0};
    std::atomic<std::uint32_t> id{0};
    // The event can elapse before setEvent() has returned and its result is stored, so the
    // callback waits for this flag before it reads id.
    std::atomic<bool> armed{false};
    id = service.setEvent(
        1, 1,
        [&](std::uint32_t self) {
            ++calls;
            while (!armed)
                std::this_thread::yield(); // `id` is stored
            // If the two identifiers differ, 0 is passed, which kills nothing; the count then runs
            // past 1 and the last check fails.
            service.killEvent(id == self ? self : 0);
        },
        kTimerPeriodic);
    armed = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls >= 1; }, kWaitMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls, 1);
}

TEST(PrecisionTimerReal, OneShotFiresOnceOnTheUiThread) {
    PrecisionTimer timer(nullptr);
    timer.setMode(kTimerOneShot);
    timer.setInterval(50);
    // A plain int is enough here: the handler runs on the thread that also reads it.
    int fired = 0;
    QThread* thread = nullptr;
    timer.setOnTimer([&](PrecisionTimer*) {
        ++fired;
        thread = QThread::currentThread();
    });
    timer.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, kWaitMs));
    QTest::qWait(150);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_TRUE(timer.enabled());
}

// Counts the events the real service elapses, to know that one is on its way to the UI thread.
class CountingService final : public TimerService {
  public:
    bool getDevCaps(TimeCaps& caps) override { return inner_.getDevCaps(caps); }
    void beginPeriod(std::uint32_t res) override { inner_.beginPeriod(res); }
    std::uint32_t setEvent(std::uint32_t delay, std::uint32_t res, TimerCallback cb,
                           TimerMode mode) override {
        // The callback is copied into the wrapper because the parameter ends with this call.
        // Counting comes after cb(id), so a count of 1 means that PrecisionTimer has already
        // posted its call. The identifier passes through unchanged, which lets killEvent() simply
        // forward it.
        return inner_.setEvent(
            delay, res,
            [this, cb](std::uint32_t id) {
                cb(id);
                ++elapsed;
            },
            mode);
    }
    void killEvent(std::uint32_t id) override { inner_.killEvent(id); }
    std::atomic<int> elapsed{0};

  private:
    // Declared after elapsed and so destroyed before it: the counter outlives the service whose
    // callbacks use it.
    ThreadTimerService inner_;
};

TEST(PrecisionTimerReal, StoppedTimerRunsNothingForAnEventUnderWay) {
    CountingService service;
    PrecisionTimer timer(nullptr, service);
    timer.setMode(kTimerOneShot);
    timer.setInterval(1);
    int fired = 0;
    timer.setOnTimer([&](PrecisionTimer*) { ++fired; });
    timer.setEnabled(true);
    // Without serving events, wait until the service has handed the event over.
    for (int i = 0; i < kWaitMs && service.elapsed == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(service.elapsed, 1);
    // No events have been served since the timer started, so its call is still queued and must now
    // be dropped.
    timer.setEnabled(false);
    QTest::qWait(50);
    EXPECT_EQ(fired, 0);
}

// Sets no mode, as periodic is the one a new timer has; the first check guards that.
TEST(PrecisionTimerReal, PeriodicRepeatsUntilSwitchedOff) {
    PrecisionTimer timer(nullptr);
    ASSERT_EQ(timer.mode(), kTimerPeriodic);
    timer.setInterval(5);
    int fired = 0;
    timer.setOnTimer([&](PrecisionTimer*) { ++fired; });
    timer.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired >= 3; }, kWaitMs));
    timer.setEnabled(false);
    const int count = fired;
    // Twenty periods of 5 ms, so a timer still running would be noticed.
    QTest::qWait(100);
    EXPECT_EQ(fired, count);
}

} // namespace
