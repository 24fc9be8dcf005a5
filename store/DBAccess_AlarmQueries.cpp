// The alarm lists (which notes need a local notification, which may own one)
// and the stored part of the Today and Tomorrow counts.

#include "store/DBAccess.h"
#include "model/settingsblock/WorkerSettings.h"

#include "platform/core/Clock.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/AlarmQueryBounds.h"
#include "store/DBStatement.h"
#include "toolkit/dates/FunctionDates.h"

#include <QMutexLocker>

#include <utility>

namespace {

// Reads alarm rows and due counts from the note table. The two alarm lists select the same columns
// and turn rows into items through alarmItem(), while getAlarmNoteIdxList() collects bare row
// numbers. For the counts, dueCountKey() captures the day and settings, readDueCount() runs the
// query for them, and getNoteCountWithStatus() reuses an earlier result for today while its stamp
// and key still hold. getTodayCount() and setTodayCount() work on two separately stored numbers
// and run no query.
constexpr double kDay = 86400.0;
constexpr double kAlarmHorizon = 90 * kDay;   // 0x76A700

// alarmItem() reads these by position, counted from 0, so a column added or moved here shifts the
// indexes there. The seven weekday columns take 12 to 18, which puts repeatunit at 19 and
// extratext3 at 24.
const char* const kAlarmColumns =
    "idx,title,duedate,notetype,nodate,checked,status,alarm,alarmvalunit,alarmvalcount,alarmeveryday,"
    "repeatmode,repeatdayofweek0,repeatdayofweek1,repeatdayofweek2,repeatdayofweek3,repeatdayofweek4,"
    "repeatdayofweek5,repeatdayofweek6,repeatunit,repeatcount,extraint1,extraint2,extraint3,extratext3";

// One row of kAlarmColumns as an item.
Data_Note alarmItem(const DBStatement& st)
{
    Data_Note n;
    n.setNoteType(st.columnInt(3));   // then every field the row has
    n.setIdx(st.columnInt(0));
    n.setTitle(st.columnText(1));
    // A NULL due date becomes a default NoteDate instead of the number 0, which would be a real
    // point in time.
    n.setDuedate(st.columnIsNull(2) ? NoteDate() : NoteDate(st.columnDouble(2)));
    n.setNodate(st.columnInt(4));
    n.setChecked(st.columnInt(5) == 1 ? 1 : 0);
    n.setStatus(st.columnInt(6));
    n.setAlarm(st.columnInt(7) == 1);
    n.setAlarmvalunit(st.columnInt(8));
    n.setAlarmvalcount(st.columnInt(9));
    n.setAlarmeveryday(st.columnInt(10));
    n.setRepeatmode(st.columnInt(11));
    for (int day = 0; day < 7; ++day)
        n.setRepeatdayofweek(day, st.columnInt(12 + day) != 0);
    n.setRepeatunit(st.columnInt(19));
    n.setRepeatcount(st.columnInt(20));
    n.setExtraint1(st.columnInt(21));
    n.setExtraint2(st.columnInt(22));
    n.setExtraint3(st.columnInt(23));
    const QString extra = st.columnText(24);
    n.setExtratext3(extra.isEmpty() ? QString() : extra);
    return n;
}

// Steps the statement to its end, so the caller must have bound every value and must hold the
// mutex until this returns.
QList<Data_Note> alarmItems(DBStatement& st)
{
    QList<Data_Note> items;
    while (st.next())
        items.append(alarmItem(st));
    return items;
}

// The kinds the Today filter shows, as a condition on `column`; empty when
// the filter shows every kind (0x1111).
QString kindClause(int filter, const QString& column)
{
    if (filter == 0x1111)
        return {};
    // The bits are tested in this order, and the kind is not the bit's position: 0x1000 selects
    // kind 3 and 0x100 kind 4. A filter of 0x1010 gives " AND (notetype=1 OR notetype=3)", with
    // the leading AND so that it can follow another condition.
    static const struct { int bit; int kind; } kBits[] = {{0x1, 0}, {0x10, 1}, {0x1000, 3}, {0x100, 4}};
    QStringList terms;
    for (const auto& b : kBits)
        if (filter & b.bit)
            terms << QStringLiteral("%1=%2").arg(column).arg(b.kind);
    return terms.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(terms.join(QStringLiteral(" OR ")));
}

} // namespace

