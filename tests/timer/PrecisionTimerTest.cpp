// PrecisionTimer on a fake service: every event elapses when the test says so.
#include "timer/PrecisionTimer.h"
#include "timer/FakeTimerService.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// Runs the events handed to the UI thread.
void deliverPosted() {
    // Dispatches what has already been posted and returns, without waiting. fire() only posts, so
    // fired_ may be checked for a call only after this.
    QCoreApplication::sendPostedEvents();
}

// Drives PrecisionTimer through a fake service: a test arms a timer, lets its event elapse with
// fire() and then runs the posted call with deliverPosted(). Between these two steps it can change
// or destroy the timer.
class PrecisionTimerFake : public ::testing::Test {
  protected:
    // A timer as the window uses it: one-shot, armed with `interval`, counting its onTimer calls.
    std::unique_ptr<PrecisionTimer> makeTimer(std::int32_t interval = 500) {
        // The timer comes back disabled, so no event exists yet and a test may still change its
        // mode or interval.
        auto timer = std::make_unique<PrecisionTimer>(&owner_, fake_);
        timer->setMode(kTimerOneShot);
        timer->setInterval(interval);
        // The handler keeps the raw pointer because the unique_ptr itself moves to the caller; the
        // timer's address stays the same.
        timer->setOnTimer([this, t = timer.get()](PrecisionTimer* sender) {
            EXPECT_EQ(sender, t);
            ++fired_;
        });
        return timer;
    }

    // Declared before owner_ and so destroyed after it: a timer that owner_ still holds can reach
    // the service from its destructor.
    FakeTimerService fake_;
    QObject owner_;
    int fired_ = 0;
};

// The resolution is the larger of periodMin and 1, but no more than periodMax: {0, 100} gives 1,
// {5, 100} gives 5, {10, 3} gives 3 and {4, 0} gives 0.
TEST_F(PrecisionTimerFake, CreationTakesTheFinestResolution) {
    struct Case {
        TimeCaps caps;
        std::uint16_t res;
    };
    const Case cases[] = {{{0, 100}, 1}, {{1, 1000000}, 1}, {{5, 100}, 5}, {{10, 3}, 3}, {{4, 0}, 0}};
    for (const auto& c : cases) {
        FakeTimerService service;
        service.setCaps(c.caps);
        PrecisionTimer timer(nullptr, service);
        EXPECT_EQ(timer.resolution(), c.res) << c.caps.periodMin << ".." << c.caps.periodMax;
        // Exactly one beginPeriod() call per timer, with the chosen resolution, even where that is
        // 0.
        EXPECT_EQ(service.beginPeriods(), std::vector<std::uint32_t>{c.res});
        EXPECT_EQ(timer.interval(), 10);
        EXPECT_EQ(timer.mode(), kTimerPeriodic);
        EXPECT_FALSE(timer.enabled());
        EXPECT_FALSE(timer.onTimer());
        EXPECT_EQ(service.setEventCalls(), 0);
    }
}

// The interval's lower bound is the resolution, here 0, so 0 is accepted and -1 leaves the old
// value. The usual start values, 10 ms and periodic, are not set in this case.
TEST_F(PrecisionTimerFake, WithoutCapabilitiesAnyIntervalFromZeroIsAccepted) {
    fake_.setCaps({}, false);
    PrecisionTimer timer(&owner_, fake_);
    EXPECT_EQ(timer.resolution(), 0);
    EXPECT_TRUE(fake_.beginPeriods().empty());
    EXPECT_EQ(timer.interval(), 0);
    EXPECT_EQ(timer.mode(), kTimerOneShot);
    EXPECT_FALSE(timer.enabled());
    timer.setInterval(7);
    EXPECT_EQ(timer.interval(), 7);
    timer.setInterval(0);
    EXPECT_EQ(timer.interval(), 0);
    timer.setInterval(-1);
    EXPECT_EQ(timer.interval(), 0);
    timer.setEnabled(true);
    ASSERT_EQ(fake_.pending().size(), 1u);
    EXPECT_EQ(fake_.pending()[0].delayMs, 0u);
    EXPECT_EQ(fake_.pending()[0].resolution, 0u);
}

