// A second device for the Drive engine tests: a process with a store of its
// own (one store per process) that changes its notes and syncs with the same
// fake Drive as the test, then says what its store holds.
//
//   drive_peer <home> <drive url> <refresh token> <access token> <clock> op...
//
// Ops, run in order (each arguments as separate words):
//   init                          a fresh store: no sample rows, Drive account 1, its root row
//   add-folder TITLE              add-mirror TITLE (a calendar mirror, type -1)
//   add-note FOLDER TITLE BODY    (FOLDER "" for no folder)
//   edit-note TITLE BODY          move-note TITLE FOLDER        delete-note TITLE
//   edit-copy TITLE BODY          edit the newest copy of a rolled to-do of that title
//   bulk FOLDER N                 N notes "Bulk 0" ... in FOLDER
//   folder-sync TITLE 0|1         the folder's sync off or on
//   move-all FROM TO              every note of FROM into TO
//   rename-folder TITLE NEW       the folder renamed
//   delete-folder TITLE           the folder and its notes
//   add-todo FOLDER TITLE DUE MODE a to-do due at DUE (seconds), weekly when MODE is 1
//   roll                          the repeat roll-forward; prints "rolled N" (copies stored)
//   split-rows                    prints "split-rows N" (rows still marked split off)
//   note-idx TITLE                prints "note-idx N" (the note's idx, -1 when none)
//   sync                          one run; prints "result R" (R: the run's result)
//   dump                          prints "contents" and then PeerNotes::contents(), a line each
// Exit 0 when every op succeeded; 3 when one failed (its name on stderr).

#include "PeerNotes.h"

#include "drive/client/DriveAuthorizer.h"
#include "drive/client/DriveEndpoints.h"
#include "drive/engine/GoogleSync.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/DelayedCall.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "store/SyncBits.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

class Reports : public QObject, public SyncDelegate {
public:
    QList<int> results;
    void Response_EvernoteSyncProcessView(int result) override { results.append(result); }
    void Response_EvernoteSyncProcessValue(int, int) override {}
};

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

bool initStore()
{
    return gDBAccess->exec(QStringLiteral("DELETE FROM note")) && gDBAccess->exec(QStringLiteral("DELETE FROM notefolder"))
        && gDBAccess->exec(QStringLiteral("INSERT INTO syncuserinfo (username, useridx, syncsite) VALUES ('first', 1, 1)"))
        && gDBAccess->exec(QStringLiteral("INSERT INTO syncfolder_google (servfolderid, localfolderid, servupdate, "
                                          "localupdate, belocalupdated, beservupdated, dosync, useridx) "
                                          "VALUES ('', 0, 5, 6, %1, 0, 1, 1)")
                               .arg(SyncBits::Created));
}

Data_SyncUser account()
{
    for (const Data_SyncUser& u : gDBAccess->getUsers())
        if (u.useridx() == 1 && u.syncsite() == 1)
            return u;
    return {};
}

