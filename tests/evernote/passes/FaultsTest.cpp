// Failures of the service writes and the merge's care: a failed write fails
// the run and keeps its row's bits; a folder switched on keeps its merge bit
// until the merge is through; a note the listing lacks is looked up before it
// is made again.
#include "TwoStores.h"

#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "store/SyncBits.h"

#include <gtest/gtest.h>

namespace {

FakeNoteService::FaultPlan systemFault()
{
    FakeNoteService::FaultPlan plan;
    plan.fault = FakeNoteService::Fault::SystemException;
    plan.code = 1;   // UNKNOWN, no rate-limit duration
    plan.parameter = "internal";
    return plan;
}

class FaultsTest : public TwoStores {
protected:
    void SetUp() override
    {
        TwoStores::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        work = makeFolder("Work");
        ASSERT_GT(makeNote(work, "Alpha", "one"), 0);
    }
    void switchSync(bool on)
    {
        auto f = gDBAccess->getFolderWithIdx(work);
        ASSERT_TRUE(f);
        f->setSync(on);
        ASSERT_TRUE(gDBAccess->updateFolderWithFolderData(*f));
    }
    int workBits() { return gDBAccess->getFolderFromSyncDBByLocalFolderIdx2(work, account())->beLUpdated(); }
    int work = -1;
};

TEST_F(FaultsTest, ASystemFailureOfAWriteFailsTheRunAndKeepsTheBits)
{
    service.injectFault("createNotebook", 2, systemFault());   // the first is the no-folder notebook
    ASSERT_NO_FATAL_FAILURE(sync(A));
    EXPECT_EQ(lastResult, 2);
    EXPECT_TRUE(engine->isExceptionError.load());
    EXPECT_EQ(workBits(), SyncBits::Created);
    EXPECT_FALSE(serviceNotebook("[Quilo] Work"));
    advance(60);
    SYNC_OK(A);
    EXPECT_TRUE(serviceNotebook("[Quilo] Work"));
    EXPECT_EQ(workBits(), 0);
    EXPECT_EQ(serviceNoteCount("Alpha"), 1);
}

TEST_F(FaultsTest, AFolderSwitchedOnKeepsItsMergeBitWhenTheRenameFails)
{
    SYNC_OK(A);
    advance(60);
    switchSync(false);
    SYNC_OK(A);
    ASSERT_TRUE(serviceNotebook("[Quilo Sync Off] Work"));
    advance(60);
    switchSync(true);
    ASSERT_TRUE(workBits() & SyncBits::CompareFolder);
    service.injectFault("updateNotebook", 1, systemFault());
    ASSERT_NO_FATAL_FAILURE(sync(A));
    EXPECT_EQ(lastResult, 2);
    EXPECT_TRUE(workBits() & SyncBits::CompareFolder);
    advance(60);
    SYNC_OK(A);
    EXPECT_EQ(workBits(), 0);
    EXPECT_TRUE(serviceNotebook("[Quilo] Work"));
    EXPECT_EQ(serviceNoteCount("Alpha"), 1);
}

TEST_F(FaultsTest, TheMergeLooksANoteUpBeforeMakingItAgain)
{
    SYNC_OK(A);
    advance(60);
    switchSync(false);
    SYNC_OK(A);
    // Trashed on the service while the folder is off here: the listing of
    // the notebook no longer holds it.
    {
        auto alpha = serviceNote("Alpha", false);
        ASSERT_TRUE(alpha);
        std::lock_guard<std::mutex> lock(service.account().mutex());
        service.account().deleteNote(alpha->guid);
    }
    advance(60);
    SYNC_OK(A);
    ASSERT_GT(note("Alpha"), 0);
    advance(60);
    switchSync(true);
    SYNC_OK(A);
    EXPECT_EQ(serviceNoteCount("Alpha"), 1) << "not made again";
    EXPECT_EQ(note("Alpha"), -1) << "an unchanged note in the trash goes here too";
}

} // namespace
