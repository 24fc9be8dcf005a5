/*
 * Runs queued jobs one by one on a single thread against gDBAccess: post adds a job, the loop
 * takes the oldest, and drain waits until none is queued or running. One mutex guards the queue,
 * the running count and the stop flag.
 */
#include "store/StoreWriter.h"

#include "model/settingsblock/WorkerSettings.h"
#include "store/DBAccess.h"
#include "store/StoreChange.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct StoreWriter::Impl {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void(DBAccess*)>> queue;
    int running = 0;
    bool stopping = false;
    std::thread thread;

    void loop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;   // stopping with nothing left
            std::function<void(DBAccess*)> job = std::move(queue.front());
            queue.pop_front();
            // Counted before the mutex is released: the queue may be empty while this job still
            // runs, and drain() and pending() must see it.
            ++running;
            lock.unlock();
            job(gDBAccess);
            lock.lock();
            --running;
            if (queue.empty() && running == 0)
                idle.notify_all();
        }
    }
};

StoreWriter& StoreWriter::shared()
{
    static StoreWriter writer;
    return writer;
}

StoreWriter::StoreWriter()
    : d_(std::make_unique<Impl>())
{
    d_->thread = std::thread([this] { d_->loop(); });
}

StoreWriter::~StoreWriter()
{
    {
        std::lock_guard lock(d_->mutex);
        // Set under the mutex, so the loop cannot miss it between testing its condition and
        // sleeping. Jobs still queued run before the join returns.
        d_->stopping = true;
    }
    d_->wake.notify_all();
    if (d_->thread.joinable())
        d_->thread.join();
}

void StoreWriter::post(std::function<void(DBAccess*)> job)
{
    WorkerSettings::publish();   // the settings the job may read, as of now
    {
        std::lock_guard lock(d_->mutex);
        d_->queue.push_back(std::move(job));
    }
    d_->wake.notify_one();
}

void StoreWriter::drain()
{
    if (std::this_thread::get_id() == d_->thread.get_id())
        return;   // a job waiting for itself would never end
    std::unique_lock lock(d_->mutex);
    // Jobs posted during this wait are waited for too, since the queue itself must be empty.
    d_->idle.wait(lock, [this] { return d_->queue.empty() && d_->running == 0; });
}

int StoreWriter::pending() const
{
    std::lock_guard lock(d_->mutex);
    return int(d_->queue.size()) + d_->running;
}

bool StoreWriter::inTransaction(DBAccess& db, const std::function<bool()>& fn)
{
    StoreChange change(db, "writer_change");
    if (!change.started())
        return false;
    if (!fn())
        return false;   // rolls back as it leaves
    return change.commit();
}
