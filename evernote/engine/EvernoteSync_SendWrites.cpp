// The service writes of the local-to-server passes: tags, notebooks and note
// deletions and restores, each with its error entries. A rate limit waits and
// runs the same write again; a failed write leaves its row's bits, so the
// change is tried again at the next run.
#include "evernote/engine/EvernoteSync.h"

#include "evernote/engine/NotebookNames.h"
#include "evernote/client/ServiceLimits.h"

#include "platform/core/Clock.h"
#include "store/ports/NoteServiceStore.h"
#include "store/SyncBits.h"
#include "toolkit/text/FunctionText.h"

namespace {

// Sends one pending row at a time to the note service and settles it in the local store by the
// answer. The tag and notebook writes build a service object from local data, send it through
// writeCall, then clear the row's bits or remove the row. A refusal by the service can become an
// entry in syncErrors through fileWriteError, while other failures go to writeFailed, which sets
// flags for the whole run. Tag, notebook and note-deletion writes pass the update number they get
// to sendChangesUpdateCountProcess. A notebook the service will not remove takes a second path,
// keepRefusedNotebook, which renames it instead.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Runs call until it answers something other than the rate limit; a stop
// during the wait answers the rate-limit error itself.
template <typename T, typename Call>
ServiceResult<T> writeCall(EvernoteSync& engine, const char* operation, Call&& call)
{
    // Each turn runs call afresh, so whatever its lambda captures by reference must stay alive and
    // unchanged until the loop ends. The wait length is dereferenced directly: an error that
    // reports isRateLimit must carry a rateLimitDuration.
    for (;;) {
        ServiceResult<T> r = call();
        if (r.ok() || !r.error.isRateLimit() || !engine.delayRateLimited(*r.error.rateLimitDuration, operation))
            return r;
    }
}

} // namespace

// Takes the errors that are neither a user error nor a not-found answer. It files no entry of its
// own and leaves the row alone; callers return their failure value right after it.
void EvernoteSync::writeFailed(const ServiceError& error)
{
    if (error.isRateLimit() || error.aborted)
        return;   // the run is stopping
    // Any other failure must not end the run as a success. An answer that
    // was not the service's message is no lost connection: said as it was.
    serverFailed = true;
    // Here noAnswer without unreachable means something did reply, but not with a service message,
    // so it is reported apart from the plain exception case.
    if (error.noAnswer() && !error.unreachable())
        answeredWithoutMessage(error);
    else
        isExceptionError = true;
}

// Each error gets a list of its own, so syncErrors grows by exactly one per call.
// keepRefusedNotebook relies on that when it compares the size before and after a rename. A
// negative folderIdx leaves the list's idx as constructed; 0 is stored like other indexes.
void EvernoteSync::fileWriteError(int category, int code, const QString& detail, const QString& title, int folderIdx)
{
    auto list = std::make_shared<EvernoteErrorList>();
    if (folderIdx >= 0)
        list->idx = folderIdx;
    list->addError(category, code, detail, title);
    syncErrors.append(list);
}

// Tells whether this device's write was the only change on the account since the last one counted.
// With a stored count of 41, an answer of 42 moves the count to 42; an answer of 44 leaves it at
// 41 and asks for a restart, because 42 and 43 were made elsewhere.
void EvernoteSync::sendChangesUpdateCountProcess(int updateSequenceNum)
{
    // Once a restart is due the count stays frozen. Moving it on would step over the changes from
    // elsewhere that the next incremental pass still has to fetch.
    if (bRestartIncremetalSync)
        return;
    if (updateSequenceNum == syncuserinfo.lastupdatecount() + 1)
        syncuserinfo.setLastupdatecount(updateSequenceNum);
    else
        bRestartIncremetalSync = true;   // changes from elsewhere came in between
}

// ---- Tags ------------------------------------------------------------------------

