// The Drive engine against the fake Drive on 127.0.0.1, beside its floor in
// the same run:
//  - BM_DriveFirstSync: 10,000 notes, 2,000 of them with a picture. One
//    store's first run sends them all; then a second, empty store's first run
//    brings them all down. The engine's pauses wait on the pinned clock, which
//    moves on as soon as the engine waits, so they cost no real time.
//  - BM_Floor_DriveFirstSync: the very HTTP requests of those two runs
//    (recorded with their bodies) sent again, in order, by a bare client on
//    one kept-alive connection to a fresh fake, with nothing else done. Each
//    answer must have the status the engine's had.
// "cpu_s" is this process's processor time for one iteration (the fake shares
// the process in both, so the floor carries its share too); "send_s" is the
// real time of the sending run alone (in the floor: of that run's requests),
// "receive_s" the same of the receiving run.

#include "FakeDrive.h"
#include "StoreBenchMain.h"

#include "drive/client/DriveAuthorizer.h"
#include "drive/client/DriveEndpoints.h"
#include "drive/engine/GoogleSync.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "platform/googlesession/GoogleSession.h"
#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "store/SyncBits.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <ctime>
#include <memory>

namespace {

constexpr int kPictureEvery = 5;   // 2,000 pictures

// 10,000 notes; VQ_BENCH_DRIVE_NOTES sets fewer for a quick profile.
int noteCount()
{
    static const int n = [] {
        bool ok = false;
        const int v = qEnvironmentVariableIntValue("VQ_BENCH_DRIVE_NOTES", &ok);
        return ok && v > 0 ? v : 10000;
    }();
    return n;
}

double processCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

class Owner : public QObject, public SyncDelegate {
public:
    int result = -1;
    void Response_EvernoteSyncProcessView(int r) override
    {
        if (r == SyncResult::Done || r == SyncResult::Failed)
            result = r;
    }
    void Response_EvernoteSyncProcessValue(int, int) override {}
};

// Where the last store's files wait until the timed part is over. Deleted at
// once, thousands of freed inodes would sit right where the next store's
// pictures get created, and ext4 steps over recently freed inodes one by one:
// a cost of the bench's own clean-up, not of the sync.
QString asideFolder()
{
    return StoreBench::workDir().filePath(QStringLiteral("aside"));
}

void dropSetAside()
{
    QDir(asideFolder()).removeRecursively();
}

// A fresh, empty store with Drive account 1 and its root row.
void freshStore()
{
    static int setAside = 0;
    destroySharedStore();
    QDir().mkpath(asideFolder());
    if (QDir(DataHome::root()).exists()
        && !QDir().rename(DataHome::root(), asideFolder() + QStringLiteral("/%1").arg(setAside++)))
        QDir(DataHome::root()).removeRecursively();
    QDir().mkpath(DataHome::quiloFolder());
    QString error;
    if (!createSharedStore(&error) || !DBUpdate(&error))
        qFatal("store: %s", qPrintable(error));
    if (!gDBAccess->exec(QStringLiteral("DELETE FROM note")))
        qFatal("store set-up");
    if (!gDBAccess->exec(QStringLiteral("DELETE FROM notefolder")))
        qFatal("store set-up");
    if (!gDBAccess->exec(QStringLiteral("INSERT INTO syncuserinfo (username, useridx, syncsite) VALUES ('first', 1, 1)")))
        qFatal("store set-up");
    if (!gDBAccess->exec(QStringLiteral("INSERT INTO syncfolder_google (servfolderid, localfolderid, servupdate, localupdate, "
                                   "belocalupdated, beservupdated, dosync, useridx) VALUES ('', 0, 5, 6, %1, 0, 1, 1)")
                        .arg(SyncBits::Created)))
        qFatal("store set-up");
}

// noteCount() notes without a folder, every kPictureEvery-th with a photo.
void fillNotes()
{
    const QString dir = DataHome::quiloFolder() + QStringLiteral("/image");
    QDir().mkpath(dir);
    StoreChange change(*gDBAccess, "bench_notes");
    if (!change.started())
        qFatal("transaction");
    for (int i = 0; i < noteCount(); ++i) {
        Data_Note n;
        n.setIdx(-1);
        n.setTitle(QStringLiteral("Note %1").arg(i));
        n.setSettitle(1);
        n.setRegdate(Clock::now());
        n.setCreatedate(Clock::now());
        const QString text = QStringLiteral("Note %1\nThe quick brown fox jumps over the lazy dog.\n").arg(i);
        std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, text, text);
        if (!stored)
            qFatal("note");
        if (i % kPictureEvery == 0) {
            const QString name = QStringLiteral("pic%1.jpg").arg(i);
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
            image.save(dir + QLatin1Char('/') + name, "JPG", 80);
            (void)gDBAccess->updateNoteAttachWithImageArray({name}, stored->idx(), false);
            (void)gDBAccess->updateNoteAttachInfo(QStringLiteral("IMAGE|%1").arg(text.size()), stored->idx(), false);
            Data_Note withPicture = *gDBAccess->getNoteWithIdx(stored->idx());
            withPicture.setHtml(0x1);
            (void)gDBAccess->updateNoteWithNoteData(withPicture, false);
        }
    }
    if (!change.commit())
        qFatal("commit");
}

