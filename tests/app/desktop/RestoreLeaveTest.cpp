// A restore cannot be left half done: while a backup of 2,000 notes is
// being merged, from the File Backup screen or from the Wi-Fi page, the
// screen's back button pressed on the window, and Escape, leave nothing
// (a restore that ended early all the same would say how many notes came
// in). Once it ends, the main screen counts the notes the store holds.
// The Wi-Fi page goes on taking uploads after a restore: each later one is
// held and told in the same way.
// Closing the app (its window's close, or SIGTERM) stops a restore part-way:
// the next start says how many notes came in and where the file is, and
// restoring that file again brings in the rest.
// A store that refuses a write (a full disk) at the restore's first note,
// midway or at its last: the screen says how many notes came in, which is
// what the store and the main screen hold, and that the same file again adds
// the rest; it does.

#include "AppFixture.h"
#include "Curl.h"
#include "Eventually.h"

#include "app/QuitSignals.h"
#include "backup/BackupJob.h"
#include "backup/BackupPaths.h"
#include "backup/StoppedRestore.h"
#include "backup/lan/WifiBackupServer.h"
#include "backup/screens/LocalBackupDlg.h"
#include "backup/screens/iTunesBackupDlg.h"
#include "list/view/ListView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/InterfaceWindow.h"
#include "settings/hub/SetupDlg.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "store/ports/BackupStore.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/ProgressView.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <mutex>

namespace {

constexpr int kNotes = 2000;

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

class RestoreLeave : public AppFixture {
protected:
    void TearDown() override
    {
        qunsetenv("VQ_LAN_BACKUP_PORT");
        AppFixture::TearDown();
    }

    static int stored() { return gDBAccess->getNoteCountByFolderIdx(0); }

    // kNotes notes backed up into the backup folder, then gone from the
    // store and from the main screen. The archive's path.
    QString backupOfNotesNoLongerHere()
    {
        EXPECT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM note")));   // the first start's note
        const bool made = gDBAccess->exec(
            QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                           "INSERT INTO note (title, folderidx, regdate, createdate, text, summary, fontsize, nodate, "
                           "alarmvalcount) SELECT 'Note ' || i, 0, 1.7e9, 1.7e9, 'Note ' || i || ' of the backup', "
                           "'Note ' || i, 16, 1, 14 FROM c")
                .arg(kNotes));
        EXPECT_TRUE(made);
        EXPECT_EQ(stored(), kNotes);
        QString archive;
        QObject context;
        BackupJob job{BackupStore(*gDBAccess)};
        EXPECT_TRUE(job.startBackup(0, &context, {}, [&archive](const QString& name, const BackupReport&) {
            archive = QDir(BackupPaths::documents()).filePath(name.isEmpty() ? QStringLiteral("?") : name);
        }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !archive.isEmpty(); }, 4 * kEventuallyMs));
        EXPECT_TRUE(QFileInfo::exists(archive)) << archive.toStdString();
        EXPECT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM note")));
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_RELOAD_EVENT"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return listCount() == QStringLiteral("0"); }, kEventuallyMs));
        return archive;
    }

    QString listCount() const { return list()->allNoteCountLabel()->text(); }

    // The settings sheet from the folder panel's button, then the hub's page,
    // its row pressed on the window.
    template <class Screen>
    Screen* openPage(HubRows::Action action)
    {
        NavController* nav = pressHubRow(action);
        if (!nav)
            return nullptr;
        if (!QTest::qWaitFor([&] { return nav->depth() == 2 && !nav->isAnimating(); }, kEventuallyMs))
            return nullptr;
        return qobject_cast<Screen*>(nav->top());
    }

    // Once the restore's first group of notes is in: the store's lock, held
    // so that the restore waits before its next group.
    std::unique_lock<StoreLock> afterTheFirstGroup()
    {
        std::unique_lock<StoreLock> held;
        const bool merging = QTest::qWaitFor(
            [&] {
                std::unique_lock<StoreLock> lock(gDBAccess->lock());   // between two groups
                if (stored() == 0)
                    return false;
                held = std::move(lock);
                return true;
            },
            4 * kEventuallyMs);
        EXPECT_TRUE(merging);
        return held;
    }

    // The File Backup screen's row of the file pressed on the window and the
    // question answered: the restore begins. False when there is no such row.
    bool restoreFromFileBackup(iTunesBackupDlg* dlg, const QString& fileName)
    {
        const QList<BackupFolderEntry>& entries = dlg->entries();
        int row = -1;
        for (int r = 0; r < entries.size(); ++r)
            if (entries[r].fileName == fileName)
                row = r;
        if (row < 0)
            return false;
        GroupedTable* files = dlg->table();
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                          files->viewport()->mapTo(top(), files->rowRect({0, row}).center()));
        if (alerts.count() != 1)   // restore it?
            return false;
        alerts.answer(0);
        return true;
    }

    // The Wi-Fi page's restore button pressed, the archive uploaded as a
    // browser does (named notes.qlb) and the question answered: the restore
    // begins. False when any step failed.
    bool restoreThroughTheWifiPage(LocalBackupDlg* dlg, const QString& archive)
    {
        tap(dlg->restoreButton());
        if (!QTest::qWaitFor(
                [&] { return dlg->model().state() == LocalBackupModel::State::Serving && dlg->server(); },
                kEventuallyMs))
            return false;
        return uploadThroughTheWifiPage(dlg, archive, QStringLiteral("notes.qlb"));
    }

    // The archive uploaded to the serving Wi-Fi page as a browser does, under
    // browserName, and the question answered: the restore begins. False when
    // any step failed.
    bool uploadThroughTheWifiPage(LocalBackupDlg* dlg, const QString& archive, const QString& browserName)
    {
        const QString page =
            QStringLiteral("http://127.0.0.1:%1/?t=%2").arg(dlg->server()->port()).arg(dlg->server()->accessToken());
        const CurlResult sent =
            runCurl({QStringLiteral("-F"), QStringLiteral("file=@%1;filename=%2").arg(archive, browserName),
                     QStringLiteral("-F"), QStringLiteral("button=Submit"), page});
        EXPECT_EQ(sent.status, 200) << sent.stderrText.toStdString();
        if (sent.status != 200 || !QTest::qWaitFor([&] { return alerts.count() == 1; }, kEventuallyMs))
            return false;
        alerts.answer(1);   // restore it?
        return true;
    }

    // The back button pressed where it is on the window, then Escape.
    void tryToLeave(NavController* nav)
    {
        QAbstractButton* back = nav->leftButton();
        ASSERT_NE(back, nullptr);
        tap(back);
        pressEscape();
    }
};

