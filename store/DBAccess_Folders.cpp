// Folder rows: reading, counting, inserting and rewriting, the change marks
// of the sync accounts, and the virtual folders' saves into the settings.

#include "store/DBAccess.h"
#include "model/settingsblock/WorkerSettings.h"

#include "platform/core/Clock.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/AlarmQueryBounds.h"
#include "store/CalendarMirrorSupport.h"
#include "store/DBStatement.h"
#include "store/FolderRowReader.h"
#include "store/StoreChange.h"
#include "store/FolderSyncMarks.h"
#include "toolkit/dates/FunctionDates.h"

#include <sqlite3.h>

#include <QFile>

#include <utility>

namespace {

// The overdue limit by OPT_BADGEMODE and the start of today.
struct OverdueBounds {
    double limit;
    double todayBegin;
};

OverdueBounds overdueBounds()
{
    const double now = Clock::now();
    return {AlarmQueryBounds::badgeLimit(WorkerSettings::current().badgeMode, now), AlarmQueryBounds::dates().getDayBegin(now)};
}

// Overdue items, bound by bindOverdue (?1 the "some day" date, ?2 the limit,
// ?3 and ?4 today's bounds): open to-dos due before the limit, and open
// anniversaries of today; never undated items. Each half is a range of the
// (checked, notetype, duedate, ..., folderidx) index.
const char* const kOverdueTodos = "checked=0 AND notetype=1 AND duedate<?2 AND duedate!=?1 AND nodate!=1";
const char* const kOverdueAnniversaries =
    "checked=0 AND notetype=3 AND duedate>=?3 AND duedate<?4 AND duedate!=?1 AND nodate!=1";

void bindOverdue(DBStatement& st, const OverdueBounds& b)
{
    st.bindDouble(1, kSomeDayDue).bindDouble(2, b.limit).bindDouble(3, b.todayBegin)
      .bindDouble(4, b.todayBegin + 86400);
}

// Adds each overdue item to its folder's count (items without a folder are
// left out); false when the read failed. Under the store lock on its own
// connection, or on the list's connection.
bool readOverdueCounts(sqlite3* db, const OverdueBounds& b, QHash<int, int>* counts)
{
    const StoreErrorCheck check;
    // Two range scans; one OR of the halves would walk every open item.
    DBStatement st(db, QStringLiteral("SELECT folderidx FROM note WHERE %1 UNION ALL SELECT folderidx FROM note WHERE %2")
                           .arg(QLatin1String(kOverdueTodos), QLatin1String(kOverdueAnniversaries)));
    bindOverdue(st, b);
    while (st.next()) {
        const int folderidx = st.columnInt(0);
        if (folderidx != 0)
            ++(*counts)[folderidx];
    }
    return !check.failed();
}

// A folder without a date keeps NULL, as it was read.
void bindRegdate(DBStatement& st, int index, const Data_Folder& folder)
{
    if (folder.regdate())
        st.bindDouble(index, *folder.regdate());
    else
        st.bindNull(index);
}

// The columns both whole-object updates write, parameters 1-18 (regdate 13).
// Not orderidx: only the list's moves place a folder, and the object saved may
// have been read before one of them.
const char* const kFolderRowUpdate =
    "UPDATE notefolder SET theme=?,iconidx=?,title=?,defaultcalendar=?,defaultreminderlist=?, lock=?, "
    "fontidx=?,fontsize=?,bgidx=?, listviewmode=?, listorder=?,listorder2=?, regdate=?, sync=?, type=?, "
    "themetype=?,calfilter=?, desc=?";
constexpr int kFolderRowUpdateColumns = 18;

void bindFolderRowUpdate(DBStatement& st, const Data_Folder& folder)
{
    st.bindInt(1, folder.themeidx()).bindInt(2, folder.iconidx()).bindText(3, folder.title())
      .bindText(4, folder.defaultCalendar()).bindText(5, folder.defaultReminderList())
      .bindInt(6, folder.lock() ? 1 : 0).bindInt(7, folder.fontidx()).bindInt(8, folder.fontsize())
      .bindInt(9, folder.bgidx()).bindInt(10, folder.listviewmode()).bindInt(11, folder.listorder())
      .bindInt(12, folder.listorder2())
      .bindInt(14, folder.sync() ? 1 : 0).bindInt(15, folder.type()).bindInt(16, folder.themetype())
      .bindInt(17, folder.filter()).bindText(18, folder.desc());
    bindRegdate(st, 13, folder);
}

// The values of a new folder row; the defaults are those of a folder a sync
// run creates.
struct NewFolderRow {
    bool sync = true;
    int theme = 1;
    int icon = 1;
    QString title;
    QString defaultCalendar = QStringLiteral("");
    QString defaultReminderList = QStringLiteral("");
    int orderidx = 0;
    bool lock = false;
    int fontIdx = 0;
    int fontSize = 16;
    int bgIdx = 0;
    int listViewMode = 0;
    int listOrder = 0;
    int listOrder2 = 0;
    double regdate = 0;
    int type = 0;
    int themetype = 0;
    int filter = kCalFilterDefault;
};

// Inserts the row; its idx, or -1 when the insert failed.
int insertFolderRow(sqlite3* db, const NewFolderRow& r)
{
    DBStatement st(db, QStringLiteral(
        "INSERT INTO notefolder (sync, theme, iconidx, title, defaultcalendar,defaultreminderlist, orderidx, "
        "lock, fontidx, fontsize, bgidx, listviewmode, listorder, listorder2,regdate, type, themetype,calfilter,desc) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    st.bindInt(1, r.sync ? 1 : 0).bindInt(2, r.theme).bindInt(3, r.icon).bindText(4, r.title)
      .bindText(5, r.defaultCalendar).bindText(6, r.defaultReminderList).bindInt(7, r.orderidx)
      .bindInt(8, r.lock ? 1 : 0).bindInt(9, r.fontIdx).bindInt(10, r.fontSize).bindInt(11, r.bgIdx)
      .bindInt(12, r.listViewMode).bindInt(13, r.listOrder).bindInt(14, r.listOrder2)
      .bindDouble(15, r.regdate).bindInt(16, r.type).bindInt(17, r.themetype)
      .bindInt(18, r.filter).bindText(19, QStringLiteral(""));
    return st.run() ? int(sqlite3_last_insert_rowid(db)) : -1;
}

} // namespace

// ---- Reading ---------------------------------------------------------------

DBAccess::FolderRef DBAccess::getFolderWithIdx(int idx)
{
    if (idx < 1)
        return getRootFolder(idx);
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT * FROM notefolder WHERE idx=?"));
    st.bindInt(1, idx);
    return st.next() ? FolderRowReader::read(st, FolderRowReader::Mode::ByIdx) : nullptr;
}

DBAccess::FolderRef DBAccess::getFolderWithTitle(const QString& title)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT * FROM notefolder WHERE title=?"));
    st.bindText(1, title);
    return st.next() ? FolderRowReader::read(st, FolderRowReader::Mode::ByTitle) : nullptr;
}

QList<DBAccess::FolderRef> DBAccess::getFoldersWithTitle(const QString& title)
{
    QMutexLocker lock(&mutex_);
    QList<FolderRef> folders;
    DBStatement st(db_, QStringLiteral("SELECT * FROM notefolder WHERE title=?"));
    st.bindText(1, title);
    while (st.next())
        folders.append(FolderRowReader::read(st, FolderRowReader::Mode::ByTitle));
    return folders;
}

int DBAccess::getNoteCountByFolderIdx(int idx)
{
    QMutexLocker lock(&mutex_);
    if (idx == 0) {
        const ContentStamp now = contentStamp();
        if (allNotesStamp_.holdsAt(now))
            return allNotesCount_;
        DBStatement st(db_, QStringLiteral("SELECT count(*) FROM note"));
        if (!st.next())
            return 0;
        allNotesCount_ = st.columnInt(0);
        allNotesStamp_ = now;
        return allNotesCount_;
    }
    DBStatement st(db_, QStringLiteral("SELECT count(*) FROM note WHERE folderidx=?"));
    st.bindInt(1, idx == -1 ? 0 : idx);
    return st.next() ? st.columnInt(0) : 0;
}

DBAccess::ContentStamp DBAccess::contentStamp()
{
    ContentStamp stamp;
    DBStatement st(db_, QStringLiteral("PRAGMA data_version"));
    if (!st.next())
        return stamp;   // no stamp: nothing is kept
    stamp.dataVersion = st.columnInt(0);
    stamp.changes = sqlite3_total_changes64(db_);
    return stamp;
}

void DBAccess::setOverdueCountOfFolderArray()
{
    {
        QMutexLocker lock(&mutex_);
        if (!folderCacheLoaded_)
            reloadFolderList();
        if (!std::exchange(overdueCountsKept_, false))
            countOverdueLocked();
    }
    requestNoteCountWithStatus(1);   // the Today count follows
}

void DBAccess::countOverdueLocked()
{
    const OverdueBounds b = overdueBounds();
    QHash<int, int> counts;
    const std::optional<OverduePrecount> pre = std::exchange(overduePrecount_, std::nullopt);
    if (pre && pre->stamp.holdsAt(contentStamp()) && pre->limit == b.limit &&
        pre->todayBegin == b.todayBegin)
        counts = pre->counts;
    else
        readOverdueCounts(db_, b, &counts);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const FolderRef f = folderDict_.value(it.key()))
            f->addOverdueCount(it.value());
}