bool EvernoteSync::createServerTag(Data_SyncTag& row)
{
    auto client = noteStore();
    if (!client)
        return false;
    // The name is cleaned first and fitted to the service limit last, so the limit applies to the
    // text that is really sent. The same string goes into an error entry.
    const QString name = ServiceLimits::tagName(text_->cleanControlString(text_->cleanupString(row.name())));
    edam::Tag tag;
    tag.__set_name(name.toStdString());
    const auto r = writeCall<edam::Tag>(*this, "createServerTag", [&] { return client->createTag(tag); });
    if (r.ok()) {
        // An answer without an update number leaves the row and its bits untouched, yet still
        // counts as success for the caller.
        if (r.value.__isset.updateSequenceNum) {
            row.setLocalupdate(0);
            row.setServupdate(0);
            row.setServtagid(qs(r.value.guid));
            row.setBeLUpdated(0);
            row.setBeSUpdated(0);
            checkRecords(row.updateToDB(SyncSite::NoteService), SyncErrorCategory::TagNotChanged);
            sendChangesUpdateCountProcess(r.value.updateSequenceNum);
        }
        return true;
    }
    // A user error keeps the service's own code and parameter. A not-found answer is filed under a
    // fixed number with its description instead; the other writes here follow the same split with
    // numbers of their own.
    if (r.error.kind == ServiceError::Kind::User)
        fileWriteError(SyncErrorCategory::TagNotCreated, r.error.errorCode, r.error.parameter, name);
    else if (r.error.kind == ServiceError::Kind::NotFound)
        fileWriteError(SyncErrorCategory::TagNotCreated, 100, r.error.describe(), name);
    else
        writeFailed(r.error);
    return false;
}

// Renames the tag on the service. A caller that already holds the service's tag passes it as given
// and saves a lookup; with null it is fetched by the row's guid. The local name is then laid over
// that tag, so its other fields go back as they came.
bool EvernoteSync::updateServerTag(Data_SyncTag& row, const edam::Tag* given)
{
    auto client = noteStore();
    if (!client)
        return false;
    const QString name = ServiceLimits::tagName(text_->cleanControlString(text_->cleanupString(row.name())));
    // When the lookup finds no tag, nothing is sent and the answer is true, with the row's bits
    // still set.
    std::optional<edam::Tag> tag = given ? std::optional<edam::Tag>(*given) : getTag(row.servtagid());
    if (!tag)
        return true;
    tag->__set_name(name.toStdString());
    const auto r = writeCall<int>(*this, "updateServerTag", [&] { return client->updateTag(*tag); });
    if (!r.ok()) {
        if (r.error.kind == ServiceError::Kind::User)
            fileWriteError(SyncErrorCategory::TagNotChanged, r.error.errorCode, r.error.parameter, name);
        else if (r.error.kind == ServiceError::Kind::NotFound)
            fileWriteError(SyncErrorCategory::TagNotChanged, 101, r.error.describe(), name);
        else
            writeFailed(r.error);
        return false;
    }
    sendChangesUpdateCountProcess(r.value);
    // The row takes the cleaned and limited name, not the one it held before, so that it matches
    // what the service now stores.
    row.setName(name);
    row.setLocalupdate(0);
    row.setServupdate(0);
    row.setServtagid(qs(tag->guid));
    row.setBeLUpdated(0);
    row.setBeSUpdated(0);
    checkRecords(row.updateToDB(SyncSite::NoteService), SyncErrorCategory::TagNotChanged);
    return true;
}

// Expunges the tag and then drops its row. A false answer does not mean that the row is still
// there: a refused or not-found tag whose row carries the Deleted bit loses its row as well.
bool EvernoteSync::deleteServerTag(Data_SyncTag& row)
{
    if (row.servtagid().isEmpty())
        return row.deleteDB(SyncSite::NoteService);   // never reached the service
    auto client = noteStore();
    if (!client)
        return false;
    const std::string guid = row.servtagid().toStdString();
    const auto r = writeCall<int>(*this, "deleteServerTag", [&] { return client->expungeTag(guid); });
    if (!r.ok()) {
        if (r.error.kind == ServiceError::Kind::User) {
            fileWriteError(SyncErrorCategory::TagNotDeleted, r.error.errorCode, r.error.parameter, row.name());
            // Only the service's own applications may remove a tag, so the
            // service keeps it. The deletion here stands, and is neither sent
            // nor reported again.
            if (r.error.errorCode == ServiceErrorCode::PermissionDenied && (row.beLUpdated() & SyncBits::Deleted))
                checkRecords(row.deleteDB(SyncSite::NoteService), SyncErrorCategory::TagNotDeleted);
        } else if (r.error.kind == ServiceError::Kind::NotFound) {
            // The tag is already gone from the service, so a row that was waiting to delete it has
            // nothing left to send. A row without the Deleted bit stays.
            fileWriteError(SyncErrorCategory::TagNotDeleted, 102, r.error.describe(), row.name());
            if (row.beLUpdated() & SyncBits::Deleted)
                checkRecords(row.deleteDB(SyncSite::NoteService), SyncErrorCategory::TagNotDeleted);
        } else {
            writeFailed(r.error);
        }
        return false;
    }
    sendChangesUpdateCountProcess(r.value);
    checkRecords(row.deleteDB(SyncSite::NoteService), SyncErrorCategory::TagNotDeleted);
    return true;
}

