#include "backup/RestoreXMLParser.h"

#include <QXmlStreamReader>

namespace {

// Folder fields the index may set from a number (never the calendar ids or
// other texts of the folder row).
bool isFolderNumberField(const QString& name)
{
    static const char* const names[] = {"idx", "iconidx", "themeidx", "fontidx", "fontsize", "bgidx",
                                        "listviewmode", "listorder", "listorder2", "type", "themetype",
                                        "filter", "orderidx"};
    for (const char* n : names) {
        if (name == QLatin1String(n))
            return true;
    }
    return false;
}

void addFileText(QString& slot, const QString& text)
{
    if (slot.isEmpty())
        slot = text;
}

} // namespace

bool RestoreXMLParser::parse(const QString& xml, RestoreIndex* out) const
{
    *out = RestoreIndex();
    RestoreIndex index;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    reader.setEntityExpansionLimit(0);

    int state = 0;   // 0 before the first item, 1 folder items, 2 note items
    Data_Folder folder;
    Data_Note note;
    NoteIndexXml::NoteFiles files;
    QString value;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::StartElement: {
            value.clear();
            if (index.errorCode)
                break;
            const QString name = reader.name().toString().toLower();
            if (name == QLatin1String("folderitem")) {
                folder = Data_Folder();
                state = 1;
            } else if (name == QLatin1String("noteitem")) {
                note = Data_Note();
                files = NoteIndexXml::NoteFiles();
                state = 2;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            value += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QString text = value;
            value.clear();
            if (index.errorCode)
                break;
            const QString name = reader.name().toString().toLower();
            if (name == QLatin1String("folder") || name == QLatin1String("note")
                || name == QLatin1String("velvetquilobackup"))
                break;
            if (name == QLatin1String("packversion")) {
                if (text.trimmed().toInt() > 1)
                    index.errorCode = 1;
                break;
            }
            if (name == QLatin1String("folderitem")) {
                index.folders << folder;
                break;
            }
            if (name == QLatin1String("noteitem")) {
                // Attachment texts belong to the idx the item carried when
                // they were read (idx is the item's first child).
                index.notes << note;
                break;
            }
            if (state == 1) {
                if (name == QLatin1String("title"))
                    folder.setTitle(NoteIndexXml::decodeTitle(text));
                else if (name == QLatin1String("sync"))
                    folder.setSync(text.trimmed().isEmpty() || text.trimmed().toInt() != 0);
                else if (isFolderNumberField(name) && !text.trimmed().isEmpty())
                    folder.setValueForName(name, text);
            } else if (state == 2) {
                NoteIndexXml::NoteFiles one;
                NoteIndexXml::applyNoteChild(note, one, name, text, tagInfoFromNames_);
                if (one.mapinfo.isEmpty() && one.imageinfo.isEmpty() && one.drawinfo.isEmpty()
                    && one.attachinfo.isEmpty())
                    break;
                NoteIndexXml::NoteFiles& slot = index.files[note.idx()];
                if (!one.mapinfo.isEmpty()) addFileText(slot.mapinfo, one.mapinfo);
                if (!one.imageinfo.isEmpty()) addFileText(slot.imageinfo, one.imageinfo);
                if (!one.drawinfo.isEmpty()) addFileText(slot.drawinfo, one.drawinfo);
                if (!one.attachinfo.isEmpty()) addFileText(slot.attachinfo, one.attachinfo);
            }
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError())
        return false;
    *out = std::move(index);
    return true;
}
