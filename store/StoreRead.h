#pragma once
// A read of a store off the UI thread, its answer on the context's thread
// while the context lives (Background): the store waits for the read before
// it goes. The read gets only the store; what else it needs it owns.
//
//   StoreRead::offUi<QList<Data_Note>>(this, store, [](DBAccess& db) { return db.notes(); },
//                                      [this](QList<Data_Note> notes) { show(notes); });

#include "platform/core/Background.h"
#include "store/DBAccess.h"
#include "store/WorkerHolds.h"

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

namespace StoreRead {

template <typename T>
void offUi(QObject* context, DBAccess& store, std::function<T(DBAccess&)> read, std::function<void(T)> done)
{
    auto hold = std::make_shared<WorkerHolds::Hold>(store.holdForWorker());
    DBAccess* db = &store;
    Background::run<T>(
        context,
        [hold, db, read = std::move(read)] {
            T value = read(*db);
            hold->release();
            return value;
        },
        std::move(done));
}

// The same through a store port: the read gets its own copy of the port (a
// view of the store, which the hold keeps), so the port handed in may go first.
template <typename T, std::copy_constructible Port>
void offUi(QObject* context, const Port& port, std::type_identity_t<std::function<T(Port&)>> read,
           std::function<void(T)> done)
{
    Port copy(port);
    auto hold = std::make_shared<WorkerHolds::Hold>(copy.holdForWorker());
    Background::run<T>(
        context,
        [hold, copy, read = std::move(read)]() mutable {
            T value = read(copy);
            hold->release();
            return value;
        },
        std::move(done));
}

// The same for the shared store (gDBAccess); without one, done gets T{}.
template <typename T>
void sharedOffUi(QObject* context, std::function<T(DBAccess&)> read, std::function<void(T)> done)
{
    if (gDBAccess) {
        offUi<T>(context, *gDBAccess, std::move(read), std::move(done));
        return;
    }
    Background::run<T>(context, [] { return T{}; }, std::move(done));
}

} // namespace StoreRead
