// The window closed while a long job is under way: a Drive sync, a
// note-service sync, a backup, a Wi-Fi upload, a note arriving from a peer,
// a delete of 10,000 notes from the note list.
// Each quit is a program of its own (tests/app/quits/probe) on a new data
// home; the process ends on its own, with status 0 and no sanitizer report,
// and leaves a store that passes SQLite's integrity check. And a start on
// the same data home while such an end is under way.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Hang guards, not timings: a quit waits a few seconds at most for the work
// it stops; these only keep a hung quit from holding the suite.
constexpr int kProcessBoundMs = 120000;
constexpr int kQuitBoundMs = 20000;

struct Case {
    const char* job;
};

QString verdictText(int status)
{
    switch (status) {
    case 6: return QStringLiteral("the main view never came up");
    case 7: return QStringLiteral("the job never got under way");
    case 9: return QStringLiteral("no such job");
    default: return QStringLiteral("ended with status %1").arg(status);
    }
}

// SQLite's own check of the file: "ok", or what it found.
QString integrity(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open %1").arg(path);
    }
    QStringList found;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    } else {
        found << QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return found.join(QLatin1Char('\n'));
}

class AppQuits : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(AppQuits, TheWindowClosedMidJobEndsTheProcessAndLeavesASoundStore)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VQ_KEYCHAIN"), QStringLiteral("memory"));
    env.insert(QStringLiteral("VQ_QUIT_JOB"), QString::fromLatin1(GetParam().job));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(VQ_QUIT_PROBE), {QStringLiteral("--home"), home.path()});
    const bool ended = process.waitForFinished(kProcessBoundMs);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    const QString log = QString::fromLocal8Bit(process.readAllStandardError());
    ASSERT_TRUE(ended) << "the process did not end\n" << log.toStdString();
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << verdictText(process.exitCode()).toStdString() << "\n" << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("quit-probe: in flight"))) << log.toStdString();
    const QRegularExpressionMatch took = QRegularExpression(QStringLiteral("quit-probe: ended (\\d+)")).match(log);
    ASSERT_TRUE(took.hasMatch()) << log.toStdString();
    EXPECT_LT(took.captured(1).toInt(), kQuitBoundMs) << log.toStdString();
    // The quit's wait for the work off the UI thread ended with that work,
    // not at its bound.
    EXPECT_FALSE(log.contains(QLatin1String("work off the UI thread still running"))) << log.toStdString();
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "ThreadSanitizer", "UndefinedBehaviorSanitizer",
                               "runtime error:"})
        EXPECT_FALSE(log.contains(QLatin1String(report))) << log.toStdString();
    const QString store = home.path() + QStringLiteral("/Library/QuiloFolder/notebase.db");
    ASSERT_TRUE(QFile::exists(store)) << log.toStdString();
    EXPECT_EQ(integrity(store), QStringLiteral("ok"));
}

namespace {

// Reads the process's stderr into `log` until it holds `line` or the process
// has ended; true when it holds it.
bool waitForLine(QProcess& process, QString& log, const QString& line)
{
    QElapsedTimer waited;
    waited.start();
    while (!log.contains(line) && waited.elapsed() < kProcessBoundMs) {
        if (process.state() == QProcess::NotRunning)
            break;
        process.waitForReadyRead(100);
        log += QString::fromLocal8Bit(process.readAllStandardError());
    }
    log += QString::fromLocal8Bit(process.readAllStandardError());
    return log.contains(line);
}

} // namespace

// The window closed while a write holds the store's writer (the run's end
// waits for it before the store closes), and the program started again on
// the same data home meanwhile: that start waits for the ending run and then
// shows its window, which takes a click and a key and closes.
TEST(AppQuitThenStart, AStartWhileTheLastRunEndsOpensItsWindowOnceThatRunHasEnded)
{
    QTemporaryDir home;
    QTemporaryDir runtime;   // the instances' socket and lock: this test's own
    QTemporaryDir doors;
    ASSERT_TRUE(home.isValid() && runtime.isValid() && doors.isValid());
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString release = doors.filePath(QStringLiteral("release"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VQ_KEYCHAIN"), QStringLiteral("memory"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcessEnvironment endingEnv = env;
    endingEnv.insert(QStringLiteral("VQ_QUIT_JOB"), QStringLiteral("storeheld"));
    endingEnv.insert(QStringLiteral("VQ_QUIT_RELEASE"), release);

    QProcess ending;
    ending.setProcessEnvironment(endingEnv);
    ending.setReadChannel(QProcess::StandardError);
    ending.start(QStringLiteral(VQ_QUIT_PROBE), {QStringLiteral("--home"), home.path()});
    QProcess next;
    // Whatever happens below, neither process outlives the test.
    const auto end = qScopeGuard([&] {
        (void)QFile(release).open(QIODevice::WriteOnly);
        for (QProcess* p : {&next, &ending}) {
            if (p->state() != QProcess::NotRunning && !p->waitForFinished(kProcessBoundMs)) {
                p->kill();
                p->waitForFinished();
            }
        }
    });
    QString endingLog;
    ASSERT_TRUE(waitForLine(ending, endingLog, QStringLiteral("quit-probe: ending"))) << endingLog.toStdString();

    next.setProcessEnvironment(env);
    next.setReadChannel(QProcess::StandardError);
    next.start(QStringLiteral(VQ_START_PROBE), {QStringLiteral("--home"), home.path()});
    QString nextLog;
    const bool waits = waitForLine(next, nextLog, QStringLiteral("still ending"));
    ASSERT_TRUE(waits) << "the start did not wait for the run that is ending\n" << nextLog.toStdString();
    ASSERT_NE(next.state(), QProcess::NotRunning) << nextLog.toStdString();

    ASSERT_TRUE(QFile(release).open(QIODevice::WriteOnly));
    ASSERT_TRUE(ending.waitForFinished(kProcessBoundMs)) << endingLog.toStdString();
    endingLog += QString::fromLocal8Bit(ending.readAllStandardError());
    EXPECT_EQ(ending.exitStatus(), QProcess::NormalExit) << endingLog.toStdString();
    EXPECT_EQ(ending.exitCode(), 0) << endingLog.toStdString();

    ASSERT_TRUE(next.waitForFinished(kProcessBoundMs)) << nextLog.toStdString();
    nextLog += QString::fromLocal8Bit(next.readAllStandardError());
    EXPECT_TRUE(nextLog.contains(QLatin1String("start-probe: window up"))) << nextLog.toStdString();
    EXPECT_EQ(next.exitStatus(), QProcess::NormalExit) << nextLog.toStdString();
    EXPECT_EQ(next.exitCode(), 0) << "the click or the key did not arrive (status " << next.exitCode() << ")\n"
                                  << nextLog.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Jobs, AppQuits,
                         testing::Values(Case{"drive"}, Case{"notes"}, Case{"backup"}, Case{"upload"},
                                         Case{"transfer"}, Case{"listdelete"}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.job); });
