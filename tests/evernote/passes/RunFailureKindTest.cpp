// How a run tells what ended it when a call outside one note's own fails:
// the settings note's fetch, a merged folder's listing, a trashed note's
// restore, and the run's first call. A refused or expired sign-in asks for a
// new one, a lost connection is unreachable, and an HTTP error status is an
// answer of the service's, filed in words of its own: never unreachable.
#include "TwoStores.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Strings.h"
#include "store/DBAccess.h"
#include "sync/SyncErrorList.h"

#include <gtest/gtest.h>

namespace {

using Fault = FakeNoteService::Fault;

enum class Failure { InvalidAuth, AuthExpired, ServiceDown, Http500 };
enum class Step { FirstCall, SettingsNote, MergeListing, Restore };

struct Row {
    Failure failure;
    Step step;
};

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    static const char* failures[] = {"InvalidAuth", "AuthExpired", "ServiceDown", "Http500"};
    static const char* steps[] = {"FirstCall", "SettingsNote", "MergeListing", "Restore"};
    return std::string(failures[int(info.param.failure)]) + steps[int(info.param.step)];
}

std::vector<Row> rows()
{
    std::vector<Row> out;
    for (Failure f : {Failure::InvalidAuth, Failure::AuthExpired, Failure::ServiceDown, Failure::Http500})
        for (Step s : {Step::FirstCall, Step::SettingsNote, Step::MergeListing, Step::Restore})
            out.push_back({f, s});
    return out;
}

FakeNoteService::FaultPlan planOf(Failure f)
{
    FakeNoteService::FaultPlan p;
    switch (f) {
    case Failure::InvalidAuth:
    case Failure::AuthExpired:
        p.fault = Fault::UserException;
        p.code = f == Failure::InvalidAuth ? 8 : 9;
        p.parameter = "authenticationToken";
        break;
    case Failure::ServiceDown:
        p.fault = Fault::DropConnection;
        p.staysDown = true;
        break;
    case Failure::Http500:
        p.fault = Fault::HttpStatus;
        p.code = 500;
        break;
    }
    return p;
}

class RunFailureKindTest : public TwoStores, public ::testing::WithParamInterface<Row> {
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
    // Brings the store to the step and names the call that fails there:
    // the method and which of its calls in the next run.
    std::pair<std::string, int> prepare(Step step)
    {
        switch (step) {
        case Step::FirstCall:
            return {"getSyncState", 1};
        case Step::SettingsNote:
            // A change on the service: the next run reads the settings note
            // at its start, by its guid when one is kept, else by a search.
            [&] {
                SYNC_OK(A);
                auto nb = serviceNotebook("[Quilo] Work");
                ASSERT_TRUE(nb);
                renameNotebook(nb->guid, "[Quilo] Work2");
            }();
            advance(60);
            return {QString(gSettings.OPT_EVERNOTECONFIGID).isEmpty() ? "findNotesMetadata" : "getNote", 1};
        case Step::MergeListing:
            [&] {
                SYNC_OK(A);
                advance(60);
                switchSync(false);
                SYNC_OK(A);
                advance(60);
                switchSync(true);
            }();
            return {"findNotesMetadata", 1};
        case Step::Restore:
            [&] {
                SYNC_OK(A);
                auto alpha = serviceNote("Alpha", false);
                ASSERT_TRUE(alpha);
                {
                    std::lock_guard<std::mutex> lock(service.account().mutex());
                    service.account().deleteNote(alpha->guid);
                }
                advance(60);
                edit(note("Alpha"), "Alpha\nkept here");
                advance(60);
            }();
            // The note is looked up, found in the trash, and sent back.
            return {"updateNote", 1};
        }
        return {};
    }
    QStringList errorTitles() const
    {
        QStringList out;
        for (const auto& list : engine->syncErrors)
            for (const auto* entries : {&list->generalList, &list->noteList, &list->notebookList})
                if (*entries)
                    for (const SyncError& e : **entries)
                        out << e.itemTitle;
        return out;
    }
    int work = -1;
};

} // namespace

TEST_P(RunFailureKindTest, TheRunSaysWhatHappened)
{
    const Row row = GetParam();
    const auto [method, nth] = prepare(row.step);
    ASSERT_FALSE(HasFatalFailure());
    const int before = service.callCount(method);
    service.injectFault(method, nth, planOf(row.failure));
    ASSERT_NO_FATAL_FAILURE(sync(A));
    ASSERT_GT(service.callCount(method), before) << "the step was reached";
    EXPECT_EQ(lastResult, 2) << "failed, not done";
    const bool unreachable = engine->isExceptionError.load() || engine->isTimeExceededError.load();
    const QStringList titles = errorTitles();
    switch (row.failure) {
    case Failure::InvalidAuth:
    case Failure::AuthExpired:
        EXPECT_TRUE(engine->needAuthenticate.load()) << "a new sign-in is asked for";
        EXPECT_FALSE(unreachable);
        break;
    case Failure::ServiceDown:
        EXPECT_TRUE(unreachable);
        EXPECT_FALSE(engine->needAuthenticate.load());
        service.reconnect();
        break;
    case Failure::Http500:
        EXPECT_FALSE(unreachable) << "the service answered";
        EXPECT_FALSE(engine->needAuthenticate.load());
        EXPECT_TRUE(engine->isAnswerError.load());
        EXPECT_TRUE(titles.contains(LocalizedString(QStringLiteral("104_40")))) << titles.join(" | ").toStdString();
        break;
    }
    // The fault gone, the next run goes through.
    advance(60);
    SYNC_OK(A);
}

INSTANTIATE_TEST_SUITE_P(Table, RunFailureKindTest, ::testing::ValuesIn(rows()), rowName);