TEST_F(PrecisionTimerFake, EnablingTwiceCreatesOneEvent) {
    auto timer = makeTimer(500);
    EXPECT_EQ(fake_.setEventCalls(), 0); // setting up a disabled timer only stores values
    timer->setEnabled(true);
    timer->setEnabled(true);
    EXPECT_EQ(fake_.setEventCalls(), 1);
    ASSERT_EQ(fake_.pending().size(), 1u);
    // The reference is used only up to the property change below, which replaces the pending event
    // of the running timer.
    const auto& event = fake_.pending()[0];
    EXPECT_EQ(event.id, timer->eventId());
    EXPECT_EQ(event.delayMs, 500u);
    EXPECT_EQ(event.resolution, 1u);
    EXPECT_EQ(event.mode, kTimerOneShot);
    // The Qt properties reach the same setters.
    EXPECT_TRUE(timer->setProperty("Interval", 250));
    // setProperty() returns true only for a declared property; an unknown name would become a
    // dynamic property and give false.
    EXPECT_EQ(timer->property("Interval").toInt(), 250);
    EXPECT_TRUE(timer->property("Enabled").toBool());
}

// With a resolution of 1 the smallest accepted interval is 1. A refused value must not touch the
// running event: no kill, no new event and the same identifier still pending.
TEST_F(PrecisionTimerFake, IntervalBelowResolutionIsRefusedAlsoWhileRunning) {
    auto timer = makeTimer(500);
    timer->setEnabled(true);
    const auto id = timer->eventId();
    // Counted after the start, so the test does not depend on whether enabling itself calls
    // killEvent().
    const auto kills = fake_.kills().size();
    // The negative values need a signed comparison: taken as unsigned, -1 would be 4294967295 and
    // pass as a long interval.
    for (const std::int32_t value : {0, -1, -500, INT_MIN}) {
        timer->setInterval(value);
        EXPECT_EQ(timer->interval(), 500) << value;
    }
    EXPECT_EQ(fake_.setEventCalls(), 1);
    EXPECT_EQ(fake_.kills().size(), kills);
    EXPECT_NE(fake_.find(id), nullptr);
}

// Setting the value a timer already has must not restart it, or its delay would begin again. A
// real change kills the old event and creates one with a new identifier, keeping the other
// setting: the periodic event still has 300 ms.
TEST_F(PrecisionTimerFake, OnlyAChangedIntervalOrModeRestartsTheEvent) {
    auto timer = makeTimer(500);
    timer->setEnabled(true);
    const auto first = timer->eventId();
    const auto kills = fake_.kills().size();
    timer->setInterval(500);
    timer->setMode(kTimerOneShot);
    EXPECT_EQ(fake_.setEventCalls(), 1);
    EXPECT_EQ(fake_.kills().size(), kills);

    timer->setInterval(300);
    const auto second = timer->eventId();
    EXPECT_NE(second, first);
    EXPECT_EQ(fake_.kills().back(), first);
    ASSERT_EQ(fake_.pending().size(), 1u);
    EXPECT_EQ(fake_.pending()[0].id, second);
    EXPECT_EQ(fake_.pending()[0].delayMs, 300u);

    timer->setMode(kTimerPeriodic);
    EXPECT_EQ(fake_.kills().back(), second);
    ASSERT_EQ(fake_.pending().size(), 1u);
    EXPECT_EQ(fake_.pending()[0].mode, kTimerPeriodic);
    EXPECT_EQ(fake_.pending()[0].delayMs, 300u);

    // Switched off, a change is only stored.
    timer->setEnabled(false);
    // Taken after switching off, so any later setEvent() call would come from one of the two
    // setters.
    const int calls = fake_.setEventCalls();
    timer->setInterval(40);
    timer->setMode(kTimerOneShot);
    EXPECT_EQ(fake_.setEventCalls(), calls);
    EXPECT_TRUE(fake_.pending().empty());
    EXPECT_EQ(timer->interval(), 40);
}

