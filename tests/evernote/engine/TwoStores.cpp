/*
 * Lets one test play two devices against one fake service, with the store of one device open at a
 * time. use() switches: it drops the engine, closes the store, moves the data home and opens the
 * other store, while sync() switches first, then runs the engine and waits for its result. The
 * helpers for local folders and notes work on whichever store is open, so a test picks the device
 * before calling them. Those for the service lock the account's mutex themselves and must not be
 * called with it held.
 */
#include "TwoStores.h"

#include "Eventually.h"

#include "model/EditingNote.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "store/DBAccess.h"
#include "store/DBStatement.h"
#include "store/StoreStartup.h"
#include "store/ports/NoteServiceStore.h"
#include "store/SyncBits.h"
#include "evernote/bodies/NoteDownloadReader.h"
#include "toolkit/dates/FunctionDates.h"
#include "toolkit/controls/services/NetworkReachable.h"
#include "toolkit/text/FunctionText.h"

#include <QRegularExpression>
#include <QUrl>

// The service starts first, since the sign-in is filled from its host, token and address. use(A)
// comes last because it needs the sign-in and both homes.
void TwoStores::SetUp()
{
    StoreTest::SetUp();
    QString error;
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    signIn_.host = service.host();
    signIn_.token = QString::fromStdString(service.issueToken());
    signIn_.username = QStringLiteral("first");
    signIn_.noteStoreUrl = service.noteStoreUrl();
    // The relay stands between the engine and the service: the address is changed to the relay's
    // with the path kept. The flag has to be set before SetUp runs.
    if (throughRelay) {
        relay = std::make_unique<FaultRelay>(QUrl(service.baseUrl()).port());
        ASSERT_TRUE(relay->running());
        signIn_.noteStoreUrl = relay->baseUrl() + QUrl(service.noteStoreUrl()).path();
    }
    // Fixes the answer about the network, so the runs do not depend on the machine's own
    // connection.
    NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
    homes_[A] = home->path();
    homes_[B] = second_.path();
    use(A);
}

// The engine goes first, while the store and the relay it may be using are still there. The probe
// and the edited note are shared by the process and are put back for the next test.
void TwoStores::TearDown()
{
    dropEngine();
    relay.reset();
    NetworkReachable::setProbeForTesting({});
    editingNoteIdx = -1;
    // The fixture's own home goes back to being the current one.
    DataHome::init(homes_[A]);
    StoreTest::TearDown();
}

// Ends a run still going before the engine is destroyed. Does no harm when there is none. The
// device is set to -1 so that the next sync makes a new engine.
void TwoStores::dropEngine()
{
    if (engine)
        engine->terminateSync(20000);
    engine.reset();
    engineDevice_ = -1;
}

// Does nothing when the device is already open, so it can be called freely. A device opened for
// the first time also gets its account and starts without folders or notes; one opened again keeps
// what it had.
void TwoStores::use(Device d)
{
    if (open_ == d)
        return;
    if (open_ >= 0) {
        // The settings are shared by the process, so the guid of the settings note is put aside
        // for this device and brought back below when its store is opened again. Otherwise one
        // device would use what the other had found.
        configIds_[open_] = gSettings.OPT_EVERNOTECONFIGID;
        // The engine holds the store that closes here: a device opened again
        // gets a new one.
        dropEngine();
        destroySharedStore();
    }
    // Has to come before the store is created, which is opened in the current home.
    DataHome::init(homes_[d]);
    QString error;
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    open_ = d;
    gSettings.OPT_EVERNOTECONFIGID = configIds_[d];
    // Opening a store may drop a sign-in it has no account for.
    ASSERT_TRUE(EvernoteSession::sharedSession()->saveSignIn(signIn_));
    if (made_[d])
        return;
    made_[d] = true;
    // The template's sample folder and note would only blur the counts.
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM note")));
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DELETE FROM notefolder")));
    // The rows were deleted by SQL, so the folder list is read again to match the table.
    gDBAccess->reloadFolderList();
    Data_SyncUser user;
    user.setUsername(QStringLiteral("first"));
    user.setUseridx(1);
    user.setSyncsite(SyncSite::NoteService);
    ASSERT_TRUE(gDBAccess->insertSyncUser(user));
    // Comes after the user is inserted, as account() looks that user up in the store.
    ASSERT_TRUE(gDBAccess->syncEvernoteAllData(account()));
}

