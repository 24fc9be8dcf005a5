// Quitting while long work runs (a backup, an upload to the Wi-Fi server, a
// note-service sync stalled on the service): the window closes as the user
// closes it, the process ends within its bound and the store is whole.
// Each case runs in a process of its own: this executable, asked for one case.

#include "Eventually.h"
#include "FakeNoteService.h"

#include "app/QuiloHDAppDelegate.h"
#include "app/assembly/AppAssembly.h"
#include "backup/BackupJob.h"
#include "backup/lan/WifiBackupServer.h"
#include "model/Data_Note.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DataHome.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "shell/sync/SyncController.h"
#include "store/DBAccess.h"
#include "store/Data_SyncUser.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// How long a process may take from the window's close to its end.
constexpr int kQuitBoundMs = 15000;

const char* const kCases[] = {"backup", "wifi-upload", "note-sync"};

Data_Note note(int i)
{
    Data_Note n;
    n.setTitle(QStringLiteral("Note %1").arg(i));
    return n;
}

// The case's work, started on the running app; true once it runs.
struct Work {
    std::function<bool()> running;
    std::vector<std::shared_ptr<void>> owned;   // goes with the window
};

Work startBackup(QuiloHDAppDelegate&)
{
    for (int i = 0; i < 400; ++i) {
        Data_Note n = note(i);
        const QString text(2000, QLatin1Char('x'));
        EXPECT_TRUE(gDBAccess->insertNoteWithNoteData(n, text, text).has_value());
    }
    auto job = std::make_shared<BackupJob>(*gDBAccess);
    auto screen = std::make_shared<QObject>();
    EXPECT_TRUE(job->startBackup(1, screen.get(), {}, {}));
    Work w;
    w.running = [job] { return job->running(); };
    w.owned = {job, screen};
    return w;
}

Work startWifiUpload(QuiloHDAppDelegate&, const QString& scratch)
{
    auto server = std::make_shared<WifiBackupServer>(*gDBAccess, WifiBackupServer::Mode::Restore);
    server->setListenAddress(QStringLiteral("127.0.0.1"), 0);
    QString error;
    EXPECT_TRUE(server->start(&error)) << error.toStdString();
    const QString file = scratch + QStringLiteral("/upload.zip");
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4 << 20, 'z'));
    f.close();
    // A slow sender: the upload is still under way when the window closes.
    auto curl = std::make_shared<QProcess>();
    curl->start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                                         QStringLiteral("--limit-rate"), QStringLiteral("64k"), QStringLiteral("-F"),
                                         QStringLiteral("file=@") + file, server->addressFor(QStringLiteral("127.0.0.1"))});
    EXPECT_TRUE(curl->waitForStarted());
    Work w;
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    // Under way: curl has had a moment to connect and send.
    w.running = [since] { return since->elapsed() > 1000; };
    w.owned = {server, curl};
    return w;
}

Work startNoteSync(QuiloHDAppDelegate& app, FakeNoteService& service)
{
    FakeNoteService::FaultPlan stall;
    stall.fault = FakeNoteService::Fault::Stall;
    stall.seconds = 60;   // far beyond the quit's bound
    service.injectFault("getSyncState", 1, stall);
    NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
    Data_SyncUser user;
    user.setUsername(QStringLiteral("first"));
    user.setSyncsite(2);
    EXPECT_TRUE(user.insertToDB());
    gSettings.OPT_SYNCSITE = 2;
    gSettings.OPT_EVERNOTEUSERNAME = QStringLiteral("first");
    gSettings.OPT_EVERNOTEFULLSYNC = false;
    MainView* main = app.desktopView();
    auto* panel = dynamic_cast<FolderView*>(main->folderPanel());
    EXPECT_NE(panel, nullptr);
    if (panel) {
        QWidget* button = panel->syncButton();
        QWidget* window = app.window();
        QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(window, button->rect().center()));
    }
    Work w;
    w.running = [main] { return main->syncControl() && main->syncControl()->evernoteSyncNow(); };
    return w;
}

