// Values that the parameter path writes and the audio thread reads. Each is
// one atomic word, so a reader sees the old or the new value, never a mix;
// no lock is ever taken.
#pragma once

#include <atomic>

namespace corvane {

template <typename T>
class Shared {
public:
    constexpr Shared(T value = T{}) : value_(value) {}
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    operator T() const { return value_.load(std::memory_order_relaxed); }
    Shared& operator=(T value) {
        value_.store(value, std::memory_order_relaxed);
        return *this;
    }
    // Takes the value over and leaves `empty` behind, so that a value stored
    // meanwhile is never lost.
    T take(T empty) { return value_.exchange(empty, std::memory_order_acq_rel); }
    void publish(T value) { value_.store(value, std::memory_order_release); }

private:
    std::atomic<T> value_;
};

// A request from the parameter path that the audio thread takes over once.
class Flag {
public:
    void raise() { raised_.publish(true); }
    bool take() { return raised_ && raised_.take(false); }
    bool raised() const { return raised_; }

private:
    Shared<bool> raised_{false};
};

}  // namespace corvane
