// The whole-folder merge: all notes of a folder and all notes of its notebook
// brought into line at once, when a folder starts to be synced (a notebook of
// the synced form arrives or comes back, or the user switched a folder's sync
// on).
#include "evernote/engine/EvernoteSync.h"

#include "evernote/engine/NotebookNames.h"

#include "store/ports/NoteServiceStore.h"
#include "store/SyncBits.h"

#include <QHash>
#include <QSet>

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
bool inTrash(const edam::Note& n) { return n.__isset.deleted && n.deleted != 0 && !n.active; }

// The chunk's note guids (not the settings note), in lower case.
QSet<QString> chunkGuids(const std::vector<edam::Note>* chunkNotes)
{
    QSet<QString> guids;
    if (chunkNotes)
        for (const edam::Note& k : *chunkNotes)
            if (!NotebookNames::isSettingsNote(qs(k.title)))
                guids.insert(qs(k.guid).toLower());
    return guids;
}

} // namespace

bool EvernoteSync::compareChunkAndServFolder(const edam::Notebook& notebook)
{
    if (chunkDic.empty())
        return false;
    const std::optional<Data_SyncFolder> folder = checkExistClientFolder(qs(notebook.guid));
    if (!folder)
        return true;
    bool failed = false;
    const auto serverNotes = findNotesByServerNotebookGuid(notebook.guid, &failed);
    // A listing that could not be read would make every local note look
    // missing on the service.
    if (failed)
        return true;
    const std::vector<edam::Note>* chunkNotes = chunkDic.notes ? &*chunkDic.notes : nullptr;
    folderFullSync(serverNotes.value_or(std::vector<edam::NoteMetadata>{}),
                   store_.getNoteListSyncDBByFolderIdx(folder->localfolderid(), syncuserinfo), chunkNotes, *folder);
    return true;
}

void EvernoteSync::folderFullSync(const std::vector<edam::NoteMetadata>& serverNotes,
                                  const QList<Data_SyncNote>& clientRows, const std::vector<edam::Note>* chunkNotes,
                                  const Data_SyncFolder& folderRow)
{
    const QSet<QString> inChunk = chunkGuids(chunkNotes);
    // The server notes by guid, in lower case.
    QHash<QString, const edam::NoteMetadata*> listedBy;
    for (const edam::NoteMetadata& e : serverNotes)
        if (!NotebookNames::isSettingsNote(qs(e.title)))
            listedBy.insert(qs(e.guid).toLower(), &e);
    // The rows' links to this notebook, in lower case.
    QSet<QString> linkedHere;
    for (const Data_SyncNote& row : clientRows)
        if (row.servparentfid().compare(folderRow.servfolderid(), Qt::CaseInsensitive) == 0)
            linkedHere.insert(row.servnoteid().toLower());

    // Pass 1: the folder's rows.
    for (Data_SyncNote row : clientRows) {
        if (checkAbort())
            return;
        if (row.beLUpdated() & SyncBits::Deleted) {
            checkRecords(records().deleteSyncNoteDB(row), SyncErrorCategory::NoteNotDeleted);
            continue;
        }
        const edam::NoteMetadata* listed =
            row.servnoteid().isEmpty() ? nullptr : listedBy.value(row.servnoteid().toLower(), nullptr);
        if (listed) {
            if (inChunk.contains(qs(listed->guid).toLower()))
                continue;   // the note-by-note pass has it
            const SyncNewer newer = compareNoteTime(row, listed->updated);
            if (newer == SyncNewer::Local) {
                if (auto full = getNoteWithSNoteGuid(listed->guid, true, true, false, false))
                    updateServerNote(row, *full, false);
            } else if (newer == SyncNewer::Server && isSameSyncNoteDb(row)) {
                if (auto full = getNoteWithSNoteGuid(listed->guid, true, true, false, false))
                    updateLocalNote(row, *full, folderRow);
            }
            continue;
        }
        if (!row.servnoteid().isEmpty()) {
            // Not listed is not gone: the note may be in the trash or the
            // listing may have missed it. Only a note the service does not
            // have is created again.
            bool notFound = false;
            const auto service =
                getNoteWithSNoteGuid(row.servnoteid().toStdString(), false, false, false, false, &notFound);
            if (service) {
                if (!inTrash(*service))
                    continue;   // held in another notebook: its own pass moves it
                const int bits = row.beLUpdated();
                if (bits == 0) {
                    deleteLocalCopy(row);
                } else {
                    const SyncNewer newer = compareNoteTime(row, *service);
                    if (newer == SyncNewer::Server) {
                        deleteLocalCopy(row);
                    } else if (newer == SyncNewer::Local) {
                        row.setServparentfid(folderRow.servfolderid());
                        if (auto restored = restoreServerNote(row, *service))
                            updateServerNote(row, *restored, false);
                    }
                }
                continue;
            }
            if (!notFound)
                continue;   // could not ask: tried again next time
        }
        row.setServparentfid(folderRow.servfolderid());
        createServerNote(row, false);
    }

    // Pass 2: the notebook's notes this folder does not have.
    for (const edam::NoteMetadata& e : serverNotes) {
        if (checkAbort())
            return;
        const QString guid = qs(e.guid).toLower();
        if (NotebookNames::isSettingsNote(qs(e.title)) || inChunk.contains(guid))
            continue;
        bool known = linkedHere.contains(guid);
        // A row of this account anywhere (the note moved here from another
        // folder of ours) is the note pass's, never a second copy.
        known = known || store_.getNoteFromSyncDBByServerNoteIdx(qs(e.guid), syncuserinfo).has_value();
        if (known)
            continue;
        // A copy an unanswered create of this device left is linked (or, a
        // second copy of a note linked already, passed over), as in the note
        // pass: never brought down as a note of its own.
        if (auto full = getNoteWithSNoteGuid(e.guid, true, true, false, false))
            if (!linkUnansweredCreate(folderRow, *full))
                createLocalNote(folderRow, *full);
    }
}
