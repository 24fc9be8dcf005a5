#include "backup/RestoreMerge.h"

#include "backup/BackupPaths.h"
#include "platform/core/Clock.h"
#include "store/ports/BackupStore.h"
#include "store/StoreChange.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/FunctionText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {
using Failure = BackupReport::Failure;
// Well under a frame: the screens' reads wait for the open group.
constexpr qint64 kGroupMs = 4;

// The picture files a note's texts name, each once: photos and drawings up
// to the first empty name, and the map's file when the map has its four parts.
QStringList pictureNames(const NoteIndexXml::NoteFiles& files)
{
    QStringList names;
    for (const QString& list : {files.imageinfo, files.drawinfo}) {
        for (const QString& name : list.split(QLatin1Char('|'))) {
            if (name.isEmpty())
                break;   // an empty name ends the list
            if (!names.contains(name))
                names << name;
        }
    }
    const QStringList map = files.mapinfo.split(QLatin1Char('|'));
    if (!files.mapinfo.isEmpty() && map.size() == 4 && !map[3].isEmpty() && !names.contains(map[3]))
        names << map[3];
    return names;
}

qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

RestoreMerge::RestoreMerge(BackupStore& store, const FunctionDates& dates, const std::atomic<bool>& abort,
                           BackupReport& report, QString tempDir)
    : store_(store), dates_(dates), abort_(abort), report_(report), tempDir_(std::move(tempDir))
{
}

RestoreMerge::~RestoreMerge() = default;

bool RestoreMerge::openGroup()
{
    if (group_)
        return true;
    // Constructed in place from the port's answer (StoreChange does not move).
    std::unique_ptr<StoreChange> group(new StoreChange(store_.change("restore_group")));
    if (!group->started()) {
        report_.failure = Failure::StoreWriteFailed;
        report_.detail = QStringLiteral("begin");
        return false;
    }
    group_ = std::move(group);
    groupStartedMs_ = monotonicMs();
    return true;
}

bool RestoreMerge::commitGroup(bool force)
{
    if (!group_ || (!force && monotonicMs() - groupStartedMs_ < kGroupMs))
        return true;
    const bool committed = group_->commit();
    group_.reset();   // the store's lock goes with it
    // Without it the next group would take the lock straight back, before a
    // screen's read woken by the release could run.
    store_.betweenPieces();
    if (!committed) {
        // Rolled back: the group's notes are not there, so neither are their files.
        store_.removeFilesAfterCommit(groupFiles_);
        report_.notesMerged -= groupNotes_;
        report_.failure = Failure::StoreWriteFailed;
        report_.detail = QStringLiteral("commit");
    }
    groupFiles_.clear();
    groupNotes_ = 0;
    return committed;
}

int RestoreMerge::finish(int result)
{
    const bool committed = commitGroup(true);
    return committed ? result : BackupFunction::kFailed;
}

bool RestoreMerge::stopped()
{
    if (!abort_.load())
        return false;
    report_.failure = Failure::Stopped;
    return true;
}

void RestoreMerge::advance(const BackupFunction::Progress& progress)
{
    ++merged_;
    ++report_.notesMerged;
    ++groupNotes_;
    if (progress && total_ > 0)
        progress(double(merged_) / double(total_));
}

QHash<QString, int> RestoreMerge::pictureUses(const RestoreIndex& index)
{
    QHash<QString, int> uses;
    for (const Data_Note& n : index.notes) {
        const auto it = index.files.constFind(n.idx());
        if (it == index.files.constEnd())
            continue;
        for (const QString& name : pictureNames(*it))
            ++uses[name];
    }
    return uses;
}

bool RestoreMerge::dropDuplicates(RestoreIndex& index, const TextOf& textOf)
{
    QList<Data_Note> kept;
    kept.reserve(index.notes.size());
    for (qsizetype i = index.notes.size() - 1; i >= 0; --i) {
        if (stopped())
            return false;
        const Data_Note& n = index.notes[i];
        const std::optional<QString> text = textOf(n.idx());
        if (!text)
            return false;
        if (store_.findNoteWithTitle(n.title(), *text) >= 0) {
            ++report_.duplicatesSkipped;
            continue;
        }
        kept << n;
    }
    std::reverse(kept.begin(), kept.end());
    index.notes = std::move(kept);
    return true;
}

