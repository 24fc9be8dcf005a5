/*
 * Collects what an archive stores of one note and adds its picture files to the zip. Both readers,
 * one on the live store and one on a snapshot, fill in the fields, text and tag names, then give
 * the raw map, image and draw columns to setPictures, which derives the picture list.
 * addNotePictures later works from that list alone, without the store.
 */
#include "backup/NoteArchiveItem.h"

#include "backup/BackupPaths.h"
#include "store/ports/BackupStore.h"
#include "store/StoreChange.h"
#include "store/StoreSnapshot.h"
#include "toolkit/text/ZipArchive.h"

namespace {

// The name is joined to the folder and also becomes the entry name unchanged, so one that is not a
// plain file name is reported instead of added. An empty name is passed over without a report.
void addPicture(NoteArchiveItem& item, const QString& folder, const QString& name, QStringList* skipped)
{
    if (name.isEmpty())
        return;
    if (!BackupPaths::isPlainFileName(name)) {
        if (skipped)
            *skipped << name;
        return;
    }
    item.pictures << NoteArchiveItem::Picture{folder + QLatin1Char('/') + name, name};
}

// The attachment texts of the item and the pictures they name, from the
// map, image and draw columns.
void setPictures(NoteArchiveItem& item, const QString& map, const QString& image, const QString& draw,
                 QStringList* skipped)
{
    item.files.mapinfo = NoteIndexXml::mapInfoOfColumn(map);
    item.files.imageinfo = image;
    item.files.drawinfo = draw;
    // The fourth part of the map text is the picture's name. The image and draw columns are plain
    // lists of names, where "a.png||b.png" gives two pictures.
    if (!item.files.mapinfo.isEmpty())
        addPicture(item, BackupPaths::mapFolder(), item.files.mapinfo.section(QLatin1Char('|'), 3, 3), skipped);
    for (const QString& name : image.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        addPicture(item, BackupPaths::imageFolder(), name, skipped);
    for (const QString& name : draw.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        addPicture(item, BackupPaths::drawFolder(), name, skipped);
}

} // namespace

std::optional<NoteArchiveItem> readNoteArchiveItem(BackupStore& store, const Data_Note& note, QStringList* skipped,
                                                   bool* gone)
{
    NoteArchiveItem item;
    item.note = note;
    QString map, image, draw;
    {
        StoreChange change = store.change("backup_note_read");
        if (!change.started())
            return std::nullopt;
        // The fields as they are now, with the columns and text read here.
        std::optional<Data_Note> now = store.getNoteWithIdx(note.idx());
        // *gone is set to true here and never to false, so the caller must start it as false to
        // tell a deleted note from a store change that did not start.
        if (!now) {
            if (gone)
                *gone = true;
            return std::nullopt;
        }
        item.note = std::move(*now);
        map = store.getNoteAttachMap(note.idx());
        image = store.getNoteAttachImage(note.idx());
        draw = store.getNoteAttachDraw(note.idx());
        item.files.attachinfo = store.getNoteAttachInfo(note.idx());
        item.tagNames = item.note.tags().isEmpty() ? QString() : store.getTagsStrFromTagInfoStr(item.note.tags());
        item.text = store.getNoteTextByIdx(note.idx());
        change.rollback();   // read only: nothing to keep
    }
    setPictures(item, map, image, draw, skipped);
    return item;
}

std::optional<NoteArchiveItem> readNoteArchiveItem(StoreSnapshot& snapshot, int idx, QStringList* skipped)
{
    std::optional<Data_Note> note = snapshot.note(idx);
    if (!note)
        return std::nullopt;
    NoteArchiveItem item;
    item.note = std::move(*note);
    DBAccess::NoteBodyColumns body = snapshot.bodyColumns(idx);
    // Only attachinfo and text are moved out of body; setPictures still needs its other columns.
    item.files.attachinfo = std::move(body.attachinfo);
    item.tagNames = item.note.tags().isEmpty() ? QString() : snapshot.tagNames(item.note.tags());
    item.text = std::move(body.text);
    setPictures(item, body.map, body.image, body.draw, skipped);
    return item;
}

bool addNotePictures(ZipWriter& zip, const NoteArchiveItem& item, QStringList* skipped)
{
    for (const NoteArchiveItem::Picture& p : item.pictures) {
        if (zip.addFile(p.path, p.entry))
            continue;
        // Only an unreadable source file is passed over. After any other status the loop stops,
        // and the remaining pictures are not tried.
        if (zip.lastStatus() != ZipStatus::SourceUnreadable)
            return false;
        if (skipped)
            *skipped << p.entry;
    }
    return true;
}