Data_SyncUser TwoStores::account()
{
    auto u = gDBAccess->getUserWithUsername(QStringLiteral("first"), SyncSite::NoteService);
    EXPECT_TRUE(u);
    return u ? *u : Data_SyncUser();
}

// Runs one whole sync and returns when it has ended. lastResult is 0 until then, so a run that
// times out can't be taken for the one before.
void TwoStores::sync(Device d)
{
    lastResult = 0;
    use(d);
    // Each device's store has its engine (made over that store).
    if (!engine || engineDevice_ != d) {
        engine.reset();
        engine = std::make_unique<EvernoteSync>(NoteServiceStore(*gDBAccess));
        engineDevice_ = d;
        owner.attach(*engine);
    }
    if (postOptions) {
        // The options are copied into the function, which the engine may call later and from its
        // own thread. Without a session client it gives null.
        engine->makeClient = [options = *postOptions]() -> std::shared_ptr<NoteServiceClient> {
            auto client = NoteServiceClient::fromSession(*EvernoteSession::sharedSession(), options);
            return client ? std::make_shared<NoteServiceClient>(std::move(*client)) : nullptr;
        };
    }
    // The owner's lines pile up over the runs, so a new result is told by the count: with two
    // results there already, the wait below ends at three. It also waits for the thread to finish,
    // so that the test does not read the store while the engine is at work.
    const auto ended = [this] { return owner.lines().filter(QRegularExpression("^result [12]$")).size(); };
    const qsizetype before = ended();
    gSettings.userStartedSync = true;
    engine->start(account());
    ASSERT_EVENTUALLY_WITHIN(!engine->syncing.load() && !engine->engineThread.isRunning() && ended() > before, 60000);
    lastResult = owner.lines().filter(QRegularExpression("^result [12]$")).last() == QLatin1String("result 1") ? 1 : 2;
}

// Sets the clock to a fixed instant, which then stands still until the next call. Times in a test
// therefore differ by the seconds given here.
void TwoStores::advance(double seconds) { Clock::setFixed(Clock::now() + seconds); }

int TwoStores::folder(const QString& title)
{
    DBAccess::FolderRef f = gDBAccess->getFolderWithTitle(title);
    return f ? f->idx() : -1;
}

int TwoStores::makeFolder(const QString& title)
{
    return gDBAccess->insertFolderWithTitle(title, QString(), QString(), 1, 1, false, 0, 16, 0, 0, 0, 0, true, 0, 0,
                                            0x101111);
}

// Gives -1 when no note has the title. With several of one title it takes whichever row comes
// first, so tests should keep titles apart.
int TwoStores::note(const QString& title)
{
    DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT idx FROM note WHERE title = ?"));
    st.bindText(1, title);
    return st.next() ? st.columnInt(0) : -1;
}

int TwoStores::noteCount()
{
    DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT COUNT(*) FROM note"));
    return st.next() ? st.columnInt(0) : -1;
}

// Both dates come from the test's clock. The idx returned is the local one, or -1 when the store
// refused the note.
int TwoStores::makeNote(int folderIdx, const QString& title, const QString& body, const QString& tag)
{
    Data_Note n;
    n.setTitle(title);
    n.setSettitle(1);
    n.setFolderidx(folderIdx);
    n.setRegdate(Clock::now());
    n.setCreatedate(Clock::now());
    if (!tag.isEmpty())
        n.setTags("00000|" + tag);
    const auto stored = gDBAccess->insertNoteWithNoteData(n, body, body);
    EXPECT_TRUE(stored);
    return stored ? stored->idx() : -1;
}