QString RestoreMerge::moveIn(const QString& name, const QString& folder, const QString& prefix, bool copy,
                             QStringList* moved)
{
    // Names from the index are used only as plain file names in their folder.
    if (!BackupPaths::isPlainFileName(name)) {
        report_.skippedNames << name;
        return {};
    }
    const QString source = tempDir_ + QLatin1Char('/') + name;
    if (!QFile::exists(source))
        return {};
    QString finalName = name;
    const qint64 seconds = qint64(Clock::now());
    int counter = 0;
    // rename() and copy() never replace a file, so a name taken meanwhile
    // only moves the counter on.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        if (attempt > 0 || QFile::exists(folder + QLatin1Char('/') + finalName)) {
            do {
                finalName = QStringLiteral("%1_%2_%3.jpg").arg(prefix).arg(seconds).arg(++counter);
            } while (QFile::exists(folder + QLatin1Char('/') + finalName));
        }
        const QString target = folder + QLatin1Char('/') + finalName;
        if (whole_.beforeMove && !whole_.beforeMove(target))
            return {};
        if (copy ? QFile::copy(source, target) : QFile::rename(source, target)) {
            *moved << target;
            return finalName;
        }
        // A copy that failed with its name free will fail again (no room).
        if (!QFile::exists(source) || (copy && !QFile::exists(target)))
            return {};
    }
    return {};
}

bool RestoreMerge::mergeNote(const Data_Note& item, int targetFolder, const RestoreIndex& index,
                             const TextOf& textOf)
{
    Data_Note note = item;
    const int oldIdx = item.idx();
    note.setFolderidx(targetFolder);
    dates_.resetDuedateForRepeat(note);
    const std::optional<QString> read = textOf(oldIdx);
    if (!read)
        return false;   // the report says which text
    const QString& text = *read;
    const NoteIndexXml::NoteFiles files = index.files.value(oldIdx);

    // The files first, so that the columns name files that are there.
    QStringList moved;
    QSet<QString> taken;   // a file comes in once for a note, where the note first names it
    bool missing = false;  // a named file did not come in
    auto bringIn = [&](const QString& name, const QString& folder, const QString& prefix) {
        if (taken.contains(name))
            return QString();
        taken.insert(name);
        // A later note names the file too: this one takes a copy of its own.
        const QString finalName = moveIn(name, folder, prefix, usesLeft_.value(name) > 1, &moved);
        missing = missing || finalName.isEmpty();
        return finalName;
    };
    auto moveList = [&](const QString& list, const QString& folder, const char* prefix) {
        QStringList names;
        for (const QString& name : list.split(QLatin1Char('|'))) {
            if (name.isEmpty())
                break;   // an empty name ends the list
            const QString finalName = bringIn(name, folder, QLatin1String(prefix));
            if (!finalName.isEmpty())
                names << finalName;
        }
        return names;
    };
    const QStringList photos = moveList(files.imageinfo, BackupPaths::imageFolder(), "img");
    const QStringList drawings = moveList(files.drawinfo, BackupPaths::drawFolder(), "draw");
    QString mapColumn;
    const QStringList mapParts = files.mapinfo.split(QLatin1Char('|'));
    if (!files.mapinfo.isEmpty() && mapParts.size() == 4) {
        const QString finalName = bringIn(mapParts[3], BackupPaths::mapFolder(), QStringLiteral("map"));
        if (!finalName.isEmpty())
            mapColumn = QStringList{mapParts[0], mapParts[1], mapParts[2], finalName}.join(QLatin1Char('|'));
    }
    for (const QString& name : taken) {
        if (--usesLeft_[name] <= 0)
            usesLeft_.remove(name);
    }

    // A kind of picture none of whose files came in is not flagged: the note
    // would show an empty frame for it.
    note.setHtml(note.html() & ~((photos.isEmpty() ? 0x1 : 0) | (drawings.isEmpty() ? 0x100 : 0)
                                 | (mapColumn.isEmpty() ? 0x10 : 0)));

    // A note that must come whole stores nothing when a picture is missing.
    bool ok = !(wholeNotes_ && missing);
    if (ok && whole_.beforeRow)
        whole_.beforeRow();
    ok = ok && openGroup();
    if (ok) {
        StoreChange change = store_.change("restore_note");
        if (change.started()) {
            const std::optional<Data_Note> stored = store_.insertNoteWithNoteData(note, text, text);
            ok = stored.has_value();
            const int idx = stored ? stored->idx() : -1;
            if (ok && !photos.isEmpty())
                ok = store_.updateNoteAttachWithImageArray(photos, idx, false);
            if (ok && !drawings.isEmpty())
                ok = store_.updateNoteAttachWithDrawArray(drawings, idx, false);
            if (ok && !mapColumn.isEmpty())
                ok = store_.updateNoteAttachWithMapInfo(mapColumn, idx, false);
            // Character offsets, not file names: new names need no change.
            if (ok && !files.attachinfo.isEmpty())
                ok = store_.updateNoteAttachInfo(files.attachinfo, idx, false);
            ok = ok && change.commit();
            if (ok)
                report_.lastMergedNoteIdx = idx;
            if (ok && index.tagsCut.contains(oldIdx))
                report_.tagsCutNotes << (note.title().isEmpty() ? FunctionText().cleanupStringForTitle(text)
                                                                : note.title());
        } else {
            ok = false;
        }
    }
    if (ok)
        groupFiles_ += moved;
    if (!ok) {
        // Named by no note once the group ends: they go then.
        store_.removeFilesAfterCommit(moved);
        report_.failure = Failure::StoreWriteFailed;
        report_.detail = QStringLiteral("note %1").arg(item.title());
    }
    return ok;
}

