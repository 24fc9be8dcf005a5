#include "backup/BackupWriter.h"

#include "backup/BackupPaths.h"
#include "backup/NoteArchiveItem.h"
#include "backup/NoteIndexXml.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/secrets/ServiceConfig.h"
#include "store/ports/BackupStore.h"
#include "store/StoreError.h"
#include "store/StoreSnapshot.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/ZipArchive.h"

#include <QFile>

#include <cerrno>

#include <memory>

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

// The index as it grows, in UTF-8, in a file of its own that goes with this
// object.
class IndexFile {
public:
    explicit IndexFile(const QString& path) : file_(path) { ok_ = file_.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    ~IndexFile()
    {
        file_.close();
        file_.remove();
    }
    void append(const QString& xml)
    {
        buffer_ += xml.toUtf8();
        if (buffer_.size() >= kFlushBytes)
            flush();
    }
    // True when a write failed for want of room on the disk.
    bool diskFull() const { return diskFull_; }
    // False when any write failed.
    bool finish()
    {
        flush();
        if (ok_ && !file_.flush())
            fault();
        file_.close();
        return ok_;
    }

private:
    static constexpr qsizetype kFlushBytes = 256 * 1024;
    void flush()
    {
        if (ok_ && !buffer_.isEmpty() && file_.write(buffer_) != buffer_.size())
            fault();
        buffer_.clear();
    }
    void fault()
    {
        ok_ = false;
        diskFull_ = errno == ENOSPC || errno == EDQUOT;
    }
    QFile file_;
    QByteArray buffer_;
    bool ok_ = false;
    bool diskFull_ = false;
};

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

void BackupWriter::fail(Failure failure, const QString& detail)
{
    report_.failure = failure;
    report_.detail = detail;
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

bool BackupWriter::addFileEntry(ZipWriter& zip, const QString& path, const QString& name)
{
    if (entryWriteFilter_ && !entryWriteFilter_(name)) {
        fail(Failure::EntryNotWritten, name);
        return false;
    }
    if (!zip.addFile(path, name)) {
        fail(writeFailure(zip, Failure::EntryNotWritten), name);
        return false;
    }
    return true;
}

bool BackupWriter::writeNotes(ZipWriter& zip, const QString& indexPath, const BackupFunction::Progress& progress)
{
    // Everything the archive says of the store comes from one moment: the
    // folders, the notes and each note's text, columns and tags. The snapshot
    // reads on a connection of its own, so the store's writers go on
    // meanwhile and none of their writes reaches the archive. A picture file
    // a later write removed before it was copied is passed over (listed).
    std::unique_ptr<StoreSnapshot> snapshot = store_.snapshot();
    if (!snapshot->ok()) {
        fail(Failure::EntryNotWritten, QStringLiteral("the store could not be read"));
        return false;
    }
    const StoreErrorCheck check;
    const QList<Data_Folder> folders = snapshot->folderListForSync();
    // Every note, locked folders and folders kept out of sync included, by title.
    const QList<int> idxs = snapshot->noteIdxs(1, 0);
    if (check.failed()) {
        fail(Failure::EntryNotWritten, QStringLiteral("the store could not be read"));
        return false;
    }

    IndexFile index(indexPath);
    QString xml = QStringLiteral("<velvetquilobackup><packversion>1</packversion><folder>");
    // Ordinary folders only (type 0 or more), written in descending order.
    for (qsizetype i = folders.size() - 1; i >= 0; --i) {
        if (folders[i].type() >= 0)
            appendFolderItem(xml, folders[i]);
    }
    xml += QLatin1String("</folder><note>");
    index.append(xml);

    if (progress)
        progress(0.0);
    const qsizetype n = idxs.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (stopped())
            return false;
        const int idx = idxs[i];
        std::optional<NoteArchiveItem> item = readNoteArchiveItem(*snapshot, idx, &report_.skippedNames);
        if (!item || check.failed()) {
            fail(Failure::EntryNotWritten, QStringLiteral("note %1").arg(idx));
            return false;
        }
        if (noteReadHook_)
            noteReadHook_(int(i + 1));
        xml = QStringLiteral("<noteitem>");
        NoteIndexXml::appendNoteChildren(xml, item->note, item->files, item->tagNames, true);
        xml += QLatin1String("</noteitem>");
        index.append(xml);
        if (!addNotePictures(zip, *item, &report_.skippedNames)) {
            fail(writeFailure(zip, Failure::EntryNotWritten), QStringLiteral("pictures of note %1").arg(idx));
            return false;
        }
        // The text goes in from the snapshot: a note never loses its text silently.
        if (!addEntry(zip, item->text.toUtf8(), QStringLiteral("text_%1.txt").arg(idx)))
            return false;
        ++report_.notesWritten;
        if (progress)
            progress(n == 1 ? 1.0 : double(i) / double(n - 1));
    }
    snapshot.reset();   // every read done: the moment goes (and the store, where it was held)
    index.append(QStringLiteral("</note></velvetquilobackup>"));
    if (!index.finish()) {
        fail(index.diskFull() ? Failure::NoSpace : Failure::EntryNotWritten, QStringLiteral("noteinfo.xml"));
        return false;
    }
    return addFileEntry(zip, indexPath, QStringLiteral("noteinfo.xml"));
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
            ok = writeNotes(zip, partPath + QStringLiteral(".index"), progress);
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
            fail(Failure::NotMoved, dest);
            return {};
        }
        return name;
    }
    const QString dest = scratch + QLatin1Char('/') + name;
    QFile::remove(dest);   // a backup of the same second is replaced
    if (!QFile::rename(partPath, dest)) {
        QFile::remove(partPath);
        fail(Failure::ArchiveNotCreated, dest);
        return {};
    }
    return name;
}
