// A web sign-in kept in a real Secret Service (gnome-keyring on a private
// session bus) and read back from it.

#include "Eventually.h"
#include "SignInBrowser.h"

#include "evernote/client/EvernoteWebSignIn.h"
#include "evernote/client/NoteServiceClient.h"

#include "platform/evernotesession/EvernoteSession.h"
#include "platform/secrets/SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>

namespace {

// Checks that a web sign-in survives in a real Secret Service. PrivateKeyring starts a message
// bus, reads its address, starts the keyring daemon on that bus and waits until the service name
// is registered. The test then points the process at that bus, signs in through the scripted
// browser, and reads the result back with a fresh store and session. The bus address must be in
// the environment before the first keychain access, and each store has to finish its background
// work before the next step relies on it.
constexpr int kStartMs = 10000;

// dbus-daemon and gnome-keyring-daemon as children of the test, in a temporary folder.
class PrivateKeyring {
public:
    // The probe connection is closed first, then the keyring is stopped before the bus it is
    // connected to. A process that never started is skipped, so this also works after start()
    // failed halfway.
    ~PrivateKeyring()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("vq-keyring-probe"));
        for (QProcess* p : {&keyring_, &bus_})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(2000);
            }
    }

    // Returns true only once the Secret Service can be reached on the bus; otherwise it puts the
    // reason in error, which must not be null. The child process modifier has to be set before a
    // process starts, as it runs in the child just before the program is loaded.
    bool start(QString* error)
    {
        // Both daemons die with the test, even when it crashes.
        for (QProcess* p : {&bus_, &keyring_})
            p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        if (!dir_.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return fail(error, QStringLiteral("cannot write the bus configuration"));
        // The bus makes its socket in the temporary folder under a name of its own choice, which
        // is why the address is read from its output below.
        f.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                               "</policy></busconfig>\n")
                    .arg(dir_.path())
                    .toUtf8());
        // Closing writes out the buffered text before the daemon reads the file.
        f.close();
        // Without --nofork the daemon would move to the background, and killing this QProcess
        // would no longer reach it.
        bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!bus_.waitForStarted(kStartMs))
            return fail(error, QStringLiteral("dbus-daemon did not start"));
        // One time limit covers both reading the address and waiting for the Secret Service
        // further down.
        QDeadlineTimer deadline(kStartMs);
        QByteArray out;
        // The address can arrive in pieces, so output is gathered until the line is complete. If
        // no newline comes in time, the address ends up empty and the prefix check below reports
        // it.
        while (!out.contains('\n') && !deadline.hasExpired()) {
            bus_.waitForReadyRead(100);
            out += bus_.readAllStandardOutput();
        }
        address_ = QString::fromUtf8(out.left(out.indexOf('\n')).trimmed());
        if (!address_.startsWith(QLatin1String("unix:")))
            return fail(error, QStringLiteral("dbus-daemon printed no address"));

        QDir(dir_.path()).mkpath(QStringLiteral("run"));
        // A runtime directory is expected to be open to its owner alone.
        QFile::setPermissions(dir_.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                         | QFileDevice::ExeOwner);
        // Home, data and runtime folders all point into the temporary folder, so the daemon
        // neither reads nor changes the keyrings of whoever runs the test.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("HOME"), dir_.path());
        keyring_.setProcessEnvironment(env);
        // With --unlock the daemon reads the keyring password from its standard input, so no
        // prompt appears.
        keyring_.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"),
                        QStringLiteral("--unlock")});
        if (!keyring_.waitForStarted(kStartMs))
            return fail(error, QStringLiteral("gnome-keyring-daemon did not start"));
        keyring_.write("vq-test-password");
        // The end of input tells the daemon that the password is complete.
        keyring_.closeWriteChannel();

        // A connection with its own name leaves the default session bus unopened; Qt keeps that
        // one once made, and it must not be made before the test sets the address.
        QDBusConnection probe = QDBusConnection::connectToBus(address_, QStringLiteral("vq-keyring-probe"));
        while (!deadline.hasExpired()) {
            // A started process does not yet own its bus name, so the name is polled for. The
            // connection is checked first because interface() is of no use without one.
            if (probe.isConnected() && probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
                return true;
            QTest::qWait(50);
        }
        return fail(error, QStringLiteral("the Secret Service did not appear on the bus"));
    }

    QString address() const { return address_; }

