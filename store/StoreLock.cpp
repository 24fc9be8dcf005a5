#include "store/StoreLock.h"

void StoreLock::lock()
{
    if (!mutex_.try_lock()) {
        queued_.fetch_add(1);
        mutex_.lock();
        // Out of the queue before counted as taken: letQueuedIn reads the
        // count first, so every thread it finds queued is taken after it.
        queued_.fetch_sub(1);
        queuedTaken_.fetch_add(1);
        queuedTaken_.notify_all();
    }
    if (depth_++ == 0)
        owner_.store(std::this_thread::get_id());
}

bool StoreLock::try_lock()
{
    if (!mutex_.try_lock())
        return false;
    if (depth_++ == 0)
        owner_.store(std::this_thread::get_id());
    return true;
}

void StoreLock::unlock()
{
    if (--depth_ == 0)
        owner_.store(std::thread::id());
    mutex_.unlock();
}

void StoreLock::letQueuedIn()
{
    if (owner_.load() == std::this_thread::get_id())
        return;
    const std::uint32_t takenBefore = queuedTaken_.load();
    const std::uint32_t waiting = std::uint32_t(queued_.load());
    // Differences: the count may wrap.
    for (std::uint32_t taken = queuedTaken_.load(); taken - takenBefore < waiting; taken = queuedTaken_.load())
        queuedTaken_.wait(taken);
}
