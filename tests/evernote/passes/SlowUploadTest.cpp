// An update of a note that is slow to go up never replaces a later edit made
// elsewhere without a word, and never names the note for writes that were
// not its own. Another device writes this note, another note once or twice,
// a tag it then expunges, a saved search or a linked notebook: before this
// device's update is sent, while it is on its way, or after it landed.
//
// This note's edit before the update meets the later-wins rule (the later
// one is kept on both sides); one made while the update is on its way is
// replaced by it, and the run names the note; one made after it landed
// comes down. Every other write leaves the run done, the note unnamed and
// this device's edit on the service. Device A is this device; the other
// device writes to the fake account directly, a minute after A's edit. A's
// calls are held at the service while the other device writes.
#include "TwoStores.h"

#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "sync/SyncErrorList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <tuple>

namespace {

enum class Writes { ThisNote, OtherNoteOnce, OtherNoteTwice, TagMadeAndExpunged, SavedSearch, LinkedNotebook };
enum class When { BeforeSent, WhileInFlight, AfterLanded };

struct WritesRow {
    const char* name;
    Writes writes;
};
struct WhenRow {
    const char* name;
    When when;
};

constexpr WritesRow kWrites[] = {
    {"ThisNote", Writes::ThisNote},
    {"AnotherNoteOnce", Writes::OtherNoteOnce},
    {"AnotherNoteTwice", Writes::OtherNoteTwice},
    {"ATagMadeAndExpunged", Writes::TagMadeAndExpunged},
    {"ASavedSearch", Writes::SavedSearch},
    {"ALinkedNotebook", Writes::LinkedNotebook},
};
constexpr WhenRow kWhens[] = {
    {"BeforeItIsSent", When::BeforeSent},
    {"WhileItIsInFlight", When::WhileInFlight},
    {"AfterItLanded", When::AfterLanded},
};

using Row = std::tuple<WritesRow, WhenRow>;

const std::string kTheirs = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note><div>theirs, a minute later</div>"
                            "</en-note>";

class SlowUploadTest : public TwoStores, public ::testing::WithParamInterface<Row> {
public:
    void SetUp() override
    {
        TwoStores::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        use(A);
        const int work = makeFolder("Work");
        ASSERT_GT(work, 0);
        ASSERT_GT(makeNote(work, "Plan", "first words"), 0);
        ASSERT_GT(makeNote(work, "Other", "other words"), 0);
        SYNC_OK(A);
        advance(60);
        const std::optional<edam::Note> there = serviceNote("Plan");
        ASSERT_TRUE(there);
        guid = there->guid;
        const std::optional<edam::Note> other = serviceNote("Other");
        ASSERT_TRUE(other);
        otherGuid = other->guid;
        edit(note("Plan"), "mine, from this device");
        mineAt = Clock::now();
    }
    void TearDown() override
    {
        service.setBeforeCall({});
        TwoStores::TearDown();
    }

    // A note's edit by the other device, made a minute after this device's.
    void editThere(const std::string& noteGuid, const std::string& content)
    {
        edam::Note n = service.account().note(noteGuid, true, false, false, false);
        n.__set_content(content);
        n.resources.clear();
        n.__isset.resources = false;
        n.__set_updated(int64_t(mineAt + 60) * 1000);
        service.account().updateNote(n);
    }
    // The other device's writes of the row.
    void theyWrite()
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        FakeNoteAccount& account = service.account();
        switch (std::get<0>(GetParam()).writes) {
        case Writes::ThisNote:
            editThere(guid, kTheirs);
            break;
        case Writes::OtherNoteOnce:
            editThere(otherGuid, kTheirs);
            break;
        case Writes::OtherNoteTwice:
            editThere(otherGuid, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><en-note><div>theirs, first</div></en-note>");
            editThere(otherGuid, kTheirs);
            break;
        case Writes::TagMadeAndExpunged: {
            edam::Tag tag;
            tag.__set_name("Errands");
            account.expungeTag(account.createTag(tag).guid);
            break;
        }
        case Writes::SavedSearch: {
            edam::SavedSearch search;
            search.__set_name("Errands this week");
            search.__set_query("tag:Errands");
            account.createSearch(search);
            break;
        }
        case Writes::LinkedNotebook: {
            edam::LinkedNotebook linked;
            linked.__set_shareName("Family plans");
            linked.__set_username("someone-else");
            linked.__set_shardId("s2");
            linked.__set_shareKey("0000-key");
            account.createLinkedNotebook(linked);
            break;
        }
        }
    }
    // The other device writes while A's first call of method is held at the
    // service.
    void theyWriteDuring(const std::string& method)
    {
        service.setBeforeCall([this, method](const std::string& called) {
            if (called == method && !written.exchange(true))
                theyWrite();
        });
    }

