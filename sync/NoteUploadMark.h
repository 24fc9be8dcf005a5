#pragma once
// The mark a note carries to a service when this installation sends it there
// new: this installation's mark and the note's idx. When the service stored
// the note but its answer never came (the connection dropped, the process
// ended), the next run knows the service's copy for this note's by the mark,
// and links the two instead of bringing the copy down as a second note and
// sending the note a second time.

#include <QString>

#include <optional>

namespace NoteUploadMark {

// "vq-note:<installation mark>:<idx>"; the installation mark is made once
// and kept in the user defaults.
QString forNote(int localNoteIdx);

// The idx of the note of this installation that mark names; nothing for a
// mark of another installation or any other text.
std::optional<int> noteOf(const QString& mark);

} // namespace NoteUploadMark
