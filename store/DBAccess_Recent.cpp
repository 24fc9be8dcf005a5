// The recent list: notes, events and reminders opened or edited lately.

#include "store/DBAccess.h"
#include "model/settingsblock/WorkerSettings.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBStatement.h"
#include "store/StoreChange.h"
#include "store/StoreError.h"

#include <QSet>

#include <cmath>
#include <optional>

#include <utility>

namespace {

// The methods here post this only after their own lock scope has ended, so an observer that reads
// the list at once does not do so under a lock taken here.
void postReloadRecent()
{
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RELOAD_RECENTLIST_EVENT"));
}

// Kinds 2 and 7 are known by the identifier in extratext3, not by a row in note. readRecentRows
// repeats the pair in its SQL as NOT IN (2,7), so the two must change together.
bool isDeviceItem(int notetype)
{
    return notetype == 2 || notetype == 7;
}

// An event's entry keeps the start of the occurrence it was made for in
// noteidx: all occurrences of a repeating event share its identifier. Whole
// seconds, as the calendar files count them.
std::optional<qint64> occurrenceOf(const Data_Note& note)
{
    // Without a start the caller stores the plain idx instead. A start of 1000.6 is kept as 1001.
    if (note.notetype() != 2 || !note.duedate())
        return std::nullopt;
    return qint64(std::llround(*note.duedate()));
}

// Stands for "no start" when an event's noteidx is read back, and is also what a NULL column is
// taken for.
constexpr qint64 kNoOccurrence = -1;

} // namespace

// Adding an item again deletes its old entry and inserts a new one, so the order of idx is the
// order of use. An item edited earlier and added again with isEdited false therefore leaves the
// edited list. True also comes back when nothing was added, because the folder is locked or the
// note is gone.
bool DBAccess::addRecentNote(const Data_Note& note, bool isEdited, bool onlyShowEditedList)
{
    bool ok = true;
    {
        QMutexLocker lock(&mutex_);
        // Tested before the change starts, so the early return has nothing to roll back. It also
        // posts no reload, as the list stays the same.
        if (note.folderidx() != 0 && WorkerSettings::current().passcodeLockOn) {
            DBStatement locked(db_, QStringLiteral("SELECT lock FROM notefolder WHERE idx=?"));
            locked.bindInt(1, note.folderidx());
            if (locked.next() && locked.columnInt(0) != 0)
                return true;   // kept off the list on purpose
        }

        StoreChange change(*this, "recent_add");
        if (!change.started())
            return false;
        // Device items have no row in note to look for, so they count as existing. A note that has
        // been deleted gets no entry, and the empty change is still committed.
        bool exists = isDeviceItem(note.notetype());
        if (!exists) {
            DBStatement st(db_, QStringLiteral("SELECT idx FROM note WHERE idx=?"));
            st.bindInt(1, note.idx());
            exists = st.next();
        }
        if (exists) {
            int count = 0;
            {
                // With onlyShowEditedList just the edited entries are counted and trimmed, so
                // entries that were merely opened neither fill the limit nor get removed for it.
                DBStatement st(db_, onlyShowEditedList ? QStringLiteral("SELECT count(*) FROM recentnote WHERE type=1")
                                                       : QStringLiteral("SELECT count(*) FROM recentnote"));
                if (st.next())
                    count = st.columnInt(0);
            }
            // Counted before the insert, and at most one entry goes for each one added. With a
            // limit of L, a list of L entries grows to L+1; from then on every new item pushes out
            // the oldest, and the list stays at L+1.
            if (count > kRecentListLimit) {
                int oldest = -1;
                {
                    DBStatement st(db_, onlyShowEditedList
                                            ? QStringLiteral("SELECT idx FROM recentnote WHERE type=1 ORDER BY idx ASC LIMIT 0,1")
                                            : QStringLiteral("SELECT idx FROM recentnote ORDER BY idx ASC LIMIT 0,1"));
                    if (st.next())
                        oldest = st.columnInt(0);
                }
                if (oldest >= 0) {
                    DBStatement del(db_, QStringLiteral("DELETE FROM recentnote WHERE idx=?"));
                    del.bindInt(1, oldest);
                    ok = del.run();
                }
            }

            const QString identifier = note.extratext3().isNull() ? QStringLiteral("") : note.extratext3();
            // All occurrences of a repeating event share the identifier, so opening another one
            // replaces the entry of the occurrence opened before.
            if (ok && isDeviceItem(note.notetype())) {
                DBStatement del(db_, QStringLiteral("DELETE FROM recentnote WHERE eventreminderid=?"));
                del.bindText(1, identifier);
                ok = del.run();
            } else if (ok) {
                DBStatement del(db_, QStringLiteral("DELETE FROM recentnote WHERE noteidx=?"));
                del.bindInt(1, note.idx());
                ok = del.run();
            }

            if (ok) {
                DBStatement ins(db_, QStringLiteral("INSERT INTO recentnote (title, noteidx, folderidx, notetype, "
                                                    "regdate, type, eventreminderid) VALUES (?,?,?,?,?,?,?)"));
                ins.bindText(1, note.title());
                // The column has two uses: an event's start in seconds, or the idx. The start is
                // bound as 64 bits because a value such as 3000000000 does not fit an int.
                if (const std::optional<qint64> start = occurrenceOf(note))
                    ins.bindInt64(2, *start);
                else
                    ins.bindInt(2, note.idx());
                // The regdate stored here is the moment of this call, not the note's own regdate.
                ins.bindInt(3, note.folderidx())
                    .bindInt(4, note.notetype())
                    .bindDouble(5, Clock::now())
                    .bindInt(6, isEdited ? 1 : 0)
                    .bindText(7, isDeviceItem(note.notetype()) ? identifier : QStringLiteral(""));
                ok = ins.run();
            }
        }
        // A failure leaves the list as it was (rolled back); the note itself
        // is not affected.
        ok = ok && change.commit();
    }
    // Posted after a failed write too; only the two early returns above skip it.
    postReloadRecent();
    return ok;
}

