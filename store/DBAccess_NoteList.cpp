// The note list: one request per folder view (stored notes by one statement,
// events merged at once, reminders fetched), the full-item reads of a folder,
// the text of a note and the repeating items due for the roll-forward.

#include "store/DBAccess.h"
#include "model/settingsblock/WorkerSettings.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBStatement.h"
#include "store/NoteListQuery.h"
#include "store/NoteListRows.h"
#include "store/NoteSort.h"
#include "store/StoreError.h"
#include "toolkit/Function.h"

#include <QFile>

#include <sqlite3.h>

using namespace NoteListQuery;

namespace {

constexpr double kDay = 86400;           // 0x15180
constexpr double kDayLess1 = 86399;      // 0x1517F
constexpr double kTwoDays = 172800;      // 0x2A300
constexpr double kHalfYear = 15552000;   // 0xED4E00, 180 days
constexpr double kQuarter = 7776000;     // 0x76A700, 90 days

const char* const kFullColumns =
    "SELECT idx,folderidx,regdate,title,fontidx,fontsize,bgidx,settitle,summary,createdate,duedate,notetype,"
    "priority,checked,status,nodate,editlock,html,repeatmode,repeatdayofweek0,repeatdayofweek1,"
    "repeatdayofweek2,repeatdayofweek3,repeatdayofweek4,repeatdayofweek5,repeatdayofweek6,repeatunit,"
    "repeatcount,alarm, alarmvalunit, alarmvalcount,tagids,extraint1,extraint2,extraint3,extratext3,"
    "alarmeveryday  FROM note";

// The stored-notes part of a list request.
ListRequest storedListRequest(DBAccess& db, int folderIdx, const Data_Folder& folder, int status, int filter,
                              const QString& searchWord, const QString& selectedTag, NoteDate beginDate,
                              NoteDate endDate, double todayBegin)
{
    ListRequest r;
    r.folderIdx = folderIdx;   // as asked, which the folder read for it may not carry
    r.tab = status;
    r.filter = filter;
    r.listviewmode = folder.listviewmode();
    r.listorder = folder.listorder();
    r.listorder2 = folder.listorder2();
    r.searchWord = searchWord;
    if (!selectedTag.isEmpty())
        r.tagId = db.getIdFromTag(selectedTag);
    r.begin = beginDate;
    r.end = endDate;
    r.todayBegin = todayBegin;
    return r;
}

// Views spanning every folder leave out locked folders' notes while the lock is on.
bool dropsLockedFolders(int folderIdx)
{
    return (folderIdx == 0 || folderIdx == -2 || folderIdx == -3) && WorkerSettings::current().passcodeLockOn;
}

} // namespace

// ---- The list request -------------------------------------------------------------

void DBAccess::clearNoteList()
{
    QMutexLocker lock(&mutex_);
    if (platformVersion >= 6 && reminderGrant() == 1)
        cancelNoteListReminderFetch();
    noteArray_.reset();
}

std::optional<QList<Data_Note>> DBAccess::getNoteList()
{
    QMutexLocker lock(&mutex_);
    return noteArray_;
}

void DBAccess::mergeIntoNoteList(const std::optional<QList<Data_Note>>& items, bool needSort)
{
    if (items && !items->isEmpty()) {
        if (!noteArray_)
            noteArray_ = *items;
        else
            noteArray_->append(*items);
    }
    if (needSort && noteArray_)
        NoteSort::sortNoteList(*noteArray_, currentOrderType_.load());
}

void DBAccess::completeRequestNoteList(std::optional<QList<Data_Note>> items, bool needSort)
{
    {
        QMutexLocker lock(&mutex_);
        mergeIntoNoteList(items, needSort);
    }
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_LOADNOTELIST"));
}

bool DBAccess::completeNoteListReminderFetch(quint64 fetchId, std::optional<QList<Data_Note>> items)
{
    {
        QMutexLocker lock(&mutex_);
        // A newer request (or a clear) replaced this fetch: its items belong
        // to no list on screen.
        if (fetchId == 0 || fetchId != lastFetchIdentifier_)
            return false;
        mergeIntoNoteList(items, true);
    }
    // Outside the lock: an observer may wait for the main thread, which may be
    // waiting for the store.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_LOADNOTELIST"));
    return true;
}