TEST_F(RestoreLeave, TheFileBackupScreenStaysUntilItsRestoreEnds)
{
    const QString archive = backupOfNotesNoLongerHere();
    ASSERT_FALSE(archive.isEmpty());
    auto* opened = openPage<iTunesBackupDlg>(HubRows::Action::FileBackup);
    ASSERT_NE(opened, nullptr);
    QPointer<iTunesBackupDlg> dlg(opened);
    NavController* nav = sheetStack();
    ASSERT_EQ(dlg->entries().size(), 1);

    ASSERT_TRUE(restoreFromFileBackup(dlg, QFileInfo(archive).fileName()));
    {
        std::unique_lock<StoreLock> held = afterTheFirstGroup();
        ASSERT_TRUE(held.owns_lock());
        ASSERT_LT(stored(), kNotes) << "the restore is under way";
        shot(QStringLiteral("file-backup-restoring"));
        tryToLeave(nav);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg || !dlg->isRunning(); }, 6 * kEventuallyMs));
    if (dlg && nav->top() == dlg) {
        // The back did nothing: the restore ran to its end and says so.
        ASSERT_EVENTUALLY(alerts.count() == 1);
        EXPECT_EQ(alerts.last().message, text("34_11"));
        EXPECT_EQ(stored(), kNotes);
    } else {
        // Left: a message says how many notes came in (not silently).
        ASSERT_EVENTUALLY(alerts.count() == 1);
        EXPECT_EQ(alerts.last().message, text("bk_restore_stopped_count").arg(stored()));
    }
    alerts.answer(0);
    ASSERT_EVENTUALLY_EQ(listCount(), QString::number(stored()));
}

