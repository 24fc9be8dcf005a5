#include "platform/core/Background.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Threads made as work needs them, up to a bound; kept for the run and joined
// once the run ends with nothing left to do.
class Pool {
public:
    explicit Pool(int maxThreads) : max_(maxThreads) {}

    bool push(std::function<void()> job)
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        queue_.push_back(std::move(job));
        if (int(queue_.size()) > idleThreads_ && int(threads_.size()) < max_)
            threads_.emplace_back([this] { loop(); });
        else
            wake_.notify_one();
        return true;
    }

    void stop()
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }

    // False once the run's end began: work handed over now is dropped.
    bool accepting() const
    {
        std::lock_guard lock(mutex_);
        return !stopping_;
    }

    // True when nothing was left by the deadline; the threads are joined then.
    bool waitUntil(Clock::time_point deadline)
    {
        std::vector<std::thread> done;
        {
            std::unique_lock lock(mutex_);
            if (!idle_.wait_until(lock, deadline, [this] { return queue_.empty() && running_ == 0; }))
                return false;
            exiting_ = true;
            wake_.notify_all();
            done.swap(threads_);
        }
        for (std::thread& t : done)
            t.join();
        std::lock_guard lock(mutex_);
        exiting_ = false;
        idleThreads_ = 0;
        return true;
    }

    void restart()
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }

    int pending() const
    {
        std::lock_guard lock(mutex_);
        return int(queue_.size()) + running_;
    }

private:
    void loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idleThreads_;
            wake_.wait(lock, [this] { return exiting_ || !queue_.empty(); });
            --idleThreads_;
            if (queue_.empty())
                return;   // exiting with nothing left
            std::function<void()> job = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
            lock.unlock();
            job();
            job = nullptr;   // what the work held goes before it counts as done
            lock.lock();
            --running_;
            if (queue_.empty() && running_ == 0)
                idle_.notify_all();
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    const int max_;
    int idleThreads_ = 0;
    int running_ = 0;
    bool stopping_ = false;
    bool exiting_ = false;
};

// Made on first use and kept for the process: work may still be queued from
// static destructors' threads, and the run's end joins the threads itself.
Pool& pool(Background::Lane lane)
{
    static Pool* local = new Pool(std::clamp(int(std::thread::hardware_concurrency()), 2, 6));
    // Blocking calls mostly wait: more of them may wait at once.
    static Pool* network = new Pool(12);
    return lane == Background::Lane::Network ? *network : *local;
}

} // namespace

namespace Background {

// The relay lives on the context's thread and carries the calls there. When
// the context goes, the relay goes with it, on that thread, and takes the
// calls still queued with it; `gone` (under the mutex) keeps later calls from
// being queued at all.
struct ReplyTo::Link {
    std::mutex mutex;
    bool gone = false;
    QObject* relay = nullptr;

