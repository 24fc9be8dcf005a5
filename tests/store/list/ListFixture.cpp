/*
 * Gives list tests a fresh store with known rows at a known time, and turns a list request into
 * plain titles to compare. SetUp settles zone, clock, store and settings before a test inserts
 * rows, and TearDown undoes this with the store going first. The add helpers write rows by SQL,
 * and addFolder and addTag then refresh what the store caches about them. titles() goes through
 * the store's own request and its notice. The device helpers write calendar files, then wait for
 * the access flow and the fetch worker.
 */
#include "ListFixture.h"

#include "platform/calendarstore/EventStore.h"
#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/core/NotificationCenter.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBStatement.h"
#include "store/StoreStartup.h"
#include "toolkit/Function.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <ctime>
#include <sqlite3.h>

namespace ListTest {

namespace {

// Runs during static initialisation, so local dates already mean Seoul time when a test body
// converts one. tzset() makes the C library take up the changed TZ.
const bool g_zone = [] {
    qputenv("TZ", "Asia/Seoul");
    tzset();
    return true;
}();

// Keeps an unset date apart from zero: nullopt becomes NULL, while 0.0 is stored as a number.
void bindDate(DBStatement& st, int index, const std::optional<double>& v)
{
    if (v)
        st.bindDouble(index, *v);
    else
        st.bindNull(index);
}

} // namespace

// Reads the wall time in the process's local zone, so the result is right only with TZ set as
// above. Midnight of 2026-06-09 gives 1780930800, which is 15:00 UTC on the day before.
double seoul(int y, int mo, int d, int h, int mi, int s)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toSecsSinceEpoch());
}

// Leaves summary and tagids unset; a caller that needs them fills them in on the returned row
// before addNote().
NoteRow row(const QString& title, int kind, int folder, std::optional<double> regdate,
            std::optional<double> createdate, std::optional<double> duedate, int nodate, int checked, int status,
            int priority, const QString& text)
{
    NoteRow r;
    r.title = title;
    r.kind = kind;
    r.folder = folder;
    r.regdate = regdate;
    r.createdate = createdate;
    r.duedate = duedate;
    r.nodate = nodate;
    r.checked = checked;
    r.status = status;
    r.priority = priority;
    r.text = text;
    return r;
}

void ListFixture::SetUp()
{
    ASSERT_TRUE(g_zone);
    StoreTest::SetUp();
    Clock::setFixed(seoul(2026, 6, 9, 10, 0));
    // A toolkit object that already exists is used as it is. ownFunction_ records that this one
    // was made here, so TearDown deletes no one else's.
    if (!gFunction) {
        gFunction = new Function();
        ownFunction_ = true;
    }
    // The device root and the authorization are settled before the store is created, so device
    // access starts from this test's own folder.
    UserDefaults::standard().setString(QString::fromLatin1(CalendarStore::EventStore::kRootKey), vdir());
    CalendarStore::EventStore::resetAuthorization();
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    // Tests compare whole lists, so a row left over from the template would turn up in their
    // results.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM note")));
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM notefolder")));
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM taglist")));
    // gSettings is global and tests change these orders, so each test starts by putting them back
    // to known values.
    gSettings.OPT_LISTORDER = 0;
    gSettings.OPT_LISTORDER2 = 0;
    gSettings.OPT_LISTVIEWMODE = 0;
    gSettings.OPT_TODAYLISTORDER = 3;
    gSettings.OPT_TODAYLISTORDER2 = 0;
    db().reloadFolderList();
}

// The store goes while the toolkit object still exists. Clearing gFunction matters as well,
// because the next SetUp creates one only when the pointer is null.
void ListFixture::TearDown()
{
    destroySharedStore();
    CalendarStore::EventStore::resetAuthorization();
    if (ownFunction_) {
        delete gFunction;
        gFunction = nullptr;
        ownFunction_ = false;
    }
    StoreTest::TearDown();
}

// idx also serves as orderidx, so folders are numbered and ordered alike. A failed insert ends
// this helper, not the calling test.
void ListFixture::addFolder(int idx, const QString& title, bool lock, int listorder, int listorder2,
                            int listviewmode, int type, int filter, const QString& calendarId)
{
    QMutexLocker guard(&db().lock());
    DBStatement st(db().handle(),
                   QStringLiteral("INSERT INTO notefolder (idx, title, regdate, orderidx, iconidx, theme, themetype, "
                                  "fontidx, fontsize, bgidx, listviewmode, listorder, listorder2, lock, sync, type, "
                                  "itemcount, desc, calfilter, defaultcalendar, defaultreminderlist) "
                                  "VALUES (?,?,0,?,0,0,0,0,16,0,?,?,?,?,1,?,0,'',?,?,?)"));
    // calendarId lands in one column at most: defaultcalendar for type -3, defaultreminderlist for
    // type -4. For other types it is dropped.
    st.bindInt(1, idx).bindText(2, title).bindInt(3, idx).bindInt(4, listviewmode).bindInt(5, listorder)
        .bindInt(6, listorder2).bindInt(7, lock ? 1 : 0).bindInt(8, type).bindInt(9, filter)
        .bindText(10, type == -3 ? calendarId : QString()).bindText(11, type == -4 ? calendarId : QString());
    ASSERT_TRUE(st.run()) << st.errorText().toStdString();
    db().reloadFolderList();
}