TEST_F(RestoreLeave, TheWifiScreenStaysUntilItsRestoreEnds)
{
    qputenv("VQ_LAN_BACKUP_PORT", "0");
    const QString archive = backupOfNotesNoLongerHere();
    ASSERT_FALSE(archive.isEmpty());
    auto* opened = openPage<LocalBackupDlg>(HubRows::Action::WifiBackup);
    ASSERT_NE(opened, nullptr);
    QPointer<LocalBackupDlg> dlg(opened);
    NavController* nav = sheetStack();
    ASSERT_TRUE(restoreThroughTheWifiPage(dlg, archive));
    {
        std::unique_lock<StoreLock> held = afterTheFirstGroup();
        ASSERT_TRUE(held.owns_lock());
        ASSERT_LT(stored(), kNotes) << "the restore is under way";
        ASSERT_EQ(dlg->model().state(), LocalBackupModel::State::Restoring);
        shot(QStringLiteral("wifi-backup-restoring"));
        tryToLeave(nav);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !dlg || dlg->model().state() != LocalBackupModel::State::Restoring; }, 6 * kEventuallyMs));
    ASSERT_TRUE(dlg && nav->top() == dlg) << "left while restoring";
    EXPECT_EQ(dlg->model().state(), LocalBackupModel::State::Restored);
    EXPECT_EQ(dlg->textLabel()->text(), text("34_11"));
    EXPECT_EQ(stored(), kNotes);
    ASSERT_EVENTUALLY_EQ(listCount(), QString::number(stored()));
    // Restored: the screen may be left again.
    tap(nav->leftButton());
    ASSERT_EVENTUALLY_EQ(nav->depth(), 1);
}

// The restore page takes further uploads after a restore ended, and the
// screen shows each restore of the visit: its own "Restoring…", the screen
// held while it runs (the back pressed on the window, Escape), and its own
// outcome, whatever the one before said. A file that is no backup, then the
// backup (held part-way), the same again (nothing new), then that file again.
class WifiRestores : public InBothOrientations<RestoreLeave> {};
VQ_IN_BOTH_ORIENTATIONS(WifiRestores);

