/*
 * Owns at most one thread at a time, which either runs a single body to its end or an event loop
 * that executes posted functions. Both start methods first clear away an ended thread and refuse
 * while one is still there. In loop mode the mutex in handoff_ orders post, quit and the deletion
 * of the worker.
 */
#include "sync/SyncThread.h"

#include "sync/QueuedCalls.h"

#include <condition_variable>
#include <mutex>

SyncThread::SyncThread() = default;

SyncThread::~SyncThread()
{
    // quit does not interrupt a body that runs no event loop, so destruction lasts until that body
    // returns.
    quit();
    wait(-1);
}

void SyncThread::reap()
{
    if (thread_ && thread_->isFinished()) {
        thread_->wait();
        worker_ = nullptr;
        handoff_.reset();
        thread_.reset();
    }
}

bool SyncThread::start(std::function<void()> body)
{
    reap();
    if (thread_)
        return false;
    handoff_.reset();
    thread_.reset(QThread::create(std::move(body)));
    thread_->setObjectName(QStringLiteral("sync"));
    thread_->start();
    return true;
}

bool SyncThread::startLoop()
{
    reap();
    if (thread_)
        return false;
    quitting_ = false;
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("sync loop"));
    worker_ = new QueuedCalls;
    worker_->moveToThread(thread_.get());
    QueuedCalls* worker = worker_;
    handoff_ = std::make_shared<std::mutex>();
    // Direct, so the worker is deleted on its own thread as that ends. The captured handoff keeps
    // the mutex alive, and locking it lets a post under way finish with the worker first.
    QObject::connect(thread_.get(), &QThread::finished, worker, [worker, handoff = handoff_] {
        std::lock_guard lock(*handoff);
        delete worker;
    }, Qt::DirectConnection);
    // Returns once the thread has made its event dispatcher (it does so before
    // "started"): work posted from then on wakes a dispatcher that exists.
    // A short wait for the thread's start, never for its work.
    struct Started {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    auto started = std::make_shared<Started>();
    // Direct, because the QThread object belongs to the calling thread, which blocks below and
    // could not run a queued handler.
    QObject::connect(thread_.get(), &QThread::started, thread_.get(), [started] {
        std::lock_guard lock(started->mutex);
        started->done = true;
        started->cv.notify_all();
    }, Qt::DirectConnection);
    thread_->start();
    std::unique_lock lock(started->mutex);
    started->cv.wait(lock, [&] { return started->done; });
    return true;
}

bool SyncThread::post(std::function<void()> fn)
{
    if (!thread_ || !worker_ || !handoff_)
        return false;
    std::lock_guard lock(*handoff_);
    // Read under the mutex: once quit has set it, no call reaches a worker that may already be
    // deleted.
    if (quitting_)
        return false;
    worker_->post(std::move(fn));
    return true;
}

void SyncThread::quit()
{
    if (!thread_)
        return;
    if (!handoff_) {
        thread_->quit();
        return;
    }
    std::lock_guard lock(*handoff_);
    quitting_ = true;
    thread_->quit();
}

bool SyncThread::isRunning() const { return thread_ && thread_->isRunning(); }

bool SyncThread::isCurrent() const { return thread_ && QThread::currentThread() == thread_.get(); }

bool SyncThread::wait(int ms)
{
    if (!thread_)
        return true;
    if (isCurrent())
        return false;
    const bool ended = ms < 0 ? thread_->wait() : thread_->wait(QDeadlineTimer(ms));
    if (ended)
        reap();
    return ended;
}
