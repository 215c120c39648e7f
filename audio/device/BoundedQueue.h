#pragma once
// A first-in first-out queue in a block of slots taken beforehand: push and pop never allocate, so
// the audio thread may use them. Only reserve() allocates; the thread that owns the queue calls it
// while the audio thread is locked out.
#include <algorithm>
#include <cstddef>
#include <vector>

template <class T> class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : slots_(capacity) {}

    std::size_t size() const { return count_; }
    std::size_t capacity() const { return slots_.size(); }
    bool empty() const { return count_ == 0; }
    T& front() { return slots_[head_]; }
    T& back() { return slots_[(head_ + count_ - 1) % slots_.size()]; }

    // False when full (the value is not stored).
    bool push(const T& value) {
        if (count_ == slots_.size()) return false;
        slots_[(head_ + count_) % slots_.size()] = value;
        ++count_;
        return true;
    }
    bool pop(T& out) {
        if (count_ == 0) return false;
        out = slots_[head_];
        head_ = (head_ + 1) % slots_.size();
        --count_;
        return true;
    }
    // Withdraws the newest entry.
    void dropBack() {
        if (count_ > 0) --count_;
    }
    void clear() { head_ = count_ = 0; }

    // Room for at least `capacity` entries, in the same order.
    void reserve(std::size_t capacity) {
        if (capacity <= slots_.size()) return;
        std::vector<T> bigger(std::max(capacity, 2 * slots_.size()));
        for (std::size_t i = 0; i < count_; ++i) bigger[i] = slots_[(head_ + i) % slots_.size()];
        slots_.swap(bigger);
        head_ = 0;
    }

private:
    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};
