#pragma once
// The one-way screens' names for work off the UI thread; both run on
// Background (its answer on the context's thread while the context lives) and
// StoreRead (the store waits for the read before it goes).
//
//     runOffMainThread<QList<Data_Note>>(this, [] { return read(); },
//                                        [this](QList<Data_Note> notes) { show(notes); });

#include "platform/core/Background.h"
#include "store/StoreRead.h"

#include <functional>

// Blocking service calls go on the network lane, away from local work.
template <typename T>
void runOffMainThread(QObject* context, std::function<T()> work, std::function<void(T)> done)
{
    Background::run<T>(context, std::move(work), std::move(done), Background::Lane::Network);
}

// A read of the shared store (gDBAccess). Without a store, done gets T{}.
template <typename T>
void readStoreOffMainThread(QObject* context, std::function<T(DBAccess&)> read, std::function<void(T)> done)
{
    StoreRead::sharedOffUi<T>(context, std::move(read), std::move(done));
}
