// A run of the note-service engine against the fake service: the mode
// choice, chunk paging, rate-limit waits, failures, the owner's record of
// the run, stops and further runs, and a notebook's notes read by pages.
#include "EngineFixture.h"

#include "Eventually.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "store/DBAccess.h"

#include "platform/evernotesession/EvernoteSession.h"
#include "toolkit/controls/services/NetworkReachable.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// A typical test fills the fake account, sets the stored count and last sync time that decide the
// mode, ties a fault to a numbered call where one is wanted, and starts the engine. The outcome is
// then read from the service's call counts, the engine's phase counters and error flags, the
// stored account and the owner's lines, where result 0 is a start, 1 a good end and 2 a failed
// one. The engine works on its own thread, so setup comes before the start; runSync waits for the
// end, while tests that call start directly poll for what they expect. The mode and
// notebook-paging tests call engine methods without a run.
FakeNoteService::FaultPlan fault(FakeNoteService::Fault kind, int seconds = 0, int code = 0)
{
    FakeNoteService::FaultPlan p;
    p.fault = kind;
    p.seconds = seconds;
    p.code = code;
    return p;
}

class EvernoteRunTest : public EngineFixture {};

TEST_F(EvernoteRunTest, ModeTable)
{
    // stored and lastsynctime are this side's bookkeeping, server and fullSyncBefore the
    // service's. countAfter is there because checkNeedToSync may also lower the stored count: 30
    // against the service's 20 becomes 20, while 12 against 20 stays 12.
    struct Case {
        const char* what;
        int stored;
        double lastsynctime;
        int server;
        double fullSyncBefore;
        int mode;
        int countAfter;
    };
    // A last sync time of 0 gives a full run whatever the counts. The two rows with 30 against 20
    // differ only in the service's full-sync time: 5000 equals the last sync and stays local, 9000
    // is later and forces a full run, so the comparison is strict.
    const Case cases[] = {
        {"fresh account", 0, 0, 10, 5000, SyncMode::Full, 0},
        {"count above the service's, full sync before not newer", 30, 5000, 20, 5000, SyncMode::LocalOnly, 20},
        {"count above the service's, full sync before newer", 30, 5000, 20, 9000, SyncMode::Full, 20},
        {"equal counts", 20, 5000, 20, 1000, SyncMode::LocalOnly, 20},
        {"service ahead", 12, 5000, 20, 5000, SyncMode::Incremental, 12},
    };
    for (const Case& c : cases) {
        // All four inputs are set again for each row, since the call below can change the count
        // left by the row before.
        engine->syncuserinfo.setLastupdatecount(c.stored);
        engine->syncuserinfo.setLastsynctime(c.lastsynctime);
        engine->serverUpdateCount = c.server;
        engine->serverFullSyncBefore = c.fullSyncBefore;
        EXPECT_EQ(engine->checkNeedToSync(), c.mode) << c.what;
        EXPECT_EQ(engine->syncuserinfo.lastupdatecount(), c.countAfter) << c.what;
    }
}

TEST_F(EvernoteRunTest, FreshAccountPagesSixHundredChangesBy256)
{
    addTags(600);
    service.account().setFullSyncBefore(1000);
    gSettings.OPT_EVERNOTEFULLSYNC = true;
    runSync(true);
    // 600 changes come as 256, 256 and 88; the third chunk reaches the service's count, so no
    // empty fourth one is asked for.
    EXPECT_EQ(service.callCount("getFilteredSyncChunk"), 3);   // after 0, 256, 512
    // A full run's filter: everything but expunged items and separate resources.
    ASSERT_EQ(service.account().chunkFiltersAsked().size(), 3u);
    for (const edam::SyncChunkFilter& f : service.account().chunkFiltersAsked()) {
        EXPECT_TRUE(f.includeNotes && f.includeNoteResources && f.includeNoteAttributes && f.includeNotebooks &&
                    f.includeTags && f.includeSearches && f.includeLinkedNotebooks);
        EXPECT_FALSE(f.includeExpunged);
        EXPECT_FALSE(f.includeResources);
    }
    // tagProcess takes this number from the gathered chunks, so 600 together with a single server
    // phase shows that the three chunks were joined before being processed.
    EXPECT_EQ(engine->gatheredTags.load(), 600);
    EXPECT_EQ(engine->serverPhases.load(), 1);
    const Data_SyncUser saved = storedAccount();
    EXPECT_EQ(saved.lastupdatecount(), 600);
    EXPECT_EQ(saved.lastsynctime(), 1000);
    EXPECT_FALSE(gSettings.OPT_EVERNOTEFULLSYNC);
    const QStringList lines = owner.lines();
    // The user-started run's record: started at once, the marker, started
    // after the sync state, a step per chunk, the end.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.at(0), "result 0");
    EXPECT_EQ(lines.at(1), "progress 0 100");
    EXPECT_EQ(lines.at(2), "setting 1");
    EXPECT_TRUE(lines.contains("result 0"));
    // One step follows the sync state and three follow the chunks. The anchor and the blank after
    // the 1 keep lines such as "progress 100" out of the count.
    EXPECT_EQ(lines.filter(QRegularExpression("^progress 1 ")).size(), 1 + 3);
    EXPECT_TRUE(lines.contains("progress 20 100"));
    EXPECT_EQ(lines.filter("result").last(), "result 1");
    EXPECT_FALSE(engine->isTimeExceededError.load());
}

