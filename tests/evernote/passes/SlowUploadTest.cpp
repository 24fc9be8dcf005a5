// An update of a note that is slow to go up never replaces a later edit made
// elsewhere without a word: an edit there before the update is sent meets
// the later-wins rule (the later one is kept on both sides); one made while
// the update is on its way is replaced by it, and the run names the note;
// one made after it landed comes down. Device A is this device; the other
// device writes to the fake account directly, a minute after A's edit. A's
// calls are held at the service while the other device writes.
#include "TwoStores.h"

#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "sync/SyncErrorList.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

enum class Other { BeforeSent, WhileInFlight, AfterLanded };

struct Case {
    const char* name;
    Other other;
};

class SlowUploadTest : public TwoStores, public ::testing::WithParamInterface<Case> {
public:
    void SetUp() override
    {
        TwoStores::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        use(A);
        const int work = makeFolder("Work");
        ASSERT_GT(work, 0);
        ASSERT_GT(makeNote(work, "Plan", "first words"), 0);
        SYNC_OK(A);
        advance(60);
        const std::optional<edam::Note> there = serviceNote("Plan");
        ASSERT_TRUE(there);
        guid = there->guid;
        edit(note("Plan"), "mine, from this device");
        mineAt = Clock::now();
    }
    void TearDown() override
    {
        service.setBeforeCall({});
        TwoStores::TearDown();
    }

    // The other device saves its edit, made a minute after this device's.
    void theirEdit()
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        edam::Note n = service.account().note(guid, true, false, false, false);
        n.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note><div>theirs, a minute later</div>"
                        "</en-note>");
        n.resources.clear();
        n.__isset.resources = false;
        n.__set_updated(int64_t(mineAt + 60) * 1000);
        service.account().updateNote(n);
    }
    // The other device writes while A's first call of method is held at the
    // service (the account holds this one note).
    void theyWriteDuring(const std::string& method)
    {
        service.setBeforeCall([this, method](const std::string& called) {
            if (called == method && !written.exchange(true))
                theirEdit();
        });
    }

    QString serviceText()
    {
        const std::optional<edam::Note> n = serviceNote("Plan");
        return n ? bodyOf(*n) : QString();
    }
    // The note's entries in the run's error lists.
    int entriesNamingTheNote()
    {
        int entries = 0;
        for (const auto& list : engine->syncErrors) {
            const auto* errors = dynamic_cast<const EvernoteErrorList*>(list.get());
            if (!errors)
                continue;
            for (const SyncError& e : errors->noteList.value_or(QList<SyncError>()))
                entries += e.extraInfo == QLatin1String("Plan");
        }
        return entries;
    }

    std::string guid;
    double mineAt = 0;
    std::atomic<bool> written{false};
};

TEST_P(SlowUploadTest, TheLaterEditWinsOrTheOverwriteIsTold)
{
    switch (GetParam().other) {
    case Other::BeforeSent:
        // Their edit lands after this run read the service's changes, right
        // before this device's update goes.
        theyWriteDuring("getNote");
        ASSERT_NO_FATAL_FAILURE(sync(A));
        ASSERT_TRUE(written.load());
        EXPECT_EQ(lastResult, 1);
        EXPECT_EQ(entriesNamingTheNote(), 0);
        EXPECT_TRUE(text(note("Plan")).contains("theirs")) << text(note("Plan")).toStdString();
        EXPECT_TRUE(serviceText().contains("theirs")) << serviceText().toStdString();
        break;
    case Other::WhileInFlight:
        // This device's update is on its way; the service has it only after
        // their edit.
        theyWriteDuring("updateNote");
        ASSERT_NO_FATAL_FAILURE(sync(A));
        ASSERT_TRUE(written.load());
        EXPECT_TRUE(serviceText().contains("mine")) << serviceText().toStdString();
        EXPECT_EQ(lastResult, 2) << "the run tells of the replaced version";
        EXPECT_EQ(entriesNamingTheNote(), 1);
        break;
    case Other::AfterLanded:
        SYNC_OK(A);
        EXPECT_TRUE(serviceText().contains("mine")) << serviceText().toStdString();
        theirEdit();
        advance(60);
        SYNC_OK(A);
        EXPECT_EQ(entriesNamingTheNote(), 0);
        EXPECT_TRUE(text(note("Plan")).contains("theirs")) << text(note("Plan")).toStdString();
        EXPECT_TRUE(serviceText().contains("theirs")) << serviceText().toStdString();
        break;
    }

    // Nothing is left to go either way: another run changes nothing.
    service.setBeforeCall({});
    const QString here = text(note("Plan"));
    const QString there = serviceText();
    advance(60);
    SYNC_OK(A);
    EXPECT_EQ(text(note("Plan")), here);
    EXPECT_EQ(serviceText(), there);
}

const Case kCases[] = {
    {"TheyWriteBeforeItIsSent", Other::BeforeSent},
    {"TheyWriteWhileItIsInFlight", Other::WhileInFlight},
    {"TheyWriteAfterItLanded", Other::AfterLanded},
};

INSTANTIATE_TEST_SUITE_P(UploadHeld, SlowUploadTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