void DBAccess::requestNoteListByFolderIdx(int folderIdx, int status, int filter, const QString& searchWord,
                                          const QString& selectedTag, NoteDate beginDate, NoteDate endDate)
{
    WorkerSettings::publish();   // for the store's workers that finish this request
    // One list request at a time, so that its parts never interleave with another's.
    std::lock_guard requestLock(listRequestMutex_);
    QMutexLocker lock(&mutex_);
    clearNoteList();

    const FolderRef folder = getFolderWithIdx(folderIdx);
    const bool mirror = folder && (folder->type() == -3 || folder->type() == -4);
    const double now = Clock::now();
    const double t0 = functionDates().getDayBegin(now);

    // Stored notes.
    if (folder && !mirror) {
        const ListRequest r = storedListRequest(*this, folderIdx, *folder, status, filter, searchWord, selectedTag, beginDate, endDate, t0);
        if (const auto statement = listStatement(r)) {
            const bool dropLocked = dropsLockedFolders(folderIdx);
            NoteListRows::Reader reader(*this, dropLocked);
            const bool withSummary = r.listviewmode != 1;
            QList<Data_Note> rows;
            // A long list is read on a connection of its own without the store
            // lock, so the screens' calls to the store never wait for it. Inside
            // a transaction (which holds the lock) the store's own connection
            // reads, as it alone sees the transaction's writes. When the own
            // connection cannot read (a long write holds the file), the store's
            // connection reads under the lock, waiting for that write as before.
            bool read = false;
            sqlite3* own = transactionDepth_ == 0 ? listReadConnection() : nullptr;
            if (own) {
                reader.learnFolders();
                reader.setConnection(own);
                lock.unlock();
                if (listReadObserver_)
                    listReadObserver_();
                const StoreErrorCheck ownRead;
                rows = reader.readList(statement->sql, statement->binds, withSummary, r.listviewmode);
                read = !ownRead.failed();
                ownRead.forgive();   // read again below, or not failed at all
                lock.relock();
                reader.setConnection(nullptr);
            }
            if (!read)
                rows = reader.readList(statement->sql, statement->binds, withSummary, r.listviewmode);
            if (!rows.isEmpty())
                noteArray_ = std::move(rows);
        }
    }

    const int type = folder ? folder->type() : 0;
    int workingFilter = filter;
    bool merged = false;
    // The device queries see the request's filter (the list may ask with
    // another filter than the folder's own, as it does for mirror folders).
    auto asked = [&folder, &workingFilter]() {
        auto copy = std::make_shared<Data_Folder>(*folder);
        copy->setFilter(workingFilter);
        return FolderRef(copy);
    };

    // Events, synchronously.
    if (folder && platformVersion >= 5 && calendarGrant() == 1 && folderIdx != -1 && selectedTag.isEmpty() &&
        ((filter & kFilterEvents) || (folderIdx >= 1 && type == -3))) {
        if (folderIdx >= 1 && type == -3)
            workingFilter = kFilterEvents;
        NoteDate from = beginDate;
        NoteDate to = endDate;
        bool wanted = true;
        if (folderIdx == -2 && !beginDate) {
            switch (status) {
            case 0: from = t0; to = t0 + kTwoDays + kHalfYear - 1; break;
            case 1: from = t0; to = t0 + kDayLess1; break;
            case 2: from = t0 + kDay; to = t0 + kDay + kDayLess1; break;
            case 3: from = t0 + kTwoDays; to = t0 + kTwoDays + kHalfYear; break;
            default: wanted = false; break;
            }
        }
        if (wanted) {
            const int mode = folder->listviewmode() == 2 ? 1 : 0;
            const auto events = getEventByFolder(asked(), from, to, mode, searchWord);
            if (events && !events->isEmpty()) {
                if (!noteArray_)
                    noteArray_ = *events;
                else
                    noteArray_->append(*events);
                merged = true;
            }
        }
    }

    currentOrderType_.store(orderType(folder ? folder->listorder() : 0, folder ? folder->listorder2() : 0));

    // Reminders, asynchronously: the fetch's completion finishes the list.
    // (Only with a reminder store: without one no fetch would ever finish the list.)
    if (folder && platformVersion >= 6 && reminderGrant() == 1 && getReminderStore() && folderIdx != -1 &&
        selectedTag.isEmpty() &&
        ((workingFilter & kFilterReminders) || (folderIdx >= 1 && type == -4)) && status >= 0 && status <= 4) {
        const bool onlyDated = folderIdx == -2 && status != 0;
        const int mode = folder->listviewmode() == 2 ? 1 : 0;
        NoteDate from;
        NoteDate to;
        int onlyCompleted = 0;
        switch (status) {
        case 0: from = beginDate; to = endDate; break;
        case 1: to = t0 + kDayLess1; break;
        case 2: from = t0 + kDay; to = t0 + kDay + kDayLess1; break;
        case 3: from = t0 + kTwoDays; to = t0 + kTwoDays + kQuarter; break;
        case 4: onlyCompleted = 1; break;
        }
        requestReminderByFolder(asked(), from, to, mode, searchWord, onlyDated, onlyCompleted, 0, 0);
        return;
    }

    completeRequestNoteList(std::nullopt, merged);
}

