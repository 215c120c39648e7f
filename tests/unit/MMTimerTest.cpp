// TMMTimer on a fake service: every event elapses when the test says so.
#include "timer/MMTimer.h"
#include "timer/FakeTimerService.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// Runs the events handed to the UI thread.
void DeliverPosted() {
    // Without arguments, sendPostedEvents delivers what is queued for every receiver before it
    // returns, so a test can check the effect on its next line.
    QCoreApplication::sendPostedEvents();
}

// Members are destroyed in reverse order, so `owner` and any timers it still holds go before
// `fake`, the service on which those timers kill their events. A timer from MakeTimer is held by a
// unique_ptr in the test body; it dies earlier and, being a QObject, removes itself from `owner`.
class MMTimerFake : public ::testing::Test {
  protected:
    // A timer as the window uses it: one-shot, armed with `interval`, counting its OnTimer calls.
    std::unique_ptr<TMMTimer> MakeTimer(std::int32_t interval = 500) {
        auto timer = std::make_unique<TMMTimer>(&owner, fake);
        timer->SetTimerMode(TIME_ONESHOT);
        timer->SetInterval(interval);
        // The raw pointer is captured because the unique_ptr itself moves to the caller. It lets
        // each call check that the sender is this very timer.
        timer->SetOnTimer([this, t = timer.get()](TMMTimer* sender) {
            EXPECT_EQ(sender, t);
            ++fired;
        });
        return timer;
    }

    FakeTimerService fake;
    QObject owner;
    int fired = 0;
};

TEST_F(MMTimerFake, CreationTakesTheFinestResolution) {
    struct Case {
        TimeCaps caps;
        std::uint16_t res;
    };
    // The resolution is period_min raised to at least 1, then held to period_max: {0, 100} gives
    // 1, {10, 3} gives 10 and then 3, {4, 0} gives 4 and then 0. The result is passed to
    // BeginPeriod even when it is 0.
    const Case cases[] = {{{0, 100}, 1}, {{1, 1000000}, 1}, {{5, 100}, 5}, {{10, 3}, 3}, {{4, 0}, 0}};
    for (const auto& c : cases) {
        FakeTimerService service;
        service.SetCaps(c.caps);
        TMMTimer timer(nullptr, service);
        EXPECT_EQ(timer.TimerRes(), c.res) << c.caps.period_min << ".." << c.caps.period_max;
        EXPECT_EQ(service.BeginPeriods(), std::vector<std::uint32_t>{c.res});
        EXPECT_EQ(timer.Interval(), 10);
        EXPECT_EQ(timer.TimerMode(), TIME_PERIODIC);
        EXPECT_FALSE(timer.Enabled());
        EXPECT_FALSE(timer.OnTimer());
        EXPECT_EQ(service.SetEventCalls(), 0);
    }
}

TEST_F(MMTimerFake, WithoutCapabilitiesAnyIntervalFromZeroIsAccepted) {
    // `false` makes the capability query fail. The timer then requests no period and starts as a
    // one-shot with interval 0, not as a periodic timer with interval 10.
    fake.SetCaps({}, false);
    TMMTimer timer(&owner, fake);
    EXPECT_EQ(timer.TimerRes(), 0);
    EXPECT_TRUE(fake.BeginPeriods().empty());
    EXPECT_EQ(timer.Interval(), 0);
    EXPECT_EQ(timer.TimerMode(), TIME_ONESHOT);
    EXPECT_FALSE(timer.Enabled());
    timer.SetInterval(7);
    EXPECT_EQ(timer.Interval(), 7);
    timer.SetInterval(0);
    EXPECT_EQ(timer.Interval(), 0);
    // The lower bound for an interval is the resolution, here 0, so 0 is stored and -1 leaves the
    // old value.
    timer.SetInterval(-1);
    EXPECT_EQ(timer.Interval(), 0);
    timer.SetEnabled(true);
    ASSERT_EQ(fake.Pending().size(), 1u);
    EXPECT_EQ(fake.Pending()[0].delay_ms, 0u);
    EXPECT_EQ(fake.Pending()[0].resolution, 0u);
}

TEST_F(MMTimerFake, EnablingTwiceCreatesOneEvent) {
    auto timer = MakeTimer(500);
    EXPECT_EQ(fake.SetEventCalls(), 0); // setting up a disabled timer only stores values
    timer->SetEnabled(true);
    // The timer is already enabled, so this call must not create an event; a second one would run
    // beside the first while TimerID can name just one of them.
    timer->SetEnabled(true);
    EXPECT_EQ(fake.SetEventCalls(), 1);
    ASSERT_EQ(fake.Pending().size(), 1u);
    const auto& event = fake.Pending()[0];
    EXPECT_EQ(event.id, timer->TimerID());
    EXPECT_EQ(event.delay_ms, 500u);
    EXPECT_EQ(event.resolution, 1u);
    EXPECT_EQ(event.mode, TIME_ONESHOT);
    // The Qt properties reach the same setters.
    EXPECT_TRUE(timer->setProperty("Interval", 250));
    EXPECT_EQ(timer->property("Interval").toInt(), 250);
    EXPECT_TRUE(timer->property("Enabled").toBool());
}

