#include "sync/oneway/OffMainThread.h"

namespace OffMainThread {

std::shared_ptr<Receiver> watch(QObject* context)
{
    auto receiver = std::make_shared<Receiver>();
    receiver->context = context;
    // destroyed() comes on the context's own thread before its memory goes.
    QObject::connect(context, &QObject::destroyed, [receiver] {
        std::lock_guard<std::mutex> lock(receiver->mutex);
        receiver->context = nullptr;
    });
    return receiver;
}

} // namespace OffMainThread
