#pragma once
// How a one-way job runs its slow local work (unpacking, pictures, store
// writes, building a document) away from the UI thread: work runs elsewhere,
// then `then` runs on context's thread, unless context is gone by then.
// A screen may hand its own worker in; the default is the shared pool.

#include "store/ports/DriveStore.h"

#include <QObject>

#include <functional>

using OffThreadRun = std::function<void(QObject* context, std::function<void()> work, std::function<void()> then)>;

namespace OffThread {
// The default: work on the program's own pool for local work (Background),
// with the store held for the worker (the run keeps a copy of the port).
OffThreadRun pool(const DriveStore& store);
} // namespace OffThread
