#include "drive/oneway/OffThread.h"

#include "store/DBAccess.h"
#include "store/WorkerHolds.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace OffThread {

OffThreadRun pool()
{
    return [](QObject* context, std::function<void()> work, std::function<void()> then) {
        QPointer<QObject> ctx(context);
        // The work reads and writes the store: it waits for the work before it goes.
        auto hold = std::make_shared<WorkerHolds::Hold>(gDBAccess ? gDBAccess->holdForWorker() : WorkerHolds::Hold());
        QThreadPool::globalInstance()->start([ctx, hold, work = std::move(work), then = std::move(then)] {
            work();
            hold->release();
            if (ctx)
                QMetaObject::invokeMethod(ctx.data(), then, Qt::QueuedConnection);
        });
    };
}

} // namespace OffThread
