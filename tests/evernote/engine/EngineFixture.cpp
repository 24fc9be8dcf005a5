/*
 * Runs the sync engine against a note service that the test itself starts and can reach into.
 * SetUp signs in one account and pins network state and time; runSync then drives one whole run on
 * the stored account row, while the add helpers write straight into the service's account,
 * bypassing the engine.
 */
#include "EngineFixture.h"

#include "Eventually.h"

#include <QRegularExpression>

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/evernotesession/EvernoteSession.h"
#include "store/DBAccess.h"
#include "toolkit/controls/services/NetworkReachable.h"

void EngineFixture::SetUp()
{
    SyncRowsFixture::SetUp();
    makeStore(2);
    sql("DELETE FROM syncuserinfo WHERE useridx = 6");
    QString error;
    ASSERT_TRUE(service.start(&error)) << error.toStdString();
    token = service.issueToken();
    EvernoteSignIn signIn;
    signIn.host = service.host();
    signIn.token = QString::fromStdString(token);
    signIn.username = QStringLiteral("first");
    signIn.noteStoreUrl = service.noteStoreUrl();
    ASSERT_TRUE(EvernoteSession::sharedSession()->saveSignIn(signIn));
    NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, true, false}; });
    Clock::setFixed(1700000000);
    gSettings.OPT_AUTOSYNC = true;
    owner.attach(engine);
}

void EngineFixture::TearDown()
{
    // The engine stops first, since its thread could otherwise run on while the probe, clock and
    // session are reset below.
    engine.terminateSync(20000);
    NetworkReachable::setProbeForTesting({});
    Clock::reset();
    EvernoteSession::resetShared();
    SyncRowsFixture::TearDown();
}

Data_SyncUser EngineFixture::storedAccount()
{
    auto u = gDBAccess->getUserWithUsername(QStringLiteral("first"), 2);
    // This records a failure without stopping the test, so a missing row yields a default account
    // instead of dereferencing an empty optional.
    EXPECT_TRUE(u);
    return u ? *u : Data_SyncUser();
}

void EngineFixture::setAccount(int lastupdatecount, double lastsynctime)
{
    // Format 'f' with no decimals keeps every digit: 1700000060 would otherwise be written as
    // 1.7e+09.
    sql(QStringLiteral("UPDATE syncuserinfo SET lastupdatecount = %1, lastsynctime = %2 WHERE useridx = 1")
            .arg(lastupdatecount)
            .arg(lastsynctime, 0, 'f', 0));
}

// Blocks for up to 60 s. A timeout returns only from this helper, so callers must check for a
// fatal failure themselves.
void EngineFixture::runSync(bool userStarted)
{
    gSettings.userStartedSync = userStarted;
    engine.start(storedAccount());
    // The run's end: its result, then the sync-running marker cleared.
    ASSERT_EVENTUALLY_WITHIN(!engine.syncing.load() && !engine.engineThread.isRunning() &&
                                 !owner.lines().filter(QRegularExpression("^result [12]$")).isEmpty() &&
                                 owner.lines().last() == "setting 1",
                             60000);
}

void EngineFixture::addTags(int n)
{
    // Held across the loop, so other holders of this mutex see none or all of the tags; n = 3
    // gives "tag 0" to "tag 2".
    std::lock_guard<std::mutex> lock(service.account().mutex());
    for (int i = 0; i < n; ++i) {
        edam::Tag t;
        t.__set_name("tag " + std::to_string(i));
        service.account().createTag(t);
    }
}

std::string EngineFixture::addNotebook(const std::string& name)
{
    std::lock_guard<std::mutex> lock(service.account().mutex());
    edam::Notebook b;
    b.__set_name(name);
    return service.account().createNotebook(b).guid;
}

std::string EngineFixture::addNote(const std::string& notebookGuid, const std::string& title, const std::string& body)
{
    std::lock_guard<std::mutex> lock(service.account().mutex());
    edam::Note n;
    n.__set_title(title);
    n.__set_notebookGuid(notebookGuid);
    // The body goes in unescaped, so it must already be well-formed markup.
    n.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note>" + body + "</en-note>");
    return service.account().createNote(n).guid;
}