void DBAccess::startOverduePrecount()
{
    waitForOverduePrecount();
    WorkerSettings::publish();   // the badge mode and the Today filter the counts read
    // Two reads side by side, each on a connection of its own and without the
    // store lock, so the screens being built never wait for them, and both
    // done sooner than one after the other: the overdue counts (the longest
    // read) on the list's connection; the Today count (after the folder rows
    // when they were not read as it opened) on the start's second one.
    overduePrecountThread_ = std::thread([this] { precountOverdue(); });
    sidePrecountThread_ = std::thread([this, ahead = std::move(sideAhead_),
                                       stamp = std::exchange(withdrawnStamp_, {})]() mutable {
        precountRowsAndToday(std::move(ahead));
        if (!stamp.isEmpty())
            QFile::remove(stamp);
    });
}

// Each read's stamp is taken before it: a write after it makes what was read
// stale, and its user then reads itself. A failed read leaves nothing behind
// for the same reason.

void DBAccess::precountOverdue()
{
    std::lock_guard requestLock(listRequestMutex_);
    OverduePrecount pre;
    const OverdueBounds b = overdueBounds();
    pre.limit = b.limit;
    pre.todayBegin = b.todayBegin;
    {
        QMutexLocker lock(&mutex_);
        pre.stamp = contentStamp();
    }
    sqlite3* own = listReadConnection();
    const StoreErrorCheck read;
    if (!own || !readOverdueCounts(own, b, &pre.counts)) {
        read.forgive();
        return;
    }
    QMutexLocker lock(&mutex_);
    overduePrecount_ = std::move(pre);
}

