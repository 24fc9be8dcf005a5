// The folder cache (folderArray, keyArray, folderDict) and the virtual
// folders made from the settings variables.

#include "store/DBAccess.h"

#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "model/settingsblock/WorkerSettings.h"
#include "store/DBStatement.h"
#include "store/StoreError.h"
#include "store/FolderRowReader.h"

namespace FolderRowReader {

// Builds one folder from the row the statement stands on. The mode matters in three places only:
// Cache clears the sync flag of mirror folders and withholds a reminder list's count, and ByTitle
// keeps a font size of 0 as stored.
std::shared_ptr<Data_Folder> read(const DBStatement& row, Mode mode)
{
    auto f = std::make_shared<Data_Folder>();
    f->setIdx(row.intNamed("idx"));
    f->setIconidx(row.intNamed("iconidx"));
    f->setOrderidx(row.intNamed("orderidx"));
    f->setFontidx(row.intNamed("fontidx"));
    f->setBgidx(row.intNamed("bgidx"));
    f->setListviewmode(row.intNamed("listviewmode"));
    f->setListorder(row.intNamed("listorder"));
    f->setListorder2(row.intNamed("listorder2"));
    f->setThemetype(row.intNamed("themetype"));
    f->setCalendarmode(row.intNamed("calendarmode"));
    f->setType(row.intNamed("type"));
    f->setThemeidx(row.intNamed("theme"));
    f->setFilter(row.intNamed("calfilter"));

    // A column the SELECT did not return and a NULL value both read as a null QString.
    auto text = [&row](const char* name) {
        const int col = row.columnIndex(name);
        return col < 0 || row.columnIsNull(col) ? QString() : row.columnText(col);
    };
    f->setTitle(text("title"));
    f->setDefaultCalendar(text("defaultcalendar"));
    f->setDefaultReminderList(text("defaultreminderlist"));

    // A missing or NULL regdate stays nullopt, so it cannot be taken for a real time of 0.
    const int regCol = row.columnIndex("regdate");
    if (regCol >= 0 && !row.columnIsNull(regCol))
        f->setRegdate(row.columnDouble(regCol));
    else
        f->setRegdate(std::nullopt);

    f->setLock(row.intNamed("lock") != 0);
    f->setShowcalendar(row.intNamed("showcalendar") != 0);

    const bool mirror = isMirrorType(f->type());
    f->setSync(row.intNamed("sync") != 0 && !(mode == Mode::Cache && mirror));

    const int fontsize = row.intNamed("fontsize");
    // A stored 0 reads as 16 in the other modes; ByTitle hands back the raw 0.
    f->setFontsize(fontsize == 0 && mode != Mode::ByTitle ? 16 : fontsize);

    // A reminder list's count comes from the device store once it answers.
    f->setItemcount(mode == Mode::Cache && f->type() == -4 ? -1 : row.intNamed("itemcount"));
    return f;
}

} // namespace FolderRowReader

namespace {

// "%@ / %@" as the virtual folders' titles join their two parts.
QString joined(const QString& a, const QString& b)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the first title is
    // left as text.
    return QStringLiteral("%1 / %2").arg(a, b);
}

QString noFolderTitle()
{
    const QString first = LocalizedString(QStringLiteral("05_06"));
    const QString second = LocalizedString(QStringLiteral("05_07"));
    // An empty second word must not leave a trailing space: "A" and "B" give "A B", "A" and ""
    // give "A".
    const QString part = second.isEmpty() ? first : QStringLiteral("%1 %2").arg(first, second);
    return joined(LocalizedString(QStringLiteral("05_02")), part);
}

} // namespace

// Appends the visible folders in order behind whatever the list already holds. On false the rows
// read before the failure are still in the list.
bool DBAccess::readFolderRows(sqlite3* db, QList<FolderRef>* folders)
{
    const StoreErrorCheck check;
    DBStatement st(db, QStringLiteral("SELECT * FROM notefolder ORDER BY orderidx ASC"));
    while (st.next()) {
        if (FolderRowReader::isHiddenMirror(st.intNamed("type"), st.intNamed("calfilter")))
            continue;
        folders->append(FolderRowReader::read(st, FolderRowReader::Mode::Cache));
    }
    return !check.failed();
}

