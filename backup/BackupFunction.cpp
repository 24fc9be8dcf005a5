#include "backup/BackupFunction.h"

#include "backup/BackupPaths.h"
#include "backup/BackupWriter.h"
#include "backup/RestoreArchive.h"
#include "backup/RestoreMerge.h"
#include "backup/RestoreXMLParser.h"
#include "platform/core/DataHome.h"
#include "store/ports/BackupStore.h"
#include "toolkit/Function.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

using Failure = BackupReport::Failure;

// Removes the scratch folder "temp" when the restore leaves, whatever the way.
struct TempFolder {
    QString path;
    explicit TempFolder(QString p) : path(std::move(p))
    {
        QDir(path).removeRecursively();
        DataHome::ensureDir(path);
    }
    ~TempFolder() { QDir(path).removeRecursively(); }
};

} // namespace

BackupFunction::BackupFunction(const BackupStore& store, const FunctionDates* dates)
    : store_(store), dates_(dates ? *dates : functionDates())
{
}

QString BackupFunction::startBackup(int type, const Progress& progress)
{
    BackupWriter writer(store_, dates_, abort_, report_, entryWriteFilter_, noteReadHook_);
    return writer.run(type, progress);
}

int BackupFunction::loadBackupFile(int source, const QString& fileName, const Progress& progress,
                                   const QByteArray& filePassword)
{
    report_ = BackupReport();
    report_.archiveName = fileName;
    if (progress)
        progress(0.0);
    if (!BackupPaths::isPlainFileName(fileName)) {
        report_.failure = Failure::BadFileName;
        report_.detail = fileName;
        return kFailed;
    }
    const QString path = (source == 0 ? BackupPaths::documents() : BackupPaths::scratchFolder())
                       + QLatin1Char('/') + fileName;
    // An uploaded archive is deleted afterwards whatever happened.
    struct Upload {
        QString path;
        ~Upload() { if (!path.isEmpty()) QFile::remove(path); }
    } upload{source == 0 ? QString() : path};

    TempFolder temp(BackupPaths::tempFolder());
    RestoreArchive archive(abort_, report_);
    archive.setFreeSpaceForTesting(freeSpaceForTesting_);
    if (!archive.open(path, filePassword)) {
        const bool indexProblem = report_.failure == Failure::IndexMissing || report_.failure == Failure::IndexNotText;
        return indexProblem ? kIndexUnreadable : kFailed;
    }
    RestoreIndex index;
    if (const int rc = archive.readIndex(
            &index, [this](const QString& names) { return store_.getTagInfoStrFromTagsStr(names); });
        rc != 0)
        return rc;
    // An archive of a newer format is not guessed at: nothing is merged.
    if (index.errorCode != 0) {
        report_.failure = Failure::NewerVersion;
        return kIndexUnreadable;
    }

    QList<int> idxs;
    idxs.reserve(index.notes.size());
    for (const Data_Note& n : index.notes)
        idxs << n.idx();
    if (!archive.readTexts(idxs))
        return kFailed;
    // Each text is read when its note needs it: one text in memory at a time.
    const RestoreMerge::TextOf textOf = [&archive](int idx) { return archive.text(idx); };

    RestoreMerge merge(store_, dates_, abort_, report_, temp.path);
    if (!merge.dropDuplicates(index, textOf))
        return kFailed;

    // Only the pictures of the notes that will be merged are unpacked.
    const QHash<QString, int> pictures = RestoreMerge::pictureUses(index);
    if (!archive.extractPictures(pictures, temp.path))
        return kFailed;
    for (const QString& folder : {BackupPaths::imageFolder(), BackupPaths::drawFolder(), BackupPaths::mapFolder()})
        DataHome::ensureDir(folder);

    const int result = merge.merge(index, textOf, progress);
    // Stopped with the app (a screen would say so): the log keeps how far it came.
    if (report_.failure == Failure::Stopped)
        qInfo("Restore: stopped after %d new note(s); restoring the same file again adds the rest",
              report_.notesMerged);
    return result;
}
