// The notebook-name marks, the folder title read back from a name, and the
// settings note's title tests.
#include "evernote/engine/NotebookNames.h"

#include <gtest/gtest.h>

using namespace NotebookNames;

TEST(NotebookNamesTest, MarkTable)
{
    struct Case {
        const char* name;
        bool synced, syncOff, deleted, noFolder;
    };
    const Case cases[] = {
        {"[Quilo] Work", true, false, false, false},
        {"[ quilo ] Work", true, false, false, false},          // lower case, blanks in brackets
        {"  [QUILO]Work", true, false, false, false},
        {"Trip [Quilo] notes", true, false, false, false},     // anywhere in the name
        {"[Quilo Sync Off] Work", false, true, false, false},
        {"[quilo   sync  off ] Work", false, true, false, false},
        {"[Quilo Deleted] Work", false, false, true, false},
        {"[Quilo] .No Folder", true, false, false, true},
        {"[quilo]_no  folder", true, false, false, true},      // any one character before "No"
        {"Quilo Work", false, false, false, false},
        {"[Quiloo] Work", false, false, false, false},
        {"", false, false, false, false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(checkSyncPrefix(name), c.synced) << c.name;
        EXPECT_EQ(isSyncedNotebook(name), c.synced) << c.name;
        EXPECT_EQ(checkNoSyncPrefix(name), c.syncOff) << c.name;
        EXPECT_EQ(checkDeletedPrefix(name), c.deleted) << c.name;
        EXPECT_EQ(checkNoFolderPrefix(name), c.noFolder) << c.name;
        EXPECT_EQ(checkNoFolderNotebook(name), c.noFolder) << c.name;
    }
}

TEST(NotebookNamesTest, FolderTitleFromName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"[Quilo] Work", "Work"},
        {"[quilo ]  Work", "Work"},
        {"[Quilo Sync Off] Work", "Work"},
        {"[Quilo Deleted] Old plans", "Old plans"},
        {"Home [Quilo] ", "Home"},
        {"[Quilo] a [QUILO] b", "ab"},   // every match goes
        {"Plain", "Plain"},
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(folderTitleFromNotebookName(QString::fromUtf8(name)), QString::fromUtf8(title)) << name;
}

TEST(NotebookNamesTest, NamesRoundTrip)
{
    EXPECT_EQ(folderTitleFromNotebookName(syncedName("Diary")), "Diary");
    EXPECT_EQ(folderTitleFromNotebookName(syncOffName("Diary")), "Diary");
    EXPECT_EQ(folderTitleFromNotebookName(deletedName("Diary")), "Diary");
    EXPECT_TRUE(checkNoFolderPrefix(noFolderName()));
}

TEST(NotebookNamesTest, SettingsNoteTitle)
{
    const QString title = settingsNoteTitle();
    EXPECT_TRUE(isSettingsNote(title));
    EXPECT_TRUE(isSettingsNote("Copy of " + title));
    // A note without a title is an ordinary note.
    EXPECT_FALSE(isSettingsNote(QString()));
    EXPECT_FALSE(isSettingsNote(QString("")));
    // A title differing in case is found by the search but fails the test.
    const QString upper = title.toUpper();
    EXPECT_FALSE(isSettingsNote(upper));
    EXPECT_TRUE(isSettingsNoteTitleIgnoringCase(upper));
    EXPECT_FALSE(isSettingsNoteTitleIgnoringCase("Copy of " + title));
}
