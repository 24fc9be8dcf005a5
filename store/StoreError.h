#pragma once
// Telling a failed read from an empty one. Every statement that fails (does
// not compile, or a step ends in an error: a damaged file, a missing table,
// a full disk) is logged under the "vq.store" category and counted for the
// thread that ran it. A caller that must know checks around its calls:
//
//     StoreErrorCheck check;
//     const QList<Data_Note> notes = gDBAccess->getNoteList(...);
//     if (check.failed())
//         showError(check.errorText());   // not "no notes"
//
// Reads keep returning their empty values on failure, as before.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcStore)

class StoreErrorCheck {
public:
    StoreErrorCheck();
    // True when a statement failed on this thread since construction.
    bool failed() const;
    // The message of the last failure on this thread (empty when none failed
    // since construction).
    QString errorText() const;

    // Forgets this thread's failures since construction: the caller recovered
    // from them (checks made before this one see none of them either).
    void forgive() const;

    // The message of the last failure on this thread, whenever it was (for
    // an error shown after a write answered false); empty when none failed.
    static QString lastErrorText();

    // Called by the statement wrapper for each failure on this thread;
    // `damage` when SQLite found the file malformed or not a database.
    static void record(const QString& message, bool damage = false);
    // Failures of any thread that found a damaged file, since the program
    // started (only ever grows).
    static quint64 damageCount();

private:
    quint64 start_;
};