// Makes a new object on each call for idx 0 to -3. Any other idx gives a blank Data_Folder, not
// null, so a null test does not detect a wrong idx.
DBAccess::FolderRef DBAccess::getRootFolder(int idx)
{
    auto f = std::make_shared<Data_Folder>();
    if (idx > 0 || idx < -3)
        return f;

    // Workers build these folders too: they read the settings published for
    // them, and only the main thread, which owns gSettings, keeps the default
    // font size a size never set reads as.
    if (WorkerSettings::onOwnerThread()) {
        // A reference, so the default is written into gSettings itself and not just used for this
        // folder.
        int& size = idx == -2 ? gSettings.OPT_TODAYDEFAULTFONTSIZE : gSettings.OPT_DEFAULTFONTSIZE;
        if (size < 1)
            size = WorkerSettings::kDefaultFontSize;
    }
    const WorkerSettings settings = WorkerSettings::current();
    auto applyLook = [&f](const WorkerSettings::BuiltInFolder& s) {
        f->setType(s.folderType);
        f->setListorder(s.listOrder);
        f->setListorder2(s.listOrder2);
        f->setFilter(s.calFilter);
        f->setLock(false);
        f->setThemetype(s.themeType);
        f->setBgidx(s.bgIdx);
        f->setFontidx(s.fontIdx);
        f->setFontsize(s.fontSize);
    };
    if (idx == -2) {
        const WorkerSettings::BuiltInFolder& s = settings.today;
        f->setIdx(-2);
        f->setTitle(joined(LocalizedString(QStringLiteral("162_03")), LocalizedString(QStringLiteral("162_09"))));
        applyLook(s);
        f->setListviewmode(2);
        f->setDefaultCalendar(s.defaultCalendar);
        f->setDefaultReminderList(s.defaultReminderList);
        f->setCalendarmode(s.calendarMode);
        f->setShowcalendar(s.showCalendar);
        return f;
    }

    // 0, -1 and -3 share the all-notes settings.
    const WorkerSettings::BuiltInFolder& s = settings.allNotes;
    f->setIdx(idx);
    f->setTitle(idx == -1 ? noFolderTitle() : LocalizedString(QStringLiteral("05_02")));
    applyLook(s);
    // The -3 folder has a fixed view mode of 4 and, below, gets no calendar mode or calendar
    // visibility from the settings.
    f->setListviewmode(idx == -3 ? 4 : s.listViewMode);
    if (idx == -1) {
        f->setDefaultCalendar(s.defaultCalendar);
        f->setDefaultReminderList(s.defaultReminderList);
    }
    if (idx != -3) {
        f->setCalendarmode(s.calendarMode);
        f->setShowcalendar(s.showCalendar);
    }
    // Only folder 0 is counted here; -1 and -2 keep the count a new Data_Folder starts with.
    if (idx == 0)
        f->setItemcount(getNoteCountByFolderIdx(0));
    else if (idx == -3)
        f->setItemcount(0);
    return f;
}

