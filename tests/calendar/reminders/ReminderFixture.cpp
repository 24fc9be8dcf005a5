/*
 * Gives each reminder test its own copy of the calendar data, so that edits land in a temporary
 * folder, with a fixed clock and access granted for events and reminders. SetUp pins the clock,
 * copies the tree and clears earlier authorization before it builds the store on the copy. open()
 * then ties an edit state to that store and to the fake list. TearDown lets go of the store before
 * it resets the process-wide authorization and clock.
 */
#include "ReminderFixture.h"

#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSemaphore>

using namespace CalendarStore;

namespace {

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Cutting off the length of from keeps the slash: with from "/a/vdir", "/a/vdir/home/x"
        // becomes to + "/home/x".
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

bool grant(EventStore& store, EntityType type)
{
    QSemaphore done;
    bool granted = false;
    store.requestAccessToEntityType(type, [&](bool ok, const QString&) {
        granted = ok;
        done.release();
    });
    // The && reads granted only after the callback has released the semaphore.
    return done.tryAcquire(1, 10000) && granted;
}

} // namespace

void ReminderStoreTest::SetUp()
{
    Clock::setFixed(1765540800.0);   // 2025-12-12 12:00 UTC; the fixture lies after it
    UserDefaults::standard().open();
    root = home.file(QStringLiteral("Calendars"));
    copyTree(QStringLiteral(VQ_REMINDER_DATA "/vdir"), root);
    EventStore::resetAuthorization();
    EventStore::Options options;
    options.rootFolder = root;
    options.watchFolders = true;
    store = std::make_shared<EventStore>(options);
    ASSERT_TRUE(grant(*store, EntityType::Event));
    ASSERT_TRUE(grant(*store, EntityType::Reminder));
}

void ReminderStoreTest::TearDown()
{
    store.reset();
    EventStore::resetAuthorization();
    Clock::reset();
}

std::unique_ptr<Reminders::ReminderEditState> ReminderStoreTest::open(const QString& id)
{
    auto state = std::make_unique<Reminders::ReminderEditState>(store, &list);
    EXPECT_TRUE(state->initExisting(id)) << id.toStdString();
    return state;
}
