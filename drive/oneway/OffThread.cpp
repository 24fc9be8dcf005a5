#include "drive/oneway/OffThread.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace OffThread {

OffThreadRun pool()
{
    return [](QObject* context, std::function<void()> work, std::function<void()> then) {
        QPointer<QObject> ctx(context);
        QThreadPool::globalInstance()->start([ctx, work = std::move(work), then = std::move(then)] {
            work();
            if (ctx)
                QMetaObject::invokeMethod(ctx.data(), then, Qt::QueuedConnection);
        });
    };
}

} // namespace OffThread
