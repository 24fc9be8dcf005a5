/*
 * Keeps a locked count of live holds: take() raises it, release() lowers it and wakes
 * waitForNone() at zero.
 */
#include "store/WorkerHolds.h"

WorkerHolds::Hold& WorkerHolds::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        release();
        holds_ = other.holds_;
        other.holds_ = nullptr;
    }
    return *this;
}

void WorkerHolds::Hold::release()
{
    WorkerHolds* holds = holds_;
    if (!holds)
        return;
    // Cleared first, so a second release() finds null.
    holds_ = nullptr;
    std::lock_guard lock(holds->mutex_);
    if (--holds->count_ == 0)
        holds->none_.notify_all();   // under the lock: the waiter may free `holds` right after
}

WorkerHolds::Hold WorkerHolds::take()
{
    std::lock_guard lock(mutex_);
    ++count_;
    return Hold(this);
}

void WorkerHolds::waitForNone()
{
    // Set before the wait so that running holders see it and can end early; it is never reset.
    closing_ = true;
    std::unique_lock lock(mutex_);
    none_.wait(lock, [this] { return count_ == 0; });
}

int WorkerHolds::count() const
{
    std::lock_guard lock(mutex_);
    return count_;
}