TEST_F(MMTimerFake, IntervalBelowResolutionIsRefusedAlsoWhileRunning) {
    auto timer = MakeTimer(500);
    timer->SetEnabled(true);
    const auto id = timer->TimerID();
    const auto kills = fake.Kills().size();
    // The resolution is 1 here, so 0 is the highest value refused. A refused value must leave the
    // running event alone: no kill, no new event and the same identifier still pending.
    for (const std::int32_t value : {0, -1, -500, INT_MIN}) {
        timer->SetInterval(value);
        EXPECT_EQ(timer->Interval(), 500) << value;
    }
    EXPECT_EQ(fake.SetEventCalls(), 1);
    EXPECT_EQ(fake.Kills().size(), kills);
    EXPECT_NE(fake.Find(id), nullptr);
}

TEST_F(MMTimerFake, OnlyAChangedIntervalOrModeRestartsTheEvent) {
    auto timer = MakeTimer(500);
    timer->SetEnabled(true);
    const auto first = timer->TimerID();
    const auto kills = fake.Kills().size();
    // Storing an equal value must not restart the event, because a restart would begin the 500 ms
    // delay anew.
    timer->SetInterval(500);
    timer->SetTimerMode(TIME_ONESHOT);
    EXPECT_EQ(fake.SetEventCalls(), 1);
    EXPECT_EQ(fake.Kills().size(), kills);

    timer->SetInterval(300);
    const auto second = timer->TimerID();
    EXPECT_NE(second, first);
    // A restart is a kill of the old event followed by a new one under a new identifier. Finding a
    // single pending event shows that the old one is gone.
    EXPECT_EQ(fake.Kills().back(), first);
    ASSERT_EQ(fake.Pending().size(), 1u);
    EXPECT_EQ(fake.Pending()[0].id, second);
    EXPECT_EQ(fake.Pending()[0].delay_ms, 300u);

    // A change of mode restarts the event as well and keeps the interval stored before, 300.
    timer->SetTimerMode(TIME_PERIODIC);
    EXPECT_EQ(fake.Kills().back(), second);
    ASSERT_EQ(fake.Pending().size(), 1u);
    EXPECT_EQ(fake.Pending()[0].mode, TIME_PERIODIC);
    EXPECT_EQ(fake.Pending()[0].delay_ms, 300u);

    // Switched off, a change is only stored.
    timer->SetEnabled(false);
    const int calls = fake.SetEventCalls();
    timer->SetInterval(40);
    timer->SetTimerMode(TIME_ONESHOT);
    EXPECT_EQ(fake.SetEventCalls(), calls);
    EXPECT_TRUE(fake.Pending().empty());
    EXPECT_EQ(timer->Interval(), 40);
}

TEST_F(MMTimerFake, OneShotStaysEnabledAfterFiringUntilSwitchedOff) {
    auto timer = MakeTimer();
    timer->SetEnabled(true);
    const auto id = timer->TimerID();
    ASSERT_TRUE(fake.Fire(id));
    EXPECT_EQ(fired, 0); // OnTimer waits for the UI thread's event loop
    DeliverPosted();
    EXPECT_EQ(fired, 1);
    // Enabled tells whether the timer is switched on, not whether an event is pending. An elapsed
    // one-shot therefore has to be switched off and on again before it can run once more.
    EXPECT_TRUE(timer->Enabled());
    EXPECT_TRUE(fake.Pending().empty());
    EXPECT_FALSE(fake.Fire(id));

    timer->SetEnabled(false);
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(fake.Kills().back(), id); // the elapsed identifier: the service ignores it
    EXPECT_EQ(timer->TimerID(), id);

    timer->SetEnabled(true);
    EXPECT_NE(timer->TimerID(), id);
    ASSERT_TRUE(fake.Fire(timer->TimerID()));
    DeliverPosted();
    EXPECT_EQ(fired, 2);
}

TEST_F(MMTimerFake, PeriodicFiresEveryTimeUntilSwitchedOff) {
    auto timer = MakeTimer(20);
    timer->SetTimerMode(TIME_PERIODIC);
    timer->SetEnabled(true);
    const auto id = timer->TimerID();
    for (int i = 1; i <= 3; ++i) {
        // The same identifier fires in each round: a periodic event stays with the service until
        // it is killed.
        ASSERT_TRUE(fake.Fire(id));
        DeliverPosted();
        EXPECT_EQ(fired, i);
    }
    timer->SetEnabled(false);
    EXPECT_FALSE(fake.Fire(id));
}

