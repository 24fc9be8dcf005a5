// The folder a new note is filed under when it is made in Today, All notes or
// No folder: the default folder settings, a default that names no folder the
// store holds (deleted, or settings brought from another home), and the
// defaults a deleted folder clears.

#include "FolderFixture.h"

#include "model/settingsblock/SettingsBlock.h"
#include "store/NewNoteFolder.h"

#include <QSet>

namespace {

class NewNoteFolderRule : public ::testing::Test {
protected:
    void SetUp() override { saved = gSettings; }
    void TearDown() override { gSettings = saved; }
    SettingsBlock saved;
};

class NewNoteFolderStore : public FolderTest {
protected:
    void SetUp() override
    {
        saved = gSettings;
        FolderTest::SetUp();
    }
    void TearDown() override
    {
        FolderTest::TearDown();
        gSettings = saved;
    }
    SettingsBlock saved;
};

} // namespace

TEST_F(NewNoteFolderRule, TheFolderOfANewNote)
{
    // The store holds the folders 4 and 7.
    const QSet<int> held = {4, 7};
    const NewNoteFolder::FolderExists exists = [&held](int idx) { return held.contains(idx); };
    struct Case {
        const char* what;
        int shown, today, standard;              // the view, OPT_TODAYNOTEFOLDER, OPT_DEFAULTNOTEFOLDER
        int folder, todayAfter, standardAfter;   // the note's folder, the settings afterwards
    };
    const Case cases[] = {
        {"Today, its folder held", -2, 4, 7, 4, 4, 7},
        {"Today, no default", -2, 0, 7, 0, 0, 7},
        {"Today, a default below 1", -2, -5, 7, 0, 0, 7},
        {"Today, its folder gone", -2, 9, 7, 0, 0, 7},
        {"All notes, its folder held", 0, 9, 7, 7, 9, 7},
        {"All notes, its folder gone", 0, 4, 12, 0, 4, 0},
        {"All notes, a default below 1", 0, 4, -1, 0, 4, 0},
        {"No folder, its folder held", -1, 9, 4, 4, 9, 4},
        {"No folder, its folder gone", -1, 4, 12, 0, 4, 0},
        {"a folder shown is itself", 7, 9, 12, 7, 9, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSettings.OPT_TODAYNOTEFOLDER = c.today;
        gSettings.OPT_DEFAULTNOTEFOLDER = c.standard;
        EXPECT_EQ(NewNoteFolder::folderOf(c.shown, exists), c.folder);
        EXPECT_EQ(gSettings.OPT_TODAYNOTEFOLDER, c.todayAfter);
        EXPECT_EQ(gSettings.OPT_DEFAULTNOTEFOLDER, c.standardAfter);
    }
}

TEST_F(NewNoteFolderRule, ADeletedFolderClearsTheDefaultsNamingIt)
{
    struct Case {
        int today, standard, deleted;
        int todayAfter, standardAfter;
        bool changed;
    };
    const Case cases[] = {
        {5, 8, 5, 0, 8, true},
        {5, 8, 8, 5, 0, true},
        {5, 5, 5, 0, 0, true},
        {5, 8, 9, 5, 8, false},
        {0, 0, 0, 0, 0, false},    // no folder is never deleted
        {-1, -1, -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.today << " " << c.standard << " deleted " << c.deleted);
        gSettings.OPT_TODAYNOTEFOLDER = c.today;
        gSettings.OPT_DEFAULTNOTEFOLDER = c.standard;
        EXPECT_EQ(NewNoteFolder::folderDeleted(c.deleted), c.changed);
        EXPECT_EQ(gSettings.OPT_TODAYNOTEFOLDER, c.todayAfter);
        EXPECT_EQ(gSettings.OPT_DEFAULTNOTEFOLDER, c.standardAfter);
    }
}

// The store answers which folders take notes: ordinary folders it holds, not
// a separator, a calendar's or a reminder list's folder, nor one deleted.
TEST_F(NewNoteFolderStore, TheStoreNamesTheFoldersThatTakeNotes)
{
    const int garden = addFolder(QStringLiteral("Garden Plans"));
    const int invoices = addFolder(QStringLiteral("Invoices"));
    const int separator = addRow(QString(), 5, -2);
    const int calendar = addRow(QStringLiteral("Work calendar"), 6, -3);
    const int reminders = addRow(QStringLiteral("Reminders"), 7, -4);
    ASSERT_GT(garden, 0);
    ASSERT_GT(invoices, 0);
    auto gone = gDBAccess->getFolderWithIdx(invoices);
    ASSERT_TRUE(gone);
    ASSERT_TRUE(gDBAccess->deleteFolderByData(gone.get(), false));

    struct Case {
        const char* what;
        int idx;
        bool takesNotes;
    };
    const Case cases[] = {
        {"an ordinary folder", garden, true},      {"a deleted folder", invoices, false},
        {"a separator", separator, false},         {"a calendar's folder", calendar, false},
        {"a reminder list's folder", reminders, false}, {"no folder", 0, false},
        {"a number never used", 4242, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NewNoteFolder::storeHasFolder(c.idx), c.takesNotes);
        gSettings.OPT_TODAYNOTEFOLDER = c.idx;
        EXPECT_EQ(NewNoteFolder::folderOf(-2), c.takesNotes ? c.idx : 0);
        EXPECT_EQ(gSettings.OPT_TODAYNOTEFOLDER, c.takesNotes ? c.idx : 0);
    }
}

// The write of a note made in Today, All notes or No folder checks the folder
// its default gave it: gone, the note goes under no folder. A folder shown is
// taken as it is.
TEST_F(NewNoteFolderStore, TheWriteChecksAFolderADefaultGave)
{
    const int garden = addFolder(QStringLiteral("Garden Plans"));
    ASSERT_GT(garden, 0);
    constexpr int kNeverUsed = 4242;
    struct Case {
        const char* what;
        int shown, folder, stored;
    };
    const Case cases[] = {
        {"Today, a folder held", -2, garden, garden},
        {"Today, a folder gone", -2, kNeverUsed, 0},
        {"All notes, a folder gone", 0, kNeverUsed, 0},
        {"No folder, a folder gone", -1, kNeverUsed, 0},
        {"No folder, none", -1, 0, 0},
        {"a folder shown", kNeverUsed, kNeverUsed, kNeverUsed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NewNoteFolder::checkedOnStore(c.shown, c.folder), c.stored);
    }
}
