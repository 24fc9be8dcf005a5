#include "drive/units/NoteDocumentSource.h"

#include "store/DBAccess.h"

DocxNoteSource noteDocumentSource(const Data_Note& note)
{
    DocxNoteSource s;
    s.info = note;
    if (!gDBAccess)
        return s;
    DBAccess::NoteBodyColumns columns = gDBAccess->getNoteBodyColumns(note.idx());
    s.text = std::move(columns.text);
    s.attachinfo = std::move(columns.attachinfo);
    s.image = std::move(columns.image);
    s.draw = std::move(columns.draw);
    s.map = std::move(columns.map);
    return s;
}
