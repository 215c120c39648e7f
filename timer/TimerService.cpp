/*
 * Reads the steady clock since its own epoch, not wall time.
 */
#include "timer/TimerService.h"

#include <chrono>

std::int64_t TimerService::nowNs() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
