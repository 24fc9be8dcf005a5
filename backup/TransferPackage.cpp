/*
 * Packs one note of the store into a zip package and turns such a package back into a new note.
 * makeNoteZipFile writes pictures, text and XML index under a temporary name and renames the
 * finished file. loadNoteFile goes the other way: index and text first, then the pictures into
 * tempDir, then a RestoreMerge that moves them in and stores the row. The list at pendingFilesPath
 * links one run to the next: it is written before a picture moves, and settleLeftByLastImport
 * works through it before another import replaces it.
 */
#include "backup/TransferPackage.h"

#include "backup/BackupPaths.h"
#include "backup/BackupReport.h"
#include "backup/NoteArchiveItem.h"
#include "backup/NoteIndexXml.h"
#include "backup/NoteXMLParser.h"
#include "backup/RestoreBudget.h"
#include "backup/RestoreMerge.h"
#include "backup/RestoreXMLParser.h"
#include "platform/core/DataHome.h"
#include "store/ports/BackupStore.h"
#include "toolkit/text/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <atomic>

namespace TransferPackage {

namespace {

// path is the file to clear away: the package itself while nothing has been built yet, the ".part"
// file from then on.
Built buildFailed(const QString& path, const QString& why)
{
    QFile::remove(path);
    Built b;
    b.why = why;
    return b;
}

// Removes the package and the scratch folder when the import leaves.
struct ImportScratch {
    QString package;
    QString temp;
    // Runs on each return of loadNoteFile. The ZipReader there is declared later, so it is
    // destroyed before the package file is removed.
    ~ImportScratch()
    {
        QFile::remove(package);
        QDir(temp).removeRecursively();
    }
};

// Does no cleaning up of its own: the caller's ImportScratch does that as the function returns.
Imported importFailed(const QString& why)
{
    Imported r;
    r.why = why;
    return r;
}

// The list is a few lines: anything far larger is not one.
constexpr qint64 kMaxPendingBytes = 1024 * 1024;

// A missing, unreadable or oversized list reads as an empty one. The file ends in a newline, so
// "a\nb\n" splits into "a", "b" and an empty string, which is skipped.
QStringList readPending()
{
    QFile file(pendingFilesPath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPendingBytes)
        return {};
    QStringList paths;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            paths << line;
    }
    return paths;
}

// Replaced whole and synced, so that it is on the disk before the file moves.
bool writePending(const QStringList& paths)
{
    // Until commit the old list stays in place, so a failed write loses none of the paths already
    // noted.
    QSaveFile file(pendingFilesPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write((paths.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0)
        return false;
    return file.commit();
}

} // namespace

QString pendingFilesPath()
{
    return DataHome::quiloFolder() + QStringLiteral("/transfer-import.pending");
}

void settleLeftByLastImport(BackupStore& store)
{
    if (!QFile::exists(pendingFilesPath()))
        return;
    // Only files no note names go: a row that committed keeps its pictures.
    store.removeFilesAfterCommit(readPending());
    // The list goes last: if the process ends during the removal above, the next call finds it and
    // does the work again.
    QFile::remove(pendingFilesPath());
}

QString defaultPackagePath()
{
    return BackupPaths::scratchFolder() + QStringLiteral("/VelvetQuilo_TransferNote.ql");
}

Built makeNoteZipFile(BackupStore& store, int noteIdx, const QString& packagePath, double sendTime)
{
    const std::optional<Data_Note> note = store.getNoteWithIdx(noteIdx);
    if (!note)
        return buildFailed(packagePath, QStringLiteral("no note %1").arg(noteIdx));
    std::optional<NoteArchiveItem> item = readNoteArchiveItem(store, *note, nullptr);
    if (!item)
        return buildFailed(packagePath, QStringLiteral("note %1 not readable").arg(noteIdx));
    // The index below is written from item->note, so this is the date the receiver reads.
    item->note.setRegdate(sendTime);

    DataHome::ensureDir(QFileInfo(packagePath).absolutePath());
    // Built under another name: a package that is there is always whole.
    const QString partPath = packagePath + QStringLiteral(".part");
    // QFile::rename does not replace an existing file, so the old package has to be gone before
    // the rename below.
    QFile::remove(packagePath);
    // The inner block ends the ZipWriter before the file is renamed or, after a failure, removed.
    bool ok = false;
    {
        ZipWriter zip;
        if (!zip.create(partPath))
            return buildFailed(partPath, QStringLiteral("package not created"));
        QString xml = QStringLiteral("<velvetquilo><packversion>1</packversion><note>");
        NoteIndexXml::appendNoteChildren(xml, item->note, item->files, item->tagNames, false);
        xml += QLatin1String("</note></velvetquilo>");
        // The first step that fails skips the rest. close counts too: a package that could not be
        // finished is not renamed into place.
        ok = addNotePictures(zip, *item, nullptr) && zip.addData(item->text.toUtf8(), QStringLiteral("text.txt"))
          && zip.addData(xml.toUtf8(), QStringLiteral("noteinfo.xml")) && zip.close();
    }
    if (!ok || !QFile::rename(partPath, packagePath))
        return buildFailed(partPath, QStringLiteral("package not written"));
    Built b;
    b.ok = true;
    b.title = item->note.title();
    return b;
}

Imported loadNoteFile(BackupStore& store, const FunctionDates& dates, const QString& packagePath, const QString& tempDir,
                      const StepHook& atStep)
{
    const auto step = [&atStep](ImportStep s) {
        if (atStep)
            atStep(s);
    };
    // Comes before the first return, so leftovers are settled even when this package is then
    // refused.
    settleLeftByLastImport(store);
    ImportScratch scratch{packagePath, tempDir};
    // Emptied first, so that a picture found there later can only come from this package.
    QDir(tempDir).removeRecursively();
    DataHome::ensureDir(tempDir);

    ZipReader zip;
    if (!zip.open(packagePath))
        return importFailed(QStringLiteral("package unreadable"));
    // A package from the network unpacks to no more than its size allows.
    if (!RestoreBudget::admits(zip.entries(), QFileInfo(packagePath).size(),
                               qMax(kMaxIndexBytes, qMax(kMaxTextBytes, kMaxPictureBytes))))
        return importFailed(QStringLiteral("package too large"));
    QByteArray bytes;
    if (!zip.readEntry(QStringLiteral("noteinfo.xml"), &bytes, kMaxIndexBytes))
        return importFailed(QStringLiteral("noteinfo.xml unreadable"));
    // Stateless makes a UTF-8 sequence cut off at the end an error too. The decoding itself
    // happens as the result becomes a QString, so hasError has to be asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString xml = decoder.decode(bytes);
    if (decoder.hasError())
        return importFailed(QStringLiteral("noteinfo.xml not UTF-8"));
    if (xml.startsWith(QChar(0xFEFF)))
        xml.remove(0, 1);

    TransferredNote read;
    const NoteXMLParser parser([&store](const QString& names) { return store.getTagInfoStrFromTagsStr(names); });
    if (!parser.parse(xml, &read) || !read.hasNote)
        return importFailed(QStringLiteral("noteinfo.xml malformed"));
    // A newer format is not guessed at.
    if (read.errorCode != 0)
        return importFailed(QStringLiteral("newer package"));

    // A package without text.txt is accepted and keeps this value; an entry that is there but
    // cannot be read ends the import.
    QString text = QStringLiteral("");
    if (zip.readEntry(QStringLiteral("text.txt"), &bytes, kMaxTextBytes))
        text = QString::fromUtf8(bytes);
    else if (zip.lastStatus() != ZipStatus::Missing)
        return importFailed(QStringLiteral("text.txt damaged"));
    if (text.isNull())
        text = QStringLiteral("");

    step(ImportStep::PackageRead);
    // Only the pictures the index names, as plain file names in tempDir.
    QStringList names;
    // Both lists separate names with "|" and end at the first empty one: "a.jpg|b.jpg||c.jpg"
    // gives a.jpg and b.jpg.
    for (const QString& list : {read.files.imageinfo, read.files.drawinfo}) {
        for (const QString& name : list.split(QLatin1Char('|'))) {
            if (name.isEmpty())
                break;
            names << name;
        }
    }
    // The map picture's name is the last of exactly four fields; with any other count no map
    // picture is unpacked.
    const QStringList map = read.files.mapinfo.split(QLatin1Char('|'));
    if (map.size() == 4 && !map[3].isEmpty())
        names << map[3];
    QSet<QString> unpacked;
    for (const QString& name : names) {
        // A name with a path in it, or one safePackageEntryName would change, is skipped without
        // ending the import; carried then drops it from the note.
        if (!BackupPaths::isPlainFileName(name) || safePackageEntryName(name) != name)
            continue;
        // A name listed twice, or in both lists, is unpacked once.
        if (unpacked.contains(name))
            continue;
        if (zip.extractEntry(name, tempDir + QLatin1Char('/') + name, kMaxPictureBytes)) {
            unpacked.insert(name);
            continue;
        }
        // A picture that is missing or over the limit is left out and the note still comes in; any
        // other failure means a damaged package and ends the import.
        if (zip.lastStatus() != ZipStatus::Missing && zip.lastStatus() != ZipStatus::TooLarge)
            return importFailed(QStringLiteral("%1 damaged").arg(name));
    }
    zip.close();
    // The note names the pictures the package carries: each of them must
    // come in, or nothing is stored.
    const auto carried = [&unpacked](const QString& list) {
        // Keeps the order of the list: with b.jpg not unpacked, "a.jpg|b.jpg|c.jpg" becomes
        // "a.jpg|c.jpg".
        QStringList kept;
        for (const QString& name : list.split(QLatin1Char('|'))) {
            if (name.isEmpty())
                break;
            if (unpacked.contains(name))
                kept << name;
        }
        return kept.join(QLatin1Char('|'));
    };
    read.files.imageinfo = carried(read.files.imageinfo);
    read.files.drawinfo = carried(read.files.drawinfo);
    // Without its picture the whole map entry is cleared, not just the name in it.
    if (map.size() != 4 || !unpacked.contains(map[3]))
        read.files.mapinfo.clear();
    step(ImportStep::FilesWritten);
    for (const QString& folder : {BackupPaths::imageFolder(), BackupPaths::drawFolder(), BackupPaths::mapFolder()})
        DataHome::ensureDir(folder);

    // The package carries no folder: the note goes to none, whatever it says.
    RestoreIndex index;
    read.note.setFolderidx(0);
    index.notes << read.note;
    // Filed under the idx the package gives, which ties files to note within this index; the idx
    // in the store comes from the report.
    index.files.insert(read.note.idx(), read.files);
    // Nothing sets this flag, so no stop is asked for during the merge.
    const std::atomic<bool> never{false};
    BackupReport report;
    RestoreMerge merge(store, dates, never, report, tempDir);
    // The hooks hold this list by reference, so it has to outlive the merge.
    QStringList pending;
    RestoreMerge::WholeNotes hooks;
    // Each call writes the full list again: at the second picture it holds both paths. The result
    // goes back to RestoreMerge, which learns from it whether the path was noted.
    hooks.beforeMove = [&pending, &step](const QString& target) {
        step(ImportStep::FileMovingIn);
        pending << target;
        return writePending(pending);
    };
    hooks.beforeRow = [&step] { step(ImportStep::FilesMovedIn); };
    merge.requireWholeNotes(std::move(hooks));
    // The index holds a single note, so the idx asked for can be ignored.
    const RestoreMerge::TextOf textOf = [&text](int) { return std::optional<QString>(text); };
    // A result of 0 is not enough for success: lastMergedNoteIdx must also name a stored note, as
    // both checks below require.
    const int result = merge.merge(index, textOf, {});
    if (result == 0 && report.lastMergedNoteIdx >= 0)
        step(ImportStep::RowStored);
    // Stored, or its files handed back to the store: the list is done with.
    QFile::remove(pendingFilesPath());
    if (result != 0 || report.lastMergedNoteIdx < 0)
        return importFailed(QStringLiteral("note not stored: %1").arg(report.detail));
    Imported r;
    r.ok = true;
    r.title = read.note.title();
    // The idx the store gave the note, not the one it had on the sending computer.
    r.noteIdx = report.lastMergedNoteIdx;
    r.tagsCut = read.tagsCut;
    return r;
}

} // namespace TransferPackage