void DBAccess::precountRowsAndToday(std::future<ReadConnectionsAhead::Side> ahead)
{
    // On the connection opened ahead (or one of its own), closed after: it
    // is needed once per start.
    const ReadConnectionsAhead::Side side = ahead.valid() ? ahead.get() : ReadConnectionsAhead::Side();
    sqlite3* own = side.db ? side.db : openReadConnection("start count");
    if (!own)
        return;
    ContentStamp stamp;
    {
        QMutexLocker lock(&mutex_);
        stamp = contentStamp();
    }
    // The folder rows first, which the folder list reads first, unless they
    // were read when the connection opened.
    if (!side.rowsRead)
        readFolderRowsAhead(own, stamp);
    // Then the Today button's count, asked for right after the overdue counts.
    TodayPrecount today;
    today.stamp = stamp;
    today.key = dueCountKey();
    const StoreErrorCheck read;
    if (const std::optional<int> due = readDueCount(own, 1, today.key)) {
        today.count = *due;
        QMutexLocker lock(&mutex_);
        todayPrecount_ = today;
    } else {
        read.forgive();
    }
    sqlite3_close_v2(own);
}

bool DBAccess::readFolderRowsAhead(sqlite3* db, const ContentStamp& stamp)
{
    FolderRowsAhead ahead;
    ahead.stamp = stamp;
    const StoreErrorCheck read;
    if (!readFolderRows(db, &ahead.rows)) {
        read.forgive();   // left to the folder list
        return false;
    }
    QMutexLocker lock(&mutex_);
    folderRowsAhead_ = std::move(ahead);
    return true;
}

std::unique_ptr<DBAccess::ReadConnectionsAhead> DBAccess::readConnectionsAhead()
{
    if (std::exchange(readConnectionsAhead_, true))
        return nullptr;
    std::unique_ptr<ReadConnectionsAhead> ahead(new ReadConnectionsAhead(this, workerHolds_.take()));
    sideAhead_ = ahead->side_.get_future();
    return ahead;
}

DBAccess::ReadConnectionsAhead::~ReadConnectionsAhead()
{
    if (std::exchange(pending_, false))
        side_.set_value({});   // the count opens its own
}

