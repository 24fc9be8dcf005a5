// The application started exactly as the program starts it (AppMain), one
// long job begun once its main view is up, and the window closed by the
// window system's close event while that job is in flight. Which job is read
// from VQ_QUIT_JOB:
//   drive      a Drive sync, its answer held by the fake Drive on 127.0.0.1
//   notes      a note-service sync, a call held by the fake service
//   backup     a backup, its writer in the middle of its entries
//   upload     a Wi-Fi restore upload whose client stops half-way
//   transfer   a note sent to a peer (a second state machine in this
//              process), the peer's import writing it to the store
//   listdelete a delete of 10,000 notes on the note list's worker, begun
//              as the window closes
//   storeheld  a write held on the store's writer until the file named by
//              VQ_QUIT_RELEASE exists (a restore's group, say): the end of
//              the run waits for it before the store closes
//   dialog     no job: the dialog named by VQ_QUIT_DIALOG brought up by the
//              user's presses (DialogSteps), in flight once it shows and
//              VQ_QUIT_PICTURES pictures (none when unset) were handed over
// How the run is ended, from VQ_QUIT_END: "close" (or unset) the window
// system's close event, "term" a SIGTERM, "hup" a SIGHUP (the terminal it
// was started from closed), "session" the session manager's last word at the
// end of the desktop session (a quit of the application), "xlost" the X
// server the app shows on killed (its process id in VQ_QUIT_XSERVER).
// The servers and the peer are held until the application has ended, so the
// quit cannot wait for them. Lines on stderr say what happened:
//   "quit-probe: in flight"     the job is under way, the run is ended now
//   "quit-probe: ending"        the run's end is stopping the work off the UI thread
//   "quit-probe: ended <ms>"    the application's run returned <ms> after the close
// Exit status: the application's own, or
//   6  the main view never came up    7  the job never got under way
//   9  no such job

#include "DialogSteps.h"
#include "FakeDrive.h"
#include "FakeNoteService.h"
#include "DriveTestSupport.h"

#include "app/QuiloHDAppDelegate.h"
#include "app/assembly/AppMain.h"
#include "backup/BackupJob.h"
#include "backup/BackupFunction.h"
#include "backup/BackupReport.h"
#include "backup/TransferPackage.h"
#include "backup/lan/WifiBackupServer.h"
#include "backup/transport/TransferChannel.h"
#include "backup/transport/TransferProtocol.h"
#include "list/menus/EditOps.h"
#include "list/model/NoteListLoader.h"
#include "model/Data_Note.h"
#include "toolkit/dates/FunctionDates.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Background.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "platform/ui/InterfaceWindow.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "store/StoreWriter.h"
#include "store/Data_SyncUser.h"
#include "shell/main/MainChildren.h"
#include "toolkit/controls/services/NetworkReachable.h"
#include "store/ports/BackupStore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <QTimer>
#include <QWindow>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kMainViewWaitMs = 30000;
constexpr int kInFlightWaitMs = 60000;

// A door the servers' and the peer's threads wait at.
struct Door {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;

    void waitOpen()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return open; });
    }
    // True when it opened; false when maxMs passed first.
    bool waitOpen(int maxMs)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(maxMs), [this] { return open; });
    }
    void openNow()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// Opened once the application has ended: servers and peers held until then.
Door gAppEnded;
// Opened when the application's end begins (the window has gone and the
// work off the UI thread is being stopped): local work held to be caught in
// the middle goes on from there, as it would have.
Door gEndBegun;
std::atomic<bool> gInFlight{false};

// One job's set-up and what it holds; lives past the application's end.
struct Job {
    virtual ~Job() = default;
    bool running = false;
    // Begins the job in the started application; false when it could not.
    virtual bool begin(QuiloHDAppDelegate& delegate) = 0;
};

void networkUp()
{
    NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
}

void storeAccount(const QString& name, int site)
{
    if (gDBAccess->getUserWithUsername(name, site))
        return;
    Data_SyncUser user;
    user.setUsername(name);
    user.setSyncsite(site);
    if (!user.insertToDB())
        std::fputs("quit-probe: the account could not be stored\n", stderr);
}

