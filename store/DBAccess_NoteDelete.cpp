// Deleting notes. The row goes first, together with everything in the
// database that hangs on it; the files and the alarm follow only once that
// is committed, so a failed or interrupted delete never leaves a surviving
// note without its pictures.

#include "store/DBAccess.h"

#include "platform/core/Clock.h"
#include "platform/calendarstore/EventStore.h"
#include "platform/core/NotificationCenter.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/notifications/NotificationScheduler.h"
#include "store/DBStatement.h"
#include "store/StoreChange.h"
#include "toolkit/Function.h"
#include "toolkit/alarms/CancelNoteAlarm.h"

#include <sqlite3.h>


namespace {

const QString kReloadRecent = QStringLiteral("RELOAD_RECENTLIST_EVENT");

bool isDeviceItem(const Data_Note& note)
{
    return note.notetype() == 2 || note.notetype() == 7;
}

void postReloadRecent()
{
    NotificationCenter::defaultCenter().postNotification(kReloadRecent);
}

} // namespace

void DBAccess::setNoteAlarmCanceller(std::function<void(int)> canceller)
{
    QMutexLocker lock(&mutex_);
    noteAlarmCanceller_ = std::move(canceller);
}

void DBAccess::setDeviceItemRemover(std::function<bool(const Data_Note&)> remover)
{
    QMutexLocker lock(&mutex_);
    deviceItemRemover_ = std::move(remover);
}

bool DBAccess::deleteStoredNoteRow(int idx, bool withSyncRows, QStringList* files)
{
    const std::optional<Data_Note> note = getNoteWithIdx(idx);
    if (note && note->html() != 0)
        *files = attachmentFilesOfNote(idx, true);
    {
        DBStatement del(db_, QStringLiteral("DELETE FROM note WHERE idx=?"));
        del.bindInt(1, idx);
        if (!del.run())
            return false;
    }
    if (note) {
        if (note->folderidx() > 0) {
            const int count = noteCountOfFolder(note->folderidx());
            if (count < 0 || !writeFolderItemCount(note->folderidx(), count))
                return false;
        }
        if (!deleteTagsByFolderIdx(note->folderidx(), note->tags()))
            return false;
    }
    if (!removeRecentNoteNoEvent(idx))
        return false;
    if (!withSyncRows)
        return true;

    // Rows the server knows stay, marked deleted for the next sync. A row
    // still waiting for its first upload stays too until the next run, marked
    // deleted with the time of the delete as its local time and the note's
    // creation time in place of a server time (it has no server copy): a
    // create whose answer was lost may have left a copy there, which that run
    // knows by its upload mark (idx and creation time) and deletes instead of
    // bringing it back, unless it was changed there after this delete; the
    // run drops the rest. Other rows never uploaded (empty or NULL server id)
    // go. Rows of earlier notes with this idx, already marked deleted, are
    // left as they are.
    const double now = Clock::now();
    for (const char* table : {"syncnote_ever", "syncnote_google"}) {
        DBStatement mark(db_, QStringLiteral("UPDATE %1 SET belocalupdated = 4, localupdate=? "
                                             "WHERE localnoteid=? and servnoteid != ''")
                                  .arg(QLatin1String(table)));
        mark.bindDouble(1, now).bindInt(2, idx);
        if (!mark.run())
            return false;
        if (note) {
            DBStatement keep(db_, QStringLiteral("UPDATE %1 SET belocalupdated = 4, localupdate=?, servupdate=? "
                                                 "WHERE localnoteid=? "
                                                 "and IFNULL(servnoteid, '') = '' and (IFNULL(belocalupdated, 0) & 1) != 0 "
                                                 "and (IFNULL(belocalupdated, 0) & 4) = 0")
                                      .arg(QLatin1String(table)));
            keep.bindDouble(1, now)
                .bindDouble(2, note->createdate().value_or(note->regdate().value_or(0)))
                .bindInt(3, idx);
            if (!keep.run())
                return false;
        }
        DBStatement drop(db_, QStringLiteral("DELETE FROM %1 WHERE localnoteid=? and IFNULL(servnoteid, '') = '' "
                                             "and (IFNULL(belocalupdated, 0) & 4) = 0")
                                  .arg(QLatin1String(table)));
        drop.bindInt(1, idx);
        if (!drop.run())
            return false;
    }
    return true;
}

void DBAccess::queueNoteCleanup(int idx, const QStringList& files)
{
    DeletedNoteCleanup entry;
    entry.idx = idx;
    pendingNoteCleanup_.append(entry);
    filesAfterCommit_ += files;
}

