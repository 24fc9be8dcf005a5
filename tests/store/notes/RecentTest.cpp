// The recent list: its limit, replacement, locked folders, notices.

#include "NotesFixture.h"

#include "platform/core/Clock.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/StoreStartup.h"

#include <functional>

class RecentTest : public NotesTest {
protected:
    QList<int> listed(bool onlyEdited = false)
    {
        QList<int> out;
        for (const Data_Note& n : gDBAccess->getRecentNoteList(onlyEdited))
            out << n.idx();
        return out;
    }
};

TEST_F(RecentTest, TheListStopsGrowingAt21)
{
    QList<int> notes;
    for (int i = 0; i < 25; ++i)
        notes << insert(0, 0, QStringLiteral("n%1").arg(i));
    for (int i = 0; i < 21; ++i) {
        Clock::setFixed(1781000000 + i);
        ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[i]), false, false));
    }
    ASSERT_EQ(listed().size(), 21);

    // A note not in the list: the oldest goes, the list stays at 21.
    ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[21]), true, false));
    QList<int> now = listed();
    EXPECT_EQ(now.size(), 21);
    EXPECT_EQ(now.first(), notes[21]);
    EXPECT_FALSE(now.contains(notes[0]));

    // A note already in the list: the oldest and its old entry go, 20 remain.
    ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[10]), false, false));
    now = listed();
    EXPECT_EQ(now.size(), 20);
    EXPECT_EQ(now.first(), notes[10]);
    EXPECT_EQ(now.count(notes[10]), 1);
    EXPECT_FALSE(now.contains(notes[1]));
}

TEST_F(RecentTest, EditedOnlyModeCountsAndReadsEditedEntries)
{
    QList<int> notes;
    for (int i = 0; i < 23; ++i)
        notes << insert(0, 0, QStringLiteral("n%1").arg(i));
    ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[0]), false, true));   // opened only
    for (int i = 1; i < 23; ++i)
        ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[i]), true, true));
    const QList<int> edited = listed(true);
    EXPECT_EQ(edited.size(), 21);
    EXPECT_FALSE(edited.contains(notes[1]));   // the oldest edited entry was trimmed
    EXPECT_TRUE(listed(false).contains(notes[0]));   // the opened entry was not counted
    const Data_Note top = gDBAccess->getRecentNoteList(true).first();
    EXPECT_EQ(top.title(), "n22");
    EXPECT_EQ(top.regdate(), 1781000000.0);
}

TEST_F(RecentTest, LockedFoldersStayOutOfTheList)
{
    addFolder(4, "Secret", 0, true);
    const int idx = insert(0, 4, "hidden");
    gSettings.OPT_PASSCODELOCK = "1234";
    recentNotices = 0;
    ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(idx), true, false));
    EXPECT_EQ(scalarInt("SELECT count(*) FROM recentnote"), 0);
    EXPECT_EQ(recentNotices, 0);

    // Without a passcode it is added, but still not listed while the folder is locked.
    gSettings.OPT_PASSCODELOCK = "";
    ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(idx), true, false));
    EXPECT_EQ(scalarInt("SELECT count(*) FROM recentnote"), 1);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(recentNotices, 1);
}

TEST_F(RecentTest, EventsAndRemindersAreKeptByIdentifier)
{
    ASSERT_TRUE(gDBAccess->addRecentEvent("meeting", "EV-1", true, false));
    ASSERT_TRUE(gDBAccess->addRecentReminder("milk", "RM-1", false, false));
    ASSERT_TRUE(gDBAccess->addRecentEvent("meeting moved", "EV-1", true, false));
    const QList<Data_Note> list = gDBAccess->getRecentNoteList(false);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].title(), "meeting moved");
    EXPECT_EQ(list[0].notetype(), 2);
    EXPECT_EQ(list[0].extratext3(), "EV-1");
    EXPECT_EQ(list[1].notetype(), 7);

    recentNotices = 0;
    EXPECT_FALSE(gDBAccess->removeRecentEventReminder(""));
    EXPECT_EQ(recentNotices, 0);
    EXPECT_TRUE(gDBAccess->removeRecentEventReminder("EV-1"));
    EXPECT_EQ(recentNotices, 1);
    EXPECT_EQ(gDBAccess->getRecentNoteList(false).size(), 1);
}

TEST_F(RecentTest, NotesThatAreNotStoredAreNotAdded)
{
    Data_Note ghost;
    ghost.setIdx(5555);
    recentNotices = 0;
    ASSERT_TRUE(gDBAccess->addRecentNote(ghost, true, false));
    EXPECT_EQ(scalarInt("SELECT count(*) FROM recentnote"), 0);
    EXPECT_EQ(recentNotices, 1);   // announced all the same
}

TEST_F(RecentTest, RemovalNoticesAndTheSilentForms)
{
    const int idx = insert(0, 0, "n");
    ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(idx), true, false));
    recentNotices = 0;
    EXPECT_TRUE(gDBAccess->removeRecentNoteNoEvent(idx));
    EXPECT_EQ(recentNotices, 0);
    ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(idx), true, false));
    recentNotices = 0;
    EXPECT_TRUE(gDBAccess->removeRecentNote(idx));
    EXPECT_EQ(recentNotices, 1);
    ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(idx), true, false));
    recentNotices = 0;
    EXPECT_TRUE(gDBAccess->deleteAllRecentNote());
    EXPECT_EQ(recentNotices, 0);
    EXPECT_TRUE(listed().isEmpty());
}