struct DriveJob : Job {
    FakeDrive drive;
    ~DriveJob() override { clearAppDriveSettings(); }
    bool begin(QuiloHDAppDelegate& delegate) override
    {
        const QString email = QStringLiteral("d@example.com");
        if (!drive.running() || !signInAppTo(drive, email))
            return false;
        drive.setBeforeAnswer([](const FakeDriveRequest& request) {
            if (!request.path.startsWith(QLatin1String("/drive/v2/")) || gInFlight.exchange(true))
                return;
            gAppEnded.waitOpen();
        });
        networkUp();
        storeAccount(email, 1);
        gSettings.OPT_SYNCSITE = 1;
        gSettings.OPT_GOOGLEUSERNAME = email;
        gSettings.OPT_GOOGLEFULLSYNC = false;
        gSettings.userStartedSync = true;
        delegate.desktopView()->syncControl()->performSync();
        return true;
    }
};

struct NotesJob : Job {
    FakeNoteService service;
    ~NotesJob() override
    {
        for (const char* name : {"VQ_EVERNOTE_HOST", "VQ_EVERNOTE_CONSUMER_KEY", "VQ_EVERNOTE_CONSUMER_SECRET"})
            qunsetenv(name);
    }
    bool begin(QuiloHDAppDelegate& delegate) override
    {
        QString error;
        if (!service.start(&error))
            return false;
        qputenv("VQ_EVERNOTE_HOST", service.host().toUtf8());
        qputenv("VQ_EVERNOTE_CONSUMER_KEY", "key");
        qputenv("VQ_EVERNOTE_CONSUMER_SECRET", "secret");
        const QString name = QStringLiteral("first");
        EvernoteSignIn signIn;
        signIn.host = service.host();
        signIn.token = QString::fromStdString(service.issueToken());
        signIn.username = name;
        signIn.noteStoreUrl = service.noteStoreUrl();
        if (!EvernoteSession::sharedSession()->saveSignIn(signIn))
            return false;
        service.setBeforeCall([](const std::string& method) {
            if (method != "getSyncState" || gInFlight.exchange(true))
                return;
            gAppEnded.waitOpen();
        });
        networkUp();
        storeAccount(name, 2);
        gSettings.OPT_SYNCSITE = 2;
        gSettings.OPT_EVERNOTEUSERNAME = name;
        gSettings.OPT_EVERNOTEFULLSYNC = false;
        gSettings.userStartedSync = true;
        delegate.desktopView()->syncControl()->performSync();
        return true;
    }
};

// What a screen would hold: it goes with the window.
template <class T>
class HeldByWindow : public QObject {
public:
    HeldByWindow(QObject* window, std::unique_ptr<T> held) : QObject(window), held_(std::move(held)) {}
    T& operator*() const { return *held_; }

private:
    std::unique_ptr<T> held_;
};

struct BackupJobCase : Job {
    bool begin(QuiloHDAppDelegate& delegate) override
    {
        auto* holder = new HeldByWindow<BackupJob>(delegate.window(), std::make_unique<BackupJob>(BackupStore(*gDBAccess)));
        BackupJob& job = **holder;
        job.engine().setEntryWriteFilter([](const QString&) {
            if (!gInFlight.exchange(true))
                gEndBegun.waitOpen(kInFlightWaitMs);
            return true;
        });
        return job.startBackup(0, holder, {}, [](const QString&, const BackupReport&) {});
    }
};

struct UploadJob : Job {
    std::thread client;
    ~UploadJob() override
    {
        if (client.joinable())
            client.join();
    }
    bool begin(QuiloHDAppDelegate& delegate) override
    {
        auto* holder = new HeldByWindow<WifiBackupServer>(
            delegate.window(), std::make_unique<WifiBackupServer>(BackupStore(*gDBAccess), WifiBackupServer::Mode::Restore));
        WifiBackupServer& server = **holder;
        server.setListenAddress(QStringLiteral("127.0.0.1"), 0);
        QString error;
        if (!server.start(&error)) {
            std::fprintf(stderr, "quit-probe: the server did not start: %s\n", qPrintable(error));
            return false;
        }
        const quint16 port = server.port();
        const QByteArray token = server.accessToken().toLatin1();
        client = std::thread([port, token] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
                std::fputs("quit-probe: no connection to the server\n", stderr);
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            // A browser's upload of a large archive, of which half has gone.
            const QByteArray boundary = "----quitprobe";
            const QByteArray partHead = "--" + boundary
                + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.qlb\"\r\n"
                  "Content-Type: application/octet-stream\r\n\r\n";
            const qint64 fileBytes = 64 << 20;
            const QByteArray tail = "\r\n--" + boundary + "--\r\n";
            const qint64 length = partHead.size() + fileBytes + tail.size();
            QByteArray head = "POST /?t=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                "Content-Type: multipart/form-data; boundary=" + boundary + "\r\nContent-Length: "
                + QByteArray::number(length) + "\r\n\r\n" + partHead;
            const QByteArray chunk(1 << 20, 'x');
            bool sent = ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
            for (int i = 0; sent && i < 8; ++i)
                sent = ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL) == chunk.size();
            if (sent)
                gInFlight = true;
            else
                std::fputs("quit-probe: the upload could not be sent\n", stderr);
            gAppEnded.waitOpen();
            ::close(fd);
        });
        return true;
    }
};

