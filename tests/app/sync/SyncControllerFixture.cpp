#include "SyncControllerFixture.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include <QCoreApplication>

void SyncControllerTest::SetUp()
{
    StoreTest::SetUp();
    QString error;
    // A failed ASSERT returns from SetUp() at once, so without a store the alerts, widget and
    // panel stay null.
    ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
    ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
    alerts = std::make_unique<ScriptedAlerts>();
    over = std::make_unique<QWidget>();
    panel = std::make_unique<PlaceholderFolderPanel>(true);
    PlaceholderLog::clear();
}

void SyncControllerTest::TearDown()
{
    // The controller goes first because its context points at panel and over and its lambdas
    // capture the fixture. Queued events and delayed calls are then used up or dropped before
    // those objects disappear.
    controller.reset();
    QCoreApplication::processEvents();
    DelayedCall::dropAll();
    panel.reset();
    over.reset();
    alerts.reset();
    StoreTest::TearDown();
}

void SyncControllerTest::make()
{
    SyncControlContext ctx;
    ctx.folderPanel = panel.get();
    ctx.over = over.get();
    SyncEnvironment env;
    env.makeEngine = [this](int site) -> std::unique_ptr<SyncEngine> {
        // operator[] adds false for a site the map doesn't hold, so such a site gets no engine.
        if (!available[site])
            return nullptr;
        auto e = std::make_unique<FakeEngine>(site);
        // The controller owns the engine; this pointer dangles once it lets the engine go.
        made[site] = e.get();
        return e;
    };
    env.signedIn = [this](int site) { return signedIn[site]; };
    env.signOut = [this](int site) {
        signedOut.append(site);
        signedIn[site] = false;
    };
    env.readNoteServiceAccount = [this](QObject*,
                                        std::function<void(std::optional<NoteServiceAccount>, SyncFailure)> done) {
        // Answers before the call returns; the failure is passed only when there is no account.
        done(noteAccount, noteAccount ? SyncFailure::None : noteFailure);
    };
    env.readDriveAccount = [this](QObject*, std::function<void(DriveAccount, AccountQueryError)> done) {
        done(driveAccount, driveError);
    };
    env.showSignIn = [this](QWidget*, int site, bool expired, std::function<void(int, int)> answer) {
        signInShown.append(site);
        signInExpired.append(expired);
        // Kept rather than called, so the sign-in stays open until the test answers it.
        signInAnswer = std::move(answer);
    };
    env.signInsKnown = [this] { return signInsKnown; };
    env.whenSignInsKnown = [this](QObject*, std::function<void()> fn) { signInsWaiters.append(std::move(fn)); };
    env.watchRetries = [this](QObject*, std::function<void()> retrying) { retryHeard = std::move(retrying); };
    env.showErrors = [this](QWidget*, const QList<std::shared_ptr<SyncErrorList>>& lists, std::function<void(int)> a) {
        ++errorScreens;
        errorScreenLists = lists;
        errorAnswer = std::move(a);
    };
    env.showChooser = [this](QWidget*, bool, std::function<void(int)> answer) { chooserAnswer = std::move(answer); };
    env.openUrl = [this](const QUrl& url) { opened.append(url); };
    env.offMain = [](QObject*, std::function<void()> work, std::function<void()> done) {
        work();
        if (done)
            done();
    };
    controller = std::make_unique<SyncController>(ctx, std::move(env));
}

// Asks the controller instead of the made map, so the result is null again after the engine is
// released.
FakeEngine* SyncControllerTest::engine(int site) const
{
    SyncEngine* e = site == 1 ? controller->googleSync() : controller->everSync();
    return dynamic_cast<FakeEngine*>(e);
}

void SyncControllerTest::addAccount(int site, const QString& name)
{
    Data_SyncUser user;
    user.setUsername(name);
    user.setSyncsite(site);
    ASSERT_TRUE(user.insertToDB());
    if (site == 2)
        gSettings.OPT_EVERNOTEUSERNAME = name;
    else
        gSettings.OPT_GOOGLEUSERNAME = name;
}

void SyncControllerTest::finish(int result)
{
    FakeEngine* e = engine(gSettings.OPT_SYNCSITE);
    ASSERT_TRUE(e);
    // Cleared first, so that syncing() is already false while the controller handles the result.
    // The controller may release the engine there, so e must not be used afterwards.
    e->running = false;
    controller->Response_EvernoteSyncProcessView(result);
}

std::shared_ptr<SyncErrorList> SyncControllerTest::oneError(int site) const
{
    std::shared_ptr<SyncErrorList> list;
    if (site == 1)
        list = std::make_shared<GoogleErrorList>();
    else
        list = std::make_shared<EvernoteErrorList>();
    list->addError(104, 5, QStringLiteral("refused"), QStringLiteral("A note"));
    return list;
}

FakeEngine* SyncControllerTest::startAutomaticRun(int site)
{
    gSettings.OPT_SYNCSITE = site;
    addAccount(site, site == 1 ? QStringLiteral("a@example.com") : QStringLiteral("alice|us"));
    make();
    gSettings.userStartedSync = false;
    controller->performSync();
    return engine(site);
}

std::shared_ptr<SyncErrorList> SyncControllerTest::itemError(int site, int category, int code) const
{
    std::shared_ptr<SyncErrorList> filed = oneError(site);
    // oneError() serves only to pick the list class for the site; its own entry is wiped before
    // the wanted one is added.
    filed->generalList.reset();
    filed->noteList.reset();
    filed->addError(category, code, QStringLiteral("refused"), QStringLiteral("Plan"));
    return filed;
}

QList<SyncError> SyncControllerTest::listedErrors() const
{
    QList<SyncError> listed;
    // A kind that was never filled is an empty optional and adds nothing.
    for (const auto& list : controller->syncErrorLists())
        for (const auto* kind : {&list->generalList, &list->notebookList, &list->noteList})
            listed.append(kind->value_or(QList<SyncError>()));
    return listed;
}

QString SyncControllerTest::key(const char* k) { return LocalizedString(QLatin1String(k)); }