// An event already handed to the UI thread when its timer is switched off, restarted or destroyed.
TEST_F(MMTimerFake, LateEventRunsNothing) {
    // Each action receives the unique_ptr itself so that the last one can destroy the timer.
    // MakeTimer leaves a one-shot of 500 ms, so 501 and TIME_PERIODIC are real changes and force a
    // restart.
    const std::pair<const char*, void (*)(std::unique_ptr<TMMTimer>&)> actions[] = {
        {"switched off", [](std::unique_ptr<TMMTimer>& t) { t->SetEnabled(false); }},
        {"new interval", [](std::unique_ptr<TMMTimer>& t) { t->SetInterval(t->Interval() + 1); }},
        {"new mode", [](std::unique_ptr<TMMTimer>& t) { t->SetTimerMode(TIME_PERIODIC); }},
        {"destroyed", [](std::unique_ptr<TMMTimer>& t) { t.reset(); }},
    };
    for (const auto& [name, action] : actions) {
        fired = 0;
        auto timer = MakeTimer();
        timer->SetEnabled(true);
        const auto id = timer->TimerID();
        ASSERT_TRUE(fake.Fire(id));
        // The order is the point of the test: Fire has queued the call, the action comes next, and
        // events are served last. Without a check that the event is still current, the queued call
        // would reach OnTimer.
        action(timer);
        DeliverPosted();
        EXPECT_EQ(fired, 0) << name;
        EXPECT_EQ(fake.Kills().back(), id) << name;
        EXPECT_EQ(fake.Find(id), nullptr) << name;
        // The pointer is null after the destroying action and the timer is disabled after the
        // first one, so this part runs for the two restarts.
        if (timer && timer->Enabled()) {
            // The restarted event is the current one and does run.
            ASSERT_TRUE(fake.Fire(timer->TimerID()));
            DeliverPosted();
            EXPECT_EQ(fired, 1) << name;
        }
    }
}

TEST_F(MMTimerFake, DestroyingADisabledTimerKillsNothing) {
    auto timer = MakeTimer();
    timer->SetEnabled(true);
    timer->SetEnabled(false);
    // Switching off has already killed the event, so the destructor has nothing left to kill.
    const auto kills = fake.Kills().size();
    timer.reset();
    EXPECT_EQ(fake.Kills().size(), kills);
}

TEST_F(MMTimerFake, EventWithoutHandlerIsDropped) {
    auto timer = MakeTimer();
    timer->SetOnTimer(nullptr);
    EXPECT_FALSE(timer->OnTimer());
    timer->SetEnabled(true);
    ASSERT_TRUE(fake.Fire(timer->TimerID()));
    // The event is used up here although there is no handler to call; a handler set afterwards
    // must not receive it.
    DeliverPosted();
    int late = 0;
    timer->SetOnTimer([&](TMMTimer*) { ++late; });
    EXPECT_TRUE(timer->OnTimer());
    DeliverPosted();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(fired, 0);
}

TEST_F(MMTimerFake, HandlerMayDestroyItsTimer) {
    // A new timer is periodic, so its event is still pending when the handler deletes it and the
    // destructor has to kill it. Once the handler returns, the timer's own code must not touch its
    // members.
    auto* timer = new TMMTimer(&owner, fake);
    timer->SetOnTimer([&](TMMTimer* sender) {
        ++fired;
        delete sender;
    });
    timer->SetEnabled(true);
    const auto id = timer->TimerID();
    ASSERT_TRUE(fake.Fire(id));
    DeliverPosted();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(owner.children().isEmpty());
    EXPECT_EQ(fake.Kills().back(), id);
}

// A refused event is timed on the UI thread instead, with the same delay, mode and checks.
TEST_F(MMTimerFake, RefusedEventStillElapses) {
    fake.SetRefuse(true);
    auto timer = MakeTimer(5);
    timer->SetEnabled(true);
    EXPECT_EQ(timer->TimerID(), 0u);
    // Fire is not used here: with the service refusing, the running event loop alone makes the
    // timer elapse. The 10000 ms are a limit, as qWaitFor returns once the condition holds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, 10000));
    // This is ten intervals of 5 ms, enough for a timer that wrongly repeats to show itself.
    QTest::qWait(50);
    EXPECT_EQ(fired, 1); // once: it is a one-shot
    EXPECT_TRUE(timer->Enabled());

    timer->SetEnabled(false);
    timer->SetEnabled(true);
    timer->SetEnabled(false); // off before it elapses
    QTest::qWait(50);
    EXPECT_EQ(fired, 1);

    timer->SetTimerMode(TIME_PERIODIC);
    timer->SetEnabled(true);
    // One call came from the one-shot above, so 4 stands for three periodic ones.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired >= 4; }, 10000));
    timer->SetEnabled(false);
    const int count = fired;
    QTest::qWait(50);
    EXPECT_EQ(fired, count);

    // Once the service accepts again, its event is used.
    fake.SetRefuse(false);
    timer->SetTimerMode(TIME_ONESHOT);
    timer->SetEnabled(true);
    ASSERT_NE(timer->TimerID(), 0u);
    ASSERT_TRUE(fake.Fire(timer->TimerID()));
    DeliverPosted();
    EXPECT_EQ(fired, count + 1);
    // A timer still running on the UI thread beside the service's event would raise the total to
    // count + 2 during this wait.
    QTest::qWait(50);
    EXPECT_EQ(fired, count + 1);
}

} // namespace
