// A repeating to-do rolled forward on two devices makes the same copy on
// both; through one Drive it ends as one document, linked on both sides. A
// title match that is no repeating to-do is not linked.

#include "TwoDevicesFixture.h"

#include <atomic>
#include <cmath>

namespace {

int linesStartingWith(const QStringList& lines, const QString& start)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.startsWith(start) ? 1 : 0;
    return n;
}

} // namespace

class TwoDevicesSplitTodoTest : public TwoDevicesTest {};

TEST_F(TwoDevicesSplitTodoTest, TheSameRolledCopyOnBothDevicesEndsLinkedOnce)
{
    // A weekly to-do due in an hour, in a folder and loose, on both devices.
    const double due = std::floor(Clock::now() / 60) * 60 + 3600;
    ASSERT_TRUE(PeerNotes::addFolder(QStringLiteral("Chores")));
    ASSERT_TRUE(PeerNotes::addTodo(QStringLiteral("Chores"), QStringLiteral("Pay rent"), due, 1));
    ASSERT_TRUE(PeerNotes::addTodo(QString(), QStringLiteral("Water plants"), due, 1));
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync({QStringLiteral("init")}), SyncResult::Done);
    ASSERT_EQ(asText(peerContents()), asText(PeerNotes::contents()));
    ASSERT_EQ(documents(QStringLiteral("Pay rent")), 1);

    // Two days later both roll them forward: one copy each, due a week on,
    // marked split off since the to-dos are on Drive already.
    nextDays(2);
    ASSERT_EQ(PeerNotes::rollForward(), 2);
    ASSERT_EQ(PeerNotes::splitRows(), 2);
    ASSERT_EQ(peerNumber({QStringLiteral("roll")}, QStringLiteral("rolled")), 2);

    // This side first: nothing of the other's copies is on Drive yet.
    ASSERT_EQ(here(), SyncResult::Done);
    EXPECT_EQ(documents(QStringLiteral("Pay rent")), 2);
    EXPECT_EQ(documents(QStringLiteral("Water plants")), 2);
    // The other side finds this side's copies and links its own to them.
    ASSERT_EQ(peerSync(), SyncResult::Done);
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);

    EXPECT_EQ(documents(QStringLiteral("Pay rent")), 2);
    EXPECT_EQ(documents(QStringLiteral("Water plants")), 2);
    const QStringList mine = PeerNotes::contents();
    EXPECT_EQ(asText(peerContents()), asText(mine));
    EXPECT_EQ(linesStartingWith(mine, QStringLiteral("Chores/Pay rent:")), 2) << asText(mine);
    EXPECT_EQ(linesStartingWith(mine, QStringLiteral("/Water plants:")), 2) << asText(mine);
    EXPECT_EQ(PeerNotes::splitRows(), 0);
    EXPECT_EQ(peerNumber({QStringLiteral("split-rows")}, QStringLiteral("split-rows")), 0);
}

TEST_F(TwoDevicesSplitTodoTest, ATitleMatchThatIsNoRepeatingToDoIsNotLinked)
{
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    // The other device puts up a plain note "Call mom".
    ASSERT_EQ(peerSync({QStringLiteral("add-note"), QStringLiteral("Work"), QStringLiteral("Call mom"),
                        QStringLiteral("Call mom\nplain")}),
              SyncResult::Done);
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(documents(QStringLiteral("Call mom")), 1);
    // Here a repeating to-do of the same title rolls forward: its copy is
    // marked split off, and the plain note must not take its place.
    nextMinute();
    ASSERT_TRUE(PeerNotes::addTodo(QStringLiteral("Work"), QStringLiteral("Call mom"), Clock::now() - 86400 + 3600, 1));
    ASSERT_EQ(here(), SyncResult::Done);
    nextDays(2);
    ASSERT_EQ(PeerNotes::rollForward(), 1);
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(peerSync(), SyncResult::Done);
    EXPECT_EQ(documents(QStringLiteral("Call mom")), 3);
    const QStringList mine = PeerNotes::contents();
    EXPECT_EQ(asText(peerContents()), asText(mine));
    EXPECT_EQ(linesStartingWith(mine, QStringLiteral("Work/Call mom:")), 3) << asText(mine);
    EXPECT_TRUE(mine.contains(QStringLiteral("Work/Call mom: Call mom|plain")));
    EXPECT_EQ(PeerNotes::splitRows(), 0);
}