std::optional<QList<Data_Note>> DBAccess::readNoteListHead(int folderIdx, int status, int filter,
                                                           const QString& searchWord, const QString& selectedTag,
                                                           NoteDate beginDate, NoteDate endDate, int limit)
{
    WorkerSettings::publish();
    std::lock_guard requestLock(listRequestMutex_);
    QMutexLocker lock(&mutex_);
    const FolderRef folder = getFolderWithIdx(folderIdx);
    if (!folder || folder->type() == -3 || folder->type() == -4 || limit <= 0)
        return std::nullopt;
    // The same conditions under which the full request merges device items
    // (kept wide: a head refused only costs the early frame).
    const bool deviceItems = folderIdx != -1 && selectedTag.isEmpty() &&
                             ((platformVersion >= 5 && calendarGrant() == 1 && (filter & kFilterEvents)) ||
                              (platformVersion >= 6 && reminderGrant() == 1 && (filter & kFilterReminders)));
    if (deviceItems)
        return std::nullopt;
    const double t0 = functionDates().getDayBegin(Clock::now());
    const ListRequest r = storedListRequest(*this, folderIdx, *folder, status, filter, searchWord, selectedTag, beginDate, endDate, t0);
    const auto statement = listStatement(r);
    if (!statement)
        return QList<Data_Note>();
    NoteListRows::Reader reader(*this, dropsLockedFolders(folderIdx));
    const QString sql = statement->sql + QStringLiteral(" LIMIT %1").arg(limit);
    const bool withSummary = r.listviewmode != 1;
    // Few rows, but the order may have to be found among every note: read on
    // the list's own connection without the store lock, as the whole list is,
    // so the screens' calls to the store never wait for it.
    if (sqlite3* own = transactionDepth_ == 0 ? listReadConnection() : nullptr) {
        reader.learnFolders();
        reader.setConnection(own);
        lock.unlock();
        if (listHeadReadObserver_)
            listHeadReadObserver_();
        const StoreErrorCheck ownRead;
        QList<Data_Note> rows = reader.readList(sql, statement->binds, withSummary, r.listviewmode);
        if (!ownRead.failed())
            return rows;
        ownRead.forgive();   // read again below
        lock.relock();
        reader.setConnection(nullptr);
    }
    return reader.readList(sql, statement->binds, withSummary, r.listviewmode);
}

sqlite3* DBAccess::listReadConnection()
{
    if (listDb_ || listDbFailed_)
        return listDb_;
    listDb_ = openReadConnection("list");
    listDbFailed_ = listDb_ == nullptr;
    return listDb_;
}

sqlite3* DBAccess::openReadConnection(const char* purpose)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(databasePath()).constData(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        qCWarning(lcStore, "%s read connection: %s", purpose, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Short: past it the store's own connection reads instead.
    sqlite3_busy_timeout(db, 250);
    return db;
}

// ---- Other reads ---------------------------------------------------------------------

QList<Data_Note> DBAccess::getNoteListByFolderIdxFull(int folderIdx, int orderType, int orderType2,
                                                      NoteDate beginDate, NoteDate endDate,
                                                      bool showProtectedNoteForAllNote, bool showNotSyncNote)
{
    QMutexLocker lock(&mutex_);
    QStringList where;
    if (folderIdx != 0 && folderIdx != -1)
        where << QStringLiteral("folderidx=%1").arg(folderIdx);
    if (beginDate) {
        // The list's window: notes and undated items by creation date, dated
        // to-dos and anniversaries by due date.
        const double b = *beginDate;
        const double e = endDate.value_or(b);
        where << QStringLiteral("(((nodate=1 OR notetype=0 OR notetype=4) AND createdate>=%1 AND createdate<=%2) OR "
                                "((notetype=1 OR notetype=3) AND nodate=0 AND duedate>=%1 AND duedate<=%2))")
                     .arg(QString::number(b, 'f', 6), QString::number(e, 'f', 6));
    }
    const QString sql = QLatin1String(kFullColumns) +
                        (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
                        QStringLiteral(" ORDER BY ") + orderClause(orderType, orderType2);

    const bool dropLocked = folderIdx == 0 && !showProtectedNoteForAllNote && WorkerSettings::current().passcodeLockOn;
    const bool dropNotSynced = folderIdx == 0 && !showNotSyncNote;
    NoteListRows::Reader reader(*this, dropLocked, dropNotSynced);
    return reader.readFull(sql);
}

QString DBAccess::getNoteTextByIdx(int idx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT text FROM note WHERE idx=?"));
    st.bindInt(1, idx);
    if (st.next() && !st.columnIsNull(0))
        return st.columnText(0);
    return QStringLiteral("");
}

QList<Data_Note> DBAccess::getNoteOfRepeatOpt()
{
    QMutexLocker lock(&mutex_);
    const QString sql = QLatin1String(kFullColumns) +
                        QStringLiteral(" WHERE (notetype=%1 OR notetype=%2) AND repeatmode>0 AND duedate<%3")
                            .arg(1)
                            .arg(3)
                            .arg(QString::number(Clock::now() + 43200, 'f', 6));
    NoteListRows::Reader reader(*this, false);
    return reader.readFull(sql);
}
