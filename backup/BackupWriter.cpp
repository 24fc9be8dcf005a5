#include "backup/BackupWriter.h"

#include "backup/BackupPaths.h"
#include "backup/NoteArchiveItem.h"
#include "backup/NoteIndexXml.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/secrets/ServiceConfig.h"
#include "store/ports/BackupStore.h"
#include "store/StoreChange.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/ZipArchive.h"

#include <QFile>

namespace {

using Failure = BackupReport::Failure;

void appendFolderItem(QString& out, const Data_Folder& f)
{
    auto num = [&out](const char* name, int v) {
        out += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>') + QString::number(v)
            + QLatin1String("</") + QLatin1String(name) + QLatin1Char('>');
    };
    out += QLatin1String("<folderitem>");
    num("idx", f.idx());
    out += QLatin1String("<title>") + NoteIndexXml::escapeTitle(f.title()) + QLatin1String("</title>");
    num("iconidx", f.iconidx());
    num("themeidx", f.themeidx());
    num("fontidx", f.fontidx());
    num("fontsize", f.fontsize());
    num("bgidx", f.bgidx());
    num("listviewmode", f.listviewmode());
    num("listorder", f.listorder());
    num("listorder2", f.listorder2());
    num("type", f.type());
    num("themetype", f.themetype());
    num("sync", f.sync() ? 1 : 0);
    out += QLatin1String("</folderitem>");
}

// What a failed write of the archive is called: NoSpace when the disk had
// no room for it (the screens say so), else `otherwise`.
Failure writeFailure(const ZipWriter& zip, Failure otherwise)
{
    return zip.lastStatus() == ZipStatus::DiskFull ? Failure::NoSpace : otherwise;
}

} // namespace

bool BackupWriter::stopped()
{
    if (!abort_.load())
        return false;
    report_.failure = Failure::Stopped;
    return true;
}

bool BackupWriter::addEntry(ZipWriter& zip, const QByteArray& data, const QString& name)
{
    if (entryWriteFilter_ && !entryWriteFilter_(name)) {
        report_.failure = Failure::EntryNotWritten;
        report_.detail = name;
        return false;
    }
    if (!zip.addData(data, name)) {
        report_.failure = writeFailure(zip, Failure::EntryNotWritten);
        report_.detail = name;
        return false;
    }
    return true;
}

std::optional<QString> BackupWriter::buildIndex(ZipWriter& zip, const BackupFunction::Progress& progress)
{
    QString xml = QStringLiteral("<velvetquilobackup><packversion>1</packversion><folder>");
    // Everything the archive says of the store comes from one read: the
    // folders, the notes and each note's text, columns and tags. No write
    // lands between them, so every listed note is there with the text of the
    // same moment, and every note's folder as it was then. The store is held
    // only for the reads; the archive is written after.
    QList<Data_Folder> folders;
    QList<NoteArchiveItem> items;
    {
        StoreChange read = store_.change("backup_read");
        if (!read.started()) {
            report_.failure = Failure::EntryNotWritten;
            report_.detail = QStringLiteral("the store could not be read");
            return std::nullopt;
        }
        folders = store_.getFolderListForSync();
        // Every note, locked folders and folders kept out of sync included.
        const QList<Data_Note> notes =
            store_.getNoteListByFolderIdxFull(-1, 1, 0, std::nullopt, std::nullopt, true, true);
        items.reserve(notes.size());
        for (const Data_Note& note : notes) {
            if (stopped())
                return std::nullopt;
            std::optional<NoteArchiveItem> item = readNoteArchiveItem(store_, note, &report_.skippedNames);
            if (!item) {
                report_.failure = Failure::EntryNotWritten;
                report_.detail = QStringLiteral("note %1").arg(note.idx());
                return std::nullopt;
            }
            items.append(std::move(*item));
        }
        (void)read.commit();   // nothing written: the read's end cannot lose anything
    }
    // Ordinary folders only (type 0 or more), written in descending order.
    for (qsizetype i = folders.size() - 1; i >= 0; --i) {
        if (stopped())
            return std::nullopt;
        if (folders[i].type() >= 0)
            appendFolderItem(xml, folders[i]);
    }
    xml += QLatin1String("</folder><note>");

    if (progress)
        progress(0.0);
    const qsizetype n = items.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (stopped())
            return std::nullopt;
        NoteArchiveItem& item = items[i];
        NoteIndexXml::appendNoteChildren(xml.append(QLatin1String("<noteitem>")), item.note, item.files,
                                         item.tagNames, true);
        xml += QLatin1String("</noteitem>");
        if (!addNotePictures(zip, item, &report_.skippedNames)) {
            report_.failure = writeFailure(zip, Failure::EntryNotWritten);
            report_.detail = QStringLiteral("pictures of note %1").arg(item.note.idx());
            return std::nullopt;
        }
        // The text goes in from memory: a note never loses its text silently.
        if (!addEntry(zip, item.text.toUtf8(), QStringLiteral("text_%1.txt").arg(item.note.idx())))
            return std::nullopt;
        item.text.clear();   // written: its memory goes now
        ++report_.notesWritten;
        if (progress)
            progress(n == 1 ? 1.0 : double(i) / double(n - 1));
    }
    xml += QLatin1String("</note></velvetquilobackup>");
    return xml;
}

QString BackupWriter::run(int type, const BackupFunction::Progress& progress)
{
    report_ = BackupReport();
    const QString name = BackupPaths::archiveName(dates_.getDateStrUSFromDate2(Clock::now()));
    report_.archiveName = name;
    const QString scratch = BackupPaths::scratchFolder();
    DataHome::ensureDir(scratch);
    const QString partPath = scratch + QLatin1Char('/') + name + QStringLiteral(".part");

    bool ok = false;
    {
        ZipWriter zip;
        if (!zip.create(partPath)) {
            report_.failure = writeFailure(zip, Failure::ArchiveNotCreated);
            report_.detail = partPath;
        } else {
            zip.setPassword(ServiceConfig::backupPassword().toLatin1());
            const std::optional<QString> xml = buildIndex(zip, progress);
            ok = xml && addEntry(zip, xml->toUtf8(), QStringLiteral("noteinfo.xml"));
            if (ok && !zip.close()) {
                ok = false;
                report_.failure = writeFailure(zip, Failure::ArchiveNotCreated);
                report_.detail = partPath;
            }
        }
    }
    if (ok && stopped())
        ok = false;
    if (!ok) {
        QFile::remove(partPath);
        return {};
    }

    if (type == 0) {
        // Into Documents without replacing anything there; a failed move is a
        // failed backup, and nothing stays behind.
        DataHome::ensureDir(BackupPaths::documents());
        const QString dest = BackupPaths::documents() + QLatin1Char('/') + name;
        if (QFile::exists(dest) || !QFile::rename(partPath, dest)) {
            QFile::remove(partPath);
            report_.failure = Failure::NotMoved;
            report_.detail = dest;
            return {};
        }
        return name;
    }
    const QString dest = scratch + QLatin1Char('/') + name;
    QFile::remove(dest);   // a backup of the same second is replaced
    if (!QFile::rename(partPath, dest)) {
        QFile::remove(partPath);
        report_.failure = Failure::ArchiveNotCreated;
        report_.detail = dest;
        return {};
    }
    return name;
}
