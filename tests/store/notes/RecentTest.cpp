// The recent list: its limit, replacement, locked folders, notices.

#include "NotesFixture.h"

#include "platform/core/Clock.h"
#include "model/settingsblock/SettingsBlock.h"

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
        gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[i]), false, false);
    }
    ASSERT_EQ(listed().size(), 21);

    // A note not in the list: the oldest goes, the list stays at 21.
    gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[21]), true, false);
    QList<int> now = listed();
    EXPECT_EQ(now.size(), 21);
    EXPECT_EQ(now.first(), notes[21]);
    EXPECT_FALSE(now.contains(notes[0]));

    // A note already in the list: the oldest and its old entry go, 20 remain.
    gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[10]), false, false);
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
    gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[0]), false, true);   // opened only
    for (int i = 1; i < 23; ++i)
        gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(notes[i]), true, true);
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
    gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(idx), true, false);
    EXPECT_EQ(scalarInt("SELECT count(*) FROM recentnote"), 0);
    EXPECT_EQ(recentNotices, 0);

    // Without a passcode it is added, but still not listed while the folder is locked.
    gSettings.OPT_PASSCODELOCK = "";
    gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(idx), true, false);
    EXPECT_EQ(scalarInt("SELECT count(*) FROM recentnote"), 1);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(recentNotices, 1);
}

TEST_F(RecentTest, EventsAndRemindersAreKeptByIdentifier)
{
    gDBAccess->addRecentEvent("meeting", "EV-1", true, false);
    gDBAccess->addRecentReminder("milk", "RM-1", false, false);
    gDBAccess->addRecentEvent("meeting moved", "EV-1", true, false);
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
    gDBAccess->addRecentNote(ghost, true, false);
    EXPECT_EQ(scalarInt("SELECT count(*) FROM recentnote"), 0);
    EXPECT_EQ(recentNotices, 1);   // announced all the same
}

TEST_F(RecentTest, RemovalNoticesAndTheSilentForms)
{
    const int idx = insert(0, 0, "n");
    gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(idx), true, false);
    recentNotices = 0;
    EXPECT_TRUE(gDBAccess->removeRecentNoteNoEvent(idx));
    EXPECT_EQ(recentNotices, 0);
    gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(idx), true, false);
    recentNotices = 0;
    EXPECT_TRUE(gDBAccess->removeRecentNote(idx));
    EXPECT_EQ(recentNotices, 1);
    gDBAccess->addRecentNote(*gDBAccess->getNoteWithIdx(idx), true, false);
    recentNotices = 0;
    EXPECT_TRUE(gDBAccess->deleteAllRecentNote());
    EXPECT_EQ(recentNotices, 0);
    EXPECT_TRUE(listed().isEmpty());
}
