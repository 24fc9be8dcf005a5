// The note-service engine against the fake service on 127.0.0.1, each beside
// its floor in the same run:
//  - BM_EvernoteFirstDownload: 10,000 notes, 2,000 of them with a picture,
//    into an empty store (a full run); the floor makes the same chunk, note
//    and resource calls with a bare client and writes nothing.
//  - BM_EvernoteFirstUpload: 10,000 local notes sent by a run; the floor makes
//    the same create calls with a bare client.
// "cpu_s" is this process's processor time for one run (the fake service
// shares the process in both, so the floors carry its share too).

#include "FakeNoteService.h"
#include "StoreBenchMain.h"

#include "sync/SyncDelegate.h"
#include "evernote/engine/EvernoteSync.h"
#include "evernote/client/NoteServiceClient.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "store/DBAccess.h"
#include "store/SyncBits.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QThread>

#include <ctime>
#include <memory>

namespace {

// Times a first sync in each direction between a local store and the in-process fake service, and
// beside each the bare service calls. The download pair reads one shared account, filled once by
// served(); the upload pair starts an empty service in each iteration. An engine benchmark first
// calls freshStore(), which also saves the sign-in for that service, and then runEngine(), which
// looks up the stored account and handles events until the run ends. The floors leave the store
// out and talk through bareClient().
constexpr int kNotes = 10000;
constexpr int kPictureEvery = 5;

// Covers all threads of the process, so work done away from the main thread counts too.
// PauseTiming() does not stop this clock, so callers take their first reading after the set-up. 3
// s and 250,000,000 ns come back as 3.25.
double processCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Encodes a plain picture whose hue follows from i. Pictures are made for multiples of 5, so the
// hues repeat after 72 of them: note 360 has the hue of note 0 again. Several notes thus hold
// equal pictures, and a hash alone does not tell which note one belongs to.
std::string jpeg(int i)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes.toStdString();
}

// The hash ties the en-media element to a resource of the same note, so it must be the hex MD5 of
// that resource's bytes. An empty hash gives a note of text alone, which the upload floor uses.
std::string content(int i, const std::string& hash)
{
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>Note " + std::to_string(i) +
                       ": the quick brown fox jumps over the lazy dog.";
    if (!hash.empty())
        body += "<div><en-media type=\"image/jpeg\" hash=\"" + hash + "\"/></div>";
    return body + "</en-note>";
}

// One fake service for the whole run, filled once.
FakeNoteService& served()
{
    // Made on the first call and kept until the process ends. The benchmarks fetch it before their
    // loops, so the filling is not timed.
    static FakeNoteService* service = [] {
        auto* s = new FakeNoteService;
        QString error;
        if (!s->start(&error))
            qFatal("fake service: %s", qPrintable(error));
        // The service is already running here and the account is filled directly, not through a
        // client, so its mutex is held for the whole fill.
        std::lock_guard<std::mutex> lock(s->account().mutex());
        edam::Notebook b;
        b.__set_name("[Quilo] Inbox");
        const std::string inbox = s->account().createNotebook(b).guid;
        for (int i = 0; i < kNotes; ++i) {
            edam::Note n;
            n.__set_title("note " + std::to_string(i));
            n.__set_notebookGuid(inbox);
            std::string hash;
            if (i % kPictureEvery == 0) {
                edam::Resource r;
                r.data.__set_body(jpeg(i));
                // Writing into r.data does not mark the outer field as set, and Thrift leaves
                // unset optional fields out when it writes a struct.
                r.__isset.data = true;
                r.__set_mime("image/jpeg");
                hash = QCryptographicHash::hash(QByteArray::fromStdString(r.data.body), QCryptographicHash::Md5)
                           .toHex()
                           .toStdString();
                n.__set_resources({r});
            }
            n.__set_content(content(i, hash));
            s->account().createNote(n);
        }
        return s;
    }();
    return *service;
}

// Keeps the outcome of a run. Codes other than 1 and 2 leave the result at -1, so runEngine() goes
// on waiting.
class Owner : public QObject, public SyncDelegate {
public:
    int result = -1;
    void Response_EvernoteSyncProcessView(int r) override
    {
        if (r == 1 || r == 2)
            result = r;
    }
};

// A fresh store with the account signed in to the service.
void freshStore(FakeNoteService& service, const std::string& token)
{
    // The old store is let go before its folder is deleted, and the folder must exist again before
    // a new store is created. A failure ends the process, since timings on a half-made store would
    // mean nothing.
    destroySharedStore();
    QDir(DataHome::root()).removeRecursively();
    QDir().mkpath(DataHome::quiloFolder());
    QString error;
    if (!createSharedStore(&error) || !DBUpdate(&error))
        qFatal("store: %s", qPrintable(error));
    if (!gDBAccess->exec(QStringLiteral("DELETE FROM note")))
        qFatal("store set-up");
    if (!gDBAccess->exec(QStringLiteral("DELETE FROM notefolder")))
        qFatal("store set-up");
    Data_SyncUser user;
    user.setUsername(QStringLiteral("first"));
    user.setUseridx(1);
    user.setSyncsite(SyncSite::NoteService);
    if (!gDBAccess->insertSyncUser(user) || !gDBAccess->syncEvernoteAllData(user))
        qFatal("the bench account could not be stored");
    EvernoteSignIn signIn;
    signIn.host = service.host();
    signIn.noteStoreUrl = service.noteStoreUrl();
    signIn.token = QString::fromStdString(token);
    signIn.username = QStringLiteral("first");
    EvernoteSession::sharedSession()->saveSignIn(signIn);
}

