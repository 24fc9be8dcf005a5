// The job runs on a thread of its own: the main thread keeps turning, the
// progress view follows, and the result arrives on the main thread.

#include "BackupFixture.h"
#include "Eventually.h"

#include "backup/BackupJob.h"
#include "toolkit/controls/ProgressView.h"
#include "store/ports/BackupStore.h"

#include <QProgressBar>
#include <QThread>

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
    ASSERT_EVENTUALLY(view.progressBar()->value() == view.progressBar()->maximum());

    // A restore job, stopped before it starts merging: it still answers.
    BackupJob restoreJob{BackupStore(*gDBAccess)};
    restoreJob.stop();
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
    screen.reset();
    ASSERT_EVENTUALLY(!job->running());
    EXPECT_FALSE(called);
}
