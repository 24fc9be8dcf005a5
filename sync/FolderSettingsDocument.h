#pragma once
// The folder-settings document both services carry: its fixed head and tail
// and one entry per folder. UTF-8 without an XML declaration, no line breaks
// except two CR LF pairs after each entry. An entry is a marker element
// (<New>YES</New> in a whole document, <Updated>status</Updated> in a
// rewritten one) followed by a folderitem element of 16 children, always all
// of them and in this order:
//   title notebookid iconidx defaultnotethemeidx orderidx fontidx fontsize
//   listviewmode sortby sortbyAsce lock defaultnotetype defaultnotethemetype
//   foldercolor filter dosync
// Titles, ids and status words are escaped ("&", "<", ">"), so any title
// reads back; ConfigNoteXMLParser also reads documents written unescaped.

#include "model/Data_Folder.h"

#include <QString>

namespace FolderSettingsDocument {

QString head();   // "<velvetquilo><evernote><configversion>1</configversion><folder>"
QString tail();   // "</folder></evernote></velvetquilo>"
// The highest document version this program reads.
inline constexpr int kVersion = 1;

// The folderitem element of a folder, with serverId as notebookid. A null
// title or id is written "(null)".
QString folderItem(const Data_Folder& folder, const QString& serverId);
// One whole-document entry: <New>YES</New>, the element, CR LF CR LF.
QString newEntry(const Data_Folder& folder, const QString& serverId);
// One rewritten-document entry with its status word ("(null)" when null).
QString updatedEntry(const Data_Folder& folder, const QString& serverId, const QString& status);

} // namespace FolderSettingsDocument
