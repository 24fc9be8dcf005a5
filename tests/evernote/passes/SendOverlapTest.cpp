// New notes go up while the next one is read and built: the service still
// meets the calls one after another, a full quota stops the notes after it,
// and a note deleted while the call before it runs is not sent.
#include "TwoStores.h"

#include "store/DBAccess.h"
#include "store/SyncBits.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

namespace {

class SendOverlapTest : public TwoStores {
protected:
    void SetUp() override
    {
        TwoStores::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        work = makeFolder("Work");
        SYNC_OK(A);   // the notebooks and the settings note are there first
        advance(60);
        for (int i = 0; i < 4; ++i)
            ASSERT_GT(makeNote(work, QStringLiteral("New %1").arg(i), QStringLiteral("text %1").arg(i)), 0);
    }
    int sent()
    {
        int n = 0;
        for (int i = 0; i < 4; ++i)
            n += serviceNoteCount("New " + std::to_string(i));
        return n;
    }
    int rowBits(const QString& title)
    {
        const auto row = gDBAccess->getNoteFromSyncDBByLocalNoteIdx(note(title), account());
        return row ? row->beLUpdated() : -1;
    }
    int work = -1;
};

TEST_F(SendOverlapTest, EveryNewNoteGoesUpOnceAndItsRowIsSettled)
{
    const int before = service.callCount("createNote");
    SYNC_OK(A);
    EXPECT_EQ(service.callCount("createNote") - before, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(serviceNoteCount("New " + std::to_string(i)), 1) << i;
        EXPECT_EQ(rowBits(QStringLiteral("New %1").arg(i)), 0) << i;
    }
    advance(60);
    SYNC_OK(A);
    EXPECT_EQ(service.callCount("createNote") - before, 4) << "nothing goes up twice";
}

TEST_F(SendOverlapTest, AFullQuotaStopsTheNotesAfterIt)
{
    FakeNoteService::FaultPlan quota;
    quota.fault = FakeNoteService::Fault::UserException;
    quota.code = 7;   // QUOTA_REACHED
    quota.parameter = "Accounting.uploadLimit";
    service.injectFault("createNote", 2, quota);
    const int before = service.callCount("createNote");
    ASSERT_NO_FATAL_FAILURE(sync(A));
    EXPECT_EQ(lastResult, 2);
    EXPECT_TRUE(engine->isLimitError.load());
    EXPECT_EQ(service.callCount("createNote") - before, 2) << "no call after the quota answer";
    EXPECT_EQ(sent(), 1);
    int waiting = 0;
    for (int i = 0; i < 4; ++i)
        waiting += rowBits(QStringLiteral("New %1").arg(i)) == SyncBits::Created;
    EXPECT_EQ(waiting, 3) << "the refused note and the ones after it keep their bits";
}

TEST_F(SendOverlapTest, ANoteDeletedWhileTheCallBeforeItRunsIsNotSent)
{
    // The first note's call is held 3 s; meanwhile the second note is deleted.
    FakeNoteService::FaultPlan stall;
    stall.fault = FakeNoteService::Fault::Stall;
    stall.seconds = 3;
    service.injectFault("createNote", 1, stall);
    const int before = service.callCount("createNote");
    const int second = note(QStringLiteral("New 1"));
    std::atomic<bool> deleted{false};
    std::thread deleter([&] {
        while (service.callCount("createNote") == before)
            QThread::msleep(2);
        const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(second);
        deleted = n && gDBAccess->deleteNoteByData(&*n);
    });
    ASSERT_NO_FATAL_FAILURE(sync(A));
    deleter.join();
    ASSERT_TRUE(deleted.load());
    EXPECT_EQ(lastResult, 1);
    EXPECT_EQ(serviceNoteCount("New 1"), 0);
    EXPECT_EQ(sent(), 3);
    advance(60);
    SYNC_OK(A);
    EXPECT_EQ(serviceNoteCount("New 1"), 0);
    EXPECT_EQ(sent(), 3);
}

} // namespace
