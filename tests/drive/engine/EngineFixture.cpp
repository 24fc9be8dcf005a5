/*
 * Runs a real sync engine inside a test, against a fake Drive and a pinned clock. Set-up builds
 * the engine over the shared store and points its service, reports and network probe at members of
 * the fixture, so a test steers a run by changing those members. A run is started from the stored
 * account row, then driven by stepping delayed calls and serving events until a condition holds.
 * The remaining helpers read back what the run left: reports, error lists and requests.
 */
#include "EngineFixture.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "store/SyncBits.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <QElapsedTimer>
#include <QTest>

void EngineFixture::SetUp()
{
    // Pinned before the base set-up and released after the base tear-down, so both run under the
    // fixed time.
    Clock::setFixed(1'800'000'000.0);
    UnitsFixture::SetUp();
    // Reads the member at each probe, so a test can drop the network in the middle of a run.
    NetworkReachable::setProbeForTesting([this] {
        NetworkReachable::LinkState s;
        s.known = true;
        s.reachable = reachable;
        return s;
    });
    gSettings.userStartedSync = true;
    // The account's root row: the notes without a folder live in the root.
    addFolderRow(1, 1, 0, QString(), SyncBits::Created);
    engine = std::make_unique<GoogleSync>(DriveStore(*gDBAccess));
    // Looked up at each call: a test may replace the service after set-up.
    engine->makeService = [this] { return service.get(); };
    engine->clientId = QStringLiteral("test-client.apps");
    engine->clientSecret = QStringLiteral("test-secret");
    engine->setDelegate(static_cast<SyncDelegate*>(&reports), &reports);
}

void EngineFixture::TearDown()
{
    // The engine stops first, while the store, the probe and the delayed calls it may use are
    // still there.
    if (engine)
        engine->terminateSync();
    engine.reset();
    DelayedCall::dropAll();
    NetworkReachable::setProbeForTesting({});
    gSettings.userStartedSync = false;
    UnitsFixture::TearDown();
    Clock::reset();
}

Data_SyncUser EngineFixture::storedAccount() const
{
    for (const Data_SyncUser& u : gDBAccess->getUsers())
        if (u.useridx() == 1 && u.syncsite() == 1)
            return u;
    return a1;
}

int EngineFixture::errorEntries() const
{
    int n = 0;
    for (const std::shared_ptr<SyncErrorList>& list : engine->syncErrors)
        for (const std::optional<QList<SyncError>>* entries : {&list->noteList, &list->notebookList, &list->generalList})
            if (*entries)
                n += int((*entries)->size());
    return n;
}

QList<SyncError> EngineFixture::errorList() const
{
    QList<SyncError> out;
    for (const std::shared_ptr<SyncErrorList>& list : engine->syncErrors)
        for (const std::optional<QList<SyncError>>* kind : {&list->generalList, &list->notebookList, &list->noteList})
            if (*kind)
                out.append(**kind);
    return out;
}

bool EngineFixture::advanceUntil(const std::function<bool()>& cond, int rounds)
{
    // Rounds, and at least a minute of real time on a loaded machine.
    QElapsedTimer real;
    real.start();
    // Gives up only when both limits are passed: 200 rounds step just 10 seconds of delayed calls,
    // yet a failing wait still lasts a real minute.
    for (int i = 0; i < rounds || real.elapsed() < 60000; ++i) {
        if (cond())
            return true;
        DelayedCall::advance(0.05);
        QTest::qWait(2);
    }
    return cond();
}

int EngineFixture::runSync()
{
    const qsizetype before = reports.results.size();
    engine->start(storedAccount());
    auto ended = [&] {
        for (qsizetype i = before; i < reports.results.size(); ++i)
            if (reports.results[i] != SyncResult::Started)
                return true;
        return false;
    };
    EXPECT_TRUE(advanceUntil(ended)) << "the run did not end";
    EXPECT_TRUE(advanceUntil([&] { return !engine->syncing; }));
    // Reports older than this run are left out; -1 means no end was reported.
    for (qsizetype i = reports.results.size() - 1; i >= before; --i)
        if (reports.results[i] != SyncResult::Started)
            return reports.results[i];
    return -1;
}

int EngineFixture::requestsTo(const QString& method, const QString& pathPart) const
{
    int n = 0;
    for (const FakeDriveRequest& r : fake->requests())
        if ((method.isEmpty() || r.method == method) && r.path.contains(pathPart))
            ++n;
    return n;
}
