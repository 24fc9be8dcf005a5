#pragma once
// Reads a full backup's "noteinfo.xml" into folder and note lists. Element
// names are compared without regard to case. Children of a folder item set
// the folder's number fields by name ("title" is decoded, "sync" kept for
// folders the restore creates, "desc" ignored); children of a note item go
// through NoteIndexXml::applyNoteChild. Elements that name no field, and
// empty number elements, are ignored.
//
// The text must already have passed the safety gate and the ampersand pass
// (see BackupFunction); the parser refuses DTDs and entity references anyway.

#include "backup/NoteIndexXml.h"
#include "model/Data_Folder.h"
#include "model/Data_Note.h"

#include <QHash>
#include <QList>
#include <QString>

struct RestoreIndex {
    QList<Data_Folder> folders;   // in file order
    QList<Data_Note> notes;       // in file order; idx and folderidx as in the source store
    // Attachment texts by the source note idx; the first non-empty text of
    // each kind per idx counts.
    QHash<int, NoteIndexXml::NoteFiles> files;
    // 1 once a "packversion" above 1 was read: everything after it is ignored.
    int errorCode = 0;
};

class RestoreXMLParser {
public:
    explicit RestoreXMLParser(NoteIndexXml::TagInfoFromNames tagInfoFromNames)
        : tagInfoFromNames_(std::move(tagInfoFromNames)) {}

    // False when the text is not well-formed (or holds a DTD or an entity
    // reference); *out then holds nothing.
    bool parse(const QString& xml, RestoreIndex* out) const;

private:
    NoteIndexXml::TagInfoFromNames tagInfoFromNames_;
};
