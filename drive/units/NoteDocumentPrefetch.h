#pragma once
// Upload documents built ahead. While the engine sends one note's document,
// a job on the background executor reads the next notes and builds their
// documents in memory, so that the engine, reaching a note, finds its
// package ready instead of building it between two calls.
//
// A package is handed out only for the very note it was built from: the
// note's row, text and attachment columns as the engine reads them at send
// time, and the photo files the package holds with the same size, inode and
// change times. Anything else (not built yet, built from an older state, a
// failed build) answers nothing, and the engine builds as it always did.
// Notes with a drawing or a map are never built ahead: their build marks
// those files, which stays under the document lock on the send path. The
// note open in the editor is not built ahead either.
//
// want() and take() belong to one thread (the engine's); stop() and the
// destructor may run on any thread. Nothing built survives stop().

#include "store/ports/DriveStore.h"
#include "toolkit/text/FunctionText.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class NoteDocumentPrefetch {
public:
    // Builds one document; empty when it cannot be made. Called on the
    // worker thread, one at a time.
    using Builder = std::function<QByteArray(const DocxNoteSource&)>;
    // Reads what a build reads for a note; nullopt when the note is gone.
    using Reader = std::function<std::optional<DocxNoteSource>(int noteIdx)>;

    // store: where the notes are read (the worker keeps a copy of the port).
    // Empty functions: the store's note (noteDocumentSource) and the
    // toolkit's in-memory DOCX writer.
    explicit NoteDocumentPrefetch(const DriveStore& store, Builder build = {}, Reader read = {});
    ~NoteDocumentPrefetch();
    NoteDocumentPrefetch(const NoteDocumentPrefetch&) = delete;
    NoteDocumentPrefetch& operator=(const NoteDocumentPrefetch&) = delete;

    // The notes to be sent next, in sending order (the first is the one
    // about to go). Those neither ready nor in hand are built in that order;
    // ready packages of notes no longer listed are dropped. Starts the worker
    // on first use.
    void want(const QList<int>& noteIdxs);

    // The package built from exactly source (read by the caller now), or
    // nullopt. Waits only while the worker is building this very note, and
    // at most two seconds; a note still waiting its turn is taken off the
    // list instead. The note is forgotten either way.
    std::optional<QByteArray> take(const DocxNoteSource& source);
    // The note a ready package was built from, while no write has reached
    // the note's row since the worker read it (the store's reader only);
    // nullopt otherwise. Never waits.
    std::optional<Data_Note> unchangedNote(int noteIdx) const;
    // take() without reading the note again: the package built from note
    // when no write has reached the note's row since the worker read it and
    // its photo files are the same. Waits as take() does. A package whose
    // row was written stays for take(), which compares what it reads; a
    // note still waiting its turn stays listed.
    std::optional<QByteArray> takeUnchanged(const Data_Note& note);

    // Ends the worker after the build in hand and drops everything; want()
    // and take() do nothing from then on. Idempotent.
    void stop();

    // What happened so far (for tests and the bench).
    struct Counts {
        int built = 0;      // packages the worker made
        int taken = 0;      // handed out by take()
        int refused = 0;    // found by take() but built from something else
        int failed = 0;     // builds that made nothing (or were unsafe to keep)
        int unchanged = 0;  // of taken: handed out without a read (takeUnchanged)
    };
    Counts counts() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
