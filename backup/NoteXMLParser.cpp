/*
 * Streams the XML of a transferred note into a local result, gathering character data and applying
 * it when an element closes. Children count only while a note element is open. The caller's object
 * is cleared first and filled only once the whole text has parsed.
 */
#include "backup/NoteXMLParser.h"

#include <QXmlStreamReader>

bool NoteXMLParser::parse(const QString& xml, TransferredNote* out) const
{
    *out = TransferredNote();
    TransferredNote result;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    reader.setEntityExpansionLimit(0);

    bool inNote = false;
    QString value;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::StartElement:
            value.clear();
            if (!result.errorCode && reader.name().compare(QLatin1String("note"), Qt::CaseInsensitive) == 0) {
                // A further note element discards what an earlier one gave.
                result.note = Data_Note();
                result.files = NoteIndexXml::NoteFiles();
                result.tagsCut = false;
                result.hasNote = true;
                inNote = true;
            }
            break;
        case QXmlStreamReader::Characters:
            // Text may arrive in several pieces, so they are joined until the next tag.
            value += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QString text = value;
            value.clear();
            if (result.errorCode)
                break;
            const QString name = reader.name().toString().toLower();
            if (name == QLatin1String("packversion")) {
                // Text that is no number converts to 0 and passes; 2 sets the code, and later
                // elements are parsed but not applied.
                if (text.trimmed().toInt() > 1)
                    result.errorCode = 1;
            } else if (name == QLatin1String("note")) {
                inNote = false;
            } else if (inNote) {
                // A fresh set for each child lets a repeated but empty element leave the earlier
                // text in place.
                NoteIndexXml::NoteFiles one;
                NoteIndexXml::applyNoteChild(result.note, one, name, text, tagInfoFromNames_, &result.tagsCut);
                if (!one.mapinfo.isEmpty()) result.files.mapinfo = one.mapinfo;
                if (!one.imageinfo.isEmpty()) result.files.imageinfo = one.imageinfo;
                if (!one.drawinfo.isEmpty()) result.files.drawinfo = one.drawinfo;
                if (!one.attachinfo.isEmpty()) result.files.attachinfo = one.attachinfo;
            }
            break;
        }
        default:
            break;
        }
    }
    // The loop also ends at a parse error, so only this check tells a broken text from a finished
    // one.
    if (reader.hasError())
        return false;
    *out = std::move(result);
    return true;
}
