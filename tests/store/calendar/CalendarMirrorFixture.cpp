/*
 * Gives each test its own device calendar and store: set-up pins the clock, copies the sample
 * calendar tree into the temporary home and points the event store at the copy before the shared
 * store is created and upgraded. Tear-down releases the store before the toolkit object. The
 * access flow answers from other threads, so two helpers turn it into something a test can wait
 * for. The remaining helpers read the calendar files and the database file directly, so a test can
 * compare what was written with what the store object reports.
 */
#include "CalendarMirrorFixture.h"

#include "platform/calendarstore/EventStore.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/defaults/UserDefaults.h"
#include "store/DBStatement.h"
#include "store/StoreStartup.h"
#include "toolkit/Function.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <ctime>

namespace CalendarMirrorTest {

namespace {

// Every date of these tests is a Seoul wall time; the zone has no summer time.
const bool g_zone = [] {
    // This runs during static initialisation, before a test body can convert a date. seoul() goes
    // through Qt::LocalTime and so depends on it.
    qputenv("TZ", "Asia/Seoul");
    tzset();
    return true;
}();

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The rest of the path keeps its leading slash: with from "/a/vdir", the file
        // "/a/vdir/work/x.ics" becomes to + "/work/x.ics".
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
        // QFile::copy carries the source's permissions over, and a read-only source tree would
        // leave copies that the tests could not rewrite.
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

} // namespace

double seoul(int y, int mo, int d, int h, int mi, int s)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toSecsSinceEpoch());
}

void MirrorFixture::SetUp()
{
    ASSERT_TRUE(g_zone);
    StoreTest::SetUp();
    Clock::setFixed(seoul(2026, 12, 12, 12, 0));
    // An object made elsewhere is reused; ownFunction_ makes TearDown delete only what was created
    // here.
    if (!gFunction) {
        gFunction = new Function();
        ownFunction_ = true;
    }
    copyTree(QStringLiteral(VQ_STORE_CALENDAR_DATA "/vdir"), vdir());
    UserDefaults::standard().setString(QString::fromLatin1(CalendarStore::EventStore::kRootKey), vdir());
    CalendarStore::EventStore::resetAuthorization();
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
}

void MirrorFixture::TearDown()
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

QString MirrorFixture::vdir(const QString& relative) const
{
    const QString root = home->file(QStringLiteral("Calendars"));
    return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
}

bool MirrorFixture::runAccessFlow()
{
    // The recorder has to exist before the request, because the notice may be posted from another
    // thread at once.
    NoticeRecorder notices({QStringLiteral("NOTI_INITEVENTANDREMINDER")});
    db().requestInitEventAndReminder();
    if (!notices.waitFor(QStringLiteral("NOTI_INITEVENTANDREMINDER")))
        return false;
    // Work still queued could post a second notice, so the count is taken after the queue has run.
    drainReminderWorker();
    return notices.count(QStringLiteral("NOTI_INITEVENTANDREMINDER")) == 1;
}

void MirrorFixture::drainReminderWorker()
{
    for (const auto& store : {db().getEventStore(), db().getReminderStore()}) {
        if (!store)
            continue;
        // The fetched reminders are ignored. The fetch stands in line behind earlier work, so its
        // callback shows that this work is done; after ten seconds without it the test fails.
        QSemaphore done;
        store->fetchRemindersMatchingPredicate(CalendarStore::EventStore::predicateForReminders(QStringList()),
                                               [&](const QList<CalendarStore::ReminderItem>&) { done.release(); });
        EXPECT_TRUE(done.tryAcquire(1, 10000));
    }
}

QHash<QString, QByteArray> MirrorFixture::snapshotVdir() const
{
    QHash<QString, QByteArray> out;
    QDirIterator it(vdir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            out.insert(file.mid(vdir().size() + 1), f.readAll());
    }
    return out;
}

QString MirrorFixture::folderColumn(int idx, const QString& column) const
{
    return TestDB::scalar(dbPath(), QStringLiteral("SELECT %1 FROM notefolder WHERE idx=%2").arg(column).arg(idx));
}

int MirrorFixture::mirrorIdx(int type, const QString& identifier) const
{
    const QString column = type == -3 ? QStringLiteral("defaultcalendar") : QStringLiteral("defaultreminderlist");
    // The type is filled in first, then column and identifier in one pass, so a percent sign in
    // the identifier is not taken for a placeholder.
    const QString v = TestDB::scalar(dbPath(), QStringLiteral("SELECT idx FROM notefolder WHERE type=%1 AND %2='%3'")
                                                   .arg(type).arg(column, identifier));
    return v.isEmpty() ? -1 : v.toInt();
}

} // namespace CalendarMirrorTest
