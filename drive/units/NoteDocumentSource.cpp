/*
 * Pairs the note exactly as the caller passes it with body columns read fresh from the store by
 * its idx, moved rather than copied.
 */
#include "drive/units/NoteDocumentSource.h"

DocxNoteSource noteDocumentSource(DriveStore& store, const Data_Note& note)
{
    DocxNoteSource s;
    s.info = note;
    DBAccess::NoteBodyColumns columns = store.getNoteBodyColumns(note.idx());
    s.text = std::move(columns.text);
    s.attachinfo = std::move(columns.attachinfo);
    s.image = std::move(columns.image);
    s.draw = std::move(columns.draw);
    s.map = std::move(columns.map);
    return s;
}