// One run to its end, the pinned clock moved on as the engine's pauses need.
int runSync(GoogleSync& engine, Reports& reports)
{
    const qsizetype before = reports.results.size();
    engine.start(account());
    auto ended = [&] {
        for (qsizetype i = before; i < reports.results.size(); ++i)
            if (reports.results[i] != SyncResult::Started)
                return reports.results[i];
        return -1;
    };
    QElapsedTimer real;
    real.start();
    while ((ended() < 0 || engine.syncing) && real.elapsed() < 120000) {
        DelayedCall::advance(0.05);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::usleep(500);
    }
    return ended();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6)
        return 2;
    DataHome::init(args[1]);
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    Clock::setFixed(args[5].toDouble());
    NetworkReachable::setProbeForTesting([] {
        NetworkReachable::LinkState s;
        s.known = true;
        s.reachable = true;
        return s;
    });
    gSettings.userStartedSync = true;

    QString error;
    if (!createSharedStore(&error) || !DBUpdate(&error)) {
        std::fprintf(stderr, "store: %s\n", qPrintable(error));
        return 4;
    }

    const QString base = args[2];
    const QString clientId = QStringLiteral("test-client.apps");
    const QString secret = QStringLiteral("test-secret");
    GoogleSession::setSharedSessionID(clientId, secret, kGoogleKeychainItemName);
    GoogleSession::sharedSession()->saveSignIn(args[3], args[4], QStringLiteral("user@example.test"), QDateTime());
    const DriveEndpoints endpoints{QUrl(base), QUrl(base + QStringLiteral("/o/oauth2/auth")),
                                   QUrl(base + QStringLiteral("/o/oauth2/token"))};
    DriveClientOptions options;
    options.backoffBaseMs = 5;
    options.timeoutMs = 10000;
    options.retry = false;
    DriveClient service(endpoints, std::make_shared<SessionAuthorizer>(endpoints.tokenUrl), options);

    Reports reports;
    auto engine = std::make_unique<GoogleSync>(DriveStore(*gDBAccess));
    engine->makeService = [&service] { return &service; };
    engine->clientId = clientId;
    engine->clientSecret = secret;
    engine->setDelegate(static_cast<SyncDelegate*>(&reports), &reports);

    int status = 0;
    for (int i = 6; i < args.size() && status == 0; ++i) {
        const QString op = args[i];
        auto arg = [&](int k) { return i + k < args.size() ? args[i + k] : QString(); };
        bool ok = true;
        if (op == QLatin1String("init")) {
            ok = initStore();
        } else if (op == QLatin1String("add-folder")) {
            ok = PeerNotes::addFolder(arg(1));
            i += 1;
        } else if (op == QLatin1String("add-mirror")) {
            ok = PeerNotes::addFolder(arg(1), -1);
            i += 1;
        } else if (op == QLatin1String("add-note")) {
            ok = PeerNotes::addNote(arg(1), arg(2), arg(3));
            i += 3;
        } else if (op == QLatin1String("edit-note")) {
            ok = PeerNotes::editNote(arg(1), arg(2));
            i += 2;
        } else if (op == QLatin1String("edit-copy")) {
            ok = PeerNotes::editNewestCopy(arg(1), arg(2));
            i += 2;
        } else if (op == QLatin1String("move-note")) {
            ok = PeerNotes::moveNote(arg(1), arg(2));
            i += 2;
        } else if (op == QLatin1String("delete-note")) {
            ok = PeerNotes::deleteNote(arg(1));
            i += 1;
        } else if (op == QLatin1String("bulk")) {
            const int n = arg(2).toInt();
            for (int k = 0; k < n && ok; ++k) {
                const QString title = QStringLiteral("Bulk %1").arg(k);
                ok = PeerNotes::addNote(arg(1), title, title + QStringLiteral("\nbody %1").arg(k));
            }
            i += 2;
        } else if (op == QLatin1String("folder-sync")) {
            ok = PeerNotes::setFolderSync(arg(1), arg(2).toInt() != 0);
            i += 2;
        } else if (op == QLatin1String("rename-folder")) {
            ok = PeerNotes::renameFolder(arg(1), arg(2));
            i += 2;
        } else if (op == QLatin1String("delete-folder")) {
            ok = PeerNotes::deleteFolder(arg(1));
            i += 1;
        } else if (op == QLatin1String("move-all")) {
            ok = PeerNotes::moveAll(arg(1), arg(2));
            i += 2;
        } else if (op == QLatin1String("add-todo")) {
            ok = PeerNotes::addTodo(arg(1), arg(2), arg(3).toDouble(), arg(4).toInt());
            i += 4;
        } else if (op == QLatin1String("roll")) {
            const int rolled = PeerNotes::rollForward();
            say(QStringLiteral("rolled %1").arg(rolled));
            ok = rolled >= 0;
        } else if (op == QLatin1String("split-rows")) {
            say(QStringLiteral("split-rows %1").arg(PeerNotes::splitRows()));
        } else if (op == QLatin1String("note-idx")) {
            say(QStringLiteral("note-idx %1").arg(PeerNotes::noteIdx(arg(1))));
            i += 1;
        } else if (op == QLatin1String("sync")) {
            say(QStringLiteral("result %1").arg(runSync(*engine, reports)));
        } else if (op == QLatin1String("dump")) {
            say(QStringLiteral("contents"));
            for (const QString& line : PeerNotes::contents())
                say(line);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(op));
            status = 3;
        }
    }
    engine->terminateSync();
    engine.reset();
    DelayedCall::dropAll();
    destroySharedStore();
    return status;
}
