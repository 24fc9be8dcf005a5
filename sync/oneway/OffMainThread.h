#pragma once
// One piece of work (a store read, a service listing) on a thread of its
// own, its answer handed to the main thread while `context` lives, dropped
// once it is gone. The work must own (or share) everything it touches; a
// read of the shared store goes through readStoreOffMainThread.
//
//     runOffMainThread<QList<Data_Note>>(this, [] { return read(); },
//                                        [this](QList<Data_Note> notes) { show(notes); });

#include "store/DBAccess.h"
#include "store/WorkerHolds.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace OffMainThread {

// The context while it lives: cleared, under the lock, when it is destroyed,
// so that the worker never posts to a destroyed object.
struct Receiver {
    std::mutex mutex;
    QObject* context = nullptr;
};

std::shared_ptr<Receiver> watch(QObject* context);

} // namespace OffMainThread

template <typename T>
void runOffMainThread(QObject* context, std::function<T()> work, std::function<void(T)> done)
{
    std::shared_ptr<OffMainThread::Receiver> receiver = OffMainThread::watch(context);
    std::thread([receiver, work = std::move(work), done = std::move(done)]() mutable {
        T value = work();
        work = nullptr;
        std::lock_guard<std::mutex> lock(receiver->mutex);
        if (receiver->context)
            QMetaObject::invokeMethod(
                receiver->context,
                [done = std::move(done), value = std::move(value)]() mutable { done(std::move(value)); },
                Qt::QueuedConnection);
    }).detach();
}

// The same for a read of the shared store (gDBAccess): the store waits for
// the read before it goes. Without a store, done gets T{}.
template <typename T>
void readStoreOffMainThread(QObject* context, std::function<T(DBAccess&)> read, std::function<void(T)> done)
{
    auto hold = std::make_shared<WorkerHolds::Hold>(gDBAccess ? gDBAccess->holdForWorker() : WorkerHolds::Hold());
    DBAccess* store = gDBAccess;
    runOffMainThread<T>(
        context,
        [hold, store, read = std::move(read)] {
            T value = hold->held() ? read(*store) : T{};
            hold->release();
            return value;
        },
        std::move(done));
}
