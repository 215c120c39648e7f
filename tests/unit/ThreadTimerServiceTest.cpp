// The real timer service, alone and under TMMTimer. Waits are generous; no test asserts on time.
#include "timer/ThreadTimerService.h"
#include "timer/MMTimer.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// An upper limit for conditions that normally hold much sooner.
constexpr int kWaitMs = 10000;

// A refusal is the identifier 0. It is returned for a delay of 0, a delay above period_max, an
// empty callback and a mode that is neither one-shot nor periodic.
TEST(ThreadTimerService, RefusesWhatItCannotServeAndIgnoresUnknownIdentifiers) {
    ThreadTimerService service;
    TimeCaps caps;
    ASSERT_TRUE(service.GetDevCaps(caps));
    EXPECT_EQ(caps.period_min, 1u);
    EXPECT_GE(caps.period_max, 100000u);
    const auto noop = [](std::uint32_t) {};
    EXPECT_EQ(service.SetEvent(0, 1, noop, TIME_ONESHOT), 0u);
    EXPECT_EQ(service.SetEvent(caps.period_max + 1, 1, noop, TIME_ONESHOT), 0u);
    EXPECT_EQ(service.SetEvent(10, 1, nullptr, TIME_ONESHOT), 0u);
    EXPECT_EQ(service.SetEvent(10, 1, noop, static_cast<TTIMERMode>(2)), 0u);

    // The longest delay, at least 100 seconds, keeps these events from elapsing while the test
    // runs.
    const auto a = service.SetEvent(caps.period_max, 1, noop, TIME_ONESHOT);
    service.KillEvent(a);
    const auto b = service.SetEvent(caps.period_max, 1, noop, TIME_PERIODIC);
    EXPECT_NE(a, 0u);
    EXPECT_GT(b, a); // never reused
    service.KillEvent(b);
    service.KillEvent(b);
    service.KillEvent(0);
    service.KillEvent(b + 1000);
}

TEST(ThreadTimerService, NoCallbackRunsAfterKillEventReturns) {
    ThreadTimerService service;
    // The counter is atomic because the callback does not run on the thread that reads it. It is
    // also destroyed before `service`, so a callback running after the kill could touch a dead
    // variable.
    std::atomic<int> calls{0};
    const auto id = service.SetEvent(
        1, 1, [&](std::uint32_t) { ++calls; }, TIME_PERIODIC);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls >= 3; }, kWaitMs));
    service.KillEvent(id);
    // KillEvent has to wait for a callback already under way; otherwise its increment could land
    // after this read. The 30 ms that follow would hold many ticks of 1 ms.
    const int after = calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls, after);
}

TEST(ThreadTimerService, CallbackMayKillItsOwnEvent) {
    ThreadTimerService service;
    std::atomic<int> calls{0};
    std::atomic<std::uint32_t> id{0};
    std::atomic<bool> armed{false};
    id = service.SetEvent(
        1, 1,
        [&](std::uint32_t self) {
            ++calls;
            // The callback can start before SetEvent has returned and its result is stored, so it
            // waits for `armed` before it reads `id`.
            while (!armed)
                std::this_thread::yield(); // `id` is stored
            // A kill from inside the callback must not wait for that callback to end, or it would
            // wait for itself. If the identifiers differed, 0 would be killed, which is ignored,
            // and the count would pass 1.
            service.KillEvent(id == self ? self : 0);
        },
        TIME_PERIODIC);
    armed = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls >= 1; }, kWaitMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls, 1);
}

TEST(MMTimerReal, OneShotFiresOnceOnTheUiThread) {
    TMMTimer timer(nullptr);
    timer.SetTimerMode(TIME_ONESHOT);
    timer.SetInterval(50);
    int fired = 0;
    QThread* thread = nullptr;
    timer.SetOnTimer([&](TMMTimer*) {
        // A plain int is enough here: the handler runs on the thread that also polls it.
        ++fired;
        thread = QThread::currentThread();
    });
    timer.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, kWaitMs));
    // Three further intervals of 50 ms would reveal a repeated event.
    QTest::qWait(150);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_TRUE(timer.Enabled());
}

// Counts the events the real service elapses, to know that one is on its way to the UI thread.
class CountingService final : public TimerService {
  public:
    bool GetDevCaps(TimeCaps& caps) override { return inner_.GetDevCaps(caps); }
    void BeginPeriod(std::uint32_t res) override { inner_.BeginPeriod(res); }
    std::uint32_t SetEvent(std::uint32_t delay, std::uint32_t res, TimerCallback cb,
                           TTIMERMode mode) override {
        return inner_.SetEvent(
            delay, res,
            [this, cb](std::uint32_t id) {
                // The callback comes first, so a count of 1 means the event has already been
                // handed over. Counting before it would let the test switch the timer off too
                // early.
                cb(id);
                ++elapsed;
            },
            mode);
    }
    void KillEvent(std::uint32_t id) override { inner_.KillEvent(id); }
    std::atomic<int> elapsed{0};

  private:
    // Declared after `elapsed`, so it is destroyed first, while the counter its callbacks
    // increment still exists.
    ThreadTimerService inner_;
};

TEST(MMTimerReal, StoppedTimerRunsNothingForAnEventUnderWay) {
    CountingService service;
    TMMTimer timer(nullptr, service);
    timer.SetTimerMode(TIME_ONESHOT);
    timer.SetInterval(1);
    int fired = 0;
    timer.SetOnTimer([&](TMMTimer*) { ++fired; });
    timer.SetEnabled(true);
    // Without serving events, wait until the service has handed the event over.
    for (int i = 0; i < kWaitMs && service.elapsed == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above sleeps instead of using qWait, which would serve events and run the handler
    // before the timer is switched off.
    ASSERT_EQ(service.elapsed, 1);
    timer.SetEnabled(false);
    QTest::qWait(50);
    EXPECT_EQ(fired, 0);
}

TEST(MMTimerReal, PeriodicRepeatsUntilSwitchedOff) {
    TMMTimer timer(nullptr);
    ASSERT_EQ(timer.TimerMode(), TIME_PERIODIC);
    timer.SetInterval(5);
    int fired = 0;
    timer.SetOnTimer([&](TMMTimer*) { ++fired; });
    timer.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired >= 3; }, kWaitMs));
    timer.SetEnabled(false);
    const int count = fired;
    // Twenty intervals of 5 ms, in which no further call may arrive.
    QTest::qWait(100);
    EXPECT_EQ(fired, count);
}

} // namespace