int ListFixture::addNote(const NoteRow& r)
{
    // Held until the row id is read below, since that id belongs to the connection's latest
    // insert, whichever thread made it.
    QMutexLocker guard(&db().lock());
    DBStatement st(db().handle(),
                   QStringLiteral("INSERT INTO note (title, notetype, folderidx, regdate, createdate, duedate, nodate, "
                                  "checked, status, priority, text, summary, tagids, fontidx, fontsize, bgidx, "
                                  "settitle, html, repeatmode, alarm, extraint1, extraint2) "
                                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,0,16,0,0,0,0,0,0,0)"));
    st.bindText(1, r.title).bindInt(2, r.kind).bindInt(3, r.folder);
    bindDate(st, 4, r.regdate);
    bindDate(st, 5, r.createdate);
    bindDate(st, 6, r.duedate);
    st.bindInt(7, r.nodate).bindInt(8, r.checked).bindInt(9, r.status).bindInt(10, r.priority).bindText(11, r.text);
    if (r.summary)
        st.bindText(12, *r.summary);
    else
        st.bindNull(12);
    st.bindText(13, r.tagids);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(st.run()) << st.errorText().toStdString();
    return int(sqlite3_last_insert_rowid(db().handle()));
}

// notecount is a fixed 1, whatever number of notes carry the tag.
void ListFixture::addTag(int idx, const QString& name)
{
    QMutexLocker guard(&db().lock());
    DBStatement st(db().handle(), QStringLiteral("INSERT INTO taglist (idx, tag, notecount) VALUES (?,?,1)"));
    st.bindInt(1, idx).bindText(2, name);
    ASSERT_TRUE(st.run());
    db().resetTagDic();
}

// A mirror folder's type decides over its stored filter, and an unknown folder gives 0.
int ListFixture::filterOf(int folderIdx)
{
    const DBAccess::FolderRef f = db().getFolderWithIdx(folderIdx);
    if (!f)
        return 0;
    if (f->type() == -3)
        return 0x10000;
    if (f->type() == -4)
        return 0x1000000;
    return f->filter();
}

QStringList ListFixture::titles(int folderIdx, int tab, std::optional<int> filter, const QString& search,
                                const QString& tag, std::optional<double> begin, std::optional<double> end)
{
    // The recorder has to exist before the request, which announces its result before it returns;
    // nothing here waits.
    Notices notices({QStringLiteral("NOTI_LOADNOTELIST")});
    db().requestNoteListByFolderIdx(folderIdx, tab, filter.value_or(filterOf(folderIdx)), search, tag, begin, end);
    EXPECT_EQ(notices.count(QStringLiteral("NOTI_LOADNOTELIST")), 1);
    return titlesOf(db().getNoteList().value_or(QList<Data_Note>()));
}

QStringList ListFixture::titlesOf(const QList<Data_Note>& items)
{
    QStringList out;
    for (const Data_Note& n : items)
        out << n.title();
    return out;
}

} // namespace ListTest

namespace ListTest {

// SetUp hands this same path to the event store, so files written below it are the ones the store
// reads.
QString ListFixture::vdir() const { return home->file(QStringLiteral("Calendars")); }

// body must hold complete components with their own CRLF line ends, as only the VCALENDAR wrapper
// is added. Writing the same uid again replaces the file.
void ListFixture::writeDeviceItem(const QString& calendar, const QString& uid, const QString& body)
{
    const QString folder = vdir() + QLatin1Char('/') + calendar;
    QDir().mkpath(folder);
    QFile name(folder + QStringLiteral("/displayname"));
    if (!name.exists() && name.open(QIODevice::WriteOnly))
        name.write(calendar.toUtf8());
    QFile item(folder + QLatin1Char('/') + uid + QStringLiteral(".ics"));
    ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    item.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Fixture//List//EN\r\n");
    item.write(body.toUtf8());
    item.write("END:VCALENDAR\r\n");
}

// A true result needs the notice and both grants at 1, not just a finished flow.
bool ListFixture::grantDeviceAccess()
{
    Notices notices({QStringLiteral("NOTI_INITEVENTANDREMINDER")});
    db().requestInitEventAndReminder();
    if (!notices.waitFor(QStringLiteral("NOTI_INITEVENTANDREMINDER")))
        return false;
    drainReminderWorker();
    return db().calendarGrant() == 1 && db().reminderGrant() == 1;
}

// Queues one more fetch on each store and waits up to ten seconds for its completion, which comes
// after the work queued earlier.
void ListFixture::drainReminderWorker()
{
    for (const auto& store : {db().getEventStore(), db().getReminderStore()}) {
        if (!store)
            continue;
        QSemaphore done;
        store->fetchRemindersMatchingPredicate(CalendarStore::EventStore::predicateForReminders(QStringList()),
                                               [&](const QList<CalendarStore::ReminderItem>&) { done.release(); });
        EXPECT_TRUE(done.tryAcquire(1, 10000));
    }
}

} // namespace ListTest