void DBAccess::ReadConnectionsAhead::open()
{
    if (!std::exchange(pending_, false))
        return;
    DBAccess& store = *store_;
    Side side;
    if (!hold_.ownerClosing()) {
        // The list's first, for the longer read, unless a read holds its lock
        // (that read opens it itself); reading the schema now spares its
        // first statement.
        if (std::unique_lock requestLock(store.listRequestMutex_, std::try_to_lock); requestLock.owns_lock())
            if (sqlite3* db = store.listReadConnection())
                sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
        side.db = openReadConnection("start count");
        if (side.db) {
            ContentStamp stamp;
            {
                QMutexLocker lock(&store.mutex_);
                stamp = store.contentStamp();
            }
            side.rowsRead = store.readFolderRowsAhead(side.db, stamp);
            store.readRecentAhead(side.db, stamp);   // the recent list, built with the panels
        }
    }
    side_.set_value(side);
    hold_.release();
}

WorkerHolds::Hold DBAccess::holdForWorker()
{
    WorkerSettings::publish();
    return workerHolds_.take();
}

void DBAccess::waitForOverduePrecount()
{
    if (overduePrecountThread_.joinable())
        overduePrecountThread_.join();
    if (sidePrecountThread_.joinable())
        sidePrecountThread_.join();
}

bool DBAccess::hasOverduePrecount()
{
    QMutexLocker lock(&mutex_);
    return overduePrecount_.has_value();
}

int DBAccess::getOverdueCountWithFoldeIdx(int idx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT count(*) FROM note WHERE ((%1) OR (%2)) AND folderidx = ?5")
                            .arg(QLatin1String(kOverdueTodos), QLatin1String(kOverdueAnniversaries)));
    bindOverdue(st, overdueBounds());
    st.bindInt(5, idx);
    return st.next() ? st.columnInt(0) : 0;
}

// ---- Inserting -------------------------------------------------------------

int DBAccess::insertFolderWithTitle(const QString& title, const QString& defaultcalendar,
                                    const QString& defaultreminderlist, int icon, int theme, bool lock,
                                    int fontIdx, int fontSize, int bgIdx, int listViewMode, int listOrder,
                                    int listOrder2, bool sync, int type, int themetype, int filter)
{
    QMutexLocker locker(&mutex_);
    const double now = Clock::now();
    NewFolderRow row;
    row.sync = sync;
    row.theme = theme;
    row.icon = icon;
    row.title = CalendarMirror::cleanTitle(title);
    row.defaultCalendar = defaultcalendar;
    row.defaultReminderList = defaultreminderlist;
    row.orderidx = getMaxFolderOrderIdx();
    row.lock = lock;
    row.fontIdx = fontIdx;
    row.fontSize = fontSize;
    row.bgIdx = bgIdx;
    row.listViewMode = listViewMode;
    row.listOrder = listOrder;
    row.listOrder2 = listOrder2;
    row.regdate = now;
    row.type = type;
    row.themetype = themetype;
    row.filter = filter;
    // The row and its accounts' rows are one change.
    StoreChange change(*this, "folder_insert");
    if (!change.started())
        return -1;
    const int idx = insertFolderRow(db_, row);
    if (idx < 0)
        return -1;
    if (type >= 0 && !FolderSyncMarks::folderCreated(*this, idx, title, now, sync))
        return -1;
    return change.commit() ? idx : -1;
}

DBAccess::FolderRef DBAccess::insertFolderForSync(const QString& title)
{
    QMutexLocker locker(&mutex_);
    NewFolderRow row;
    row.title = CalendarMirror::cleanTitle(title);
    row.orderidx = getMaxFolderOrderIdx();
    row.regdate = Clock::now();
    const int idx = insertFolderRow(db_, row);
    if (idx < 0)
        return nullptr;
    auto folder = std::make_shared<Data_Folder>();
    folder->setIdx(idx);
    folder->setTitle(row.title);
    folder->setOrderidx(row.orderidx);
    folder->setRegdate(row.regdate);
    return folder;
}

// ---- Rewriting -------------------------------------------------------------