// One engine run of account 1 against the fake; true when it finished.
bool runEngine(FakeDrive& fake, const FakeDrive::Tokens& tokens)
{
    GoogleSession::resetShared();
    GoogleSession::setSharedSessionID(QStringLiteral("bench-client"), QStringLiteral("bench-secret"),
                                      kGoogleKeychainItemName);
    GoogleSession::sharedSession()->saveSignIn(tokens.refresh, tokens.access, QStringLiteral("user@example.test"),
                                               QDateTime());
    const QString base = fake.baseUrl();
    const DriveEndpoints endpoints{QUrl(base), QUrl(base + QStringLiteral("/o/oauth2/auth")),
                                   QUrl(base + QStringLiteral("/o/oauth2/token"))};
    DriveClientOptions options;
    options.retry = false;
    DriveClient service(endpoints, std::make_shared<SessionAuthorizer>(endpoints.tokenUrl), options);
    Owner owner;
    GoogleSync engine{DriveStore(*gDBAccess)};
    engine.makeService = [&service] { return &service; };
    engine.clientId = QStringLiteral("bench-client");
    engine.clientSecret = QStringLiteral("bench-secret");
    engine.setDelegate(static_cast<SyncDelegate*>(&owner), &owner);
    gSettings.userStartedSync = true;
    Data_SyncUser account;
    for (const Data_SyncUser& u : gDBAccess->getUsers())
        if (u.useridx() == 1 && u.syncsite() == 1)
            account = u;
    // The engine's pauses move the clock on as they are made, as this loop
    // would at once, without a round through the main thread.
    DelayedCall::setMoveOnSchedule(true);
    engine.start(account);
    // The main thread hands over the run's reports and any due pause that
    // still waits: it wakes as soon as one does.
    while (owner.result < 0 || engine.syncing) {
        if (DelayedCall::pendingCount() > 0)
            DelayedCall::advance(0.1);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        DelayedCall::waitForPending(200);
    }
    engine.terminateSync();
    DelayedCall::setMoveOnSchedule(false);
    DelayedCall::dropAll();
    return owner.result == SyncResult::Done;
}

std::unique_ptr<FakeDrive> freshFake(FakeDrive::Tokens* tokens)
{
    auto fake = std::make_unique<FakeDrive>();
    if (!fake->running())
        qFatal("fake Drive");
    fake->setClient(QStringLiteral("bench-client"), QStringLiteral("bench-secret"));
    fake->setPageCap(1000);
    *tokens = fake->issueTokens();
    return fake;
}

// The requests of the last engine iteration, for the floor.
QList<FakeDriveRequest>& recorded()
{
    static QList<FakeDriveRequest> requests;
    return requests;
}

// How many of them the sending run made (they come first).
qsizetype& sendingRequests()
{
    static qsizetype count = 0;
    return count;
}