// Callers such as getFolderList already hold mutex_ when they come here, so the mutex has to stay
// recursive.
void DBAccess::reloadFolderList()
{
    QMutexLocker lock(&mutex_);
    overdueCountsKept_ = false;
    // The exchange uses up the stamp whether or not it still holds, so a preloaded list spares one
    // reload at most and the next call reads again.
    if (const std::optional<ContentStamp> preloaded = std::exchange(folderListPreloaded_, std::nullopt);
        preloaded && preloaded->holdsAt(contentStamp())) {
        overdueCountsKept_ = true;
        askReminderListCounts();   // the device may have granted access since
        return;
    }
    QList<FolderRef> folders;
    // The all-notes folder must come first: getFolderFromDic(0) returns the first entry, and the
    // first stored row therefore sits at position 1.
    folders.append(getRootFolder(0));
    // The rows read ahead stand for a read now while nothing was written since.
    const std::optional<FolderRowsAhead> ahead = std::exchange(folderRowsAhead_, std::nullopt);
    if (ahead && ahead->stamp.holdsAt(contentStamp()))
        folders.append(ahead->rows);
    else
        readFolderRows(db_, &folders);
    // keys[i] is the idx of folders[i]. The dictionary shares the list's objects, so an item count
    // filled in later shows through both.
    QList<int> keys;
    QHash<int, FolderRef> dict;
    keys.reserve(folders.size());
    for (const FolderRef& f : folders) {
        keys.append(f->idx());
        dict.insert(f->idx(), f);
    }
    folderArray_ = std::move(folders);
    keyArray_ = std::move(keys);
    folderDict_ = std::move(dict);
    folderCacheLoaded_ = true;

    tagDicLoaded_ = false;   // rebuilt by its next reader, which may be a worker
    askReminderListCounts();
}

// Tells only that rows are waiting; whether they are still current is decided by the stamp check
// in reloadFolderList.
bool DBAccess::hasFolderRowsAhead()
{
    QMutexLocker lock(&mutex_);
    return folderRowsAhead_.has_value();
}

void DBAccess::askReminderListCounts()
{
    // Reminder lists count their items on the device; the answer fills the
    // cached folder's itemcount later.
    for (const FolderRef& f : std::as_const(folderArray_))
        if (f->type() == -4)
            requestReminderNoteCount(f);
}

void DBAccess::preloadFolderList()
{
    QMutexLocker lock(&mutex_);
    folderListPreloaded_.reset();   // read afresh: counting on top of an earlier read-ahead would count twice
    reloadFolderList();
    countOverdueLocked();
    // Stamped last, once both the list and the overdue counts are in place, because a matching
    // stamp makes the next reloadFolderList keep both.
    folderListPreloaded_ = contentStamp();
}

// The returned list is the caller's own, but its folders are the cached objects, so changing one
// changes the cache.
QList<DBAccess::FolderRef> DBAccess::getFolderList()
{
    QMutexLocker lock(&mutex_);
    if (!folderCacheLoaded_)
        reloadFolderList();
    return folderArray_;
}

QList<int> DBAccess::getFolderKeyArray()
{
    QMutexLocker lock(&mutex_);
    if (!folderCacheLoaded_)
        reloadFolderList();
    return keyArray_;
}

// A negative position is taken as the idx of a virtual folder and bypasses the cache. From 0 up it
// is a place in the cached list, and a place past the end gives null.
DBAccess::FolderRef DBAccess::getFolderSeq(int position)
{
    if (position < 0)
        return getRootFolder(position);
    QMutexLocker lock(&mutex_);
    if (!folderCacheLoaded_)
        reloadFolderList();
    return position < folderArray_.size() ? folderArray_.at(position) : nullptr;
}

// Takes the entry out of the cached list only. The stored row, keyArray_ and folderDict_ keep the
// folder, and positions behind it move down by one.
void DBAccess::deleteFolder(int position)
{
    QMutexLocker lock(&mutex_);
    if (position >= 0 && position < folderArray_.size())
        folderArray_.removeAt(position);
}

// Looks up by idx, not by position. An unknown idx gives null, and so does a hidden mirror folder,
// because readFolderRows leaves it out of the cache.
DBAccess::FolderRef DBAccess::getFolderFromDic(int idx)
{
    if (idx < 0)
        return getRootFolder(idx);
    QMutexLocker lock(&mutex_);
    if (!folderCacheLoaded_)
        reloadFolderList();
    if (idx == 0)
        return folderArray_.isEmpty() ? nullptr : folderArray_.first();
    return folderDict_.value(idx);
}