// enabled() tells what was asked for, not whether an event is pending: it stays true after the
// single shot. To run again the timer must be switched off and on, since enabling an enabled timer
// does nothing.
TEST_F(PrecisionTimerFake, OneShotStaysEnabledAfterFiringUntilSwitchedOff) {
    auto timer = makeTimer();
    timer->setEnabled(true);
    const auto id = timer->eventId();
    ASSERT_TRUE(fake_.fire(id));
    EXPECT_EQ(fired_, 0); // onTimer waits for the UI thread's event loop
    deliverPosted();
    EXPECT_EQ(fired_, 1);
    EXPECT_TRUE(timer->enabled());
    EXPECT_TRUE(fake_.pending().empty());
    EXPECT_FALSE(fake_.fire(id));

    timer->setEnabled(false);
    EXPECT_FALSE(timer->enabled());
    EXPECT_EQ(fake_.kills().back(), id); // the elapsed identifier: the service ignores it
    EXPECT_EQ(timer->eventId(), id);

    timer->setEnabled(true);
    EXPECT_NE(timer->eventId(), id);
    ASSERT_TRUE(fake_.fire(timer->eventId()));
    deliverPosted();
    EXPECT_EQ(fired_, 2);
}

// A periodic event keeps its identifier from one firing to the next, so the same id can be fired
// three times; switching off removes it from the service.
TEST_F(PrecisionTimerFake, PeriodicFiresEveryTimeUntilSwitchedOff) {
    auto timer = makeTimer(20);
    timer->setMode(kTimerPeriodic);
    timer->setEnabled(true);
    const auto id = timer->eventId();
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(fake_.fire(id));
        deliverPosted();
        EXPECT_EQ(fired_, i);
    }
    timer->setEnabled(false);
    EXPECT_FALSE(fake_.fire(id));
}

// An event already handed to the UI thread when its timer is switched off, restarted or destroyed.
TEST_F(PrecisionTimerFake, LateEventRunsNothing) {
    // Each action takes the unique_ptr by reference so that one of them can destroy the timer. The
    // interval grows by 1, from 500 to 501, because an equal value would not restart the event.
    const std::pair<const char*, void (*)(std::unique_ptr<PrecisionTimer>&)> actions[] = {
        {"switched off", [](std::unique_ptr<PrecisionTimer>& t) { t->setEnabled(false); }},
        {"new interval", [](std::unique_ptr<PrecisionTimer>& t) { t->setInterval(t->interval() + 1); }},
        {"new mode", [](std::unique_ptr<PrecisionTimer>& t) { t->setMode(kTimerPeriodic); }},
        {"destroyed", [](std::unique_ptr<PrecisionTimer>& t) { t.reset(); }},
    };
    for (const auto& [name, action] : actions) {
        fired_ = 0;
        auto timer = makeTimer();
        timer->setEnabled(true);
        const auto id = timer->eventId();
        ASSERT_TRUE(fake_.fire(id));
        // Acts in the gap between elapsing and delivery, when the call is already in the queue and
        // killEvent() can no longer hold it back. The timer has to recognise it as outdated.
        action(timer);
        deliverPosted();
        EXPECT_EQ(fired_, 0) << name;
        EXPECT_EQ(fake_.kills().back(), id) << name;
        EXPECT_EQ(fake_.find(id), nullptr) << name;
        // Skipped for the timer switched off and the one destroyed; the two restarted ones must
        // still react to their new identifier.
        if (timer && timer->enabled()) {
            // The restarted event is the current one and does run.
            ASSERT_TRUE(fake_.fire(timer->eventId()));
            deliverPosted();
            EXPECT_EQ(fired_, 1) << name;
        }
    }
}

