/*
 * Checks that a backend's writes for recently used entries and for calendars hidden in a folder
 * reach the shared store, and what the store holds when a write is refused. Each test builds a
 * backend around a function returning the folder, acts on it, waits until writesPending() is zero,
 * and then counts rows with SQL on the database file. The wait must come before the counts,
 * because a call can return while its write is still pending.
 */
#include "Eventually.h"
#include "StoreTestSupport.h"

#include "list/events/StoreEventsBackend.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "store/StoreStartup.h"

#include <QApplication>
#include <QWidget>

namespace {

constexpr int kFolder = 7;

class StoreEventsBackendTest : public StoreTest {
protected:
    // The store is created and then updated, both after the base set-up. A fatal failure here
    // makes GoogleTest skip the test body.
    void SetUp() override
    {
        StoreTest::SetUp();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
        folder->setIdx(kFolder);
    }
    // The argument follows FROM directly, so it starts with a table name and may carry a
    // condition, as in "recentnote WHERE type=1".
    int count(const QString& where) const
    {
        return TestDB::scalar(dbPath(), QStringLiteral("SELECT count(*) FROM %1").arg(where)).toInt();
    }
    int hidden(const char* cal) const
    {
        return count(QStringLiteral("calhidelist WHERE folderidx=%1 AND calid='%2'").arg(kFolder).arg(QLatin1String(cal)));
    }
    int recent(const char* id) const
    {
        return count(QStringLiteral("recentnote WHERE eventreminderid='%1'").arg(QLatin1String(id)));
    }
    std::shared_ptr<Data_Folder> folder = std::make_shared<Data_Folder>();
};

} // namespace

TEST_F(StoreEventsBackendTest, RecentEntriesAndTheHideListReachTheStore)
{
    // The backend gets the fixture's own folder object, whose idx is the 7 that hidden() looks
    // for.
    StoreEventsBackend backend([this] { return folder; });
    ASSERT_TRUE(gDBAccess->addCalHide(kFolder, QStringLiteral("work")));
    backend.addRecentEvent(QStringLiteral("Dentist"), QStringLiteral("ev-1"), true);
    backend.addRecentReminder(QStringLiteral("Milk"), QStringLiteral("rem-1"), false);
    backend.showCalendarInFolder(QStringLiteral("work"));
    backend.showCalendarInFolder(QStringLiteral("home"));   // not hidden: nothing to do
    ASSERT_EVENTUALLY_EQ(backend.writesPending(), 0);
    EXPECT_EQ(recent("ev-1"), 1);
    EXPECT_EQ(recent("rem-1"), 1);
    EXPECT_EQ(hidden("work"), 0);
    // Removed only after the first wait, so the row is surely there; rem-1 must survive, as the
    // removal goes by id.
    backend.removeRecent(QStringLiteral("ev-1"));
    ASSERT_EVENTUALLY_EQ(backend.writesPending(), 0);
    EXPECT_EQ(recent("ev-1"), 0);
    EXPECT_EQ(recent("rem-1"), 1);
}

// Writes the store refuses lose nothing: the hide list stays and the user is
// told; a recent entry (a convenience, the event itself is stored) stays as
// it was and is only logged.
TEST_F(StoreEventsBackendTest, RefusedWritesLoseNothing)
{
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_EVENTUALLY(QApplication::activeWindow() == &window);
    struct Case {
        const char* name;
        const char* refuse;
        std::function<void(StoreEventsBackend&)> act;
        bool alerted;
    };
    // Each refuse text completes a CREATE TRIGGER statement, and act is the backend call that runs
    // into it.
    const QList<Case> cases = {
        {"hide list", "BEFORE DELETE ON calhidelist",
         [](StoreEventsBackend& b) { b.showCalendarInFolder(QStringLiteral("work")); }, true},
        {"viewed again", "BEFORE INSERT ON recentnote",
         [](StoreEventsBackend& b) { b.addRecentEvent(QStringLiteral("Dentist"), QStringLiteral("ev-1"), false); },
         false},
        {"removed", "BEFORE DELETE ON recentnote",
         [](StoreEventsBackend& b) { b.removeRecent(QStringLiteral("ev-1")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAlerts alerts;
        // The cases share one database, so each starts from the same two rows. They are added
        // before the trigger, which in the second case would refuse the seed row too.
        ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM calhidelist")));
        ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DELETE FROM recentnote")));
        ASSERT_TRUE(gDBAccess->addCalHide(kFolder, QStringLiteral("work")));
        ASSERT_TRUE(gDBAccess->addRecentEvent(QStringLiteral("Dentist"), QStringLiteral("ev-1"), true, false));
        ASSERT_EQ(recent("ev-1"), 1);
        ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, "
                                                          "'refused'); END").arg(QLatin1String(c.refuse))));
        StoreEventsBackend backend([this] { return folder; });
        c.act(backend);
        ASSERT_EVENTUALLY_EQ(backend.writesPending(), 0);
        EXPECT_EQ(hidden("work"), 1);
        // This would be 0 if viewing an event again removed the old row and the refused insert
        // left it removed.
        EXPECT_EQ(recent("ev-1"), 1);
        EXPECT_EQ(count(QStringLiteral("recentnote WHERE type=1")), 1);   // still the edited entry
        // Fatal on purpose: last() below needs an alert to read.
        ASSERT_EQ(alerts.count(), c.alerted ? 1 : 0);
        if (c.alerted) {
            EXPECT_EQ(alerts.last().message, LocalizedString(QStringLiteral("store_write_failed")));
        }
        // Every case uses the same trigger name, so the next CREATE TRIGGER needs this one gone.
        ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("DROP TRIGGER refuse")));
    }
}
