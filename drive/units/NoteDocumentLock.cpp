#include "drive/units/NoteDocumentLock.h"

#include <QMetaObject>
#include <QPointer>

#include <deque>
#include <mutex>

namespace {

struct Waiter {
    QPointer<QObject> context;
    NoteDocumentLock::Granted granted;
};

// Recursive: a grant that cannot be delivered drops its hold, whose release
// serves the next waiter from inside serveNextLocked.
std::recursive_mutex gMutex;
bool gHeld = false;
std::deque<Waiter> gWaiters;

// Hands the lock to the first waiter whose context still lives; frees it
// when none is left. Called with gMutex held.
void serveNextLocked()
{
    while (!gWaiters.empty()) {
        Waiter w = std::move(gWaiters.front());
        gWaiters.pop_front();
        QObject* context = w.context.data();
        if (!context)
            continue;
        gHeld = true;
        // The hold travels with the call: should the context go before the
        // call runs, the call is dropped with its hold and the next is served.
        auto hold = std::make_shared<NoteDocumentLock::Hold>();
        QMetaObject::invokeMethod(
            context, [granted = std::move(w.granted), hold = std::move(hold)] { granted(hold); },
            Qt::QueuedConnection);
        return;
    }
    gHeld = false;
}

} // namespace

void NoteDocumentLock::acquire(QObject* context, Granted granted)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    gWaiters.push_back({QPointer<QObject>(context), std::move(granted)});
    if (!gHeld)
        serveNextLocked();
}

bool NoteDocumentLock::isHeld()
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    return gHeld;
}

NoteDocumentLock::Hold::~Hold()
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    serveNextLocked();
}
