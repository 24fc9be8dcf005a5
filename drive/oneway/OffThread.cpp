#include "drive/oneway/OffThread.h"

#include "platform/core/Background.h"
#include "store/WorkerHolds.h"

namespace OffThread {

OffThreadRun pool(const DriveStore& store)
{
    return [store = DriveStore(store)](QObject* context, std::function<void()> work,
                                       std::function<void()> then) mutable {
        // The work reads and writes the store: it waits for the work before it goes.
        auto hold = std::make_shared<WorkerHolds::Hold>(store.holdForWorker());
        Background::post(
            Background::Lane::Local, context,
            [hold, work = std::move(work)] {
                work();
                hold->release();
            },
            std::move(then));
    };
}

} // namespace OffThread
