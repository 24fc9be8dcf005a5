/*
 * Builds the ground the store tests stand on: Seoul time, a fixed clock and a writable copy of the
 * hand-written folders. SetUp pins the clock and copies the tree before openStore reads it, and
 * TearDown undoes the clock and the authorization. The store answers through callbacks, so
 * requestAccess and fetch turn them into plain calls by blocking on a semaphore. Collected
 * warnings go through one global list and one saved handler.
 */
#include "CalendarFixture.h"

#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <ctime>

using namespace CalendarStore;

namespace CalendarStoreTest {

namespace {

// Every date in these tests is a Seoul wall time; the zone has no summer time.
const bool g_zone = [] {
    // Runs during static initialization, before a test starts; tzset makes the C library take up
    // the new TZ.
    qputenv("TZ", "Asia/Seoul");
    tzset();
    return true;
}();

QMutex g_warningsMutex;
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg) {
        // Messages may come from the store's worker thread, so the shared list is locked.
        QMutexLocker lock(&g_warningsMutex);
        g_warnings.append(message);
    }
    if (g_previous)
        g_previous(type, context, message);
}

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
        // QFile::copy carries the permissions over, so copies of read-only data would stay
        // unwritable for tests that rewrite them.
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

} // namespace

double local(int y, int mo, int d, int h, int mi, int s)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toSecsSinceEpoch());
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT leaves this function only; a caller that must stop too wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

WarningCollector::WarningCollector()
{
    QMutexLocker lock(&g_warningsMutex);
    g_warnings.clear();
    // One saved handler means one collector alive at a time: a second would save collect as its
    // own predecessor.
    g_previous = qInstallMessageHandler(collect);
}

WarningCollector::~WarningCollector()
{
    qInstallMessageHandler(g_previous);
}

QStringList WarningCollector::warnings() const
{
    QMutexLocker lock(&g_warningsMutex);
    return g_warnings;
}

void StoreTest::SetUp()
{
    ASSERT_TRUE(g_zone);
    Clock::setFixed(local(2026, 12, 12, 12, 0));
    UserDefaults::standard().open();
    root = home.file(QStringLiteral("Calendars"));
    copyTree(QStringLiteral(VQ_CALSTORE_DATA "/vdir"), root);
    EventStore::resetAuthorization();
}

void StoreTest::TearDown()
{
    EventStore::resetAuthorization();
    Clock::reset();
}

std::unique_ptr<EventStore> StoreTest::openStore(bool watch)
{
    EventStore::Options options;
    options.rootFolder = root;
    options.watchFolders = watch;
    auto store = std::make_unique<EventStore>(options);
    EXPECT_TRUE(requestAccess(*store, EntityType::Event));
    EXPECT_TRUE(requestAccess(*store, EntityType::Reminder));
    return store;
}

bool StoreTest::requestAccess(EventStore& store, EntityType type, QString* error)
{
    QSemaphore done;
    bool granted = false;
    QString text;
    store.requestAccessToEntityType(type, [&](bool ok, const QString& e) {
        granted = ok;
        text = e;
        // Released last, so the answer is stored before the waiting thread goes on to read it.
        done.release();
    });
    EXPECT_TRUE(done.tryAcquire(1, 10000));
    if (error)
        *error = text;
    return granted;
}

QList<ReminderItem> StoreTest::fetch(EventStore& store, const ReminderPredicate& p)
{
    QSemaphore done;
    QList<ReminderItem> out;
    store.fetchRemindersMatchingPredicate(p, [&](const QList<ReminderItem>& items) {
        out = items;
        done.release();
    });
    EXPECT_TRUE(done.tryAcquire(1, 10000));
    return out;
}

} // namespace CalendarStoreTest
