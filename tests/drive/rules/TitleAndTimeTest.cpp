// The title tests, the first parent and which side changed since the last sync.

#include "drive/rules/DriveTimeRule.h"
#include "drive/rules/DriveTitleTests.h"

#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"
#include "store/ports/DriveStore.h"
#include "store/Data_SyncFolder.h"
#include "store/Data_SyncNote.h"
#include "store/StoreStartup.h"

#include "TempHome.h"

#include <gtest/gtest.h>

// Checks the small rules that tell the sync what a Drive item is and which copy of it is newer.
// The title and parent tests work on plain values, and so does the table for
// DriveTimeRule::compare. The last test feeds the same time rule from a real store, which it sets
// up and takes down itself through shared globals.
TEST(DriveTitles, MarksAndSettingsFile)
{
    struct Case {
        // A mark counts anywhere in the title, in any case and with extra blanks or tabs inside
        // the brackets. The brackets are required, and so is a gap between "sync" and "off".
        const char* title;
        bool noSync;
        bool deleted;
    } cases[] = {
        {"Work [sync  off]", true, false},
        {"[Sync Off] Work", true, false},
        {"[ SYNC\tOFF ]", true, false},
        {"Work [syncoff]", false, false},
        {"Deleted Work", false, false},
        {"[Deleted] Work", false, true},
        {"Work [ deleted ]", false, true},
        {"Work", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriveTitles::checkNoSyncPrefix(c.title), c.noSync) << c.title;
        EXPECT_EQ(DriveTitles::checkDeletedPrefix(c.title), c.deleted) << c.title;
    }
    DriveFile settings;
    // Words before the settings title don't matter, but the closing words do: the shorter title
    // below is not taken for the settings note.
    settings.title = "Copy of Settings (Velvet Quilo) - Do not delete this note";
    EXPECT_TRUE(DriveTitles::isSameFolderSettingNote(settings));
    settings.title = "Settings (Velvet Quilo)";
    EXPECT_FALSE(DriveTitles::isSameFolderSettingNote(settings));
}

TEST(DriveTitles, FirstOfTwoParents)
{
    DriveFile f;
    // Null, not merely empty, so "no parent" stays distinct from an empty id.
    EXPECT_TRUE(DriveTitles::getParentServFolderId(f).isNull());
    f.parents = {"first", "second"};
    EXPECT_EQ(DriveTitles::getParentServFolderId(f), "first");
}

TEST(DriveTimeRule, Table)
{
    const double T = 1'700'000'000;
    struct Case {
        const char* name;
        // Each side pairs the time kept at the last sync with the present one. The distance counts
        // in both directions, and from 6 seconds on the side has changed. If both changed, the
        // larger distance wins: 20 against 10 takes the side with 20.
        double servKept, serverNow, localKept, localNow;
        DriveSide expected;
    } cases[] = {
        {"server 5.9 s off", T, T + 5.9, T, T, DriveSide::Neither},
        {"server 6.0 s off", T, T + 6.0, T, T, DriveSide::Server},
        {"server 6 s back", T, T - 6.0, T, T, DriveSide::Server},
        {"local 6 s off", T, T, T, T + 6, DriveSide::Local},
        {"both 10 s ahead: a tie keeps the server's copy", T, T + 10, T, T + 10, DriveSide::Server},
        {"server 20 against local 10", T, T + 20, T, T + 10, DriveSide::Server},
        {"local 20 against server 10", T, T + 10, T, T + 20, DriveSide::Local},
        {"missing local item counts as 0", T, T, T, 0, DriveSide::Local},
        {"nothing moved", T, T, T, T, DriveSide::Neither},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveTimeRule::compare(c.servKept, c.serverNow, c.localKept, c.localNow), c.expected) << c.name;
}

TEST(DriveTimeRule, NoteAndFolderReadTheirLocalTimeFromTheStore)
{
    // The secret store and the temporary home are in place before the shared store is created, so
    // it is created against them.
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    TempHome home;
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    DriveStore store(*gDBAccess);

    const double T = 1'700'000'000;
    Data_Note n;
    n.setTitle("Note");
    // The note's regdate is the local time the rule reads, 30 seconds after the kept time set
    // below.
    n.setRegdate(T + 30);
    const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, "text", "text");
    ASSERT_TRUE(stored);

    DriveFile file;
    file.modifiedDate = QDateTime::fromSecsSinceEpoch(qint64(T) + 10, Qt::UTC);
    Data_SyncNote row;
    row.setServupdate(T);
    row.setLocalupdate(T);
    row.setLocalnoteid(stored->idx());
    // Local moved 30 s, Drive 10 s: the local copy wins.
    EXPECT_EQ(DriveTimeRule::compareNoteTime(store, row, file), DriveSide::Local);
    // A note that is gone has time 0: far off, so the local side counts as changed.
    row.setLocalnoteid(stored->idx() + 1000);
    // With 5 kept and 0 for the missing note, the local distance is 5 seconds, below the limit of
    // 6. Drive's 10 seconds are then the only change.
    row.setLocalupdate(5);
    EXPECT_EQ(DriveTimeRule::compareNoteTime(store, row, file), DriveSide::Server);

    const int folderIdx = gDBAccess->insertFolderWithTitle("F", {}, {}, 0, 0, false, 0, 16, 0, 1, 0, 0, true, 0, 0, 0);
    ASSERT_GT(folderIdx, 0);
    const DBAccess::FolderRef folder = gDBAccess->getFolderWithIdx(folderIdx);
    ASSERT_TRUE(folder);
    Data_SyncFolder frow;
    frow.setLocalfolderid(folderIdx);
    // Both kept times are copied from the present ones, so both distances are 0.
    frow.setServupdate(file.modifiedSeconds());
    frow.setLocalupdate(folder->regdate().value_or(0));
    EXPECT_EQ(DriveTimeRule::compareFolderTime(store, frow, file), DriveSide::Neither);

    // Taken down in reverse order: the store first, then the secret store.
    destroySharedStore();
    SecretStore::setShared(nullptr);
}
