// Sync: folder titles before a run, the pending-change count and the
// live-row tests.
#include "sync/Sync.h"

#include "sync/LiveSyncNote.h"

namespace {

const QString kNoTitle = QStringLiteral("No title");

bool ordinary(const Data_Folder& f) { return f.type() >= 0; }

bool sameTitle(const Data_Folder& a, const Data_Folder& b)
{
    return a.title().compare(b.title(), Qt::CaseInsensitive) == 0;
}

bool titlesDistinct(const QList<SyncStore::FolderRef>& list)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Data_Folder& r = *list[i];
        if (!ordinary(r) || r.idx() <= 0)
            continue;
        for (qsizetype j = 0; j < list.size(); ++j) {
            if (j != i && ordinary(*list[j]) && list[j]->idx() > 0 && sameTitle(r, *list[j]))
                return false;
        }
    }
    return true;
}

} // namespace

bool Sync::localFolderRename()
{
    if (!syncStore_)
        return false;
    SyncStore& store = *syncStore_;
    const QList<SyncStore::FolderRef> list = store.getFolderList();
    bool saved = true;
    // Saves a cached folder under a new title through its stored row, so
    // that only the title changes (and the account rows are marked changed);
    // the cached folder takes the title only once it is stored.
    auto rename = [&saved, &store](Data_Folder& cached, const QString& title) {
        SyncStore::FolderRef stored = store.getFolderWithIdx(cached.idx());
        if (!stored) {
            saved = false;
            return;
        }
        stored->setTitle(title);
        if (!store.updateFolderWithFolderData(*stored))
            saved = false;
        else
            cached.setTitle(stored->title());
    };
    bool emptyTitleGiven = false;
    auto giveEmptyTitle = [&](Data_Folder& f) {
        if (!f.title().isEmpty())
            return;
        rename(f, emptyTitleGiven ? kNoTitle + QLatin1Char('_') : kNoTitle);
        emptyTitleGiven = true;
    };
    // One pass compares each folder with the folders after it. A title made
    // longer may then meet an earlier one ("T_", "T", "T" gives "T_", "T",
    // "T_"), so passes repeat until every title differs. A pass changes
    // nothing once they do, so one pass is all that distinct titles see.
    const int maxPasses = int(list.size()) + 1;
    for (int pass = 0; pass < maxPasses; ++pass) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (checkAbort() || !saved)
                return saved;   // a refused save stops the renaming: the run stops
            Data_Folder& r = *list[i];
            if (!ordinary(r) || r.idx() <= 0)
                continue;
            giveEmptyTitle(r);
            for (qsizetype j = i + 1; j < list.size() && saved; ++j) {
                Data_Folder& s = *list[j];
                if (!ordinary(s) || s.idx() <= 0)
                    continue;
                giveEmptyTitle(s);
                if (saved && sameTitle(r, s))
                    rename(s, s.title() + QLatin1Char('_'));
            }
        }
        if (!saved || titlesDistinct(list))
            break;
    }
    return saved;
}

void Sync::checkLocalProgressValue()
{
    localitems = 0;
    if (!syncStore_)
        return;
    localitems.add(syncStore_->getFolderSyncCount(syncuserinfo));
    localitems.add(syncStore_->getNoteSyncCount(syncuserinfo));
    localitems.add(syncStore_->getTagSyncCount(syncuserinfo));
}

std::optional<Data_SyncFolder> Sync::checkExistClientFolder(const QString& serverFolderId)
{
    if (!syncStore_)
        return std::nullopt;
    return syncStore_->getFolderFromSyncDBByServerFolderIdx(serverFolderId, syncuserinfo);
}

std::optional<Data_Note> Sync::isSameSyncNoteDb(const Data_SyncNote& row)
{
    if (!syncStore_)
        return std::nullopt;
    return liveNoteOfSyncRow(*syncStore_, row, syncuserinfo);
}

std::shared_ptr<Data_Folder> Sync::isSameSyncFolderDb(const Data_SyncFolder& row)
{
    if (!syncStore_)
        return nullptr;
    SyncStore::FolderRef folder = syncStore_->getFolderWithIdx(row.localfolderid());
    if (!folder)
        return nullptr;
    const std::optional<Data_SyncFolder> live =
        syncStore_->getFolderFromSyncDBByLocalFolderIdxWithoutDeleted(row.localfolderid(), syncuserinfo);
    if (!live || live->idx() != row.idx())
        return nullptr;
    return folder;
}
