#pragma once
// A field that the window thread writes and the audio thread reads.
// Relaxed ordering: each value is independent, and a block may see a mix of
// old and new settings, which the effects tolerate by construction.
#include <atomic>

namespace zestrano {

template <class T>
class Shared {
public:
    Shared(T value = T{}) noexcept : value_(value) {}
    Shared(const Shared& other) noexcept : value_(other.load()) {}
    Shared& operator=(const Shared& other) noexcept {
        store(other.load());
        return *this;
    }
    Shared& operator=(T value) noexcept {
        store(value);
        return *this;
    }
    operator T() const noexcept { return load(); }
    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
    static_assert(std::atomic<T>::is_always_lock_free, "Shared<T> must be lock-free");
};

}  // namespace zestrano