namespace {

// What the recent panel shows, one line per entry.
QStringList shownRecent(bool onlyEdited)
{
    QStringList out;
    for (const Data_Note& n : gDBAccess->getRecentNoteList(onlyEdited))
        out << QStringLiteral("%1 %2 f%3 k%4 %5 %6")
                   .arg(n.idx())
                   .arg(n.title())
                   .arg(n.folderidx())
                   .arg(n.notetype())
                   .arg(n.extratext3())
                   .arg(n.regdate().value_or(-1), 0, 'f', 0);
    return out;
}

} // namespace

// The entries read as a start opens the store (for both modes at once) are
// what the panel shows only while nothing was written since; they are taken
// once, and the list then equals a read by a store opened the plain way.
TEST_F(RecentTest, TheEntriesReadAtTheOpenAreShownOnlyWhileUnchanged)
{
    addFolder(5, QStringLiteral("Later locked"));
    QList<int> notes;
    for (int i = 0; i < 4; ++i)
        notes << insert(0, i < 2 ? 0 : 5, QStringLiteral("n%1").arg(i));
    Clock::setFixed(1781000000);
    ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[0]), true, false));
    ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[1]), false, false));   // opened only
    ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[2]), true, false));
    ASSERT_TRUE(gDBAccess->addRecentEvent(QStringLiteral("Event"), QStringLiteral("ev-1"), true, false));

    struct Case {
        const char* what;
        std::function<void()> between;   // after the open, before the panel reads
        bool onlyEdited;
        QString mustShow;                // a line the panel shows
        QString mustNotShow;
    };
    const QList<Case> cases = {
        {"nothing changed", [] {}, false, QStringLiteral("n1"), QString()},
        {"nothing changed, edited only", [] {}, true, QStringLiteral("n2"), QStringLiteral("n1")},
        {"an entry added here",
         [&notes] { ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[3]), true, false)); }, true,
         QStringLiteral("n3"), QString()},
        {"a folder locked by another program",
         [this] { ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("UPDATE notefolder SET lock=1 WHERE idx=5"))); },
         false, QStringLiteral("n0"), QStringLiteral("n2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openSharedStoreAsAStart());
        ASSERT_TRUE(gDBAccess->hasRecentAhead());
        c.between();
        const QStringList shown = shownRecent(c.onlyEdited);
        EXPECT_FALSE(gDBAccess->hasRecentAhead());   // taken or dropped, once
        EXPECT_TRUE(shown.join('|').contains(c.mustShow)) << shown.join('|').toStdString();
        if (!c.mustNotShow.isEmpty()) {
            EXPECT_FALSE(shown.join('|').contains(c.mustNotShow)) << shown.join('|').toStdString();
        }
        EXPECT_EQ(shownRecent(c.onlyEdited), shown);   // read again: the same
        // A store opened the plain way reads nothing ahead.
        destroySharedStore();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        EXPECT_FALSE(gDBAccess->hasRecentAhead());
        EXPECT_EQ(shownRecent(c.onlyEdited), shown);
    }
}

// An entry keeps the folder its note had when it was opened. Whichever way the
// note then reaches a locked folder (a move here, a sync's write, the folder
// locked afterwards), the list reads the lock of the folder it is in now.
TEST_F(RecentTest, ANoteNowInALockedFolderIsNotListedHoweverItGotThere)
{
    enum class Way { MovedHere, MovedBySync, FolderLockedAfter, MovedOutOfTheLock };
    struct Row {
        const char* name;
        Way way;
        bool listed;
    };
    const Row rows[] = {
        {"moved here into the locked folder", Way::MovedHere, false},
        {"moved by a sync into the locked folder", Way::MovedBySync, false},
        {"moved into an open folder, which is locked afterwards", Way::FolderLockedAfter, false},
        {"moved out of the locked folder", Way::MovedOutOfTheLock, true},
    };
    gSettings.OPT_PASSCODELOCK = "1234";
    int folder = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int open = folder++;
        const int locked = folder++;
        addFolder(open, QStringLiteral("Open %1").arg(open));
        addFolder(locked, QStringLiteral("Journal %1").arg(locked), 0, row.way != Way::FolderLockedAfter);
        const int start = row.way == Way::MovedOutOfTheLock ? locked : open;
        const int idx = insert(0, start, "entry");
        if (row.way == Way::MovedOutOfTheLock) {
            // Opened while the passcode was off: the entry was kept.
            gSettings.OPT_PASSCODELOCK = "";
            ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(idx), true, false));
            gSettings.OPT_PASSCODELOCK = "1234";
        } else {
            ASSERT_TRUE(gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(idx), true, false));
        }
        std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(idx);
        ASSERT_TRUE(note);
        switch (row.way) {
        case Way::MovedHere:
            note->setFolderidx(locked);
            ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*note, false));
            break;
        case Way::MovedBySync:
            note->setFolderidx(locked);
            ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*note, true));
            break;
        case Way::FolderLockedAfter:
            note->setFolderidx(locked);
            ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*note, false));
            ASSERT_TRUE(TestDB::exec(dbPath(), QStringLiteral("UPDATE notefolder SET lock=1 WHERE idx=%1").arg(locked)));
            break;
        case Way::MovedOutOfTheLock:
            note->setFolderidx(open);
            ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*note, false));
            break;
        }
        EXPECT_EQ(listed().contains(idx), row.listed);
        EXPECT_EQ(listed(true).contains(idx), row.listed);
        ASSERT_TRUE(gDBAccess->deleteAllRecentNote());
    }
}