    QString serviceText(const std::string& title)
    {
        const std::optional<edam::Note> n = serviceNote(title);
        return n ? bodyOf(*n) : QString();
    }
    // The note's entries in the run's error lists, and every entry.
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
    QString allEntries()
    {
        QStringList out;
        for (const auto& list : engine->syncErrors)
            for (const auto* l : {&list->noteList, &list->notebookList, &list->generalList})
                for (const SyncError& e : l->value_or(QList<SyncError>()))
                    out << e.itemTitle + " / " + e.extraInfo + " / " + e.errorDetail;
        return out.join(" | ");
    }

    std::string guid;
    std::string otherGuid;
    double mineAt = 0;
    std::atomic<bool> written{false};
};

TEST_P(SlowUploadTest, TheLaterEditWinsOrOnlyTheReplacedVersionIsTold)
{
    const Writes writes = std::get<0>(GetParam()).writes;
    const When when = std::get<1>(GetParam()).when;
    const bool thisNote = writes == Writes::ThisNote;
    // Their later edit of this note wins on both sides; an edit of another
    // note leaves this device's version on the service.
    const auto theirsHereAndOnTheServiceIfThisNote = [&] {
        if (thisNote) {
            EXPECT_TRUE(text(note("Plan")).contains("theirs")) << text(note("Plan")).toStdString();
            EXPECT_TRUE(serviceText("Plan").contains("theirs")) << serviceText("Plan").toStdString();
        } else {
            EXPECT_TRUE(serviceText("Plan").contains("mine")) << serviceText("Plan").toStdString();
        }
    };

    switch (when) {
    case When::BeforeSent:
        // They write after this run read the service's changes, right
        // before this device's update goes.
        theyWriteDuring("getNote");
        ASSERT_NO_FATAL_FAILURE(sync(A));
        ASSERT_TRUE(written.load());
        EXPECT_EQ(lastResult, 1) << allEntries().toStdString();
        EXPECT_EQ(entriesNamingTheNote(), 0) << allEntries().toStdString();
        theirsHereAndOnTheServiceIfThisNote();
        break;
    case When::WhileInFlight:
        // This device's update is on its way; the service has it only after
        // their writes.
        theyWriteDuring("updateNote");
        ASSERT_NO_FATAL_FAILURE(sync(A));
        ASSERT_TRUE(written.load());
        EXPECT_TRUE(serviceText("Plan").contains("mine")) << serviceText("Plan").toStdString();
        if (thisNote) {
            EXPECT_EQ(lastResult, 2) << "the run tells of the replaced version";
            EXPECT_EQ(entriesNamingTheNote(), 1) << allEntries().toStdString();
        } else {
            EXPECT_EQ(lastResult, 1) << "nothing of this note's was replaced: " << allEntries().toStdString();
            EXPECT_EQ(entriesNamingTheNote(), 0) << allEntries().toStdString();
        }
        break;
    case When::AfterLanded:
        SYNC_OK(A);
        EXPECT_TRUE(serviceText("Plan").contains("mine")) << serviceText("Plan").toStdString();
        theyWrite();
        advance(60);
        SYNC_OK(A);
        EXPECT_EQ(entriesNamingTheNote(), 0) << allEntries().toStdString();
        theirsHereAndOnTheServiceIfThisNote();
        break;
    }

    // Nothing is left to go either way: another run changes nothing, and
    // the other note here is as they left it.
    service.setBeforeCall({});
    const QString here = text(note("Plan"));
    const QString there = serviceText("Plan");
    advance(60);
    SYNC_OK(A);
    EXPECT_EQ(text(note("Plan")), here);
    EXPECT_EQ(serviceText("Plan"), there);
    if (writes == Writes::OtherNoteOnce || writes == Writes::OtherNoteTwice) {
        EXPECT_TRUE(text(note("Other")).contains("theirs, a minute later")) << text(note("Other")).toStdString();
        EXPECT_TRUE(serviceText("Other").contains("theirs, a minute later")) << serviceText("Other").toStdString();
    } else {
        EXPECT_TRUE(text(note("Other")).contains("other words")) << text(note("Other")).toStdString();
        EXPECT_FALSE(text(note("Other")).contains("theirs")) << text(note("Other")).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(UploadHeld, SlowUploadTest, ::testing::Combine(::testing::ValuesIn(kWrites), ::testing::ValuesIn(kWhens)),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