// One case in this process: the app on the given home, the work, the close.
void runCase(const QByteArray& name, const QString& home)
{
    DataHome::init(home);
    gSettings.clear();
    ViewAnimation::setEnabled(false);
    ScriptedAlerts alerts;
    AlertPresenter::setCurrent(&alerts);
    FakeNoteService service;
    if (name == "note-sync") {
        QString error;
        ASSERT_TRUE(service.start(&error)) << error.toStdString();
        qputenv("VQ_EVERNOTE_HOST", service.host().toUtf8());
        qputenv("VQ_EVERNOTE_CONSUMER_KEY", "key");
        qputenv("VQ_EVERNOTE_CONSUMER_SECRET", "secret");
        EvernoteSignIn signIn;
        signIn.host = service.host();
        signIn.token = QString::fromStdString(service.issueToken());
        signIn.username = QStringLiteral("first");
        signIn.noteStoreUrl = service.noteStoreUrl();
        ASSERT_TRUE(EvernoteSession::sharedSession()->saveSignIn(signIn));
    }
    auto app = std::make_unique<QuiloHDAppDelegate>(nullptr, assembleMainChildren());
    app->setQuiet(true);
    bool quit = false;
    app->setQuitAction([&quit] { quit = true; });
    ASSERT_TRUE(app->initApp()) << app->startError().toStdString();
    ASSERT_EVENTUALLY(app->desktopView() != nullptr && app->steps().contains("showMainView"));
    Work work;
    if (name == "backup")
        work = startBackup(*app);
    else if (name == "wifi-upload")
        work = startWifiUpload(*app, home);
    else
        work = startNoteSync(*app, service);
    ASSERT_EVENTUALLY_WITHIN(work.running(), 30000);

    std::puts("CLOSING");
    std::fflush(stdout);
    // The user closes the window.
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(app->window()->windowHandle());
    ASSERT_EVENTUALLY(quit);
    work.owned.clear();   // the screens that held the work go with the window
    app.reset();
    AlertPresenter::setCurrent(nullptr);
}

QString integrityOf(const QString& db)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return QStringLiteral("cannot open");
    }
    sqlite3_stmt* st = nullptr;
    QString answer;
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            answer += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return answer;
}

} // namespace

// The child's side: runs only when the parent asks for a case.
TEST(QuitChild, RunsOneCase)
{
    const QByteArray name = qgetenv("VQ_QUIT_CASE");
    if (name.isEmpty())
        GTEST_SKIP() << "run by Quit.DuringLongWork";
    runCase(name, qEnvironmentVariable("VQ_QUIT_HOME"));
}

TEST(Quit, DuringLongWorkTheProcessEndsAndTheStoreIsWhole)
{
    for (const char* name : kCases) {
        SCOPED_TRACE(name);
        QTemporaryDir home;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VQ_QUIT_CASE"), QString::fromLatin1(name));
        env.insert(QStringLiteral("VQ_QUIT_HOME"), home.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QuitChild.RunsOneCase")});
        ASSERT_TRUE(child.waitForStarted());
        // Up to the close: the start and the work's start.
        QByteArray out;
        while (!out.contains("CLOSING") && child.state() == QProcess::Running && child.waitForReadyRead(120000))
            out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains("CLOSING")) << out.toStdString() << child.readAllStandardError().toStdString();
        // From the close to the end: a bound, not a speed.
        const bool ended = child.waitForFinished(kQuitBoundMs);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        out += child.readAllStandardOutput();
        EXPECT_TRUE(ended) << "still running " << kQuitBoundMs << " ms after the close";
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();
        EXPECT_EQ(integrityOf(home.filePath(QStringLiteral("Library/QuiloFolder/notebase.db"))), QStringLiteral("ok"));
    }
}
