#pragma once
// The note document ("note.docx" in the image folder) is one fixed file that
// every builder overwrites: the sync's uploads and the one-way export take
// turns through this lock, from building the file until its upload ended.
// Waiters are served in order, each on its context's thread; a waiter whose
// context is gone is passed over. Thread-safe.

#include <QObject>

#include <functional>
#include <memory>

class NoteDocumentLock {
public:
    // Held while it lives; the next waiter is served when the last copy goes.
    class Hold;
    using Granted = std::function<void(std::shared_ptr<Hold> hold)>;

    // Calls granted on context's thread once the lock is free (queued, never
    // from inside this call).
    static void acquire(QObject* context, Granted granted);
    // True while someone holds it (for tests).
    static bool isHeld();
};

class NoteDocumentLock::Hold {
public:
    Hold() = default;
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};