TEST_P(WifiRestores, EachUploadOfAVisitShowsItsOwnRestore)
{
    qputenv("VQ_LAN_BACKUP_PORT", "0");
    const QString archive = backupOfNotesNoLongerHere();
    ASSERT_FALSE(archive.isEmpty());
    QTemporaryDir tmp;
    const QString broken = tmp.filePath(QStringLiteral("broken.qlb"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_GT(f.write("plain text, not a backup\n"), 0);
    }
    auto* opened = openPage<LocalBackupDlg>(HubRows::Action::WifiBackup);
    ASSERT_NE(opened, nullptr);
    QPointer<LocalBackupDlg> dlg(opened);
    NavController* nav = sheetStack();
    tap(dlg->restoreButton());
    ASSERT_EVENTUALLY(dlg->model().state() == LocalBackupModel::State::Serving && dlg->server());
    const QString serving = dlg->textLabel()->text();
    // The restore over and its outcome on the screen.
    auto ended = [&] {
        return QTest::qWaitFor(
            [&] {
                if (!dlg || !dlg->server())
                    return true;
                const auto state = dlg->model().state();
                return !dlg->server()->restoring() &&
                       (state == LocalBackupModel::State::Restored || state == LocalBackupModel::State::RestoreFailed);
            },
            6 * kEventuallyMs);
    };
    auto outcomeShown = [&](const QString& expected, const char* what) {
        ASSERT_TRUE(dlg && nav->top() == dlg) << what;
        EXPECT_EQ(dlg->textLabel()->text(), expected) << what;
        EXPECT_FALSE(dlg->progressView()->isVisible()) << what;
        EXPECT_TRUE(dlg->addressLabel()->text().isEmpty()) << what;
        EXPECT_TRUE(nav->leftButton() && nav->leftButton()->isEnabled()) << what << ": the screen may be left";
    };

    ASSERT_TRUE(uploadThroughTheWifiPage(dlg, broken, QStringLiteral("broken.qlb")));
    ASSERT_TRUE(ended());
    ASSERT_NO_FATAL_FAILURE(outcomeShown(text("39_42"), "not a backup"));
    EXPECT_EQ(dlg->model().state(), LocalBackupModel::State::RestoreFailed);
    EXPECT_EQ(stored(), 0);
    shot(QStringLiteral("wifi-restores-1-failed"));

    // The backup next, from the same page: its own progress, the screen held.
    ASSERT_TRUE(uploadThroughTheWifiPage(dlg, archive, QStringLiteral("notes.qlb")));
    {
        std::unique_lock<StoreLock> held = afterTheFirstGroup();
        ASSERT_TRUE(held.owns_lock());
        ASSERT_LT(stored(), kNotes) << "the restore is under way";
        ASSERT_EQ(dlg->model().state(), LocalBackupModel::State::Restoring);
        EXPECT_TRUE(dlg->progressView()->isVisible());
        EXPECT_EQ(dlg->progressView()->infoLabel()->text(), text("34_10"));
        EXPECT_EQ(dlg->textLabel()->text(), serving) << "the last outcome is gone";
        shot(QStringLiteral("wifi-restores-2-restoring"));
        tryToLeave(nav);
        ASSERT_TRUE(dlg && nav->top() == dlg) << "left while restoring";
    }
    ASSERT_TRUE(ended());
    ASSERT_NO_FATAL_FAILURE(outcomeShown(text("34_11"), "the backup"));
    EXPECT_EQ(dlg->model().state(), LocalBackupModel::State::Restored);
    EXPECT_EQ(stored(), kNotes);
    ASSERT_EVENTUALLY_EQ(listCount(), QString::number(kNotes));
    shot(QStringLiteral("wifi-restores-2-restored"));

    // The same backup again: restored, nothing new.
    ASSERT_TRUE(uploadThroughTheWifiPage(dlg, archive, QStringLiteral("notes.qlb")));
    ASSERT_TRUE(ended());
    ASSERT_NO_FATAL_FAILURE(outcomeShown(text("bk_restored_nothing_new"), "the backup again"));
    EXPECT_EQ(stored(), kNotes);

    // Then the file that is no backup again: failed, after a restore that went well.
    ASSERT_TRUE(uploadThroughTheWifiPage(dlg, broken, QStringLiteral("broken.qlb")));
    ASSERT_TRUE(ended());
    ASSERT_NO_FATAL_FAILURE(outcomeShown(text("39_42"), "not a backup, after one"));
    EXPECT_EQ(dlg->model().state(), LocalBackupModel::State::RestoreFailed);
    EXPECT_EQ(stored(), kNotes);
    shot(QStringLiteral("wifi-restores-4-failed"));

    tap(nav->leftButton());
    ASSERT_EVENTUALLY_EQ(nav->depth(), 1);
}

// How the app is closed while it restores.
enum class Closing { Window, Sigterm };

class RestoreClosed : public RestoreLeave, public ::testing::WithParamInterface<Closing> {
protected:
    // The app closed as the user or the system closes it, while the test
    // holds the store between two of the restore's groups.
    void closeTheApp()
    {
        int quits = 0;
        app->setQuitAction([&quits] { ++quits; });
        if (GetParam() == Closing::Window) {
            // The close button: the window system's close event.
            QCoreApplication::postEvent(app->mainWindow()->windowHandle(), new QCloseEvent);
            ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, kEventuallyMs));
        } else {
            // As the program's main() answers it.
            QuitSignals quitSignals([this](int) { app->mainWindow()->close(); });
            ::raise(SIGTERM);
            ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, kEventuallyMs));
        }
        app->setQuitAction([] {});
    }

    // A quitting program takes its screens down before the store goes: the
    // store stays held until the screen that owns the restore has gone, so
    // the restore's stop comes before its next group however fast it runs.
    static void heldUntilGone(QObject* owner, std::unique_lock<StoreLock>& held)
    {
        QObject::connect(owner, &QObject::destroyed, [&held] {
            if (held.owns_lock())
                held.unlock();
        });
    }

    // After a new start: the message about the stopped restore, answered.
    // Empty when none came.
    QString toldAtTheStart()
    {
        if (!QTest::qWaitFor([&] { return alerts.count() == 1; }, 2 * kEventuallyMs))
            return {};
        const QString told = alerts.last().message;
        alerts.answer(0);
        return told;
    }

    // The file restored again from the File Backup screen, to its end:
    // the message it ends with.
    QString restoredAgain(const QString& fileName)
    {
        auto* dlg = openPage<iTunesBackupDlg>(HubRows::Action::FileBackup);
        if (!dlg || !restoreFromFileBackup(dlg, fileName))
            return QStringLiteral("(not restored again)");
        if (!QTest::qWaitFor([&] { return alerts.count() == 1; }, 6 * kEventuallyMs))
            return QStringLiteral("(no end)");
        const QString told = alerts.last().message;
        alerts.answer(0);
        return told;
    }
};

std::string closingName(const ::testing::TestParamInfo<Closing>& info)
{
    return info.param == Closing::Window ? "WindowClosed" : "Sigterm";
}