private:
    // Always returns false, so that a caller can set the reason and leave in one statement.
    static bool fail(QString* error, const QString& why)
    {
        *error = why;
        return false;
    }
    // Declared first and so destroyed last: the folder is removed only after both process objects
    // are gone.
    QTemporaryDir dir_;
    QProcess bus_;
    QProcess keyring_;
    QString address_;
};

TEST(KeychainSignIn, TheSignInIsKeptInTheSecretServiceAndReadBack)
{
    // Declared before everything that uses the bus, so the daemons are stopped last.
    PrivateKeyring keyring;
    QString error;
    ASSERT_TRUE(keyring.start(&error)) << error.toStdString();
    // Nothing in this program has spoken D-Bus yet: the keychain takes this bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.address().toUtf8());

    FakeNoteService service;
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    service.oauth().setConsumer(QStringLiteral("quiloapp"), QStringLiteral("0123456789abcdef"));
    // The test keeps its own pointer to the store, to ask later whether its writes are finished.
    auto first = std::make_shared<KeychainSecretStore>();
    SecretStore::setShared(first);
    EvernoteSession::resetShared();
    EvernoteSession::setSharedSessionHost(service.host(), QStringLiteral("quiloapp"), QStringLiteral("0123456789abcdef"));

    SignInBrowser browser(&service, SignInBrowser::User::Approves);
    EvernoteWebSignIn flow(&browser);
    bool done = false;
    QString failure;
    flow.authenticate([&](const SignInError* e) {
        done = true;
        if (e)
            failure = e->detail;
    });
    // The limit is 20 seconds, twice the start limit, for the whole chain of sign-in requests.
    ASSERT_EVENTUALLY_WITHIN(done, 2 * kStartMs);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    // The keyring took it (the write goes on behind the sign-in).
    ASSERT_EVENTUALLY_WITHIN(first->idle(), kStartMs);
    EXPECT_TRUE(first->keepsAcrossRestarts());
    // A fresh store and session read it from the keyring, in the background.
    auto fresh = std::make_shared<KeychainSecretStore>();
    SecretStore::setShared(fresh);
    // Loading runs in the background. The session is created only after loaded() is true, because
    // the check below expects it to be signed in at once.
    fresh->load({kEvernoteKeychainItemName});
    ASSERT_EVENTUALLY_WITHIN(fresh->loaded(), kStartMs);
    EvernoteSession::resetShared();
    // This host differs from the one signed in to, so the host compared below can only come from
    // the kept sign-in.
    EvernoteSession::setSharedSessionHost(QStringLiteral("www.example.invalid"), QStringLiteral("quiloapp"),
                                          QStringLiteral("0123456789abcdef"));
    EvernoteSession* session = EvernoteSession::sharedSession();
    ASSERT_TRUE(session->isAuthenticated());
    EXPECT_EQ(session->host(), service.host());
    EXPECT_EQ(session->signIn().noteStoreUrl, service.noteStoreUrl());
    auto client = NoteServiceClient::fromSession(*session);
    ASSERT_TRUE(client.has_value());
    // A real call shows that the token read back is still accepted by the service, not merely
    // present.
    EXPECT_TRUE(client->getSyncState().ok());

    session->logout();
    EXPECT_FALSE(session->isAuthenticated());
    // The removal also goes on in the background; it has to end while the keyring is still
    // running.
    ASSERT_EVENTUALLY_WITHIN(fresh->idle(), kStartMs);
    EvernoteSession::resetShared();
    SecretStore::setShared(nullptr);
}

} // namespace
