#pragma once
// One note as an archive carries it: its fields, the attachment texts of its
// item, its tag names, its text and the picture files to add (map picture,
// photos, drawings, in that order). Shared by the full backup and the note
// transfer package.

#include "backup/NoteIndexXml.h"
#include "model/Data_Note.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class BackupStore;
class StoreSnapshot;
class ZipWriter;

struct NoteArchiveItem {
    struct Picture {
        QString path;    // the file in its attachment folder
        QString entry;   // the bare entry name (the file's name)
    };
    Data_Note note;
    NoteIndexXml::NoteFiles files;
    QString tagNames;    // joined by ","
    QString text;
    QList<Picture> pictures;
};

// Reads the note's fields, attachment columns, tag names and text in one
// store change (a consistent view of that note, as it is now). Picture names
// that are not plain file names are left out of `pictures` and listed in
// *skipped. nullopt when the store could not be read, or when the note is no
// longer there (then *gone is set).
std::optional<NoteArchiveItem> readNoteArchiveItem(BackupStore& store, const Data_Note& note, QStringList* skipped,
                                                   bool* gone = nullptr);

// The same from a snapshot of the store (the moment it holds); nullopt when
// the note is not in it. A failed read is counted for the thread
// (StoreErrorCheck).
std::optional<NoteArchiveItem> readNoteArchiveItem(StoreSnapshot& snapshot, int idx, QStringList* skipped);

// Adds the pictures to the archive under their entry names. A picture file
// that is missing or unreadable is passed over (listed in *skipped); false
// when an entry could not be written (the archive is then unusable).
bool addNotePictures(ZipWriter& zip, const NoteArchiveItem& item, QStringList* skipped);