void BM_DriveFirstSync(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        FakeDrive::Tokens tokens;
        std::unique_ptr<FakeDrive> fake = freshFake(&tokens);
        fake->setKeepBodies(true);
        freshStore();
        fillNotes();
        state.ResumeTiming();
        const double cpu = processCpu();
        const auto sendStart = std::chrono::steady_clock::now();
        if (!runEngine(*fake, tokens))
            return state.SkipWithError("the sending run failed");
        const std::chrono::duration<double> sending = std::chrono::steady_clock::now() - sendStart;
        state.PauseTiming();
        state.counters["send_s"] = sending.count();
        const int sent = fake->files().size();
        sendingRequests() = fake->requests().size();
        freshStore();
        state.ResumeTiming();
        const auto receiveStart = std::chrono::steady_clock::now();
        if (!runEngine(*fake, tokens))
            return state.SkipWithError("the receiving run failed");
        const std::chrono::duration<double> receiving = std::chrono::steady_clock::now() - receiveStart;
        state.counters["cpu_s"] = processCpu() - cpu;
        state.counters["receive_s"] = receiving.count();
        state.PauseTiming();
        state.counters["files"] = sent;
        state.counters["notes"] = gDBAccess->getNoteListSyncDB(gDBAccess->getUsers().first()).size();
        recorded() = fake->requests();
        state.counters["requests"] = recorded().size();
        int refused = 0;
        for (const FakeDriveRequest& r : recorded())
            refused += r.status >= 400 || r.status == 0;
        state.counters["refused"] = refused;
        dropSetAside();
        state.ResumeTiming();
    }
}

void BM_Floor_DriveFirstSync(benchmark::State& state)
{
    if (recorded().isEmpty())
        return state.SkipWithError("run BM_DriveFirstSync first");
    for (auto _ : state) {
        state.PauseTiming();
        FakeDrive::Tokens tokens;
        std::unique_ptr<FakeDrive> fake = freshFake(&tokens);
        const QUrl base(fake->baseUrl());
        httplib::Client client(base.host().toStdString(), base.port());
        client.set_keep_alive(true);
        // As Qt's client does: a body written after its head goes out at once.
        client.set_tcp_nodelay(true);
        const std::string auth = "Bearer " + tokens.access.toStdString();
        state.ResumeTiming();
        const double cpu = processCpu();
        const auto sendStart = std::chrono::steady_clock::now();
        auto receiveStart = std::chrono::steady_clock::now();
        qsizetype index = 0;
        for (const FakeDriveRequest& r : recorded()) {
            if (index++ == sendingRequests()) {
                receiveStart = std::chrono::steady_clock::now();
                const std::chrono::duration<double> sending = receiveStart - sendStart;
                state.counters["send_s"] = sending.count();
            }
            if (r.path.startsWith(QLatin1String("/o/oauth2/")))
                continue;   // sign-in traffic is not the sync's
            QUrlQuery query;
            for (auto it = r.params.cbegin(); it != r.params.cend(); ++it)
                query.addQueryItem(it.key(), it.value());
            QUrl target;
            target.setPath(r.path);
            target.setQuery(query);
            const std::string path = target.toString(QUrl::FullyEncoded).toStdString();
            const httplib::Headers headers{{"Authorization", auth}};
            const std::string body = r.body.toStdString();
            const std::string type = r.contentType.toStdString();
            auto send = [&]() -> httplib::Result {
                if (r.method == QLatin1String("POST"))
                    return client.Post(path.c_str(), headers, body, type.c_str());
                if (r.method == QLatin1String("PUT"))
                    return client.Put(path.c_str(), headers, body, type.c_str());
                if (r.method == QLatin1String("DELETE"))
                    return client.Delete(path.c_str(), headers);
                return client.Get(path.c_str(), headers);
            };
            const httplib::Result res = send();
            if (!res)
                return state.SkipWithError("request failed");
            // The same answer as the engine had, or the floor did other work.
            if (res->status != r.status) {
                qWarning("floor: %s %s answered %d, the engine had %d", qPrintable(r.method), path.c_str(),
                         res->status, r.status);
                return state.SkipWithError("an answer differs from the engine's");
            }
            benchmark::DoNotOptimize(res->body.size());
        }
        const std::chrono::duration<double> receiving = std::chrono::steady_clock::now() - receiveStart;
        state.counters["receive_s"] = receiving.count();
        state.counters["cpu_s"] = processCpu() - cpu;
    }
}

BENCHMARK(BM_DriveFirstSync)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Floor_DriveFirstSync)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The documents' pictures and fonts need the GUI side of Qt.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    DataHome::init(StoreBench::workDir().filePath(QStringLiteral("home")));
    QDir().mkpath(DataHome::quiloFolder());
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    Clock::setFixed(1781000000);
    NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroySharedStore();
    return 0;
}