    ~Link()
    {
        // An answer still queued when the application object is gone is
        // dropped by Qt's teardown while it holds the event queue's lock:
        // posting the relay's deletion then would wait on that lock for
        // ever, so it is left.
        if (!gone && QCoreApplication::instance())
            relay->deleteLater();
    }
};

ReplyTo::ReplyTo(QObject* context)
    : context_(context)
{
    if (!context)
        return;
    auto* relay = new QObject;
    if (relay->thread() != context->thread())
        relay->moveToThread(context->thread());
    auto link = std::make_shared<Link>();
    link->relay = relay;
    std::weak_ptr<Link> weak = link;
    // On the context's thread, as it is deleted: the relay is on that thread.
    QObject::connect(context, &QObject::destroyed, relay, [weak] {
        const std::shared_ptr<Link> l = weak.lock();
        if (!l)
            return;   // no call is queued: the relay is already on its way
        QObject* r = nullptr;
        {
            std::lock_guard lock(l->mutex);
            if (l->gone)
                return;
            l->gone = true;
            r = l->relay;
        }
        delete r;   // with its queued calls, outside the lock (they may send)
    }, Qt::DirectConnection);
    link_ = std::move(link);
}

void ReplyTo::send(std::function<void()> fn) const
{
    if (!link_)
        return;
    std::unique_lock lock(link_->mutex);
    if (link_->gone) {
        lock.unlock();
        fn = nullptr;   // dropped here, outside the lock
        return;
    }
    QMetaObject::invokeMethod(
        link_->relay,
        [context = context_, link = link_, fn = std::move(fn)] {
            // On the context's thread, where it is deleted: this check holds for the call.
            if (context)
                fn();
        },
        Qt::QueuedConnection);
}

namespace {

// work, then done as post promises it.
std::function<void()> withAnswer(QObject* context, std::function<void()> work, std::function<void()> done)
{
    ReplyTo reply = context && done ? ReplyTo(context) : ReplyTo();
    const bool bound = reply.bound();
    return [reply = std::move(reply), bound, work = std::move(work), done = std::move(done)]() mutable {
        work();
        work = nullptr;   // its holds go before the answer is queued
        if (!done)
            return;
        if (bound)
            reply.send(std::move(done));
        else
            done();
    };
}

} // namespace

void post(Lane lane, QObject* context, std::function<void()> work, std::function<void()> done)
{
    pool(lane).push(withAnswer(context, std::move(work), std::move(done)));
}

struct Sequence::Queue {
    explicit Queue(Lane l) : lane(l) {}
    const Lane lane;
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;
    bool draining = false;   // a pool job is taking the pieces

    static void drain(const std::shared_ptr<Queue>& q)
    {
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(q->mutex);
                if (q->jobs.empty()) {
                    q->draining = false;
                    return;
                }
                job = std::move(q->jobs.front());
                q->jobs.pop_front();
            }
            job();
        }
    }
};

Sequence::Sequence(Lane lane) : queue_(std::make_shared<Queue>(lane)) {}

void Sequence::post(QObject* context, std::function<void()> work, std::function<void()> done) const
{
    std::function<void()> job = withAnswer(context, std::move(work), std::move(done));
    std::unique_lock lock(queue_->mutex);
    if (queue_->draining) {
        // The pool's job already drains the queue; a piece posted once the
        // run's end began is dropped as the pool would drop it (outside the
        // lock: what it holds may post again).
        if (!pool(queue_->lane).accepting()) {
            lock.unlock();
            job = nullptr;
            return;
        }
        queue_->jobs.push_back(std::move(job));
        return;
    }
    queue_->jobs.push_back(std::move(job));
    // The pool's job holds the queue while it drains it; once the run has
    // ended the pool takes nothing and the pieces are dropped unrun.
    if (pool(queue_->lane).push([q = queue_] { Queue::drain(q); }))
        queue_->draining = true;
    else
        queue_->jobs.clear();
}

namespace {

struct EndHook {
    std::function<void()> onEnd, onRestart;
};

std::mutex gHooksMutex;

std::vector<EndHook>& hooks()
{
    static auto* list = new std::vector<EndHook>;
    return *list;
}

std::vector<EndHook> hooksNow()
{
    std::lock_guard lock(gHooksMutex);
    return hooks();
}

} // namespace

void addEndHook(std::function<void()> onEnd, std::function<void()> onRestart)
{
    std::lock_guard lock(gHooksMutex);
    hooks().push_back({std::move(onEnd), std::move(onRestart)});
}

bool stopAndWait(int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pool(Lane::Local).stop();
    pool(Lane::Network).stop();
    for (const EndHook& h : hooksNow())
        if (h.onEnd)
            h.onEnd();
    const bool local = pool(Lane::Local).waitUntil(deadline);
    const bool network = pool(Lane::Network).waitUntil(deadline);
    return local && network;
}

void restart()
{
    pool(Lane::Local).restart();
    pool(Lane::Network).restart();
    for (const EndHook& h : hooksNow())
        if (h.onRestart)
            h.onRestart();
}

int pending()
{
    return pool(Lane::Local).pending() + pool(Lane::Network).pending();
}

} // namespace Background