struct TransferJob : Job {
    // One side's messages handed to the other on the UI thread, as the peer
    // session does; none once that side is gone.
    struct Loop : TransferChannel {
        TransferProtocol* to = nullptr;
        bool isConnected() const override { return to != nullptr; }
        bool send(const QByteArray& message) override
        {
            QMetaObject::invokeMethod(to, [to = to, message] { to->received(message); }, Qt::QueuedConnection);
            return true;
        }
        bool queueFull() const override { return false; }
    };
    FunctionDates dates;
    Loop toReceiver;
    Loop toSender;

    bool begin(QuiloHDAppDelegate& delegate) override
    {
        Data_Note note;
        note.setTitle(QStringLiteral("Trip"));
        note.setSettitle(1);
        const std::optional<Data_Note> stored =
            gDBAccess->insertNoteWithNoteData(note, QStringLiteral("Trip\nbook the ferry"), QStringLiteral("Trip"));
        if (!stored)
            return false;
        const QString scratch = QFileInfo(TransferProtocol::defaultPaths().package).path();
        QDir().mkpath(scratch);
        // The screens' objects: they go with the window.
        auto* sender = new TransferProtocol(BackupStore(*gDBAccess), dates,
                                            {scratch + QStringLiteral("/sent.pkg"), scratch + QStringLiteral("/sent")},
                                            delegate.window());
        auto* receiver = new TransferProtocol(
            BackupStore(*gDBAccess), dates, {scratch + QStringLiteral("/received.pkg"), scratch + QStringLiteral("/received")},
            delegate.window());
        receiver->setImporter([this](const QString& package, const QString& temp) {
            if (!gInFlight.exchange(true))
                gEndBegun.waitOpen(kInFlightWaitMs);
            BackupStore store(*gDBAccess);
            return TransferPackage::loadNoteFile(store, dates, package, temp);
        });
        toReceiver.to = receiver;
        toSender.to = sender;
        sender->setChannel(&toReceiver);
        receiver->setChannel(&toSender);
        return sender->sendNote(stored->idx(), QStringLiteral("Trip"));
    }
};

struct ListDeleteJob : Job {
    static constexpr int kNotes = 10000;

    bool begin(QuiloHDAppDelegate& delegate) override
    {
        QList<Data_Note> notes;
        {
            StoreChange change(*gDBAccess, "probe_notes");
            if (!change.started())
                return false;
            for (int i = 0; i < kNotes; ++i) {
                Data_Note note;
                note.setTitle(QStringLiteral("Note %1").arg(i));
                note.setSettitle(1);
                const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(
                    note, QStringLiteral("Note %1\nsome words").arg(i), QStringLiteral("Note %1").arg(i));
                if (!stored)
                    return false;
                notes << *stored;
            }
            if (!change.commit())
                return false;
        }
        auto* loader = delegate.window()->findChild<NoteListLoader*>();
        if (!loader)
            return false;
        // What the list's delete runs on its worker; the window closes once
        // it is under way, and the quit finds it there.
        loader->runOnWorker([notes] {
            gInFlight = true;
            gEndBegun.waitOpen(kInFlightWaitMs);
            const EditResult result = EditOps::deleteItems(notes);
            if (!result.ok || result.deleted != kNotes)
                std::fprintf(stderr, "quit-probe: the delete failed: %s\n", qPrintable(result.error));
        });
        return true;
    }
};

