/*
 * Builds a new store, clock and toolkit object for each test, and writes rows by plain SQL so that
 * a note can exist before its alarm is planned. The base fixture sets up what gFunction and
 * gDBAccess point to; the derived one hooks a scheduler and the store's queries into gFunction.
 * addPlanned joins the two halves: insert, read back, plan. Teardown undoes this in reverse, since
 * gFunction is handed a raw pointer to a scheduler the fixture owns.
 */
#include "AlarmStoreFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/notifications/NotificationScheduler.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBStatement.h"
#include "store/StoreAlarmQueries.h"
#include "store/StoreStartup.h"
#include "toolkit/Function.h"

#include <QDateTime>
#include <QMutexLocker>
#include <ctime>
#include <sqlite3.h>

namespace AlarmStoreTest {

namespace {

// Set during static initialisation, so the zone is in place before a test body converts a time
// through Qt::LocalTime; expected texts would otherwise depend on the machine's zone.
const bool g_zone = [] {
    qputenv("TZ", "Asia/Seoul");
    tzset();
    return true;
}();

} // namespace

// Seoul is nine hours ahead of UTC, so 2026-06-10 10:00 gives 1781053200, which is 01:00 UTC.
double seoul(int y, int mo, int d, int h, int mi)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toSecsSinceEpoch());
}

// Fractions of a second are cut off and the year is left out, so times exactly a year apart read
// the same.
QString seoulText(double t)
{
    return QDateTime::fromSecsSinceEpoch(qint64(t), Qt::LocalTime).toString(QStringLiteral("MM-dd HH:mm"));
}

Data_Note alarmTodo(const QString& title, double due, bool alarm)
{
    Data_Note n;
    n.setNoteType(1);
    n.setTitle(title);
    n.setFolderidx(0);
    n.setNodate(0);
    n.setAlarm(alarm);
    n.setExtraint1(0);
    n.setAlarmvalunit(1);
    n.setAlarmvalcount(0);
    n.setRegdate(seoul(2026, 6, 1, 8));
    n.setCreatedate(seoul(2026, 6, 1, 8));
    n.setDuedate(due);
    return n;
}

void AlarmStoreFixture::SetUp()
{
    ASSERT_TRUE(g_zone);
    StoreTest::SetUp();
    Clock::setFixed(seoul(2026, 6, 10, 10, 0));
    // A toolkit object that already exists is reused, and the flag keeps TearDown from deleting
    // one this fixture did not make.
    if (!gFunction) {
        gFunction = new Function();
        ownFunction_ = true;
    }
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    sql(QStringLiteral("DELETE FROM note"));
    sql(QStringLiteral("DELETE FROM notefolder"));
    gSettings.OPT_TODAYCALFILTER = 0x1111111;
    gSettings.OPT_BADGEMODE = 0;
    gSettings.OPT_PASSCODELOCK.clear();
    // The folders were deleted by plain SQL, so the list held in memory is read again to match the
    // empty table.
    db().reloadFolderList();
}

void AlarmStoreFixture::TearDown()
{
    destroySharedStore();
    if (ownFunction_) {
        delete gFunction;
        gFunction = nullptr;
        ownFunction_ = false;
    }
    StoreTest::TearDown();
}

double AlarmStoreFixture::now() const { return Clock::now(); }

// A failed ASSERT returns from this helper only; the caller runs on unless it checks for a fatal
// failure.
void AlarmStoreFixture::sql(const QString& text)
{
    ASSERT_TRUE(gDBAccess->exec(text)) << text.toStdString();
}

int AlarmStoreFixture::addFolder(bool locked)
{
    // Held until the row id is read: SQLite keeps the last id per connection, so another insert in
    // between would change the answer.
    QMutexLocker guard(&db().lock());
    DBStatement st(db().handle(),
                   QStringLiteral("INSERT INTO notefolder (title, regdate, orderidx, iconidx, theme, themetype, "
                                  "fontidx, fontsize, bgidx, listviewmode, listorder, listorder2, lock, sync, type, "
                                  "itemcount, desc, calfilter) VALUES ('f',0,1,0,0,0,0,16,0,0,0,0,?,1,0,0,'',1052945)"));
    st.bindInt(1, locked ? 1 : 0);
    if (!st.run())
        return -1;
    return int(sqlite3_last_insert_rowid(db().handle()));
}

int AlarmStoreFixture::addNote(const Row& r)
{
    QMutexLocker guard(&db().lock());
    DBStatement st(db().handle(),
                   QStringLiteral("INSERT INTO note (title, folderidx, regdate, text, summary, fontidx, fontsize, bgidx, "
                                  "settitle, createdate, duedate, notetype, priority, checked, nodate, editlock, html, "
                                  "repeatmode, repeatdayofweek0, repeatdayofweek1, repeatdayofweek2, repeatdayofweek3, "
                                  "repeatdayofweek4, repeatdayofweek5, repeatdayofweek6, repeatunit, repeatcount, "
                                  "alarm, alarmvalunit, alarmvalcount, status, extraint1, extraint2, extraint3, "
                                  "extratext3, alarmeveryday) VALUES (?,?,0,'','',0,16,0,0,0,?,?,0,?,?,0,0,?,"
                                  "0,0,0,0,0,0,0,?,1,?,?,?,?,?,0,0,?,?)"));
    st.bindText(1, r.title).bindInt(2, r.folder);
    // A missing due date is stored as NULL, not as 0, which would be a real moment in 1970.
    if (r.due)
        st.bindDouble(3, *r.due);
    else
        st.bindNull(3);
    // Numbers count the question marks, not the columns: repeatunit is 8, right after repeatmode,
    // because the seven weekday columns between them are literal zeros. allDay lands in extraint1.
    st.bindInt(4, r.kind).bindInt(5, r.checked).bindInt(6, r.nodate).bindInt(7, r.repeatmode)
      .bindInt(8, r.repeatunit).bindInt(9, r.alarm).bindInt(10, r.alarmvalunit).bindInt(11, r.alarmvalcount)
      .bindInt(12, r.status).bindInt(13, r.allDay).bindText(14, r.extratext3).bindInt(15, r.alarmeveryday);
    if (!st.run())
        return -1;
    return int(sqlite3_last_insert_rowid(db().handle()));
}

void SchedulerFixture::SetUp()
{
    AlarmStoreFixture::SetUp();
    scheduler_ = std::make_unique<NotificationScheduler>(home->file(QStringLiteral("notifications.json")));
    gFunction->setNotificationScheduler(scheduler_.get());
    installStoreAlarmQueries();
}

void SchedulerFixture::TearDown()
{
    // Both pointers are cleared before the scheduler is destroyed, and before the base teardown,
    // which may delete gFunction itself.
    gFunction->setAlarmQueries(nullptr);
    gFunction->setNotificationScheduler(nullptr);
    scheduler_.reset();
    AlarmStoreFixture::TearDown();
}

// Returns the idx through a reference because ASSERT needs a void function; after a failed insert
// it is -1.
void SchedulerFixture::addPlanned(const Row& row, int& idx)
{
    idx = addNote(row);
    std::optional<Data_Note> n = db().getNoteWithIdx(idx);
    ASSERT_TRUE(n);
    gFunction->rescheduleAlarmForNote(*n);
}

} // namespace AlarmStoreTest
