#pragma once
// The note fields a note's footer carries (read by getNoteInfo from a note
// that comes back from a service), applied to the stored note: each within
// the range the screens know, so a font, size or paper past it falls back.
// Creation date and tags are the caller's: the services differ there.

class Data_Note;

void applyNoteFooterFields(Data_Note& note, const Data_Note& footer);
