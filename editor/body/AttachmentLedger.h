#pragma once
// The pictures a shown note has had since it was loaded, so that the files of
// a picture removed from the note are deleted once the note is stored without
// it, and never before (undo and leaving without saving keep the files).

#include "editor/content/NoteContent.h"

#include <QList>
#include <QPair>
#include <QSet>

class AttachmentLedger {
public:
    using Entry = QPair<int, QString>;   // kind, file name

    // The pictures of the note as loaded; forgets everything else.
    void reset(const NoteContent::Body& loaded);
    // A picture entered the note (inserted, pasted, drawn).
    void add(int kind, const QString& fileName);
    // The note was stored with `saved`: deletes the files of every picture
    // known here that it no longer holds and returns those pictures.
    QList<Entry> settle(const NoteContent::Body& saved);

    QList<Entry> known() const { return known_.values(); }

private:
    static QSet<Entry> picturesOf(const NoteContent::Body& body);
    QSet<Entry> known_;
};
