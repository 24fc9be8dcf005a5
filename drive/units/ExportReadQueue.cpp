#include "drive/units/ExportReadQueue.h"

#include <QMetaObject>

ExportReadQueue::ExportReadQueue(std::function<void()> beforeJob)
    : notifier_(std::make_unique<QObject>()), beforeJob_(std::move(beforeJob))
{
    worker_ = std::thread([this] { runWorker(); });
}

ExportReadQueue::~ExportReadQueue()
{
    stop();
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void ExportReadQueue::submit(QObject* context, std::function<void()> work, std::function<void()> deliver)
{
    auto job = std::make_shared<Job>();
    job->context = context;
    job->work = std::move(work);
    job->deliver = std::move(deliver);
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void ExportReadQueue::stop()
{
    std::deque<std::shared_ptr<Job>> dropped;
    {
        std::unique_lock lock(mutex_);
        dropped.swap(jobs_);
        idle_.wait(lock, [this] { return !running_; });
    }
    // Destroyed outside the lock: what they captured may do work of its own.
    dropped.clear();
}

int ExportReadQueue::outstanding() const
{
    std::lock_guard lock(mutex_);
    return int(jobs_.size()) + (running_ ? 1 : 0);
}

void ExportReadQueue::runWorker()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        std::shared_ptr<Job> next;
        wake_.wait(lock, [this, &next] {
            if (quit_)
                return true;
            for (const std::shared_ptr<Job>& job : jobs_) {
                if (!job->done) {
                    next = job;
                    return true;
                }
            }
            return false;
        });
        if (quit_)
            return;
        running_ = next;
        lock.unlock();
        if (beforeJob_)
            beforeJob_();
        next->work();
        lock.lock();
        next->done = true;
        running_.reset();
        idle_.notify_all();
        // Still queued (not dropped by a stop meanwhile): its delivery is due.
        bool queued = false;
        for (const std::shared_ptr<Job>& job : jobs_)
            queued = queued || job == next;
        next.reset();
        if (queued)
            QMetaObject::invokeMethod(notifier_.get(), [this] { deliverDone(); }, Qt::QueuedConnection);
    }
}

void ExportReadQueue::deliverDone()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty() || !jobs_.front()->done)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (job->context)
            job->deliver();
    }
}