// Sets no due date, so there is no occurrence start and the item's idx goes into noteidx. The
// identifier travels in extratext3, where addRecentNote looks for it.
bool DBAccess::addRecentEvent(const QString& title, const QString& eventIdentifier, bool isEdited,
                              bool onlyShowEditedList)
{
    Data_Note item;
    item.setNoteType(2);
    item.setTitle(title);
    item.setExtratext3(eventIdentifier);
    return addRecentNote(item, isEdited, onlyShowEditedList);
}

bool DBAccess::addRecentReminder(const QString& title, const QString& calendarItemIdentifier, bool isEdited,
                                 bool onlyShowEditedList)
{
    Data_Note item;
    item.setNoteType(7);
    item.setTitle(title);
    item.setExtratext3(calendarItemIdentifier);
    return addRecentNote(item, isEdited, onlyShowEditedList);
}

// Appends the entries newest first, leaving out those in locked folders. It works on the
// connection it is given and takes no lock itself, so a caller that passes db_ must hold mutex_.
// On false, rows may hold a part of the list.
bool DBAccess::readRecentRows(sqlite3* db, QList<RecentRow>* rows)
{
    const StoreErrorCheck check;
    QSet<int> lockedFolders;
    {
        // Read once into a set, so the loop below needs no query per entry. The passcode setting
        // plays no part here, unlike in addRecentNote.
        DBStatement st(db, QStringLiteral("SELECT idx FROM notefolder WHERE lock=1"));
        while (st.next())
            lockedFolders.insert(st.columnInt(0));
    }
    // A note's entry keeps the folder the note had when it was opened; the
    // note may have moved since (a drag, the editor, a restore, a sync), and
    // the lock that counts is the one of the folder it is in now.
    DBStatement st(db, QStringLiteral("SELECT recentnote.*, note.folderidx AS nowfolder FROM recentnote "
                                      "LEFT JOIN note ON recentnote.notetype NOT IN (2,7) "
                                      "AND note.idx=recentnote.noteidx ORDER BY recentnote.idx DESC"));
    while (st.next()) {
        // The join gives NULL for device items and for notes that no longer exist; these fall back
        // to the folder stored in the entry. An entry stored with folder 3 whose note now lies in
        // locked folder 5 is hidden.
        const int nowCol = st.columnIndex("nowfolder");
        const int folderidx =
            nowCol >= 0 && !st.columnIsNull(nowCol) ? st.columnInt(nowCol) : st.intNamed("folderidx");
        if (lockedFolders.contains(folderidx))
            continue;
        RecentRow row;
        row.type = st.intNamed("type");
        Data_Note& note = row.note;
        note.setTitle(st.textNamed("title"));
        const int regCol = st.columnIndex("regdate");
        if (regCol >= 0 && !st.columnIsNull(regCol))
            note.setRegdate(st.columnDouble(regCol));
        const int kind = st.intNamed("notetype");
        // An event's noteidx is a start time, so it goes to the due date and idx becomes -1;
        // otherwise the seconds would pass for a note's idx.
        if (kind == 2) {
            const int col = st.columnIndex("noteidx");
            const qint64 start = col < 0 || st.columnIsNull(col) ? kNoOccurrence : qint64(st.columnInt64(col));
            note.setIdx(-1);
            if (start != kNoOccurrence)
                note.setDuedate(double(start));
        } else {
            note.setIdx(st.intNamed("noteidx"));
        }
        note.setFolderidx(folderidx);
        note.setValueForName(QStringLiteral("notetype"), QString::number(kind));
        note.setExtratext3(st.textNamed("eventreminderid"));
        rows->append(std::move(row));
    }
    return !check.failed();
}