// ---- Notes -------------------------------------------------------------------------

std::optional<edam::Note> EvernoteSync::createServerNote(Data_SyncNote& row, bool sendChanges)
{
    // A row whose local note no longer exists is not uploaded. That gives the same empty result as
    // a missing transfer object, so the caller cannot tell the two apart.
    EvernoteNoteTransfer* t = transfer();
    if (!t || !store_.getNoteWithIdx(row.localnoteid()))
        return std::nullopt;
    return t->uploadNote(row, row.servparentfid(), sendChanges);
}

// Sends the local note over the service's version. A local note that has gone counts as done,
// since there is nothing to send; a missing transfer object is a failure.
bool EvernoteSync::updateServerNote(Data_SyncNote& row, const edam::Note& serviceNote, bool sendChanges)
{
    const std::optional<Data_Note> local = store_.getNoteWithIdx(row.localnoteid());
    if (!local)
        return true;
    EvernoteNoteTransfer* t = transfer();
    if (!t)
        return false;
    // The upload gets its own copy, so the caller's serviceNote stays as it was fetched.
    edam::Note sending = serviceNote;
    return t->upload2Note(row, *local, sending, sendChanges).has_value();
}

// Brings a note back from the service's trash into the notebook named in the row. The note passed
// in is not read: a fresh one is fetched by guid, and its notebook, active flag and deletion time
// are changed before it goes back as an update.
std::optional<edam::Note> EvernoteSync::restoreServerNote(Data_SyncNote& row, const edam::Note&)
{
    auto client = noteStore();
    if (!client)
        return std::nullopt;
    std::optional<edam::Note> full = getNoteWithSNoteGuid(row.servnoteid().toStdString(), true, true, false, false);
    if (!full)
        return std::nullopt;
    full->__set_notebookGuid(row.servparentfid().toStdString());
    full->__set_active(true);
    // An active note carries no deletion time: the service refuses one.
    full->deleted = 0;
    // Thrift writes an optional field only while its isset flag is on, so a zero value alone would
    // still be sent. Clearing the flag is what leaves the field out of the message.
    full->__isset.deleted = false;
    const auto r = writeCall<edam::Note>(*this, "restoreServerNote", [&] { return client->updateNote(*full); });
    if (!r.ok()) {
        // The local note is looked up only to name it in the error entry; without one the title is
        // empty.
        const std::optional<Data_Note> local = store_.getNoteWithIdx(row.localnoteid());
        const QString title = local ? local->title() : QString();
        if (r.error.kind == ServiceError::Kind::User)
            fileWriteError(SyncErrorCategory::NoteNotChanged, r.error.errorCode, r.error.parameter, title);
        else if (r.error.kind == ServiceError::Kind::NotFound)
            fileWriteError(SyncErrorCategory::NoteNotChanged, SyncErrorCategory::NoteNotChanged, r.error.describe(),
                           title);
        else
            writeFailed(r.error);
        return std::nullopt;
    }
    row.setServupdate(serverSecondsFromMillis(r.value.updated));
    row.setServnoteid(qs(r.value.guid));
    row.setServparentfid(qs(r.value.notebookGuid));
    // The local change stays pending until the update that follows has
    // sent it: a failed update is tried again at the next run.
    row.setBeSUpdated(0);
    checkRecords(row.updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::NoteNotChanged);
    return r.value;
}

