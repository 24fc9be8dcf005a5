// The backup folder screen: the list, a backup, a restore, a delete, the
// messages, and the machine kept awake only while a job runs.

#include "ScreenFixture.h"
#include "Eventually.h"

#include "backup/BackupPaths.h"
#include "backup/screens/iTunesBackupDlg.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/ProgressView.h"
#include "toolkit/dates/FunctionDates.h"
#include "store/ports/BackupStore.h"

#include <QDir>
#include <QFile>
#include <QLabel>

namespace {

// Runs the real backup screen against a store and a documents folder that each test fills. Backup,
// restore and delete first raise an alert; answer(0) confirms it and answer(1) cancels. A
// confirmed backup or restore then runs as a job, so the tests wait for isRunning() to turn false
// or for the result message. Results are read from the rows, the files, the store and the
// fixture's records of alerts, notices and sleep calls. Files should be in place before open(),
// because later ones appear only after a reload.
QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

class FileBackupScreenTest : public BackupScreenTest {
protected:
    iTunesBackupDlg* open()
    {
        auto* dlg = new iTunesBackupDlg(BackupStore(*gDBAccess), nullptr);
        present(dlg);
        return dlg;
    }
    void addNotes(int n)
    {
        for (int i = 0; i < n; ++i) {
            Data_Note note;
            note.setTitle(QStringLiteral("Note %1").arg(i));
            addNote(note, QStringLiteral("text of note %1").arg(i));
        }
    }
    void putDocument(const QString& name, const QByteArray& bytes)
    {
        // The folder may not exist yet, as tests put files there before the screen is opened.
        QDir().mkpath(BackupPaths::documents());
        // Closed on leaving the function, so the bytes are on disk before the screen reads the
        // folder.
        QFile f(documentsFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns each row's detail, which is the file name; the row's title is the date or the
    // stripped name.
    QStringList rowTitles(iTunesBackupDlg* dlg) const
    {
        QStringList out;
        for (int r = 0; r < dlg->table()->rowCount(0); ++r)
            out << dlg->table()->row({0, r}).detail;
        return out;
    }
};

} // namespace

TEST_F(FileBackupScreenTest, AnEmptyFolderShowsTheNoticeAndNoRows)
{
    iTunesBackupDlg* dlg = open();
    EXPECT_TRUE(dlg->entries().isEmpty());
    EXPECT_EQ(dlg->table()->sectionCount(), 0);
    EXPECT_TRUE(dlg->noticeLabel()->isVisible());
    // That is 40 more than the 367 of a folder with files, where the notice is hidden.
    EXPECT_EQ(dlg->header()->height(), 407);   // the password row (117) above the restore part
    EXPECT_FALSE(dlg->rightItem().enabled);
    EXPECT_EQ(nav->barTitle(), text("12_12"));
    png(QStringLiteral("file-backup-empty"));
}

TEST_F(FileBackupScreenTest, BackupsAreListedNewestFirstWithOtherFilesAfter)
{
    addNotes(2);
    // The archive's name comes from the clock, so the time is set before each backup. Two backups
    // in the same second would want the same name, and a taken name makes a backup fail.
    Clock::setFixed(1777626303);   // 2026-05-01
    const QString may = backupIntoDocuments();
    Clock::setFixed(1796115903);   // 2026-12-01
    const QString december = backupIntoDocuments();
    ASSERT_FALSE(may.isEmpty());
    ASSERT_FALSE(december.isEmpty());
    putDocument(QStringLiteral("notes from the old laptop.qlb"), "x");
    iTunesBackupDlg* dlg = open();
    EXPECT_EQ(rowTitles(dlg), (QStringList{december, may, QStringLiteral("notes from the old laptop.qlb")}));
    // An undated file comes after both backups and shows its name without .qlb.
    EXPECT_EQ(dlg->table()->row({0, 2}).title, QStringLiteral("notes from the old laptop"));
    EXPECT_FALSE(dlg->noticeLabel()->isVisible());
    EXPECT_EQ(dlg->header()->height(), 367);
    EXPECT_TRUE(dlg->rightItem().enabled);
    EXPECT_EQ(dlg->table()->row({0, 0}).height, 56);
    png(QStringLiteral("file-backup-list"));
}

TEST_F(FileBackupScreenTest, TheBackupButtonAsksThenWritesABackupAwakeOnlyMeanwhile)
{
    addNotes(3);
    iTunesBackupDlg* dlg = open();
    dlg->backupButton()->click();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().title, text("39_39"));
    alerts.answer(1);   // cancel: nothing
    EXPECT_FALSE(dlg->isRunning());
    dlg->backupButton()->click();
    alerts.answer(0);
    EXPECT_TRUE(dlg->progressView()->isVisible());
    ASSERT_EVENTUALLY(!dlg->isRunning());
    EXPECT_FALSE(dlg->progressView()->isVisible());
    ASSERT_EQ(dlg->entries().size(), 1);
    EXPECT_TRUE(QFile::exists(documentsFile(dlg->entries().first().fileName)));
    // One pair of calls for two clicks: the cancelled attempt never touched the sleep setting.
    EXPECT_EQ(sleepCalls, (QStringList{QStringLiteral("disable"), QStringLiteral("enable")}));
    EXPECT_TRUE(alerts.isEmpty());   // a backup that worked says nothing
}

TEST_F(FileBackupScreenTest, ARestoreMergesTheNotesAndSaysSo)
{
    addNotes(4);
    const QString name = backupIntoDocuments();
    clearStore();
    ASSERT_EQ(noteCount(), 0);
    iTunesBackupDlg* dlg = open();
    // Emitting the table's signal takes the same path as a tap on the first row.
    emit dlg->table()->rowTapped({0, 0});
    ASSERT_EQ(alerts.count(), 1);
    // The text holds %@ where the file name belongs, so the question names the backup.
    EXPECT_EQ(alerts.last().title, text("39_40").replace(QStringLiteral("%@"), name));
    alerts.answer(0);
    // The question has been answered and is gone, so the one alert left must be the result
    // message.
    ASSERT_EVENTUALLY(alerts.count() == 1 && alerts.last().message == text("34_11"));
    EXPECT_EQ(noteCount(), 4);
    ASSERT_EVENTUALLY_EQ(notices,
                         (QStringList{QStringLiteral("NOTI_RELOAD_EVENT"), QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")}));
    EXPECT_EQ(sleepCalls, (QStringList{QStringLiteral("disable"), QStringLiteral("enable")}));
    alerts.answer(0);
    ASSERT_EVENTUALLY_EQ(notices.size(), 3);   // closing the message reloads again
    EXPECT_EQ(notices.last(), QStringLiteral("NOTI_RELOAD_EVENT"));
    EXPECT_TRUE(QFile::exists(documentsFile(name)));                  // the backup stays
}

TEST_F(FileBackupScreenTest, FailuresHaveTextsOfTheirOwn)
{
    addNotes(1);
    putDocument(QStringLiteral("broken.qlb"), "this is not an archive");
    // The archive's name is taken: the backup fails (and leaves nothing).
    const FunctionDates deviceDates;
    // Builds the name the way the backup does, from the current time, so the backup finds it
    // taken. This needs the clock to give the same second in both places.
    putDocument(BackupPaths::archiveName(deviceDates.getDateStrUSFromDate2(Clock::now())), "taken");
    iTunesBackupDlg* dlg = open();
    const qsizetype before = dlg->entries().size();

    // A restore started directly still asks first, hence the answer before the wait.
    dlg->startRestoreBackup(QStringLiteral("broken.qlb"));
    alerts.answer(0);
    ASSERT_EVENTUALLY(alerts.count() == 1 && alerts.last().message == text("39_42"));
    alerts.answer(0);

    dlg->backupButton()->click();
    alerts.answer(0);
    ASSERT_EVENTUALLY(alerts.count() == 1 && !dlg->isRunning());
    EXPECT_EQ(alerts.last().message, text("bk_backup_failed"));
    EXPECT_NE(alerts.last().message, text("39_43"));
    alerts.answer(0);
    // The failed backup adds no row: the two files put there beforehand are still the only
    // entries.
    EXPECT_EQ(dlg->entries().size(), before);
    // The machine may sleep again after a failure too, not just after a success.
    EXPECT_EQ(sleepCalls.last(), QStringLiteral("enable"));
}

TEST_F(FileBackupScreenTest, DeletingAsksFirstAndCancelKeepsTheFile)
{
    putDocument(QStringLiteral("a.qlb"), "a");
    putDocument(QStringLiteral("b.qlb"), "b");
    iTunesBackupDlg* dlg = open();
    dlg->setEditing(true);
    EXPECT_TRUE(dlg->table()->isEditing());
    // Neither name has a date, so the rows are sorted by name and row 0 is a.qlb.
    dlg->deleteRow(0);
    EXPECT_EQ(alerts.last().title, text("39_41").replace(QStringLiteral("%@"), QStringLiteral("a.qlb")));
    alerts.answer(1);
    EXPECT_TRUE(QFile::exists(documentsFile(QStringLiteral("a.qlb"))));
    EXPECT_EQ(rowTitles(dlg), (QStringList{QStringLiteral("a.qlb"), QStringLiteral("b.qlb")}));
    // Cancelling leaves the table in editing mode, so another row can be deleted straight away.
    EXPECT_TRUE(dlg->table()->isEditing());

    dlg->deleteRow(0);
    alerts.answer(0);
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral("a.qlb"))));
    EXPECT_EQ(rowTitles(dlg), QStringList{QStringLiteral("b.qlb")});
    // A file already gone: the row goes all the same.
    QFile::remove(documentsFile(QStringLiteral("b.qlb")));
    dlg->deleteRow(0);
    alerts.answer(0);
    EXPECT_TRUE(dlg->entries().isEmpty());
    EXPECT_TRUE(dlg->noticeLabel()->isVisible());
    // With the last row gone there is nothing left to edit, so editing ends by itself.
    EXPECT_FALSE(dlg->table()->isEditing());
}

TEST_F(FileBackupScreenTest, LeavingDuringAJobShowsNoMessageAndLetsTheMachineSleep)
{
    // Thirty notes give the job some work to do while the screen is being closed.
    addNotes(30);
    iTunesBackupDlg* dlg = open();
    dlg->backupButton()->click();
    alerts.answer(0);
    closeScreen();
    // Runs the event loop so that a job ending late could still show its message; dlg is not used
    // again after closeScreen().
    QTest::qWait(200);
    EXPECT_TRUE(alerts.isEmpty());
    // Sleep is allowed again although the screen that started the job is gone.
    EXPECT_EQ(sleepCalls, (QStringList{QStringLiteral("disable"), QStringLiteral("enable")}));
}

TEST_F(FileBackupScreenTest, FilesCopiedInAppearOnTheNextActivation)
{
    iTunesBackupDlg* dlg = open();
    putDocument(QStringLiteral("copied.qlb"), "c");
    // The list was read when the screen opened and does not hold the new file yet; the
    // notification below makes it read the folder again.
    EXPECT_TRUE(dlg->entries().isEmpty());
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RELOAD_ITUNESSHARING_EVENT"));
    ASSERT_EVENTUALLY_EQ(dlg->entries().size(), 1);
}