TEST_F(TwoDevicesSplitTodoTest, APlainToDoMatchingASplitCopyIsLinkedAfterAnEarlierDownload)
{
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    // This side brings a new document down while it has no split rows.
    ASSERT_EQ(peerSync({QStringLiteral("add-note"), QString(), QStringLiteral("Shopping"),
                        QStringLiteral("Shopping\nmilk")}),
              SyncResult::Done);
    ASSERT_EQ(here(), SyncResult::Done);
    ASSERT_EQ(documents(QStringLiteral("Shopping")), 1);

    // Here a weekly to-do goes up and rolls forward: its copy is split off.
    const double due = std::floor(Clock::now() / 60) * 60 + 3600;
    ASSERT_TRUE(PeerNotes::addTodo(QString(), QStringLiteral("Pay rent"), due, 1));
    ASSERT_EQ(here(), SyncResult::Done);
    nextDays(2);
    ASSERT_EQ(PeerNotes::rollForward(), 1);
    ASSERT_EQ(PeerNotes::splitRows(), 1);
    const double copyDue = scalar(QStringLiteral("SELECT duedate FROM note WHERE idx IN (SELECT localnoteid FROM "
                                                 "syncnote_google WHERE (belocalupdated & 64) != 0)"))
                               .toDouble();
    ASSERT_GT(copyDue, due);

    // The other device sent that copy first, as a plain to-do: it is read,
    // found to be the split copy and linked, not stored a second time.
    ASSERT_EQ(peerSync(todoOps("", "Pay rent", copyDue, 0)), SyncResult::Done);
    ASSERT_EQ(documents(QStringLiteral("Pay rent")), 2);
    ASSERT_EQ(here(), SyncResult::Done);
    EXPECT_EQ(documents(QStringLiteral("Pay rent")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM note WHERE title = 'Pay rent'")), 2);
    EXPECT_EQ(PeerNotes::splitRows(), 0);
}

TEST_F(TwoDevicesSplitTodoTest, ACopySplitOffWhileDocumentsComeDownIsStillLinked)
{
    ASSERT_NO_FATAL_FAILURE(bothInStep());
    // Here a weekly to-do is on Drive; two days on it is due to roll forward.
    const double due = std::floor(Clock::now() / 60) * 60 + 3600;
    ASSERT_TRUE(PeerNotes::addTodo(QString(), QStringLiteral("Pay rent"), due, 1));
    ASSERT_EQ(here(), SyncResult::Done);
    nextDays(2);
    // The other device sends a note, then the copy (a week on) as a plain to-do.
    ASSERT_EQ(peerSync({QStringLiteral("add-note"), QString(), QStringLiteral("Shopping"),
                        QStringLiteral("Shopping\nmilk")}),
              SyncResult::Done);
    ASSERT_EQ(peerSync(todoOps("", "Pay rent", due + 7 * 86400.0, 0)), SyncResult::Done);
    ASSERT_EQ(documents(QStringLiteral("Pay rent")), 2);

    // This side rolls forward while the first document comes down, before
    // the copy's is asked for: the pass began with no split rows.
    std::atomic<int> rolled{-2};
    fake->setBeforeAnswer([&](const FakeDriveRequest& r) {
        if (r.path.startsWith(QLatin1String("/export/")) && rolled.load() == -2)
            rolled = PeerNotes::rollForward();
    });
    ASSERT_EQ(here(), SyncResult::Done);
    fake->setBeforeAnswer(nullptr);
    ASSERT_EQ(rolled.load(), 1);
    // The copy that came down was linked to the one split off here.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM note WHERE title = 'Pay rent'")), 2);
    EXPECT_EQ(PeerNotes::splitRows(), 0);
    ASSERT_EQ(here(), SyncResult::Done);
    EXPECT_EQ(documents(QStringLiteral("Pay rent")), 2);
}
