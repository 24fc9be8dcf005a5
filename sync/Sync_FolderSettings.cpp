// Sync: writing, rewriting and applying the folder-settings document.
#include "sync/Sync.h"

#include "sync/FolderSettingsDocument.h"

#include "store/SyncBits.h"

namespace {

// An item without a usable server id is never written back.
bool writable(const Data_Folder& item)
{
    // The text "(null)", in any letter case, counts as a missing id just as an empty one does.
    const QString id = item.notebookguid();
    return !id.isEmpty() && id.compare(QStringLiteral("(null)"), Qt::CaseInsensitive) != 0;
}

// Position of the first item with this server id, or -1. The test ignores case, so "AB-1" finds
// "ab-1".
qsizetype findItem(const QList<Data_Folder>& items, const QString& serverId)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].notebookguid().compare(serverId, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The settings a rewrite takes from the changed folder (an item keeps its
// order and sync switch).
void takeUpdatedSettings(Data_Folder& item, const Data_Folder& f)
{
    item.setTitle(f.title());
    item.setIconidx(f.iconidx());
    item.setBgidx(f.bgidx());
    item.setFontidx(f.fontidx());
    item.setFontsize(f.fontsize());
    item.setListviewmode(f.listviewmode());
    item.setListorder(f.listorder());
    item.setListorder2(f.listorder2());
    item.setLock(f.lock());
    item.setType(f.type());
    item.setThemetype(f.themetype());
    item.setThemeidx(f.themeidx());
    item.setFilter(f.filter());
}

// The settings the applier copies into a local folder (not its title, order
// or sync switch).
void applySettings(Data_Folder& folder, const Data_Folder& item)
{
    folder.setIconidx(item.iconidx());
    folder.setBgidx(item.bgidx());
    folder.setFontidx(item.fontidx());
    folder.setFontsize(item.fontsize());
    folder.setListviewmode(item.listviewmode());
    folder.setListorder(item.listorder());
    folder.setListorder2(item.listorder2());
    folder.setLock(item.lock());
    folder.setType(item.type());
    folder.setThemetype(item.themetype());
    folder.setThemeidx(item.themeidx());
    folder.setFilter(item.filter());
}

} // namespace

// Builds the whole document from the store alone; both parameters are ignored and the parsed
// document is not consulted. Without a store the result is just the head and the tail.
QString Sync::makeFolderXML(const Data_SyncFolder* row, int type)
{
    (void)row;
    (void)type;
    QString out = FolderSettingsDocument::head();
    if (syncStore_) {
        const QList<Data_Folder> folders = syncStore_->getFolderListForSync();
        // Walks the list backwards, so the last folder of the store's list becomes the first
        // entry.
        for (qsizetype i = folders.size() - 1; i >= 0; --i) {
            const Data_Folder& f = folders[i];
            if (f.type() < 0)
                continue;
            const std::optional<Data_SyncFolder> r =
                syncStore_->getFolderFromSyncDBByLocalFolderIdx2(f.idx(), syncuserinfo);
            // An entry is keyed by its server id, so a folder with no account row, or with a row
            // that has no server id yet, is left out.
            if (r && !r->servfolderid().isEmpty())
                out += FolderSettingsDocument::newEntry(f, r->servfolderid());
        }
    }
    out += FolderSettingsDocument::tail();
    return out;
}

// Applies one change (1 created, 2 changed, 4 deleted) to the parsed items, then writes the
// document from all of them. The change stays in confignoteParser, so the next call builds on it.
// An unknown kind changes nothing and still returns the document.
std::optional<QString> Sync::updateFolderXML(const Data_SyncFolder& row, int kind)
{
    if (!confignoteParser)
        confignoteParser = std::make_shared<ConfigNoteXMLParser>();
    // A document that failed to parse yields nothing, so the caller gets no text built from an
    // incomplete item list.
    if (confignoteParser->errorCode != 0)
        return std::nullopt;
    QList<Data_Folder>& items = confignoteParser->folderItemList;
    const QString serverId = row.servfolderid();
    // Null without a store or when the folder is not found. Only kinds 1 and 2 read it; a deletion
    // works from the server id alone.
    SyncStore::FolderRef f = syncStore_ ? syncStore_->getFolderWithIdx(row.localfolderid()) : nullptr;

    // One status for the whole document: the loop below hands it to each entry written, not just
    // to the changed one.
    QString status;   // null: no status
    switch (kind) {
    case 1:
        if (!f) {
        } else if (f->type() < 0) {
            status = QStringLiteral("Created Fail (folder type)");
        } else {
            Data_Folder created = *f;
            // Items are matched and written by this id, so the copy takes the server id in place
            // of whatever the local folder holds.
            created.setNotebookguid(serverId);
            items.append(created);
            status = QStringLiteral("Created");
        }
        break;
    case 2:
        if (!f) {
            status = QStringLiteral("Updated Fail");
        } else if (f->type() < 0) {
            status = QStringLiteral("Updated Fail (folder type)");
        } else if (const qsizetype at = findItem(items, serverId); at >= 0) {
            // Changes the item where it stands, so its place in the document is kept too.
            takeUpdatedSettings(items[at], *f);
            status = QStringLiteral("Updated");
        } else if (!serverId.isEmpty()) {
            // A changed folder that the document does not list yet is added, as in kind 1, but
            // only with a server id to list it under.
            Data_Folder created = *f;
            created.setNotebookguid(serverId);
            items.append(created);
            status = QStringLiteral("Updated (Created)");
        } else {
            status = QStringLiteral("Updated (Created) Fail");
        }
        break;
    case 4:
        // With no items there is nothing to delete and the status stays null; "Deleted Fail" is
        // for a list that has items but not this one.
        if (items.isEmpty()) {
        } else if (const qsizetype at = findItem(items, serverId); at >= 0) {
            items.removeAt(at);
            status = QStringLiteral("Deleted");
        } else {
            status = QStringLiteral("Deleted Fail");
        }
        break;
    default:
        break;
    }

    QString out = FolderSettingsDocument::head();
    // Items without a usable id are skipped in the output but stay in the list.
    for (const Data_Folder& item : items) {
        if (writable(item))
            out += FolderSettingsDocument::updatedEntry(item, item.notebookguid(), status);
    }
    out += FolderSettingsDocument::tail();
    return out;
}

// Copies the parsed document's settings into the matching local folders. Having no document or no
// store counts as success; false means that at least one save was refused, though the remaining
// folders were still tried.
bool Sync::overwriteFolderSettings()
{
    if (!confignoteParser || !syncStore_)
        return true;
    const QList<Data_Folder>& items = confignoteParser->folderItemList;
    QList<Data_Folder> folders = syncStore_->getFolderListForSync();
    bool saved = true;
    for (qsizetype i = folders.size() - 1; i >= 0; --i) {
        Data_Folder& folder = folders[i];
        if (folder.type() < 0)
            continue;
        const std::optional<Data_SyncFolder> row =
            syncStore_->getNotDeletedFolderFromSyncDBByLocalFolderIdx(folder.idx(), syncuserinfo);
        // Unsent local changes win; a row without a server id matches nothing.
        if (!row || (row->beLUpdated() & (SyncBits::Created | SyncBits::Changed)) || row->servfolderid().isEmpty())
            continue;
        const qsizetype at = findItem(items, row->servfolderid());
        if (at < 0)
            continue;
        // This alters only the copy in folders; the store sees the new settings through the update
        // that follows.
        applySettings(folder, items[at]);
        if (!syncStore_->updateFolderWithFolderDataForSync(folder))
            saved = false;
    }
    return saved;
}