INSTANTIATE_TEST_SUITE_P(Closed, RestoreClosed, ::testing::Values(Closing::Window, Closing::Sigterm), closingName);

TEST_P(RestoreClosed, AFileBackupRestoreStoppedByClosingIsToldAtTheNextStart)
{
    const QString archive = backupOfNotesNoLongerHere();
    ASSERT_FALSE(archive.isEmpty());
    const QString fileName = QFileInfo(archive).fileName();
    auto* dlg = openPage<iTunesBackupDlg>(HubRows::Action::FileBackup);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(restoreFromFileBackup(dlg, fileName));
    std::unique_lock<StoreLock> held = afterTheFirstGroup();
    ASSERT_TRUE(held.owns_lock());
    ASSERT_NO_FATAL_FAILURE(closeTheApp());
    heldUntilGone(dlg, held);
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_FALSE(held.owns_lock()) << "the restore's screen went with the app";
    ASSERT_FALSE(HasFatalFailure());
    const int cameIn = stored();
    ASSERT_GT(cameIn, 1);
    ASSERT_LT(cameIn, kNotes) << "the restore ended before the app did";
    EXPECT_EQ(toldAtTheStart(), text("bk_restore_closed_count").arg(fileName).arg(cameIn));
    EXPECT_FALSE(QFileInfo::exists(StoppedRestore::path())) << "told once";
    ASSERT_EVENTUALLY_EQ(listCount(), QString::number(cameIn));

    // The same file again adds the rest.
    EXPECT_EQ(restoredAgain(fileName), text("34_11"));
    EXPECT_EQ(stored(), kNotes);
}

TEST_P(RestoreClosed, AWifiRestoreStoppedByClosingKeepsTheUploadAndIsToldAtTheNextStart)
{
    qputenv("VQ_LAN_BACKUP_PORT", "0");
    const QString archive = backupOfNotesNoLongerHere();
    ASSERT_FALSE(archive.isEmpty());
    auto* dlg = openPage<LocalBackupDlg>(HubRows::Action::WifiBackup);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(restoreThroughTheWifiPage(dlg, archive));
    std::unique_lock<StoreLock> held = afterTheFirstGroup();
    ASSERT_TRUE(held.owns_lock());
    ASSERT_EQ(dlg->model().state(), LocalBackupModel::State::Restoring);
    ASSERT_NO_FATAL_FAILURE(closeTheApp());
    heldUntilGone(dlg, held);
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_FALSE(held.owns_lock()) << "the restore's screen went with the app";
    ASSERT_FALSE(HasFatalFailure());
    const int cameIn = stored();
    ASSERT_GT(cameIn, 1);
    ASSERT_LT(cameIn, kNotes) << "the restore ended before the app did";
    // The upload stays, under the browser's name, where File Backup lists it.
    EXPECT_TRUE(QFileInfo::exists(QDir(BackupPaths::documents()).filePath(QStringLiteral("notes.qlb"))));
    EXPECT_EQ(toldAtTheStart(), text("bk_restore_closed_count").arg(QStringLiteral("notes.qlb")).arg(cameIn));
    EXPECT_FALSE(QFileInfo::exists(StoppedRestore::path())) << "told once";
    ASSERT_EVENTUALLY_EQ(listCount(), QString::number(cameIn));

    EXPECT_EQ(restoredAgain(QStringLiteral("notes.qlb")), text("34_11"));
    EXPECT_EQ(stored(), kNotes);
}

// Where the store refuses the restore's writes: from the note numbered
// `from` (0: the first) on, as a full disk refuses them.
struct Refusal {
    const char* where;
    int from;
    bool wifi;   // through the Wi-Fi page, else the File Backup screen
};