TEST_F(EvernoteRunTest, AutomaticRunRecordsNoEarlyStart)
{
    addTags(3);
    runSync(false);
    const QStringList lines = owner.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.at(0), "setting 1");   // no result 0 before the run began
    EXPECT_EQ(lines.filter("result").last(), "result 1");
}

TEST_F(EvernoteRunTest, RateLimitOnFirstChunkWaitsThenAsksAgain)
{
    addTags(10);
    service.account().setFullSyncBefore(1000);
    service.injectFault("getFilteredSyncChunk", 1, fault(FakeNoteService::Fault::RateLimit, 3));
    const double before = Clock::now();
    runSync(true);
    // The pinned clock moves only by the steps of the wait, so the difference is exact.
    EXPECT_EQ(Clock::now() - before, 3.0);   // three 1-second steps
    // Ten tags fit in one chunk, so the second call is the refused one asked again.
    EXPECT_EQ(service.callCount("getFilteredSyncChunk"), 2);
    EXPECT_EQ(engine->gatheredTags.load(), 10);
    EXPECT_EQ(owner.lines().filter("result").last(), "result 1");
}

TEST_F(EvernoteRunTest, ChunkFailingMidwayFailsTheRunAndKeepsTheCount)
{
    addTags(600);
    // Stored count 0 is behind the service's 600, and last sync 5000 is later than the 1000 set
    // below, which together choose an incremental run.
    setAccount(0, 5000);
    service.account().setFullSyncBefore(1000);   // incremental
    service.injectFault("getFilteredSyncChunk", 2, fault(FakeNoteService::Fault::Http500));
    runSync(true);
    // The service answered, with an HTTP error: said as such, not as unreachable.
    EXPECT_FALSE(engine->isTimeExceededError.load());
    EXPECT_TRUE(engine->isAnswerError.load());
    // The first 256 changes had arrived by then, but a partly gathered set is not processed. The
    // count stays 0, so a later run asks for those changes again.
    EXPECT_EQ(engine->serverPhases.load(), 0);
    EXPECT_EQ(engine->localPhases.load(), 0);
    EXPECT_EQ(owner.lines().filter("result").last(), "result 2");
    EXPECT_FALSE(owner.lines().contains("progress 20 100"));
    EXPECT_EQ(storedAccount().lastupdatecount(), 0);
}

TEST_F(EvernoteRunTest, SyncStateFailureFailsTheRun)
{
    service.injectFault("getSyncState", 1, fault(FakeNoteService::Fault::Garbage));
    runSync(true);
    // An answer that cannot be read came over a connection that held.
    EXPECT_FALSE(engine->isExceptionError.load());
    EXPECT_TRUE(engine->isAnswerError.load());
    EXPECT_EQ(owner.lines().filter("result").last(), "result 2");
}

TEST_F(EvernoteRunTest, RefusedSignInAsksForANewOne)
{
    FakeNoteService::FaultPlan p = fault(FakeNoteService::Fault::UserException, 0, 9);
    // The refusal is recognised from an exception that names this parameter, which fault() has no
    // argument for.
    p.parameter = "authenticationToken";
    service.injectFault("getSyncState", 1, p);
    runSync(true);
    EXPECT_TRUE(engine->needAuthenticate.load());
    EXPECT_EQ(engine->syncErrors.size(), 1);
    EXPECT_EQ(owner.lines().filter("result").last(), "result 2");
}

TEST_F(EvernoteRunTest, NotSignedInEndsWithResultTwo)
{
    EvernoteSession::sharedSession()->logout();
    gSettings.userStartedSync = true;
    engine->syncing = true;   // as a further run would find it
    // start is called directly because no engine thread comes up here; it must clear syncing
    // itself, or the flag set above would stay on with no run behind it.
    engine->start(storedAccount());
    EXPECT_FALSE(engine->engineThread.isRunning());
    EXPECT_FALSE(engine->syncing.load());
    EXPECT_TRUE(engine->needAuthenticate.load());
    // Two results: the early result 0 of a user-started run, then the failure.
    ASSERT_EVENTUALLY(owner.lines().filter("result").size() == 2);
    EXPECT_EQ(owner.lines().filter("result").last(), "result 2");
}

