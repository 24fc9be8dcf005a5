#include "drive/units/NoteDocumentLock.h"

#include "platform/core/Background.h"

#include <deque>
#include <mutex>

namespace {

struct Waiter {
    Background::ReplyTo context;
    NoteDocumentLock::Granted granted;
};

// Recursive: a grant that cannot be delivered drops its hold, whose release
// serves the next waiter from inside serveNextLocked.
std::recursive_mutex gMutex;
bool gHeld = false;
std::deque<Waiter> gWaiters;

// Hands the lock to the first waiter; frees it when none is left. Called
// with gMutex held, on any thread (the last hold may go on a worker).
void serveNextLocked()
{
    if (gWaiters.empty()) {
        gHeld = false;
        return;
    }
    Waiter w = std::move(gWaiters.front());
    gWaiters.pop_front();
    gHeld = true;
    // The hold travels with the call, whose context is only looked at on its
    // own thread: should the context be gone by then, the call is dropped
    // with its hold and the next waiter is served.
    auto hold = std::make_shared<NoteDocumentLock::Hold>();
    w.context.send([granted = std::move(w.granted), hold = std::move(hold)] { granted(hold); });
}

} // namespace

void NoteDocumentLock::acquire(QObject* context, Granted granted)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    gWaiters.push_back({Background::ReplyTo(context), std::move(granted)});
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
