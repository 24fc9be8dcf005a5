// A backup's "noteinfo.xml" as a restore reads it (RestoreArchive::readIndex,
// then BackupFunction): the UTF-8 text, the refusal of DTDs and entities, the
// ampersand pass, the well-formedness gate, then the index parser, every
// folder and note it gives touched.

#include "FuzzSupport.h"

#include "backup/NoteIndexXml.h"
#include "backup/RestoreXMLParser.h"
#include "toolkit/text/XmlSafety.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (decoder.hasError())
        return 0;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive))
        return 0;
    text = NoteIndexXml::escapeBareAmpersands(text);
    if (!vqtext::isSafeXmlContent(text, false))
        return 0;
    const RestoreXMLParser parser([](const QString& names) { return names; });
    RestoreIndex index;
    if (!parser.parse(text, &index))
        return 0;
    qsizetype seen = 0;
    for (const Data_Folder& f : index.folders)
        seen += f.title().size() + f.idx();
    for (const Data_Note& n : index.notes)
        seen += n.title().size() + n.idx() + n.tags().size();
    for (auto it = index.files.cbegin(); it != index.files.cend(); ++it)
        seen += it->imageinfo.size() + it->drawinfo.size() + it->mapinfo.size() + it->attachinfo.size();
    return seen == -1;
}
