// A backup's "noteinfo.xml" as a restore reads it (RestoreArchive::readIndex):
// the UTF-8 text handed to the index parser in pieces (the ampersand pass,
// the gate refusing declarations and over-long markup, the reader), every
// folder and note it gives touched.

#include "FuzzSupport.h"

#include "backup/RestoreXMLParser.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (decoder.hasError())
        return 0;
    // Split where the input says, so that pieces end anywhere.
    RestoreXMLParser parser([](const QString& names) { return names; });
    const qsizetype split = text.isEmpty() ? 0 : qsizetype(data[0]) % text.size();
    parser.feed(QStringView(text).left(split));
    parser.feed(QStringView(text).mid(split));
    RestoreIndex index;
    if (!parser.finish(&index))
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