TEST_F(EvernoteRunTest, LocalOnlyWithNothingToSend)
{
    addTags(4);
    // Four tags and a stored count of 4 are equal, so nothing is fetched. The full-sync flag set
    // below does not change that choice, yet the run still clears it.
    setAccount(4, 5000);
    service.account().setFullSyncBefore(1000);
    gSettings.OPT_EVERNOTEFULLSYNC = true;
    runSync(false);
    EXPECT_EQ(service.callCount("getFilteredSyncChunk"), 0);
    EXPECT_EQ(engine->localPhases.load(), 0);
    EXPECT_FALSE(gSettings.OPT_EVERNOTEFULLSYNC);
    const QStringList lines = owner.lines();
    EXPECT_FALSE(lines.contains("result 0"));
    EXPECT_TRUE(lines.contains("progress 20 100"));
    EXPECT_EQ(lines.filter("result").last(), "result 1");
}

TEST_F(EvernoteRunTest, StopDuringRateLimitWait)
{
    Clock::reset();   // real one-second steps, so the stop meets the wait
    addTags(5);
    service.account().setFullSyncBefore(1000);
    service.injectFault("getFilteredSyncChunk", 1, fault(FakeNoteService::Fault::RateLimit, 600));
    gSettings.userStartedSync = true;
    engine->start(storedAccount());
    ASSERT_EVENTUALLY(service.callCount("getFilteredSyncChunk") == 1);
    engine->forceTerminate();
    // The wait asked for is 600 seconds, so ending within 5 shows that the stop is noticed between
    // steps. A stop is not recorded as a sync error.
    ASSERT_EVENTUALLY_WITHIN(!engine->syncing.load(), 5000);
    EXPECT_EQ(service.callCount("getFilteredSyncChunk"), 1);   // not asked again
    EXPECT_EQ(engine->serverPhases.load(), 0);
    EXPECT_EQ(storedAccount().lastupdatecount(), 0);
    EXPECT_FALSE(gSettings.OPT_SYNCERROR);
}

TEST_F(EvernoteRunTest, FurtherRunStartsAtOnce)
{
    addTags(2);
    service.account().setFullSyncBefore(1000);
    std::atomic<int> runs{0};
    engine->onSendChanges = [&](CountingEngine& e) {
        // Only the first pass asks for a further run; the counter also shows that the second run,
        // with equal counts and nothing to send, never gets to this phase.
        if (runs++ == 0)
            e.bRestartIncremetalSync = true;
    };
    runSync(true);
    // The further run reads the sync state again; with nothing left to do
    // it ends at once, as done.
    ASSERT_EVENTUALLY(service.callCount("getSyncState") == 2 && owner.lines().filter("result 1").size() == 2 &&
                      !engine->syncing.load() && !engine->engineThread.isRunning());
    EXPECT_EQ(runs.load(), 1);
}

TEST_F(EvernoteRunTest, FurtherRunStoppingAtItsChecksClearsSyncing)
{
    addTags(2);
    service.account().setFullSyncBefore(1000);
    engine->onSendChanges = [&](CountingEngine& e) {
        e.bRestartIncremetalSync = true;
        // The network goes away during the first run's last phase, after its own checks have
        // passed, so it is the further run that meets the dead link.
        NetworkReachable::setProbeForTesting([] { return NetworkReachable::LinkState{true, false, false}; });
    };
    runSync(true);
    ASSERT_EVENTUALLY(owner.lines().filter("result").last() == "result 2");
    EXPECT_FALSE(engine->syncing.load());
    EXPECT_TRUE(engine->isExceptionError.load());
}

TEST_F(EvernoteRunTest, NotebookOfSixHundredNotesIsReadByPages)
{
    const std::string nb = addNotebook("[Quilo] Big");
    for (int i = 0; i < 600; ++i)
        addNote(nb, "note " + std::to_string(i));
    ASSERT_TRUE(engine->getSyncInfoFromServer());
    const auto notes = engine->findNotesByServerNotebookGuid(nb);
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->size(), 600u);
    // Paging goes on until a page comes back empty, hence the extra call at offset 600.
    EXPECT_EQ(service.callCount("findNotesMetadata"), 4);   // offsets 0, 256, 512, 600
}

TEST_F(EvernoteRunTest, RateLimitedPageIsReadAgainAndAStopAnswersNothing)
{
    const std::string nb = addNotebook("[Quilo] Big");
    for (int i = 0; i < 300; ++i)
        addNote(nb, "note " + std::to_string(i));
    ASSERT_TRUE(engine->getSyncInfoFromServer());
    service.injectFault("findNotesMetadata", 2, fault(FakeNoteService::Fault::RateLimit, 2));
    auto notes = engine->findNotesByServerNotebookGuid(nb);
    ASSERT_TRUE(notes);
    // The refused second page is read again from offset 256 and adds the remaining 44. Skipping it
    // would give 256 notes, and starting over without dropping the first page 556.
    EXPECT_EQ(notes->size(), 300u);

    // A stop cuts the wait short: no partial list.
    service.injectFault("findNotesMetadata", 2, fault(FakeNoteService::Fault::RateLimit, 5));
    engine->abortSync = true;
    notes = engine->findNotesByServerNotebookGuid(nb);
    // An empty answer, not an empty list, lets a caller tell a stopped read from a notebook
    // without notes.
    EXPECT_FALSE(notes);
}

} // namespace
