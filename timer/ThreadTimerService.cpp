#include "timer/ThreadTimerService.h"

#include <algorithm>

ThreadTimerService::ThreadTimerService() : thread_([this] { run(); }) {}

ThreadTimerService::~ThreadTimerService() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool ThreadTimerService::getDevCaps(TimeCaps& caps) {
    caps = {kPeriodMin, kPeriodMax};
    return true;
}

std::uint32_t ThreadTimerService::setEvent(std::uint32_t delayMs, std::uint32_t, TimerCallback callback,
                                           TimerMode mode) {
    if (delayMs < kPeriodMin || delayMs > kPeriodMax || !callback ||
        (mode != kTimerOneShot && mode != kTimerPeriodic))
        return 0;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(delayMs));
    std::uint32_t id;
    {
        std::lock_guard lock(mutex_);
        if (nextId_ == 0) return 0; // every identifier has been handed out once
        id = nextId_++;
        events_.emplace(id, Event{Clock::now() + period, period, mode, std::move(callback)});
    }
    wake_.notify_one();
    return id;
}

void ThreadTimerService::killEvent(std::uint32_t id) {
    if (id == 0) return;
    std::unique_lock lock(mutex_);
    events_.erase(id);
    // A callback already taken off the table may still be running: wait for it, so that nothing of a
    // killed event runs after this returns. Its callback only hands the event on, so the wait is short.
    if (std::this_thread::get_id() != thread_.get_id())
        finished_.wait(lock, [&] { return runningId_ != id; });
}

void ThreadTimerService::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (events_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto due = std::min_element(events_.begin(), events_.end(), [](const auto& a, const auto& b) {
            return a.second.deadline < b.second.deadline;
        });
        const auto now = Clock::now();
        if (now < due->second.deadline) {
            // A copy: the event may be killed, and its node freed, while this waits.
            const Clock::time_point deadline = due->second.deadline;
            wake_.wait_until(lock, deadline);
            continue;
        }
        const std::uint32_t id = due->first;
        TimerCallback callback = due->second.callback;
        if (due->second.mode == kTimerPeriodic) {
            // The next deadline follows from the last one, not from now, so a period does not drift.
            // Periods missed entirely (a stalled machine) are skipped rather than fired in a burst.
            auto& event = due->second;
            event.deadline += event.period;
            if (event.deadline <= now)
                event.deadline += ((now - event.deadline) / event.period + 1) * event.period;
        } else {
            events_.erase(due);
        }
        runningId_ = id;
        lock.unlock(); // the callback may create or kill events
        callback(id);
        callback = nullptr;
        lock.lock();
        runningId_ = 0;
        finished_.notify_all();
    }
}

TimerService& defaultTimerService() {
    static ThreadTimerService service;
    return service;
}
