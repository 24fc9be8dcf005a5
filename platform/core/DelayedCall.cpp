#include "platform/core/DelayedCall.h"

#include "platform/core/Clock.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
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
bool g_moveOnSchedule = false;
// Calls handed to their context's thread that have not started yet (raised
// under g_mutex; lowered anywhere, as a dropped call may go under it).
std::atomic<int> g_onTheirWay{0};

// Moves the pinned clock forward only: a mover and a scheduler may both move
// it (under g_mutex).
void moveClockTo(double t)
{
    if (t > Clock::now())
        Clock::setFixed(t);
}

// Counts a call on its way to its thread until it starts or is dropped with
// its context.
struct OnItsWay {
    std::atomic<bool> counted{true};
    OnItsWay() { ++g_onTheirWay; }
    ~OnItsWay() { arrived(); }
    void arrived()
    {
        if (counted.exchange(false))
            --g_onTheirWay;
    }
};

// Queues fn to target's thread, counted as on its way (under g_mutex).
void sendToThread(QObject* target, std::function<void()> fn)
{
    QMetaObject::invokeMethod(
        target,
        [way = std::make_shared<OnItsWay>(), fn = std::move(fn)]() {
            way->arrived();
            fn();
        },
        Qt::QueuedConnection);
}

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
        if (g_moveOnSchedule && pending().empty() && g_onTheirWay == 0) {
            moveClockTo(Clock::now() + seconds);
            sendToThread(context, std::move(fn));
            return;
        }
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
            moveClockTo(call.due);
            if (call.target) {
                sendToThread(call.target, std::move(call.fn));
                continue;
            }
        }
        if (call.context)
            call.fn();
    }
    std::lock_guard lock(g_mutex);
    moveClockTo(target);
}

void setMoveOnSchedule(bool on)
{
    std::lock_guard lock(g_mutex);
    g_moveOnSchedule = on;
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