bool DBAccess::updateFolderWithIdx(int idx, const QString& title, const QString& defaultcalendar,
                                   const QString& defaultreminderlist, int icon, int theme, bool lock,
                                   int fontIdx, int fontSize, int bgIdx, int listViewMode, int listOrder,
                                   int listOrder2, bool sync, int type, int themetype,
                                   const QString& desc, int filter)
{
    if (idx == 0)
        return false;
    QMutexLocker locker(&mutex_);
    // Cleaned as on insert, so a title reads the same whichever path wrote it.
    DBStatement st(db_, QStringLiteral(
        "UPDATE notefolder SET theme=?,iconidx=?,title=?,defaultcalendar=?,defaultreminderlist=?,lock=?,"
        "fontidx=?,fontsize=?,bgidx=?, listviewmode=?, listorder=?,listorder2=?, regdate=?, sync=?,type=?, "
        "themetype=?, calfilter=?, desc=? WHERE idx=?"));
    st.bindInt(1, theme).bindInt(2, icon).bindText(3, CalendarMirror::cleanTitle(title))
      .bindText(4, defaultcalendar).bindText(5, defaultreminderlist).bindInt(6, lock ? 1 : 0)
      .bindInt(7, fontIdx).bindInt(8, fontSize).bindInt(9, bgIdx).bindInt(10, listViewMode)
      .bindInt(11, listOrder).bindInt(12, listOrder2).bindDouble(13, Clock::now())
      .bindInt(14, sync ? 1 : 0).bindInt(15, type).bindInt(16, themetype).bindInt(17, filter)
      .bindText(18, desc).bindInt(19, idx);
    StoreChange change(*this, "folder_update");
    if (!change.started())
        return false;
    if (!st.run() || (type >= 0 && !FolderSyncMarks::folderChanged(*this, idx, sync)))
        return false;
    return change.commit();
}

bool DBAccess::updateFolderWithFolderData(Data_Folder& folder)
{
    const int idx = folder.idx();
    SettingsBlock& s = gSettings;
    if (idx == 0 || idx == -1) {
        if (!folder.defaultCalendar().isEmpty())
            s.OPT_DEFAULTCALENDAR = folder.defaultCalendar();
        if (!folder.defaultReminderList().isEmpty())
            s.OPT_DEFAULTREMINDERLIST = folder.defaultReminderList();
        s.OPT_DEFAULTFOLDERTYPE = folder.type();
        s.OPT_LISTORDER = folder.listorder();
        s.OPT_LISTORDER2 = folder.listorder2();
        s.OPT_LISTVIEWMODE = folder.listviewmode();
        s.OPT_CALFILTER = folder.filter();
        s.OPT_DEFAULTSHOWCALENDAR = folder.showcalendar();
        s.OPT_CALENDARMODERFORALLNOTE = folder.calendarmode();
        return true;
    }
    if (idx == -2) {
        if (!folder.defaultCalendar().isEmpty())
            s.OPT_TODAYDEFAULTCALENDAR = folder.defaultCalendar();
        if (!folder.defaultReminderList().isEmpty())
            s.OPT_TODAYDEFAULTREMINDERLIST = folder.defaultReminderList();
        s.OPT_TODAYDEFAULTFOLDERTYPE = folder.type();
        s.OPT_TODAYLISTORDER = folder.listorder();
        s.OPT_TODAYLISTORDER2 = folder.listorder2();
        s.OPT_TODAYCALFILTER = folder.filter();
        s.OPT_TODAYSHOWCALENDAR = folder.showcalendar();
        s.OPT_CALENDARMODERFORTODAY = folder.calendarmode();
        return true;
    }

    QMutexLocker locker(&mutex_);
    folder.setTitle(CalendarMirror::cleanTitle(folder.title()));
    DBStatement st(db_, QString::fromLatin1(kFolderRowUpdate)
                            + QStringLiteral(", calendarmode=?,showcalendar=?  WHERE idx=?"));
    bindFolderRowUpdate(st, folder);
    st.bindInt(kFolderRowUpdateColumns + 1, folder.calendarmode())
      .bindInt(kFolderRowUpdateColumns + 2, folder.showcalendar() ? 1 : 0)
      .bindInt(kFolderRowUpdateColumns + 3, idx);
    StoreChange change(*this, "folder_save");
    if (!change.started())
        return false;
    if (!st.run() || (folder.type() >= 0 && !FolderSyncMarks::folderChanged(*this, idx, folder.sync())))
        return false;
    return change.commit();
}

bool DBAccess::updateFolderWithFolderDataForSync(Data_Folder& folder)
{
    if (folder.idx() == 0)
        return false;
    QMutexLocker locker(&mutex_);
    folder.setTitle(CalendarMirror::cleanTitle(folder.title()));
    DBStatement st(db_, QString::fromLatin1(kFolderRowUpdate) + QStringLiteral(", orderidx=? WHERE idx=?"));
    bindFolderRowUpdate(st, folder);
    st.bindInt(kFolderRowUpdateColumns + 1, folder.orderidx()).bindInt(kFolderRowUpdateColumns + 2, folder.idx());
    return st.run();
}
