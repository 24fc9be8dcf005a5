// Split repeating to-dos: the roll-forward turns a past occurrence into a note
// of its own on every device, so the copy one device already sent is found by
// its title and due date and linked, instead of going up a second time.
#include "evernote/engine/EvernoteSync.h"

#include "evernote/engine/NotebookNames.h"

#include "store/DBAccess.h"
#include "store/SyncBits.h"
#include "toolkit/text/FunctionText.h"

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

bool sameDate(std::optional<double> a, std::optional<double> b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}
} // namespace

std::optional<double> EvernoteSync::getDueDateInNote(const edam::Note& fullNote) const
{
    const MarkupReadResult read = text_->getPlainTextFromHTMLforEvernote(qs(fullNote.content));
    if (!read.ok || !read.noteInfo || read.noteInfo->repeatmode() != 1)
        return std::nullopt;
    return read.noteInfo->duedate();
}

bool EvernoteSync::checkRepeatedNote(const std::string& guid, const Data_Note& local)
{
    const std::optional<edam::Note> note = getNoteWithSNoteGuid(guid, true, false, false, false);
    if (!note)
        return false;
    const MarkupReadResult read = text_->getPlainTextFromHTMLforEvernote(qs(note->content));
    if (!read.ok || !read.noteInfo || read.noteInfo->repeatmode() == 0)
        return false;
    return sameDate(read.noteInfo->duedate(), local.duedate());
}

std::optional<Data_SyncNote> EvernoteSync::findDivideCreatedLocalNote()
{
    for (const Data_SyncNote& row : gDBAccess->getNoteListSyncDB(syncuserinfo))
        if ((row.beLUpdated() & SyncBits::RollCopy) && !(row.beLUpdated() & SyncBits::Deleted))
            return row;
    return std::nullopt;
}

bool EvernoteSync::isDivideCreatedLocalNoteCompare(const Data_SyncNote& row, std::optional<double> dueDate,
                                                   const QString& title)
{
    const std::optional<Data_Note> local = gDBAccess->getNoteWithIdx(row.localnoteid());
    if (!local || local->title().compare(title, Qt::CaseInsensitive) != 0)
        return false;
    return !local->duedate() || sameDate(local->duedate(), dueDate);
}

void EvernoteSync::divideCreatedProcessForServer(const edam::Note& fullNote, Data_SyncNote& row,
                                                 const Data_SyncFolder& folderRow)
{
    row.setServnoteid(qs(fullNote.guid));
    const SyncNewer newer = compareNoteTime(row, fullNote.updated);
    if (newer == SyncNewer::Local) {
        // The local copy goes up as an update of the service's.
        row.setBeLUpdated(SyncBits::Changed);
        checkRecords(row.updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::NoteNotChanged);
    } else if (newer == SyncNewer::Server) {
        updateLocalNote(row, fullNote, folderRow);
    }
}

bool EvernoteSync::divideCreatedProcessForLocal(const Data_SyncFolder& folderRow, Data_SyncNote& row)
{
    auto client = noteStore();
    if (!client)
        return false;
    std::vector<edam::Notebook> notebooks;
    for (;;) {
        auto listed = client->listNotebooks();
        if (listed.ok()) {
            notebooks = std::move(listed.value);
            break;
        }
        if (listed.error.isRateLimit() && delayRateLimited(*listed.error.rateLimitDuration, "divideCreatedProcessForLocal"))
            continue;
        return false;
    }
    const std::optional<Data_Note> local = isSameSyncNoteDb(row);
    if (!local)
        return false;
    const bool answer = false;
    for (const edam::Notebook& b : notebooks) {
        if (qs(b.guid).compare(folderRow.servfolderid(), Qt::CaseInsensitive) != 0 ||
            !NotebookNames::isSyncedNotebook(qs(b.name)))
            continue;
        const auto notes = findNotesByServerNotebookGuid(b.guid);
        if (!notes)
            continue;
        for (const edam::NoteMetadata& m : *notes) {
            if (checkAbort())
                return answer;
            if (qs(m.title).compare(local->title(), Qt::CaseInsensitive) != 0 || !checkRepeatedNote(m.guid, *local))
                continue;
            // The first match is the copy: linked once, never twice.
            const SyncNewer newer = compareNoteTime(row, m.updated);
            if (newer == SyncNewer::Local) {
                row.setServnoteid(qs(m.guid));
                row.setBeLUpdated(SyncBits::Changed);
                checkRecords(row.updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::FolderNotChanged);
            } else if (newer == SyncNewer::Server) {
                // The service's copy replaces the local one: fetched first,
                // pictures and all, so a failed fetch keeps the to-do. The
                // to-do goes in the new note's own store change: a download
                // that stores nothing leaves it as it was.
                const std::optional<edam::Note> full = getNoteWithSNoteGuid(m.guid, true, false, false, false);
                if (!full)
                    return true;
                const auto replaceTodo = [&] {
                    if (!(row.beLUpdated() & SyncBits::Deleted) && !gDBAccess->deleteNoteByDataForSync(&*local))
                        return false;
                    return records().deleteSyncNoteDB(row);
                };
                createLocalNote(folderRow, *full, replaceTodo);
            }
            return true;
        }
    }
    return answer;
}
