#pragma once
// One downloaded Drive export turned into a new note of "no folder" (folder
// 0): the package is unpacked (names confined) into a folder of its own, its
// pictures are read only from inside that folder and stored as photos,
// drawings or maps, the footer's settings come back with their bounds, and
// the note, its attachment columns and its new-note sync rows are one store
// change. The note enters the store as if written by hand, so the next sync
// sends it.
//
// Runs on any thread but the UI thread (it unpacks, re-encodes pictures and
// writes the store). The package and the unpacked folder are removed in every
// case; a package that cannot be unpacked or read leaves no files at all.

#include <QString>

class DriveStore;

struct DriveDocumentImportResult {
    int noteIdx = -1;       // the new note; -1 when nothing was stored
    QString why;            // why not (for the log; the screen shows its own text)
    bool ok() const { return noteIdx > 0; }
};

namespace DriveDocumentImport {

// store: where the note goes; zipPath: the downloaded export (read in
// place, removed afterwards); title: the document's title.
DriveDocumentImportResult importExport(DriveStore& store, const QString& zipPath, const QString& title);

} // namespace DriveDocumentImport