void DBAccess::removeFilesOfDeletedNotes()
{
    QList<DeletedNoteCleanup> ready;
    std::function<void(int)> canceller;
    {
        QMutexLocker lock(&mutex_);
        if (transactionDepth_ > 0)
            return;
        settleFileRemovals();
        if (pendingNoteCleanup_.isEmpty())
            return;
        for (const DeletedNoteCleanup& entry : std::as_const(pendingNoteCleanup_)) {
            // A caller that rolled its transaction back still has the note.
            DBStatement st(db_, QStringLiteral("SELECT idx FROM note WHERE idx=?"));
            st.bindInt(1, entry.idx);
            if (!st.next() && st.resultCode() == SQLITE_DONE)
                ready.append(entry);
        }
        pendingNoteCleanup_.clear();
        canceller = noteAlarmCanceller_;
    }
    if (canceller) {
        for (const DeletedNoteCleanup& entry : ready)
            canceller(entry.idx);
        return;
    }
    // The notes of one delete lose their alarms together: one pass over the
    // scheduled records and one write of their file, not one per note.
    QSet<int> gone;
    gone.reserve(ready.size());
    for (const DeletedNoteCleanup& entry : ready)
        gone.insert(entry.idx);
    CancelNoteAlarm::cancel(gFunction ? gFunction->notificationScheduler() : NotificationScheduler::shared(), gone);
}

bool DBAccess::removeDeviceItem(const Data_Note& item)
{
    if (item.notetype() == 2) {
        const std::shared_ptr<CalendarStore::EventStore> store = getEventStore();
        const std::optional<CalendarStore::EventItem> event = getEvent(item.extratext3(), item.duedate(), item.createdate());
        if (!store || !event)
            return false;
        const std::optional<CalendarStore::CalendarInfo> calendar = store->calendarWithIdentifier(event->calendarIdentifier);
        if (!calendar || !calendar->allowsContentModifications)
            return false;
        if (!store->removeEvent(*event, CalendarStore::Span::ThisEvent))
            return false;
        if (!removeRecentEventReminder(event->eventIdentifier))
            qCWarning(lcStore) << "the removed item's recent entry stays";
        return true;
    }
    const std::shared_ptr<CalendarStore::EventStore> store = getReminderStore();
    const std::optional<CalendarStore::ReminderItem> reminder = getReminder(item.extratext3());
    if (!store || !reminder)
        return false;
    const std::optional<CalendarStore::CalendarInfo> list = store->calendarWithIdentifier(reminder->calendarIdentifier);
    if (!list || !list->allowsContentModifications)
        return false;
    if (!store->removeReminder(*reminder, true))
        return false;
    if (!removeRecentEventReminder(reminder->calendarItemIdentifier))
        qCWarning(lcStore) << "the removed item's recent entry stays";
    return true;
}

bool DBAccess::deleteNoteByData(const Data_Note* note)
{
    if (!note)
        return false;
    removeFilesOfDeletedNotes();

    if (isDeviceItem(*note)) {
        std::function<bool(const Data_Note&)> remover;
        {
            QMutexLocker lock(&mutex_);
            remover = deviceItemRemover_;
        }
        const bool allowed = note->notetype() == 2
            ? (platformVersion >= 5.0 && calendarGrant() == 1)
            : (platformVersion >= 6.0 && reminderGrant() == 1);
        if (!allowed)
            return false;
        try {
            if (!remover)
                return removeDeviceItem(*note);
            const bool removed = remover(*note);
            if (removed && !removeRecentEventReminder(note->extratext3()))
                qCWarning(lcStore) << "the removed item's recent entry stays";
            return removed;
        } catch (...) {
            return false;
        }
    }

    bool deleted = false;
    {
        QMutexLocker lock(&mutex_);
        StoreChange atomic(*this, "note_delete");
        if (!atomic.started())
            return false;
        QStringList files;
        if (!deleteStoredNoteRow(note->idx(), true, &files))
            return false;   // rolled back: the note is whole
        if (!atomic.commit())
            return false;
        queueNoteCleanup(note->idx(), files);
        deleted = true;
    }
    removeFilesOfDeletedNotes();
    postReloadRecent();
    return deleted;
}

bool DBAccess::deleteNoteByDataForSync(const Data_Note* note)
{
    if (!note)
        return false;
    removeFilesOfDeletedNotes();
    if (isDeviceItem(*note)) {
        postReloadRecent();
        return false;
    }
    bool deleted = false;
    {
        QMutexLocker lock(&mutex_);
        StoreChange atomic(*this, "note_delete_sync");
        if (atomic.started()) {
            QStringList files;
            if (deleteStoredNoteRow(note->idx(), false, &files) && atomic.commit()) {
                queueNoteCleanup(note->idx(), files);
                deleted = true;
            }
        }
    }
    removeFilesOfDeletedNotes();
    postReloadRecent();
    return deleted;
}

bool DBAccess::deleteNotesByIdx(const QList<int>& idxs)
{
    if (idxs.isEmpty())
        return true;
    removeFilesOfDeletedNotes();
    {
        QMutexLocker lock(&mutex_);
        StoreChange atomic(*this, "notes_delete");
        if (!atomic.started())
            return false;
        QList<std::pair<int, QStringList>> done;
        for (int idx : idxs) {
            QStringList files;
            if (!deleteStoredNoteRow(idx, true, &files))
                return false;   // rolled back: every note is whole
            done.append({idx, files});
        }
        if (!atomic.commit())
            return false;
        for (const auto& [idx, files] : done)
            queueNoteCleanup(idx, files);
    }
    removeFilesOfDeletedNotes();
    postReloadRecent();
    return true;
}
