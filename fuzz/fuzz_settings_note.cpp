// The folder-settings document (the settings note of both services, the Drive
// settings file) as the engines read it, bytes as they come from the service.
// Every folder it gives is written back as the engines write it and read
// again: title, server id and settings must come back the same.

#include "FuzzSupport.h"

#include "sync/ConfigNoteXMLParser.h"
#include "sync/FolderSettingsDocument.h"

namespace {

// A folder without a server id is written with "(null)" as its id, the
// document's own form of none, and read back so.
QString writtenId(const Data_Folder& f)
{
    return f.notebookguid().isNull() ? QStringLiteral("(null)") : f.notebookguid();
}

bool same(const Data_Folder& a, const Data_Folder& b)
{
    return a.title() == b.title() && writtenId(a) == b.notebookguid() && a.iconidx() == b.iconidx()
        && a.bgidx() == b.bgidx() && a.orderidx() == b.orderidx() && a.fontidx() == b.fontidx()
        && a.fontsize() == b.fontsize() && a.listviewmode() == b.listviewmode() && a.listorder() == b.listorder()
        && a.listorder2() == b.listorder2() && a.lock() == b.lock() && a.type() == b.type()
        && a.themetype() == b.themetype() && a.themeidx() == b.themeidx() && a.filter() == b.filter()
        && a.sync() == b.sync();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    ConfigNoteXMLParser parser;
    (void)parser.parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (parser.errorCode != 0)
        return 0;
    QString written = FolderSettingsDocument::head();
    for (const Data_Folder& f : std::as_const(parser.folderItemList))
        written += FolderSettingsDocument::newEntry(f, f.notebookguid());
    written += FolderSettingsDocument::tail();
    ConfigNoteXMLParser again;
    if (!again.parse(written.toUtf8()) || again.folderItemList.size() != parser.folderItemList.size())
        abort();
    for (qsizetype i = 0; i < parser.folderItemList.size(); ++i)
        if (!same(parser.folderItemList[i], again.folderItemList[i]))
            abort();
    return 0;
}