// Moves the note to the service's trash. With link set, the local row is kept after a successful
// deletion; otherwise it is removed. A row with no service id has nothing to delete there and
// answers true without being touched.
bool EvernoteSync::deleteServerNote(Data_SyncNote& row, bool link)
{
    if (row.servnoteid().isEmpty())
        return true;
    auto client = noteStore();
    if (!client)
        return false;
    const std::string guid = row.servnoteid().toStdString();
    const auto r = writeCall<int>(*this, "deleteServerNote", [&] { return client->deleteNote(guid); });
    if (!r.ok()) {
        const ServiceError& e = r.error;
        if (e.kind == ServiceError::Kind::User) {
            // A refused permission is filed with an empty title. A data conflict drops the row
            // without an entry, unless link asks for the row to be kept.
            if (e.errorCode == 3)   // PERMISSION_DENIED
                fileWriteError(SyncErrorCategory::NoteNotDeleted, e.errorCode, e.parameter, QString());
            else if (e.errorCode == ServiceErrorCode::DataConflict && !link)
                checkRecords(records().deleteSyncNoteDB(row), SyncErrorCategory::NoteNotDeleted);
        } else if (e.kind == ServiceError::Kind::NotFound) {
            fileWriteError(SyncErrorCategory::NoteNotDeleted, 105, e.describe(), QString());
            if (row.beLUpdated() & SyncBits::Deleted)
                checkRecords(records().deleteSyncNoteDB(row), SyncErrorCategory::NoteNotDeleted);
        } else {
            writeFailed(e);
        }
        return false;
    }
    sendChangesUpdateCountProcess(r.value);
    if (!link)
        checkRecords(records().deleteSyncNoteDB(row), SyncErrorCategory::NoteNotDeleted);
    return true;
}

// ---- Notebooks -------------------------------------------------------------------------

bool EvernoteSync::createServerFolder(Data_SyncFolder& row, bool root, bool* linked)
{
    // The flag is reset before the first return, so it is true only when the row was joined to an
    // existing notebook. That case still returns false, so a caller must read linked to tell it
    // from a failure.
    if (linked)
        *linked = false;
    auto client = noteStore();
    if (!client)
        return false;
    // A localfolderid of 0 stands for notes outside folders and never has a folder object. Only
    // root may go on without one; for other rows a missing folder means there is nothing to
    // create.
    NoteServiceStore::FolderRef folder = row.localfolderid() > 0 ? store_.getFolderWithIdx(row.localfolderid()) : nullptr;
    if (!folder && !root)
        return true;
    const QString title = folder ? text_->cleanupString(folder->title()) : QString();
    // The root notebook has a fixed name, while a folder's title gets the sync mark. The limit is
    // applied after that, so the mark counts towards the allowed length.
    const QString name = ServiceLimits::notebookName(
        text_->cleanControlString(root ? NotebookNames::noFolderName() : NotebookNames::syncedName(title)));
    edam::Notebook notebook;
    notebook.__set_name(name.toStdString());
    const auto r = writeCall<edam::Notebook>(*this, "createServerFolder", [&] { return client->createNotebook(notebook); });
    if (r.ok()) {
        if (r.value.__isset.updateSequenceNum) {
            row.setLocalupdate(folder ? folder->regdate().value_or(0) : 0);
            row.setServupdate(serverSecondsFromMillis(r.value.serviceUpdated));
            row.setServfolderid(qs(r.value.guid));
            row.setBeLUpdated(0);
            row.setBeSUpdated(0);
            // The new guid is stored before the count moves on and the configuration note is
            // updated, as both steps follow from a notebook this row now owns.
            checkRecords(row.updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::FolderNotChanged);
            sendChangesUpdateCountProcess(r.value.updateSequenceNum);
            updateServerConfigFolderNote(row, 1);
        }
        return true;
    }
    const ServiceError& e = r.error;
    const int folderIdx = folder ? folder->idx() : 0;
    if (e.kind == ServiceError::Kind::User && e.errorCode == ServiceErrorCode::DataConflict) {
        // The service holds the name already: link the folder to it.
        std::optional<edam::Notebook> existing;
        if (root) {
            auto all = client->listNotebooks();
            // Case is ignored, so a notebook whose name differs only in capitals is still found as
            // the holder of the name.
            if (all.ok())
                for (const edam::Notebook& b : all.value)
                    if (qs(b.name).compare(NotebookNames::noFolderName(), Qt::CaseInsensitive) == 0) {
                        existing = b;
                        break;
                    }
        } else {
            existing = findNotebookByName(title);
        }
        if (existing) {
            row.setServfolderid(qs(existing->guid));
            row.setServupdate(serverSecondsFromMillis(existing->serviceUpdated));
            row.setBeLUpdated(0);
            checkRecords(row.updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::FolderNotChanged);
            // Another row may hold a pending deletion for this same guid. If it stayed, its later
            // expunge would remove the notebook that has just been linked.
            for (Data_SyncFolder& other : store_.getFolderListByServerFolderIdx(row.servfolderid(), syncuserinfo))
                if (other.beLUpdated() & SyncBits::Deleted)
                    checkRecords(other.deleteDB(syncuserinfo.syncsite()), SyncErrorCategory::FolderNotDeleted);
            if (linked)
                *linked = true;
        }
        return false;
    }
    if (e.kind == ServiceError::Kind::User)
        fileWriteError(SyncErrorCategory::FolderNotCreated, e.errorCode, e.parameter, title, folderIdx);
    else if (e.kind == ServiceError::Kind::NotFound)
        fileWriteError(SyncErrorCategory::FolderNotCreated, 106, e.describe(), title, folderIdx);
    else
        writeFailed(e);
    return false;
}

