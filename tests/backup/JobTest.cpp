// The job runs on a thread of its own: the main thread keeps turning, the
// progress view follows, and the result arrives on the main thread.

#include "BackupFixture.h"
#include "Eventually.h"

#include "backup/BackupJob.h"
#include "backup/StoppedRestore.h"
#include "toolkit/controls/ProgressView.h"
#include "store/ports/BackupStore.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QThread>

#include <mutex>

// Drives BackupJob from the main thread through its whole life: start, progress, result, stop and
// destruction. Each start takes an object as owner of the callbacks, and the tests check that
// results arrive on the main thread while that object lives and are dropped once it is gone. The
// callbacks write to local variables by reference, so each test waits for the outcome before those
// variables go out of scope. The last test holds the store's lock to catch a restore in the middle
// and looks at the record that StoppedRestore keeps.
TEST_F(BackupTest, AJobRunsOffTheMainThreadAndReportsThere)
{
    for (int i = 0; i < 20; ++i) {
        Data_Note n;
        n.setTitle(QStringLiteral("n%1").arg(i));
        addNote(n, "t");
    }
    QWidget screen;
    ProgressView view(QRect(0, 0, 400, 300), 0.5, &screen);
    BackupJob job{BackupStore(*gDBAccess)};
    QThread* const mainThread = QThread::currentThread();
    bool done = false;
    QString name;
    bool progressOnMain = true;
    ASSERT_TRUE(job.startBackup(
        1, &screen,
        [&](double f) {
            // Joined with the earlier value, so a single call on another thread leaves it false
            // for good.
            progressOnMain = progressOnMain && QThread::currentThread() == mainThread;
            view.setProgressBar(true, f, true);
        },
        [&](const QString& n, const BackupReport& report) {
            EXPECT_EQ(QThread::currentThread(), mainThread);
            EXPECT_FALSE(report.failed());
            name = n;
            done = true;
        }));
    EXPECT_FALSE(job.startBackup(1, &screen, {}, {}));   // one call per job
    ASSERT_EVENTUALLY(done);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(job.running());
    EXPECT_TRUE(progressOnMain);
    // The bar may get to its end later than the result arrives, hence a wait instead of a plain
    // comparison.
    ASSERT_EVENTUALLY(view.progressBar()->value() == view.progressBar()->maximum());

    // A restore job, stopped before it starts merging: it still answers.
    BackupJob restoreJob{BackupStore(*gDBAccess)};
    // A stop given before the start is not forgotten: the start still returns true, and the
    // callback then brings kFailed.
    restoreJob.stop();
    // Here -1 means that no answer has come yet.
    int result = -1;
    ASSERT_TRUE(restoreJob.loadBackupFile(1, name, &screen, {},
                                          [&](int r, const BackupReport&) { result = r; }));
    ASSERT_EVENTUALLY(result != -1);
    EXPECT_EQ(result, BackupFunction::kFailed);
}

TEST_F(BackupTest, AResultForAScreenThatIsGoneIsDropped)
{
    auto screen = std::make_unique<QObject>();
    auto job = std::make_unique<BackupJob>(BackupStore(*gDBAccess));
    bool called = false;
    ASSERT_TRUE(job->startBackup(1, screen.get(), {}, [&](const QString&, const BackupReport&) { called = true; }));
    // The owner goes before this thread waits for anything, so a result meant for the main thread
    // cannot have been delivered yet.
    screen.reset();
    ASSERT_EVENTUALLY(!job->running());
    EXPECT_FALSE(called);
}

TEST_F(BackupTest, ARestoreStoppedAsItsOwnerGoesIsKeptForTheNextStartAndOnlyThen)
{
    for (int i = 0; i < 30; ++i) {
        Data_Note n;
        n.setTitle(QStringLiteral("n%1").arg(i));
        addNote(n, "t");
    }
    const QString name = backup(0);
    ASSERT_FALSE(name.isEmpty());
    // With the notes still in the store, the archive's notes would be duplicates and there would
    // be nothing to merge.
    clearStore();
    struct Case {
        const char* label;
        bool letGo;   // the owner goes (the app quits) rather than asking for the stop
    };
    for (const Case c : {Case{"stopped by its owner, who hears the result", false},
                         Case{"let go with its owner", true}}) {
        SCOPED_TRACE(c.label);
        auto owner = std::make_unique<QObject>();
        auto job = std::make_unique<BackupJob>(BackupStore(*gDBAccess));
        int result = -1;
        {
            // Held: the job waits at the store until it is stopped.
            std::unique_lock<StoreLock> held(gDBAccess->lock());
            ASSERT_TRUE(job->loadBackupFile(0, name, owner.get(), {}, [&](int r, const BackupReport&) { result = r; }));
            if (c.letGo) {
                // The job goes first and its owner second, both while the lock is still held.
                job.reset();
                owner.reset();
            } else {
                job->stop();
            }
        }
        if (c.letGo) {
            // No callback can be awaited without an owner, so the record's file is the sign that
            // the restore has ended.
            ASSERT_EVENTUALLY(QFileInfo::exists(StoppedRestore::path()));
            const std::optional<StoppedRestore> record = StoppedRestore::take();
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ(record->fileName, name);
            // The count in the record must agree with what really reached the store, wherever the
            // stop fell.
            EXPECT_EQ(record->notesMerged, noteCount());
            EXPECT_FALSE(StoppedRestore::take().has_value()) << "taken once";
        } else {
            ASSERT_EVENTUALLY(result != -1);
            EXPECT_EQ(result, BackupFunction::kFailed);
            // It also matters for the next case, whose wait for the file would end at once on a
            // record left here.
            EXPECT_FALSE(QFileInfo::exists(StoppedRestore::path()));
        }
    }
}
