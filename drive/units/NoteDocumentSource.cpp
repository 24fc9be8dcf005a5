#include "drive/units/NoteDocumentSource.h"

#include "store/DBAccess.h"

DocxNoteSource noteDocumentSource(const Data_Note& note)
{
    DocxNoteSource s;
    s.info = note;
    if (!gDBAccess)
        return s;
    s.text = gDBAccess->getNoteTextByIdx(note.idx());
    s.attachinfo = gDBAccess->getNoteAttachInfo(note.idx());
    s.image = gDBAccess->getNoteAttachImage(note.idx());
    s.draw = gDBAccess->getNoteAttachDraw(note.idx());
    s.map = gDBAccess->getNoteAttachMap(note.idx());
    return s;
}