// Renames the notebook to one of three forms: deleted, synced or sync-off, with deleted taking
// precedence over dosync. The notebook comes by value, so the caller's object keeps its old name.
// On success the row's bits are cleared, in the deleted form too; removing the row is left to the
// caller.
bool EvernoteSync::updateServerFolder(Data_SyncFolder& row, edam::Notebook notebook, bool dosync, bool deleted)
{
    auto client = noteStore();
    if (!client)
        return false;
    NoteServiceStore::FolderRef folder = row.localfolderid() > 0 ? store_.getFolderWithIdx(row.localfolderid()) : nullptr;
    // Without a local folder the title is worked out from the notebook's own name.
    const QString title = text_->cleanupString(
        folder ? folder->title() : NotebookNames::folderTitleFromNotebookName(qs(notebook.name)));
    QString name;
    if (deleted) {
        QString base = qs(notebook.name);
        // Both marks are tested in turn, the second on what the first left, so the deleted form is
        // built on the bare title and not on a marked one.
        if (NotebookNames::checkSyncPrefix(base))
            base = NotebookNames::stripMark(base, NotebookNames::kSyncedPattern);
        if (NotebookNames::checkNoSyncPrefix(base))
            base = NotebookNames::stripMark(base, NotebookNames::kSyncOffPattern);
        name = NotebookNames::deletedName(text_->cleanupString(base));
    } else if (dosync) {
        name = row.localfolderid() == 0 ? NotebookNames::noFolderName() : NotebookNames::syncedName(title);
    } else {
        name = NotebookNames::syncOffName(title);
    }
    name = ServiceLimits::notebookName(text_->cleanControlString(name));
    // One clock reading serves both sides: the service gets milliseconds and the row gets seconds.
    // A reading of 1000.5 is sent as 1000500 and stored from 1000.5, so both name the same moment.
    const double now = Clock::now();
    notebook.__set_name(name.toStdString());
    notebook.__set_serviceUpdated(int64_t(now * 1000));
    const auto r = writeCall<int>(*this, "updateServerFolder", [&] { return client->updateNotebook(notebook); });
    if (!r.ok()) {
        const int folderIdx = folder ? folder->idx() : 0;
        if (r.error.kind == ServiceError::Kind::User)
            fileWriteError(SyncErrorCategory::FolderNotChanged, r.error.errorCode, r.error.parameter, title, folderIdx);
        else if (r.error.kind == ServiceError::Kind::NotFound)
            fileWriteError(SyncErrorCategory::FolderNotChanged, 107, r.error.describe(), title, folderIdx);
        else
            writeFailed(r.error);
        return false;
    }
    sendChangesUpdateCountProcess(r.value);
    row.setTitle(name);
    row.setLocalupdate(folder ? folder->regdate().value_or(0) : 0);
    row.setServupdate(now);
    row.setServfolderid(qs(notebook.guid));
    row.setBeLUpdated(0);
    row.setBeSUpdated(0);
    checkRecords(row.updateToDB(syncuserinfo.syncsite()), SyncErrorCategory::FolderNotChanged);
    updateServerConfigFolderNote(row, 2);
    return true;
}