class RestoreRefused : public RestoreLeave, public ::testing::WithParamInterface<Refusal> {
protected:
    void TearDown() override
    {
        allowWrites();
        RestoreLeave::TearDown();
    }
    // Every note written once the store holds `from` of them is refused.
    static void refuseWritesFrom(int from)
    {
        ASSERT_TRUE(gDBAccess->exec(QStringLiteral("CREATE TEMP TRIGGER vq_test_disk_full BEFORE INSERT ON main.note "
                                                   "WHEN (SELECT count(*) FROM main.note) >= %1 "
                                                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                        .arg(from)));
    }
    static void allowWrites()
    {
        if (gDBAccess)
            (void)gDBAccess->exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.vq_test_disk_full"));
    }
    // The restore of the archive to its end through the screen the case
    // names: the words it ends with.
    QString restoredThroughTheScreen(const QString& archive)
    {
        if (GetParam().wifi) {
            auto* dlg = openPage<LocalBackupDlg>(HubRows::Action::WifiBackup);
            if (!dlg || !restoreThroughTheWifiPage(dlg, archive))
                return QStringLiteral("(not restored)");
            QPointer<LocalBackupDlg> shown(dlg);
            if (!QTest::qWaitFor(
                    [&] {
                        return shown && shown->server() && !shown->server()->restoring()
                            && shown->model().state() == LocalBackupModel::State::RestoreFailed;
                    },
                    6 * kEventuallyMs))
                return QStringLiteral("(no failure shown)");
            return shown->textLabel()->text();
        }
        auto* dlg = openPage<iTunesBackupDlg>(HubRows::Action::FileBackup);
        if (!dlg || !restoreFromFileBackup(dlg, QFileInfo(archive).fileName()))
            return QStringLiteral("(not restored)");
        if (!QTest::qWaitFor([&] { return alerts.count() == 1; }, 6 * kEventuallyMs))
            return QStringLiteral("(no end)");
        const QString told = alerts.last().message;
        alerts.answer(0);
        return told;
    }
};

INSTANTIATE_TEST_SUITE_P(Refused, RestoreRefused,
                         ::testing::Values(Refusal{"AtTheStart", 0, false}, Refusal{"Midway", kNotes / 2, false},
                                           Refusal{"AtTheLastNote", kNotes - 1, false},
                                           Refusal{"AtTheStart", 0, true}, Refusal{"Midway", kNotes / 2, true},
                                           Refusal{"AtTheLastNote", kNotes - 1, true}),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.where) + (info.param.wifi ? "_WifiPage" : "_FileBackup");
                         });

TEST_P(RestoreRefused, TheScreenSaysHowManyNotesCameInAndTheSameFileAddsTheRest)
{
    const Refusal& c = GetParam();
    qputenv("VQ_LAN_BACKUP_PORT", "0");
    const QString archive = backupOfNotesNoLongerHere();
    ASSERT_FALSE(archive.isEmpty());
    // The Wi-Fi page's upload is not kept after a failure: the browser sends
    // the same file again, from a copy of its own.
    QTemporaryDir browser;
    const QString sent = browser.filePath(QStringLiteral("notes.qlb"));
    ASSERT_TRUE(QFile::copy(archive, sent));

    ASSERT_NO_FATAL_FAILURE(refuseWritesFrom(c.from));
    const QString told = restoredThroughTheScreen(c.wifi ? sent : archive);
    allowWrites();
    const int cameIn = stored();
    EXPECT_EQ(cameIn, c.from) << "the notes before the refusal stay";
    if (cameIn == 0)
        EXPECT_EQ(told, text("bk_restore_not_stored"));
    else if (cameIn == 1)
        EXPECT_EQ(told, text("bk_restore_not_stored_one"));
    else
        EXPECT_EQ(told, text("bk_restore_not_stored_count").arg(cameIn));
    ASSERT_EVENTUALLY_EQ(listCount(), QString::number(cameIn));
    shot(QStringLiteral("restore-refused-%1-%2").arg(QLatin1String(c.where), c.wifi ? "wifi" : "file-backup"));

    // Restored again once the disk has room: the rest comes in.
    if (c.wifi) {
        auto* dlg = qobject_cast<LocalBackupDlg*>(sheetStack() ? sheetStack()->top() : nullptr);
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(uploadThroughTheWifiPage(dlg, sent, QStringLiteral("notes.qlb")));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !dlg->server()->restoring() && dlg->model().state() == LocalBackupModel::State::Restored; },
            6 * kEventuallyMs));
        EXPECT_EQ(dlg->textLabel()->text(), text("34_11"));
    } else {
        auto* dlg = qobject_cast<iTunesBackupDlg*>(sheetStack() ? sheetStack()->top() : nullptr);
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(restoreFromFileBackup(dlg, QFileInfo(archive).fileName()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.count() == 1; }, 6 * kEventuallyMs));
        EXPECT_EQ(alerts.last().message, text("34_11"));
        alerts.answer(0);
    }
    EXPECT_EQ(stored(), kNotes);
    ASSERT_EVENTUALLY_EQ(listCount(), QString::number(kNotes));
}

} // namespace