QList<Data_Note> DBAccess::getNoteListForAlarmFromNow()
{
    const double begin = AlarmQueryBounds::dates().getDayBegin(Clock::now());
    QMutexLocker lock(&mutex_);
    // The range starts at the beginning of today, not at the present moment, so a note due earlier
    // today is still listed. With more than 50 matches the ascending order keeps the earliest
    // ones.
    DBStatement st(db_, QStringLiteral("SELECT %1 FROM note WHERE (notetype=? OR notetype=?) AND checked=0 AND "
                                       "nodate=0 AND alarm=1 AND duedate>=? AND duedate<=? "
                                       "ORDER BY duedate ASC LIMIT 50")
                            .arg(QLatin1String(kAlarmColumns)));
    st.bindInt(1, kNoteKindTodo).bindInt(2, kNoteKindAnniversary).bindDouble(3, begin).bindDouble(4, begin + kAlarmHorizon);
    return alarmItems(st);
}

QList<Data_Note> DBAccess::getNoteListForOverdueAlarm()
{
    const double begin = AlarmQueryBounds::dates().getDayBegin(Clock::now());
    QMutexLocker lock(&mutex_);
    // Takes only to-dos with alarmeveryday set, due at or before the beginning of today. When the
    // limit cuts the list, the longest overdue rows are the ones kept.
    DBStatement st(db_, QStringLiteral("SELECT %1 FROM note WHERE notetype=? AND checked=0 AND nodate=0 AND "
                                       "alarmeveryday=1 AND alarm=1 AND duedate<=? ORDER BY duedate ASC LIMIT 50")
                            .arg(QLatin1String(kAlarmColumns)));
    st.bindInt(1, kNoteKindTodo).bindDouble(2, begin);
    return alarmItems(st);
}

QHash<int, int> DBAccess::getAlarmNoteIdxList()
{
    QMutexLocker lock(&mutex_);
    QHash<int, int> idxs;
    // Wider than the two lists above: there is no date range, no nodate test and no limit, and any
    // nonzero alarm value counts.
    DBStatement st(db_, QStringLiteral("SELECT idx FROM note WHERE (notetype=? OR notetype=?) AND alarm!=0 AND "
                                       "checked=0"));
    st.bindInt(1, kNoteKindTodo).bindInt(2, kNoteKindAnniversary);
    while (st.next()) {
        const int idx = st.columnInt(0);
        idxs.insert(idx, idx);
    }
    return idxs;
}

// Holds everything besides the rows that a count depends on. A new setting that changes the count
// belongs in this key too, or an old count would be taken as current.
DBAccess::DueCountKey DBAccess::dueCountKey()
{
    DueCountKey key;
    key.dayBegin = AlarmQueryBounds::dates().getDayBegin(Clock::now());
    key.filter = WorkerSettings::current().todayCalFilter;
    key.hideLocked = WorkerSettings::current().passcodeLockOn;
    return key;
}