// Expunges the notebook for good. With deleteSync false the row survives a successful call, for a
// caller that still needs it.
bool EvernoteSync::deleteServerFolder(Data_SyncFolder& row, bool deleteSync)
{
    auto client = noteStore();
    if (!client)
        return false;
    const std::string guid = row.servfolderid().toStdString();
    const auto r = writeCall<int>(*this, "deleteServerFolder", [&] { return client->expungeNotebook(guid); });
    if (!r.ok()) {
        const ServiceError& e = r.error;
        if (e.kind == ServiceError::Kind::User && e.errorCode == ServiceErrorCode::PermissionDenied &&
            (row.beLUpdated() & SyncBits::Deleted))
            return keepRefusedNotebook(row, e);
        if (e.kind == ServiceError::Kind::User || e.kind == ServiceError::Kind::NotFound) {
            // The user already deleted this folder here, so the row goes without an entry, whether
            // the service refused or no longer has the notebook. Only a row without the Deleted
            // bit gets an error entry.
            if (row.beLUpdated() & SyncBits::Deleted)
                checkRecords(records().deleteSyncFolderDB(row), SyncErrorCategory::FolderNotDeleted);
            else if (e.kind == ServiceError::Kind::User)
                fileWriteError(SyncErrorCategory::FolderNotDeleted, e.errorCode, e.parameter, QString());
            else
                fileWriteError(SyncErrorCategory::FolderNotDeleted, 108, e.describe(), QString());
        } else {
            writeFailed(e);
        }
        return false;
    }
    sendChangesUpdateCountProcess(r.value);
    updateServerConfigFolderNote(row, 4);
    if (deleteSync)
        checkRecords(records().deleteSyncFolderDB(row), SyncErrorCategory::FolderNotDeleted);
    return true;
}

// Every path answers false, as the notebook was not expunged. What differs is the row: an early
// return keeps it and its Deleted bit for another try, while reaching the end removes it.
bool EvernoteSync::keepRefusedNotebook(Data_SyncFolder& row, const ServiceError& refusal)
{
    // Only the service's own applications may remove a notebook. The folder's
    // deletion stands here; on the service its notebook loses its mark (its
    // name becomes the folder's title), which other devices take as the
    // folder gone, as after an expunge; its notes stay in the trash there.
    // When that name is taken, it takes the deleted form instead. The user is
    // told once.
    ServiceError lookupError;
    std::optional<edam::Notebook> notebook = getNotebookByGuid(row.servfolderid(), &lookupError);
    // A not-found answer passes through: the notebook is already gone, so no rename is needed and
    // only the entry and the row removal remain.
    if (!notebook && lookupError.kind != ServiceError::Kind::NotFound) {
        writeFailed(lookupError);
        return false;   // not known whether it is there: tried again next run
    }
    QString title;
    if (notebook) {
        title = text_->cleanupString(NotebookNames::folderTitleFromNotebookName(qs(notebook->name)));
        auto client = noteStore();
        if (!client)
            return false;
        // The new name goes into a copy, because the fallback below needs the notebook with its
        // original marked name.
        edam::Notebook unmarked = *notebook;
        unmarked.__set_name(ServiceLimits::notebookName(text_->cleanControlString(title)).toStdString());
        unmarked.__set_serviceUpdated(int64_t(Clock::now() * 1000));
        const auto r = writeCall<int>(*this, "deleteServerFolder", [&] { return client->updateNotebook(unmarked); });
        if (r.ok()) {
            sendChangesUpdateCountProcess(r.value);
        } else if (r.error.kind == ServiceError::Kind::User) {
            // The size shows why the fallback rename failed. If it goes from 2 to 3, the service
            // answered with a refusal and the folder's deletion is finished here anyway; if it
            // stays at 2, no such answer came and the row must be kept.
            const qsizetype filed = syncErrors.size();
            if (!updateServerFolder(row, *notebook, false, true) && syncErrors.size() == filed)
                return false;   // the rename did not get through (the network): tried again next run
        } else if (r.error.kind != ServiceError::Kind::NotFound) {
            writeFailed(r.error);
            return false;   // tried again next run
        }
    }
    fileWriteError(SyncErrorCategory::FolderNotDeleted, refusal.errorCode, refusal.parameter, title);
    // This comes after the fallback rename, which writes the row back with cleared bits when it
    // succeeds. In the other order that write would come after the removal.
    checkRecords(records().deleteSyncFolderDB(row), SyncErrorCategory::FolderNotDeleted);
    return false;
}