// Returns true only for result 1. The wait covers the result, the syncing flag and the thread, so
// the engine is not destroyed while its thread runs. The owner is declared first and therefore
// outlives the engine that calls it.
bool runEngine()
{
    Owner owner;
    EvernoteSync engine;
    engine.setDelegate(&owner);
    gSettings.userStartedSync = true;
    engine.start(*gDBAccess->getUserWithUsername(QStringLiteral("first"), SyncSite::NoteService));
    // The main thread serves the run's hand-overs without spinning a core.
    while (owner.result < 0 || engine.syncing.load() || engine.engineThread.isRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    return owner.result == 1;
}

NoteServiceClient bareClient(FakeNoteService& service, const std::string& token)
{
    return NoteServiceClient({service.noteStoreUrl(), service.userStoreUrl(), token});
}

// The store is made anew before each iteration, because a run into a filled store would no longer
// be a first download.
void BM_EvernoteFirstDownload(benchmark::State& state)
{
    FakeNoteService& service = served();
    const std::string token = service.issueToken();
    for (auto _ : state) {
        state.PauseTiming();
        freshStore(service, token);
        state.ResumeTiming();
        const double cpu = processCpu();
        if (!runEngine())
            state.SkipWithError("the run failed");
        state.counters["cpu_s"] = processCpu() - cpu;
    }
    state.counters["notes"] = gDBAccess ? double(gDBAccess->getNoteListSyncDB(
                                              *gDBAccess->getUserWithUsername(QStringLiteral("first"), 2)).size())
                                        : 0;
}

void BM_Floor_EvernoteFirstDownload(benchmark::State& state)
{
    FakeNoteService& service = served();
    const std::string token = service.issueToken();
    for (auto _ : state) {
        const double cpu = processCpu();
        NoteServiceClient client = bareClient(service, token);
        int after = 0;
        std::vector<edam::Note> notes;
        // Each call asks for what follows the highest number seen so far, until that reaches the
        // account's update count. At 256 entries a call, 10,000 notes need at least 40 calls.
        for (;;) {
            auto chunk = client.getFilteredSyncChunk(after, 256, syncChunkFilter(true));
            if (!chunk.ok())
                return state.SkipWithError("chunk");
            notes.insert(notes.end(), chunk.value.notes.begin(), chunk.value.notes.end());
            after = chunk.value.chunkHighUSN;
            if (chunk.value.chunkHighUSN >= chunk.value.updateCount)
                break;
        }
        // The notes are fetched again for their content, but without picture bytes. Those come in
        // a call of their own for each resource, by note and hash.
        for (const edam::Note& n : notes) {
            auto full = client.getNote(n.guid, true, false, false, false);
            if (!full.ok())
                return state.SkipWithError("note");
            for (const edam::Resource& r : full.value.resources)
                benchmark::DoNotOptimize(client.getResourceByHash(n.guid, r.data.bodyHash, true, false, false));
        }
        state.counters["cpu_s"] = processCpu() - cpu;
    }
}

void BM_EvernoteFirstUpload(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        FakeNoteService service;   // an empty account each time
        QString error;
        if (!service.start(&error))
            return state.SkipWithError("fake service");
        const std::string token = service.issueToken();
        freshStore(service, token);
        // These notes get no folder. Their text is the sentence that content() uses, so the engine
        // and the floor send the same words.
        for (int i = 0; i < kNotes; ++i) {
            Data_Note n;
            n.setTitle(QStringLiteral("local %1").arg(i));
            n.setSettitle(1);
            n.setRegdate(Clock::now());
            const QString text = QStringLiteral("Note %1: the quick brown fox jumps over the lazy dog.").arg(i);
            (void)gDBAccess->insertNoteWithNoteData(n, text, text);
        }
        state.ResumeTiming();
        const double cpu = processCpu();
        if (!runEngine())
            state.SkipWithError("the run failed");
        // Read before the service goes out of scope at the end of the iteration, so its teardown
        // is not in cpu_s.
        state.counters["cpu_s"] = processCpu() - cpu;
    }
}

void BM_Floor_EvernoteFirstUpload(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        FakeNoteService service;
        QString error;
        if (!service.start(&error))
            return state.SkipWithError("fake service");
        const std::string token = service.issueToken();
        NoteServiceClient client = bareClient(service, token);
        edam::Notebook b;
        b.__set_name("[Quilo] .No Folder");
        const std::string root = client.createNotebook(b).value.guid;
        state.ResumeTiming();
        const double cpu = processCpu();
        for (int i = 0; i < kNotes; ++i) {
            edam::Note n;
            n.__set_title("local " + std::to_string(i));
            n.__set_notebookGuid(root);
            n.__set_content(content(i, {}));
            if (!client.createNote(n).ok())
                return state.SkipWithError("create");
        }
        state.counters["cpu_s"] = processCpu() - cpu;
    }
}

// Real time is used because the engine works on its own thread while this one mostly sleeps in
// runEngine(), so this thread's processor time would miss most of the work. One iteration is one
// full run, and cpu_s, which each iteration overwrites, belongs to it.
BENCHMARK(BM_EvernoteFirstDownload)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Floor_EvernoteFirstDownload)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EvernoteFirstUpload)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Floor_EvernoteFirstUpload)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

// The clock and the network probe get fixed answers, so a run does not depend on the date or the
// machine's own connection.
int main(int argc, char** argv)
{
    return StoreBench::runMain(argc, argv, [] {
        Clock::setFixed(1781000000);
        NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
    });
}
