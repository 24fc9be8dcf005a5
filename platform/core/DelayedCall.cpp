#include "platform/core/DelayedCall.h"

#include "platform/core/Clock.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

struct Pending {
    double due;
    quint64 order;
    QPointer<QObject> context;
    std::function<void()> fn;
};

// Main thread only, like the calls themselves.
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
        pending().push_back({Clock::now() + seconds, g_order++, QPointer<QObject>(context), std::move(fn)});
        return;
    }
    QTimer::singleShot(int(seconds * 1000.0 + 0.5), context, std::move(fn));
}

void advance(double seconds)
{
    if (!Clock::isFixed())
        return;
    const double target = Clock::now() + std::max(0.0, seconds);
    for (;;) {
        auto& list = pending();
        auto next = std::min_element(list.begin(), list.end(), [](const Pending& a, const Pending& b) {
            return a.due < b.due || (a.due == b.due && a.order < b.order);
        });
        // A little slack, so that steps adding up to a call's delay reach it.
        if (next == list.end() || next->due > target + 1e-4)
            break;
        Pending call = std::move(*next);
        list.erase(next);
        if (call.due > Clock::now())
            Clock::setFixed(call.due);
        if (call.context)
            call.fn();
    }
    Clock::setFixed(target);
}

int pendingCount()
{
    auto& list = pending();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Pending& p) { return p.context.isNull(); }),
               list.end());
    return int(list.size());
}

void dropAll() { pending().clear(); }

} // namespace DelayedCall
