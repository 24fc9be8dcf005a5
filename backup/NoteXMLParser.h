#pragma once
// Reads the "noteinfo.xml" of a transferred note: "<velvetquilo>" with a
// "packversion" and one "note" whose children are those of a backup's note
// item (NoteIndexXml::applyNoteChild). Element names are compared without
// regard to case. A DTD or an entity reference makes the text unreadable.

#include "backup/NoteIndexXml.h"
#include "model/Data_Note.h"

#include <QString>

struct TransferredNote {
    Data_Note note;                  // the defaults of a new note, then the children read
    NoteIndexXml::NoteFiles files;
    // 1 once a "packversion" above 1 was read: everything after it is ignored.
    int errorCode = 0;
    bool hasNote = false;            // a "note" element was there
    // Its "tags" named more different tags than a note takes
    // (NoteIndexXml::kMaxTagsPerNote): it keeps its first ones.
    bool tagsCut = false;
};

class NoteXMLParser {
public:
    explicit NoteXMLParser(NoteIndexXml::TagInfoFromNames tagInfoFromNames)
        : tagInfoFromNames_(std::move(tagInfoFromNames)) {}

    // False when the text is not well-formed; *out then holds nothing.
    bool parse(const QString& xml, TransferredNote* out) const;

private:
    NoteIndexXml::TagInfoFromNames tagInfoFromNames_;
};
