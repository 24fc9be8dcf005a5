#pragma once
// A number that one thread may write while others read it (counts that a
// worker updates in objects the screens hold). Copying takes the value at
// that moment, so the classes holding one stay plain value classes.

#include <atomic>

template <class T>
class AtomicValue {
public:
    AtomicValue(T v = T{}) : v_(v) {}
    AtomicValue(const AtomicValue& other) : v_(other.load()) {}
    AtomicValue& operator=(const AtomicValue& other)
    {
        store(other.load());
        return *this;
    }
    AtomicValue& operator=(T v)
    {
        store(v);
        return *this;
    }
    operator T() const { return load(); }
    T load() const { return v_.load(std::memory_order_acquire); }
    void store(T v) { v_.store(v, std::memory_order_release); }
    // Adds d and returns the new value, as one step.
    T add(T d) { return v_.fetch_add(d, std::memory_order_acq_rel) + d; }

private:
    std::atomic<T> v_;
};
