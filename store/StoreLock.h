#pragma once
// The store's lock (DBAccess::lock()): recursive, as std::recursive_mutex,
// which it wraps (so ThreadSanitizer sees it), and it knows which threads are
// queued for it.
//
// Why: releasing a mutex does not hand it to a thread queued for it; the
// queued thread is only woken. A long write done in short pieces (a restore)
// that takes the lock again right after each commit wins that race piece
// after piece, and a screen's read waits through many pieces instead of one.
// Such a writer calls letQueuedIn() between its pieces.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class StoreLock {
public:
    StoreLock() = default;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // As std::recursive_mutex (usable with std::unique_lock, QMutexLocker).
    void lock();
    bool try_lock();
    void unlock();

    // Returns once every thread that was queued for the lock when it was
    // called has had it (at once when none was). Cannot hang: those threads
    // wait for a lock the caller does not hold (at once too when the calling
    // thread holds it: it would wait for itself), and whoever holds it gives
    // it back. A thread that queues later is not waited for.
    void letQueuedIn();
    // How many threads are queued for the lock now.
    int queued() const { return queued_.load(); }

private:
    std::recursive_mutex mutex_;
    std::atomic<int> queued_{0};
    // Acquisitions by threads that had to queue: letQueuedIn counts its
    // queue down with it.
    std::atomic<std::uint32_t> queuedTaken_{0};
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;   // the owner's levels; only the owner touches it
};