struct StoreHeldJob : Job {
    bool begin(QuiloHDAppDelegate&) override
    {
        const QString release = qEnvironmentVariable("VQ_QUIT_RELEASE");
        if (release.isEmpty())
            return false;
        StoreWriter::shared().submit<bool>(nullptr, [release](DBAccess&) {
            gInFlight = true;
            QElapsedTimer held;
            held.start();
            while (!QFile::exists(release) && held.elapsed() < kInFlightWaitMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return true;
        });
        return true;
    }
};

struct DialogJob : Job {
    bool begin(QuiloHDAppDelegate& delegate) override
    {
        if (!DialogSteps::open(delegate, qgetenv("VQ_QUIT_DIALOG")))
            return false;
        // Pictures a second start hands over while the dialog is up: they
        // wait for its answer (the run ends before it).
        const int pictures = qEnvironmentVariableIntValue("VQ_QUIT_PICTURES");
        for (int i = 0; i < pictures; ++i) {
            QImage picture(64 + i, 48, QImage::Format_RGB32);
            picture.fill(QColor(30, 200, 60));
            const QString path = QDir::temp().filePath(QStringLiteral("quit-probe-%1-%2.png").arg(::getpid()).arg(i + 1));
            if (!picture.save(path) || !delegate.openURL(QUrl::fromLocalFile(path)))
                return false;
            handed << path;
        }
        gInFlight = true;
        return true;
    }
    ~DialogJob() override
    {
        for (const QString& path : std::as_const(handed))
            QFile::remove(path);
    }
    QStringList handed;
};

std::unique_ptr<Job> makeJob(const QByteArray& name)
{
    if (name == "drive")
        return std::make_unique<DriveJob>();
    if (name == "notes")
        return std::make_unique<NotesJob>();
    if (name == "backup")
        return std::make_unique<BackupJobCase>();
    if (name == "upload")
        return std::make_unique<UploadJob>();
    if (name == "transfer")
        return std::make_unique<TransferJob>();
    if (name == "listdelete")
        return std::make_unique<ListDeleteJob>();
    if (name == "storeheld")
        return std::make_unique<StoreHeldJob>();
    if (name == "dialog")
        return std::make_unique<DialogJob>();
    return nullptr;
}

std::unique_ptr<Job> gJob;
int gVerdict = 0;
QElapsedTimer gClosed;

void endRun(QuiloHDAppDelegate& delegate)
{
    const QByteArray how = qgetenv("VQ_QUIT_END");
    if (how == "term") {
        ::kill(::getpid(), SIGTERM);
    } else if (how == "hup") {
        ::kill(::getpid(), SIGHUP);
    } else if (how == "xlost") {
        const pid_t server = pid_t(qEnvironmentVariableIntValue("VQ_QUIT_XSERVER"));
        if (server > 0)
            ::kill(server, SIGKILL);
    } else if (how == "session") {
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    } else {
        // The close button: the window system's close event.
        QCoreApplication::postEvent(delegate.mainWindow()->windowHandle(), new QCloseEvent);
    }
}

void probe(QuiloHDAppDelegate& delegate)
{
    Background::addEndHook([] {
        std::fputs("quit-probe: ending\n", stderr);
        gEndBegun.openNow();
    });
    auto* poll = new QTimer(qApp);
    auto* waited = new QElapsedTimer;
    waited->start();
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, qApp, [&delegate, poll, waited] {
        auto fail = [poll](int verdict) {
            gVerdict = verdict;
            poll->stop();
            QCoreApplication::exit(verdict);
        };
        if (!gJob->running) {
            InterfaceWindow* window = delegate.mainWindow();
            const bool up = window && window->windowHandle() && window->windowHandle()->isExposed()
                && delegate.steps().contains(QStringLiteral("showMainView"));
            if (!up) {
                if (waited->elapsed() > kMainViewWaitMs)
                    fail(6);
                return;
            }
            if (!gJob->begin(delegate)) {
                fail(7);
                return;
            }
            gJob->running = true;
            waited->restart();
            if (!gInFlight)
                return;
        }
        if (!gInFlight) {
            if (waited->elapsed() > kInFlightWaitMs)
                fail(7);
            return;
        }
        poll->stop();
        std::fputs("quit-probe: in flight\n", stderr);
        gClosed.start();
        endRun(delegate);
    });
    poll->start();
}

} // namespace

int main(int argc, char** argv)
{
    gJob = makeJob(qgetenv("VQ_QUIT_JOB"));
    if (!gJob) {
        std::fputs("quit-probe: VQ_QUIT_JOB names no job\n", stderr);
        return 9;
    }
    const int status = AppMain::run(argc, argv, probe);
    if (gClosed.isValid())
        std::fprintf(stderr, "quit-probe: ended %lld\n", static_cast<long long>(gClosed.elapsed()));
    gAppEnded.openNow();
    gEndBegun.openNow();
    gJob.reset();
    if (gVerdict != 0)
        return gVerdict;
    return status;
}
