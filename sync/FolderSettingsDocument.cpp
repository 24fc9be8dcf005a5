/*
 * Builds the folder-settings text by joining strings; nothing is kept between calls. A caller puts
 * head() first, then the entries, then tail(). newEntry and updatedEntry differ only in the marker
 * they set before the shared folderItem text. The element names must stay those that
 * ConfigNoteXMLParser::endElement compares.
 */
#include "sync/FolderSettingsDocument.h"

#include "toolkit/text/HtmlEntities.h"

namespace FolderSettingsDocument {

namespace {
// These line breaks lie between elements. The parser gathers them as text, and the next marker's
// or the folder's end tag takes them, so they do not reach a title.
const QString kEntryEnd = QStringLiteral("\r\n\r\n");

// Null and empty differ: an empty value gives an empty element, which the parser skips, while
// "(null)" is read back as ordinary text.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("(null)") : vqtext::escapeXml(value);
}

QString number(int v) { return QString::number(v); }
} // namespace

// Opens three elements that tail() closes in reverse order, so the two change together. The
// version is written out here and does not follow kVersion.
QString head()
{
    return QStringLiteral("<velvetquilo><evernote><configversion>1</configversion><folder>");
}

QString tail() { return QStringLiteral("</folder></evernote></velvetquilo>"); }

QString folderItem(const Data_Folder& f, const QString& serverId)
{
    QString out;
    out.reserve(512);
    // Each step closes the element before it and opens its own, so adding or moving a field
    // touches the neighbouring line too. The id comes from serverId, not from the folder.
    out += QStringLiteral("<folderitem><title>") + text(f.title());
    out += QStringLiteral("</title><notebookid>") + text(serverId);
    out += QStringLiteral("</notebookid><iconidx>") + number(f.iconidx());
    out += QStringLiteral("</iconidx><defaultnotethemeidx>") + number(f.bgidx());
    out += QStringLiteral("</defaultnotethemeidx><orderidx>") + number(f.orderidx());
    out += QStringLiteral("</orderidx><fontidx>") + number(f.fontidx());
    out += QStringLiteral("</fontidx><fontsize>") + number(f.fontsize());
    out += QStringLiteral("</fontsize><listviewmode>") + number(f.listviewmode());
    out += QStringLiteral("</listviewmode><sortby>") + number(f.listorder());
    out += QStringLiteral("</sortby><sortbyAsce>") + number(f.listorder2());
    out += QStringLiteral("</sortbyAsce><lock>") + number(f.lock() ? 1 : 0);
    out += QStringLiteral("</lock><defaultnotetype>") + number(f.type());
    out += QStringLiteral("</defaultnotetype><defaultnotethemetype>") + number(f.themetype());
    out += QStringLiteral("</defaultnotethemetype><foldercolor>") + number(f.themeidx());
    out += QStringLiteral("</foldercolor><filter>") + number(f.filter());
    out += QStringLiteral("</filter><dosync>") + number(f.sync() ? 1 : 0);
    out += QStringLiteral("</dosync></folderitem>");
    return out;
}

QString newEntry(const Data_Folder& folder, const QString& serverId)
{
    return QStringLiteral("<New>YES</New>") + folderItem(folder, serverId) + kEntryEnd;
}

QString updatedEntry(const Data_Folder& folder, const QString& serverId, const QString& status)
{
    return QStringLiteral("<Updated>") + text(status) + QStringLiteral("</Updated>") + folderItem(folder, serverId)
           + kEntryEnd;
}

} // namespace FolderSettingsDocument
