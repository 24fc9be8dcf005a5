#pragma once
// The mark a note carries to a service when this installation sends it there
// new: this installation's mark, the note's idx and its creation time. When
// the service stored the note but its answer never came (the connection
// dropped, the process ended), the next run knows the service's copy for
// this note's by the mark, and links the two instead of bringing the copy
// down as a second note and sending the note a second time.
//
// The idx alone names no note for good: the idx of the newest note comes
// back once that note is deleted, and a data folder copied to another
// computer takes the installation mark and the numbers with it. A copy is
// linked only to the note it was made from: the same idx and the same
// creation time.

#include "model/Data_Note.h"
#include "store/Data_SyncNote.h"

#include <QString>

#include <optional>

namespace NoteUploadMark {

// What a mark of this installation names.
struct Named {
    int idx = 0;
    qint64 created = 0;   // createdOf the note, in milliseconds
};

// "vq-note:<installation mark>:<idx>:<creation time in ms>"; the installation
// mark is made once and kept in the user defaults.
QString forNote(const Data_Note& note);

// The note of this installation that mark names. Nothing for a mark of
// another installation, for the older form without the creation time (it
// cannot tell a note from a later one with the same idx), or any other text.
std::optional<Named> noteOf(const QString& mark);

// A note's creation time as marks carry it: its createdate (else its regdate)
// in whole milliseconds.
qint64 createdOf(const Data_Note& note);
qint64 createdOf(double seconds);

// True when mark is this installation's mark of exactly this note.
bool isFor(const QString& mark, const Data_Note& note);

// True when mark names the note that row was kept for: a note deleted here
// before its first upload was known to have reached the service. Such a row
// is marked deleted, has no server id, holds the time of the delete as its
// local time and the note's creation time as its server time (see
// DBAccess::deleteStoredNoteRow); a row kept by an earlier version holds the
// creation time as its local time.
bool isForDeleted(const QString& mark, const Data_SyncNote& row);

} // namespace NoteUploadMark
