#pragma once
// Lets the sound thread into the engine until the stream closes the gate. close() waits for a render under
// way (never long: render neither locks nor allocates), so that afterwards the engine is never touched
// again, even by a sound thread that outlives the stream because the sound system hangs in closing it.
#include <atomic>
#include <cstdint>
#include <thread>

class EngineGate {
public:
    // Sound thread: true when it may render; then leave() once done.
    bool enter() {
        if ((state_.fetch_add(1) & kClosed) == 0) return true;
        leave();
        return false;
    }
    void leave() { state_.fetch_sub(1); }

    void close() {
        state_.fetch_or(kClosed);
        while ((state_.load() & ~kClosed) != 0)
            std::this_thread::yield();
    }

private:
    static constexpr std::uint32_t kClosed = 1u << 31;
    std::atomic<std::uint32_t> state_{0}; // kClosed, and the renders under way
};