int RestoreMerge::merge(RestoreIndex& index, const TextOf& textOf, const BackupFunction::Progress& progress)
{
    QList<Data_Note>& notes = index.notes;
    total_ = int(notes.size());
    merged_ = 0;
    usesLeft_ = pictureUses(index);
    QList<bool> done(notes.size(), false);
    // The log as the restore finds it may be long already.
    store_.betweenPieces();

    // Folders, last item first: the archive lists them in descending order.
    for (qsizetype fi = index.folders.size() - 1; fi >= 0; --fi) {
        if (stopped())
            return finish(BackupFunction::kFailed);
        const Data_Folder& f = index.folders[fi];
        if (f.type() < 0)
            continue;
        const BackupStore::FolderRef byIdx = f.idx() >= 1 ? store_.getFolderWithIdx(f.idx()) : nullptr;
        int target = -1;
        if (byIdx && byIdx->title() == f.title() && byIdx->type() >= 0) {
            target = f.idx();
        } else {
            for (const BackupStore::FolderRef& same : store_.getFoldersWithTitle(f.title())) {
                if (same && same->type() >= 0) {
                    target = same->idx();
                    break;
                }
            }
        }
        if (target < 0) {
            // A folder kept out of sync comes back out of sync.
            target = store_.insertFolderWithTitle(f.title(), QString(), QStringLiteral(""), f.iconidx(),
                                                  f.themeidx(), byIdx ? byIdx->lock() : false, f.fontidx(),
                                                  f.fontsize(), f.bgidx(), f.listviewmode(), f.listorder(),
                                                  f.listorder2(), f.sync(), f.type(), f.themetype(), f.filter());
            if (target >= 0)
                ++report_.foldersCreated;
        }
        if (target < 0)
            continue;   // its notes stay for the last pass
        for (qsizetype ni = notes.size() - 1; ni >= 0; --ni) {
            if (done[ni] || notes[ni].folderidx() != f.idx())
                continue;
            if (stopped())
                return finish(BackupFunction::kFailed);
            if (!mergeNote(notes[ni], target, index, textOf))
                return finish(BackupFunction::kFailed);
            done[ni] = true;
            advance(progress);
            if (!commitGroup(false))
                return BackupFunction::kFailed;
        }
    }

    // The notes left: their folder was not in the index, was not ordinary or
    // could not be made. A folder index that names no folder here means none.
    QHash<int, bool> folderExists;
    for (qsizetype ni = notes.size() - 1; ni >= 0; --ni) {
        if (done[ni])
            continue;
        if (stopped())
            return finish(BackupFunction::kFailed);
        int folder = notes[ni].folderidx();
        if (folder > 0) {
            auto it = folderExists.find(folder);
            if (it == folderExists.end())
                it = folderExists.insert(folder, store_.getFolderWithIdx(folder) != nullptr);
            if (!it.value())
                folder = 0;
        }
        if (!mergeNote(notes[ni], folder, index, textOf))
            return finish(BackupFunction::kFailed);
        done[ni] = true;
        advance(progress);
        if (!commitGroup(false))
            return BackupFunction::kFailed;
    }
    return finish(BackupFunction::kMerged);
}
