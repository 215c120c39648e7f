/*
 * Events wait in one vector from setEvent until killEvent or a one-shot firing removes them.
 * Moving the clock fires nothing: fire works on an identifier whatever the time, and dueMs is
 * bookkeeping.
 */
#include "timer/FakeTimerService.h"

#include <algorithm>

bool FakeTimerService::getDevCaps(TimeCaps& caps) {
    if (capsAvailable_) caps = caps_;
    return capsAvailable_;
}

std::uint32_t FakeTimerService::setEvent(std::uint32_t delayMs, std::uint32_t resolution,
                                         TimerCallback callback, TimerMode mode) {
    ++setEventCalls_;
    if (refuse_) return 0;
    const std::uint32_t id = nextId_++;
    pending_.push_back({id, delayMs, resolution, mode, std::move(callback), nowMs_ + delayMs});
    return id;
}

void FakeTimerService::killEvent(std::uint32_t id) {
    // Recorded even when the identifier is 0 or matches no pending event.
    kills_.push_back(id);
    std::erase_if(pending_, [id](const Event& e) { return e.id == id; });
}

const FakeTimerService::Event* FakeTimerService::find(std::uint32_t id) const {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const Event& e) { return e.id == id; });
    return it == pending_.end() ? nullptr : &*it;
}

bool FakeTimerService::fire(std::uint32_t id) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const Event& e) { return e.id == id; });
    if (it == pending_.end()) return false;
    // A copy, because the callback may create or kill events, which can invalidate the iterator
    // and destroy the stored function mid-call.
    TimerCallback callback = it->callback;
    if (it->mode == kTimerOneShot)
        pending_.erase(it);
    else
        it->dueMs += it->delayMs;
    callback(id);
    return true;
}
