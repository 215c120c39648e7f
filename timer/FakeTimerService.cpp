#include "timer/FakeTimerService.h"

#include <algorithm>

bool FakeTimerService::GetDevCaps(TimeCaps& caps) {
    if (caps_available_) caps = caps_;
    return caps_available_;
}

std::uint32_t FakeTimerService::SetEvent(std::uint32_t delay_ms, std::uint32_t resolution,
                                         TimerCallback callback, TTIMERMode mode) {
    ++set_event_calls_;
    if (refuse_) return 0;
    const std::uint32_t id = next_id_++;
    pending_.push_back({id, delay_ms, resolution, mode, std::move(callback), now_ms_ + delay_ms});
    return id;
}

void FakeTimerService::KillEvent(std::uint32_t id) {
    kills_.push_back(id);
    std::erase_if(pending_, [id](const Event& e) { return e.id == id; });
}

const FakeTimerService::Event* FakeTimerService::Find(std::uint32_t id) const {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const Event& e) { return e.id == id; });
    return it == pending_.end() ? nullptr : &*it;
}

bool FakeTimerService::Fire(std::uint32_t id) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const Event& e) { return e.id == id; });
    if (it == pending_.end()) return false;
    TimerCallback callback = it->callback;
    if (it->mode == TIME_ONESHOT)
        pending_.erase(it);
    else
        it->due_ms += it->delay_ms;
    callback(id);
    return true;
}