// Reads the stored note first, so its other fields are kept, and stamps it with the present time.
// Call advance() before it if the edit must be later than the last run.
void TwoStores::edit(int noteIdx, const QString& body)
{
    std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(noteIdx);
    ASSERT_TRUE(n);
    n->setRegdate(Clock::now());
    ASSERT_TRUE(gDBAccess->updateNoteWithNoteDataAndText(*n, body, body, false));
}

QString TwoStores::text(int noteIdx) { return gDBAccess->getNoteTextByIdx(noteIdx); }

// The title serves as the text too. Made with a due date and set to repeat weekly, so that
// rollForward has something to move on.
int TwoStores::addTodo(const QString& title, double due, int repeatmode)
{
    Data_Note n;
    n.setNoteType(1);
    n.setTitle(title);
    n.setSettitle(1);
    n.setRegdate(Clock::now());
    n.setCreatedate(Clock::now());
    n.setDuedate(due);
    n.setNodate(0);
    n.setRepeatmode(repeatmode);
    n.setRepeatunit(1);   // weekly
    n.setRepeatcount(1);
    const auto stored = gDBAccess->insertNoteWithNoteData(n, title, title);
    EXPECT_TRUE(stored);
    return stored ? stored->idx() : -1;
}

// Alarms are not touched: the canceller does nothing. The time zone and the locale are fixed so
// that the dates come out alike on other machines.
TodoManager::Report TwoStores::rollForward()
{
    gDBAccess->setNoteAlarmCanceller([](int) {});
    FunctionDates dates(QStringLiteral("UTC"), QStringLiteral("en_US"));
    return TodoManager(*gDBAccess, dates).checkRepeatTodo();
}

// Finds the guid by title and then asks the account for the note, so the caller has a copy that
// later runs do not change. Without a match it is empty.
std::optional<edam::Note> TwoStores::serviceNote(const std::string& title, bool withContent)
{
    std::lock_guard<std::mutex> lock(service.account().mutex());
    for (const auto& [guid, n] : service.account().notes())
        if (n.title == title)
            return service.account().note(guid, withContent, false, false, false);
    return std::nullopt;
}

// Shows duplicates, which serviceNote would hide by returning the first match.
int TwoStores::serviceNoteCount(const std::string& title)
{
    std::lock_guard<std::mutex> lock(service.account().mutex());
    int count = 0;
    for (const auto& [guid, n] : service.account().notes())
        count += n.title == title ? 1 : 0;
    return count;
}

std::optional<edam::Notebook> TwoStores::serviceNotebook(const std::string& name)
{
    std::lock_guard<std::mutex> lock(service.account().mutex());
    for (const auto& [guid, b] : service.account().notebooks())
        if (b.name == name)
            return b;
    return std::nullopt;
}

std::string TwoStores::notebookNames()
{
    std::lock_guard<std::mutex> lock(service.account().mutex());
    std::string names;
    for (const auto& [guid, b] : service.account().notebooks())
        names += "\"" + b.name + "\" ";
    return names;
}

// Changes a copy and hands it to the account's own update, as a rename on another device would be,
// and not to the stored notebook directly.
void TwoStores::renameNotebook(const std::string& guid, const std::string& name)
{
    std::lock_guard<std::mutex> lock(service.account().mutex());
    edam::Notebook b = service.account().notebook(guid);
    b.__set_name(name);
    service.account().updateNotebook(b);
}

// Reads the markup with the reader used for downloads, so tests compare text as it would be stored
// here and not the service's markup.
QString bodyOf(const edam::Note& note)
{
    static const FunctionText text;
    return NoteDownload::readNoteContent(text, QString::fromStdString(note.content)).text;
}
