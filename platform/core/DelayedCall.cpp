#include "platform/core/DelayedCall.h"

#include "platform/core/Clock.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <algorithm>
#include <vector>

namespace {

struct Pending {
    double due;
    quint64 order;
    QPointer<QObject> context;
    std::function<void()> fn;
    QObject* target = nullptr;   // set: run queued on this object's thread
};

// Filled from any thread (onContextThread); drained on the main thread.
std::mutex g_mutex;
std::condition_variable g_added;   // a call joined the list
std::vector<Pending>& pending()
{
    static std::vector<Pending> list;
    return list;
}
quint64 g_order = 0;

} // namespace

namespace DelayedCall {

void after(QObject* context, double seconds, std::function<void()> fn)
{
    Q_ASSERT(context);
    seconds = std::max(0.0, seconds);
    if (Clock::isFixed()) {
        std::lock_guard lock(g_mutex);
        pending().push_back({Clock::now() + seconds, g_order++, QPointer<QObject>(context), std::move(fn), nullptr});
        g_added.notify_all();
        return;
    }
    QTimer::singleShot(int(seconds * 1000.0 + 0.5), context, std::move(fn));
}

void onContextThread(QObject* context, double seconds, std::function<void()> fn)
{
    Q_ASSERT(context);
    seconds = std::max(0.0, seconds);
    if (Clock::isFixed()) {
        std::lock_guard lock(g_mutex);
        pending().push_back({Clock::now() + seconds, g_order++, QPointer<QObject>(), std::move(fn), context});
        g_added.notify_all();
        return;
    }
    const int ms = int(seconds * 1000.0 + 0.5);
    if (QThread::currentThread() == context->thread()) {
        QTimer::singleShot(ms, context, std::move(fn));
        return;
    }
    QMetaObject::invokeMethod(
        context, [context, ms, fn = std::move(fn)]() mutable { QTimer::singleShot(ms, context, std::move(fn)); },
        Qt::QueuedConnection);
}

void dropFor(QObject* context)
{
    std::lock_guard lock(g_mutex);
    auto& list = pending();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [context](const Pending& p) { return p.target == context || p.context == context; }),
               list.end());
}

void advance(double seconds)
{
    if (!Clock::isFixed())
        return;
    const double target = Clock::now() + std::max(0.0, seconds);
    for (;;) {
        Pending call;
        {
            std::lock_guard lock(g_mutex);
            auto& list = pending();
            auto next = std::min_element(list.begin(), list.end(), [](const Pending& a, const Pending& b) {
                return a.due < b.due || (a.due == b.due && a.order < b.order);
            });
            // A little slack, so that steps adding up to a call's delay reach it.
            if (next == list.end() || next->due > target + 1e-4)
                break;
            call = std::move(*next);
            list.erase(next);
        }
        if (call.due > Clock::now())
            Clock::setFixed(call.due);
        if (call.target)
            QMetaObject::invokeMethod(call.target, std::move(call.fn), Qt::QueuedConnection);
        else if (call.context)
            call.fn();
    }
    Clock::setFixed(target);
}

int pendingCount()
{
    std::lock_guard lock(g_mutex);
    auto& list = pending();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Pending& p) { return !p.target && p.context.isNull(); }),
               list.end());
    return int(list.size());
}

bool waitForPending(int maxMicroseconds)
{
    std::unique_lock lock(g_mutex);
    return g_added.wait_for(lock, std::chrono::microseconds(std::max(0, maxMicroseconds)),
                            [] { return !pending().empty(); });
}

void dropAll()
{
    std::lock_guard lock(g_mutex);
    pending().clear();
}

} // namespace DelayedCall