// Switching off has already killed the event, so the destructor must not do it a second time.
TEST_F(PrecisionTimerFake, DestroyingADisabledTimerKillsNothing) {
    auto timer = makeTimer();
    timer->setEnabled(true);
    timer->setEnabled(false);
    const auto kills = fake_.kills().size();
    timer.reset();
    EXPECT_EQ(fake_.kills().size(), kills);
}

TEST_F(PrecisionTimerFake, EventWithoutHandlerIsDropped) {
    auto timer = makeTimer();
    timer->setOnTimer(nullptr);
    EXPECT_FALSE(timer->onTimer());
    timer->setEnabled(true);
    ASSERT_TRUE(fake_.fire(timer->eventId()));
    deliverPosted();
    // Set only after the event was delivered: a handler that comes later must not receive an event
    // that elapsed before it.
    int late = 0;
    timer->setOnTimer([&](PrecisionTimer*) { ++late; });
    EXPECT_TRUE(timer->onTimer());
    deliverPosted();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(fired_, 0);
}

// The timer must not touch its own members once the handler returns, because the handler may have
// deleted it.
TEST_F(PrecisionTimerFake, HandlerMayDestroyItsTimer) {
    // A plain pointer, since the handler deletes the timer and a unique_ptr would delete it again.
    auto* timer = new PrecisionTimer(&owner_, fake_);
    timer->setOnTimer([&](PrecisionTimer* sender) {
        ++fired_;
        delete sender;
    });
    timer->setEnabled(true);
    const auto id = timer->eventId();
    ASSERT_TRUE(fake_.fire(id));
    deliverPosted();
    EXPECT_EQ(fired_, 1);
    // A destroyed QObject leaves its parent's list, so an empty list shows that the timer is
    // really gone.
    EXPECT_TRUE(owner_.children().isEmpty());
    EXPECT_EQ(fake_.kills().back(), id);
}

// A refused event is timed on the UI thread instead, with the same delay, mode and checks.
TEST_F(PrecisionTimerFake, RefusedEventStillElapses) {
    fake_.setRefuse(true);
    auto timer = makeTimer(5);
    timer->setEnabled(true);
    // An identifier of 0 means that the service holds no event for this timer, although it is
    // enabled and will fire.
    EXPECT_EQ(timer->eventId(), 0u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired_ > 0; }, 10000));
    // Ten times the 5 ms delay, enough for a wrongly repeated shot to show.
    QTest::qWait(50);
    EXPECT_EQ(fired_, 1); // once: it is a one-shot
    EXPECT_TRUE(timer->enabled());

    timer->setEnabled(false);
    timer->setEnabled(true);
    // No event loop runs between switching on and off, so the 5 ms cannot elapse in between.
    timer->setEnabled(false); // off before it elapses
    QTest::qWait(50);
    EXPECT_EQ(fired_, 1);

    timer->setMode(kTimerPeriodic);
    timer->setEnabled(true);
    // One shot is already counted, so 4 means three periodic ones.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired_ >= 4; }, 10000));
    timer->setEnabled(false);
    const int count = fired_;
    QTest::qWait(50);
    EXPECT_EQ(fired_, count);

    // Once the service accepts again, its event is used.
    fake_.setRefuse(false);
    timer->setMode(kTimerOneShot);
    timer->setEnabled(true);
    ASSERT_NE(timer->eventId(), 0u);
    ASSERT_TRUE(fake_.fire(timer->eventId()));
    deliverPosted();
    EXPECT_EQ(fired_, count + 1);
    // Gives a UI-thread timer left running the time to show itself; the count may rise only by the
    // service's one event.
    QTest::qWait(50);
    EXPECT_EQ(fired_, count + 1);
}

} // namespace
