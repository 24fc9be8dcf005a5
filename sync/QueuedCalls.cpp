#include "sync/QueuedCalls.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>

QueuedCalls::QueuedCalls() = default;

QueuedCalls::~QueuedCalls()
{
    // A post from another thread that is still inside its wake-up call ends
    // before the object goes.
    std::lock_guard lock(mutex_);
}

void QueuedCalls::post(std::function<void()> fn)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
    // By name: no functor of ours crosses threads through Qt's own queue.
    QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
}

// One function per wake-up: each post has its own event, so calls keep their
// place among the other events of the thread (notices, timers, other queues).
void QueuedCalls::drain()
{
    std::function<void()> fn;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return;
        fn = std::move(queue_.front());
        queue_.pop_front();
    }
    fn();
}

bool QueuedCalls::isCurrent() const { return QThread::currentThread() == thread(); }

void QueuedCalls::run(std::function<void()> fn)
{
    if (isCurrent()) {
        fn();
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    post([&] {
        fn();
        std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
}

QueuedCalls& QueuedCalls::mainThread()
{
    static QueuedCalls* calls = [] {
        auto* c = new QueuedCalls;   // lives as long as the process
        if (QCoreApplication* app = QCoreApplication::instance())
            c->moveToThread(app->thread());
        return c;
    }();
    return *calls;
}