// Does not lock; the connection and the key come from the caller. An empty result means the query
// gave no row, which the caller can tell apart from a count of 0.
std::optional<int> DBAccess::readDueCount(sqlite3* db, int status, const DueCountKey& key)
{
    if (status != 1 && status != 2)
        return 0;
    // Without the bits for kinds 1 and 3 the answer is 0 and no query runs. This also means
    // kindClause() below has at least one term unless the filter shows every kind.
    if (!(key.filter & 0x10) && !(key.filter & 0x1000))
        return 0;
    const double b = key.dayBegin;
    // Both ends of a day are inclusive, hence the one second less. With b = 1000000, today ends at
    // 1086399 and tomorrow runs from 1086400 to 1172799.
    const double endOfToday = b + kDay - 1;
    const double tomorrow = b + kDay;
    const double endOfTomorrow = tomorrow + kDay - 1;

    // With a passcode, the notes of locked folders stay out; notes without a
    // folder have no folder row and always count.
    const QString p = key.hideLocked ? QStringLiteral("a.") : QString();
    // A nonzero folderidx without a matching folder row leaves b.lock NULL, which is not equal to
    // 0, so such a note is left out.
    const QString from = key.hideLocked ? QStringLiteral("note a LEFT JOIN notefolder b ON a.folderidx = b.idx WHERE "
                                                         "(a.folderidx = 0 OR b.lock = 0) AND ")
                                        : QStringLiteral("note WHERE ");
    const QString kinds = kindClause(key.filter, p + QStringLiteral("notetype"));
    const QString open = QStringLiteral("SELECT count(*) FROM %1%2checked=0 AND %2nodate=0 AND %2duedate!=? AND "
                                        "%2status!=? AND %2status!=? AND ").arg(from, p);
    // Today: the to-dos due by its end plus the anniversaries due in it, as two
    // range counts; one OR of both would walk every open item of each kind.
    const QString sql = status == 1
        ? QStringLiteral("SELECT (%1%2duedate<=? AND %2notetype=?%3) + (%1%2duedate>=? AND %2duedate<=? AND %2notetype=?%3)")
              .arg(open, p, kinds)
        : QStringLiteral("%1(%2duedate>=? AND %2duedate<=? AND (%2notetype=? OR %2notetype=?))%3").arg(open, p, kinds);

    // The text for today contains the shared conditions twice, so their three values are bound at
    // 1 to 3 and again at 6 to 8, eleven in all. Tomorrow needs seven. A placeholder added to the
    // shared part moves every later number in both branches.
    DBStatement st(db, sql);
    st.bindDouble(1, kSomeDayDue).bindInt(2, kStatusCancelled).bindInt(3, kStatusOnHold);
    if (status == 1) {
        st.bindDouble(4, endOfToday).bindInt(5, kNoteKindTodo);
        st.bindDouble(6, kSomeDayDue).bindInt(7, kStatusCancelled).bindInt(8, kStatusOnHold);
        st.bindDouble(9, b).bindDouble(10, endOfToday).bindInt(11, kNoteKindAnniversary);
    } else {
        st.bindDouble(4, tomorrow).bindDouble(5, endOfTomorrow).bindInt(6, kNoteKindTodo).bindInt(7, kNoteKindAnniversary);
    }
    if (!st.next())
        return std::nullopt;
    return st.columnInt(0);
}

int DBAccess::getNoteCountWithStatus(int status)
{
    const DueCountKey key = dueCountKey();
    QMutexLocker lock(&mutex_);
    // Only today's count is kept between calls; any other status is read afresh, and a failed read
    // gives 0.
    if (status != 1)
        return readDueCount(db_, status, key).value_or(0);
    // A count made before (ahead on the worker, or the last one given out)
    // stands for this one only while the rows, the day and the settings it
    // read are the same.
    const ContentStamp now = contentStamp();
    auto holds = [&](const std::optional<TodayPrecount>& made) {
        return made && made->stamp.holdsAt(now) && made->key == key;
    };
    // The precount is taken out whether it fits or not, so it is used at most once. If it holds it
    // replaces the last count; otherwise the last count stays only if it still holds itself.
    const std::optional<TodayPrecount> pre = std::exchange(todayPrecount_, std::nullopt);
    if (holds(pre))
        lastTodayCount_ = pre;
    else if (!holds(lastTodayCount_))
        lastTodayCount_.reset();
    if (lastTodayCount_)
        return lastTodayCount_->count;
    const std::optional<int> counted = readDueCount(db_, 1, key);
    // With the earlier stamp, a change that lands during the read makes this count look outdated
    // next time, rather than current. A failed read is not stored, so the next call tries again.
    if (counted)
        lastTodayCount_ = TodayPrecount{now, key, *counted};   // the stamp from before the read
    return counted.value_or(0);
}

// Turns false once getNoteCountWithStatus(1) has taken the precount.
bool DBAccess::hasTodayPrecount()
{
    QMutexLocker lock(&mutex_);
    return todayPrecount_.has_value();
}

// Returns what setTodayCount() last stored, without taking the mutex; a status other than 1 or 2
// gives 0.
int DBAccess::getTodayCount(int status) const
{
    if (status == 1)
        return todayTodayCount_.load();
    if (status == 2)
        return todayTomorrowCount_.load();
    return 0;
}

void DBAccess::setTodayCount(int status, int count)
{
    if (status == 1)
        todayTodayCount_.store(count);
    else if (status == 2)
        todayTomorrowCount_.store(count);
}
