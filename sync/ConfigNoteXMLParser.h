#pragma once
// Reads the folder-settings document (FolderSettingsDocument.h) into parsed
// items: fresh folders with the default settings, the document's values and
// the server id in notebookguid (not stored folders). Element names are
// compared ignoring case; unknown elements are ignored; an element without
// text leaves the item's default.
//
// Documents written without escaping are read as well: an "&" that begins no
// character or XML entity reference is a literal, and "<" or ">" inside a
// title or notebookid is taken as text. A DTD (and with it any entity
// declaration) is never taken: the reading stops there. When the text is
// malformed, the items completed before the fault stay. A document whose
// configversion is above 1 yields no items and errorCode 1.

#include "model/Data_Folder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <any>
#include <optional>

class ConfigNoteXMLParser {
public:
    ConfigNoteXMLParser();   // empty: errorCode 0, no list yet

    // Reads the document; true when it was read to its end without a fault.
    bool parse(const QString& document);
    bool parse(const QByteArray& utf8) { return parse(QString::fromUtf8(utf8)); }

    // The parsed items in document order (empty until a "folder" element
    // started); the rewrite changes it in place.
    QList<Data_Folder> folderItemList;
    // 0, or 1 when the document's version is newer than this program reads.
    int errorCode = 0;
    // The service object the document came from (the settings note, the Drive
    // file), kept for the engine that read it.
    std::any note;
    std::any file;

    // The text as the XML reader is given it: bare "&" and the markup
    // characters inside titles and ids escaped, characters XML forbids left
    // out. Text already escaped is unchanged.
    static QString repairUnescaped(const QString& document);
    // The integer a text begins with (leading blanks and a sign allowed; 0
    // without digits; clamped to the 32-bit range).
    static int leadingInt(const QString& text);

private:
    void startElement(const QString& name);
    void endElement(const QString& name);

    std::optional<QString> currentElementValue_;
    std::optional<Data_Folder> itsFolder_;
    int bBeginXML_ = 0;
};
