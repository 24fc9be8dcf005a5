// Runs one note-service sync in its own process, for the kill-safety test:
//   sync_child <home> <host> <noteStoreUrl> <token>
// The store of <home> must hold the account "first". Exits 0 when the run
// ended with result 1, 1 when it failed.

#include "sync/SyncDelegate.h"
#include "evernote/engine/EvernoteSync.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "store/SyncBits.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <memory>

namespace {
// Keeps the end result the engine reports through the delegate. It stays -1 until the run has
// ended, which is how the poll in main tells a run still going from one that is over.
class Owner : public QObject, public SyncDelegate {
public:
    int result = -1;
    void Response_EvernoteSyncProcessView(int r) override
    {
        // Values other than 1 and 2 are passed over, so they neither end the wait nor overwrite a
        // result.
        if (r == 1 || r == 2)
            result = r;
    }
};
} // namespace

// Exit codes past 1 name the setup step that failed: 2 too few arguments, 3 the store, 4 the
// sign-in, 5 the account.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    DataHome::init(QString::fromLocal8Bit(argv[1]));
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    QString error;
    if (!createSharedStore(&error) || !DBUpdate(&error))
        return 3;
    EvernoteSignIn signIn;
    signIn.host = QString::fromLocal8Bit(argv[2]);
    signIn.noteStoreUrl = QString::fromLocal8Bit(argv[3]);
    signIn.token = QString::fromLocal8Bit(argv[4]);
    signIn.username = QStringLiteral("first");
    if (!EvernoteSession::sharedSession()->saveSignIn(signIn))
        return 4;
    // A fixed answer stands in for the real probe, so the run does not hang on the machine's
    // network state.
    NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
    auto account = gDBAccess->getUserWithUsername(QStringLiteral("first"), SyncSite::NoteService);
    if (!account)
        return 5;

    Owner owner;
    EvernoteSync engine;
    engine.setDelegate(&owner);
    gSettings.userStartedSync = true;
    engine.start(*account);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The result can arrive while the engine is still finishing, so the loop ends only once
        // its flag is down and its thread has stopped.
        if (owner.result > 0 && !engine.syncing.load() && !engine.engineThread.isRunning())
            app.exit(owner.result == 1 ? 0 : 1);
    });
    poll.start(20);
    const int code = app.exec();
    // The engine is stopped before the store goes, since its thread works on that store.
    engine.terminateSync(20000);
    destroySharedStore();
    return code;
}