// Reads without mutex_ and takes it only to hand the rows over, so the lock is not held during the
// queries. The stamp has to describe the content that db reads, since getRecentNoteList judges by
// it whether the rows still hold.
void DBAccess::readRecentAhead(sqlite3* db, const ContentStamp& stamp)
{
    RecentAhead ahead;
    ahead.stamp = stamp;
    const StoreErrorCheck read;
    // A failed read hands over nothing, not even the rows it got.
    if (!readRecentRows(db, &ahead.rows)) {
        read.forgive();   // left to the recent list
        return;
    }
    QMutexLocker lock(&mutex_);
    recentAhead_ = std::move(ahead);
}

// Tells only that rows are waiting, not that they are still current; the stamp is compared when
// the list is asked for.
bool DBAccess::hasRecentAhead()
{
    QMutexLocker lock(&mutex_);
    return recentAhead_.has_value();
}

QList<Data_Note> DBAccess::getRecentNoteList(bool onlyEdited)
{
    QMutexLocker lock(&mutex_);
    QList<RecentRow> rows;
    // The rows read ahead stand for a read now while nothing was written since.
    const std::optional<RecentAhead> ahead = std::exchange(recentAhead_, std::nullopt);
    // The exchange has already emptied recentAhead_, so rows read ahead serve one call at most,
    // and outdated ones are dropped here as well.
    if (ahead && ahead->stamp.holdsAt(contentStamp()))
        rows = ahead->rows;
    else
        readRecentRows(db_, &rows);
    QList<Data_Note> out;
    out.reserve(rows.size());
    // The edited filter comes after the read, so the same rows read ahead can answer both kinds of
    // list.
    for (const RecentRow& r : std::as_const(rows))
        if (!onlyEdited || r.type == 1)
            out.append(r.note);
    return out;
}

// Posts no reload, which leaves that to the caller. noteIdx has to be a note's idx, as event
// entries keep a start time in this column.
bool DBAccess::removeRecentNoteNoEvent(int noteIdx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("DELETE FROM recentnote WHERE noteidx=?"));
    st.bindInt(1, noteIdx);
    return st.run();
}

bool DBAccess::removeRecentNote(int noteIdx)
{
    const bool removed = removeRecentNoteNoEvent(noteIdx);
    if (removed)
        postReloadRecent();
    return removed;
}

// An empty identifier is refused because the entries of plain notes store an empty
// eventreminderid: the DELETE would take all of them.
bool DBAccess::removeRecentEventReminder(const QString& identifier)
{
    if (identifier.isEmpty())
        return false;
    bool removed = false;
    {
        QMutexLocker lock(&mutex_);
        DBStatement st(db_, QStringLiteral("DELETE FROM recentnote WHERE eventreminderid=?"));
        st.bindText(1, identifier);
        removed = st.run();
    }
    if (removed)
        postReloadRecent();
    return removed;
}

// Posts no reload either; a caller that shows the list has to refresh it.
bool DBAccess::deleteAllRecentNote()
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("DELETE FROM recentnote"));
    return st.run();
}
