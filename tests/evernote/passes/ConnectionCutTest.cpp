// A run whose connection to the note service is lost at one of its steps,
// before the request or after the service carried it out: the run ends as
// failed with the network named, and the next run, the connection back,
// leaves every note once here and once on the service, with its text, and
// fetches only what had not come down.
#include "TwoStores.h"

#include "ConnectionCuts.h"

#include "store/DBAccess.h"
#include "store/DBStatement.h"

#include <gtest/gtest.h>

namespace {

class ConnectionCutTest : public TwoStores, public ::testing::WithParamInterface<ConnectionCut> {
protected:
    void SetUp() override
    {
        TwoStores::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        work = makeFolder("Work");
    }
    // The notes of the step, in step with the service, and the change the
    // cut run carries: made or edited here, or made on the other device.
    void prepare(CutStep step)
    {
        const int count = step == CutStep::Fetch ? kNotesFetched : kNotesSent;
        for (int i = 0; i < count; ++i)
            titles << QStringLiteral("Note %1").arg(i);
        if (step == CutStep::SendUpdate) {
            for (const QString& t : titles)
                ASSERT_GT(makeNote(work, t, t + QStringLiteral(" first")), 0);
        }
        SYNC_OK(A);
        advance(60);
        if (step == CutStep::Fetch) {
            SYNC_OK(B);
            advance(60);
            for (const QString& t : titles)
                ASSERT_GT(makeNote(folder(QStringLiteral("Work")), t, t + QStringLiteral(" text")), 0);
            SYNC_OK(B);
            advance(60);
            use(A);
            return;
        }
        for (const QString& t : titles) {
            if (step == CutStep::SendNew)
                ASSERT_GT(makeNote(work, t, t + QStringLiteral(" text")), 0);
            else
                ASSERT_NO_FATAL_FAILURE(edit(note(t), t + QStringLiteral(" text")));
        }
    }
    int storeCount(const QString& title)
    {
        DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT COUNT(*) FROM note WHERE title = ?"));
        st.bindText(1, title);
        return st.next() ? st.columnInt(0) : -1;
    }
    void expectEachOnceOnBothSides()
    {
        for (const QString& t : titles) {
            const std::string title = t.toStdString();
            EXPECT_EQ(storeCount(t), 1) << title;
            EXPECT_EQ(serviceNoteCount(title), 1) << title;
            EXPECT_EQ(text(note(t)).toStdString(), title + " text");
            const std::optional<edam::Note> there = serviceNote(title);
            ASSERT_TRUE(there) << title;
            EXPECT_EQ(bodyOf(*there).toStdString(), title + " text");
        }
    }
    int here()
    {
        int n = 0;
        for (const QString& t : titles)
            n += storeCount(t) > 0 ? 1 : 0;
        return n;
    }
    int work = -1;
    QStringList titles;
};

TEST_P(ConnectionCutTest, TheRunFailsSayingSoAndTheNextLeavesEveryNoteOnceOnEachSide)
{
    const ConnectionCut c = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepare(c.step));
    const char* method = c.step == CutStep::SendNew ? "createNote" : c.step == CutStep::SendUpdate ? "updateNote" : "getNote";
    FakeNoteService::FaultPlan cut;
    cut.fault = c.afterActing ? FakeNoteService::Fault::DropAfterCall : FakeNoteService::Fault::DropConnection;
    cut.staysDown = true;
    service.injectFault(method, c.step == CutStep::Fetch ? 8 : 2, cut);

    ASSERT_NO_FATAL_FAILURE(sync(A));
    EXPECT_EQ(lastResult, 2) << "a run cut off ends as failed";
    EXPECT_TRUE(engine->isExceptionError.load()) << "the owner names the network";
    const int cameDown = here();
    if (c.step == CutStep::Fetch) {
        EXPECT_LT(cameDown, kNotesFetched);
    }

    // Try again, the connection back.
    service.reconnect();
    advance(60);
    const int fetchedBefore = service.callCount("getNote");
    SYNC_OK(A);
    const int fetched = service.callCount("getNote") - fetchedBefore;
    expectEachOnceOnBothSides();
    // A run that meets a change but no note to fetch: what it fetches besides
    // notes (the settings note) the run before fetched too, so that run
    // fetched each missing note once.
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        edam::Tag tag;
        tag.__set_name("elsewhere");
        service.account().createTag(tag);
    }
    advance(60);
    const int idleBefore = service.callCount("getNote");
    SYNC_OK(A);
    const int idle = service.callCount("getNote") - idleBefore;
    if (c.step == CutStep::Fetch) {
        EXPECT_EQ(fetched - idle, kNotesFetched - cameDown);
    }
    expectEachOnceOnBothSides();
}

INSTANTIATE_TEST_SUITE_P(Cuts, ConnectionCutTest, ::testing::ValuesIn(kConnectionCuts),
                         [](const ::testing::TestParamInfo<ConnectionCut>& info) { return std::string(info.param.name); });

} // namespace
