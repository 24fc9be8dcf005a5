// A service note is linked only to the note it was made from: the same idx
// and the same creation time as its upload mark names. The idx of the newest
// note comes back once that note is deleted, and both devices here share one
// installation mark (one process, one user-defaults file), as a data folder
// copied to a second computer does. Each story ends with both devices run
// until nothing moves: both hold the same notes, and the service holds each
// once, in its notebook or in its trash, nothing overwritten.
#include "TwoStores.h"

#include "platform/core/Clock.h"
#include "store/DBAccess.h"
#include "store/DBStatement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum class Story {
    LostCreateThenTitleEdited,   // the create's answer lost, the title edited before the next run
    NumberReusedAfterDelete,     // the create's answer lost, the note deleted, a new note takes its idx
    CopiedDataFolder,            // each device makes a note with the same idx, a minute apart
    RestoredFromTrash,           // a note sent, deleted, its idx taken, then restored from the service's trash
    LostCreateThenDeleted,       // the create's answer lost, the note deleted before the next run
    LostCreateDeletedThenEditedThere,   // as above, then the service's copy edited on B
    LostCreateEditedThereThenDeleted,   // the service's copy edited on B, then the note deleted here
};

struct MarkCase {
    const char* name;
    Story story;
    std::vector<const char*> notes;     // on both devices at the end, and in the notebook once each
    std::vector<const char*> trashed;   // in the service's trash once each, on no device
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class UploadMarkTest : public TwoStores, public ::testing::WithParamInterface<MarkCase> {
protected:
    void SetUp() override
    {
        TwoStores::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        makeFolder("Work");
        SYNC_OK(A);
        advance(60);
        SYNC_OK(B);
        advance(60);
        use(A);
    }
    // A run on A whose create call the service carries out, its answer lost;
    // then the connection is back.
    void lostCreate(const std::string& title)
    {
        FakeNoteService::FaultPlan cut;
        cut.fault = FakeNoteService::Fault::DropAfterCall;
        cut.staysDown = true;
        service.injectFault("createNote", 1, cut);
        ASSERT_NO_FATAL_FAILURE(sync(A));
        ASSERT_EQ(lastResult, 2) << "the run lost its connection";
        service.reconnect();
        advance(60);
        use(A);
        ASSERT_EQ(onService(title), std::make_pair(1, 0)) << "the service stored the note";
    }
    int make(const char* title)
    {
        const int idx = makeNote(folder(QStringLiteral("Work")), QString::fromUtf8(title),
                                 QString::fromUtf8(title) + QStringLiteral(" text"));
        advance(60);
        return idx;
    }
    void deleteHere(const char* title)
    {
        std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(note(QString::fromUtf8(title)));
        ASSERT_TRUE(n) << title;
        ASSERT_TRUE(gDBAccess->deleteNoteByData(&*n));
        advance(60);
    }
    // B brings the service's copy down and edits it there; A stays open.
    void editOnB(const char* title)
    {
        SYNC_OK(B);
        advance(60);
        ASSERT_NO_FATAL_FAILURE(edit(note(QString::fromUtf8(title)), QStringLiteral("edited on B")));
        advance(60);
        SYNC_OK(B);
        advance(60);
        use(A);
    }
    void retitle(const char* title, const char* to)
    {
        std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(note(QString::fromUtf8(title)));
        ASSERT_TRUE(n) << title;
        n->setTitle(QString::fromUtf8(to));
        n->setRegdate(Clock::now());
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*n, false));
        advance(60);
    }
    // As the service's own page does it.
    void restoreOnService(const std::string& title)
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        for (const auto& [guid, n] : service.account().notes()) {
            if (n.title != title)
                continue;
            edam::Note restored = service.account().note(guid, true, false, false, false);
            restored.__set_active(true);
            restored.__isset.updated = false;
            restored.__isset.deleted = false;   // an active note carries no deletion time
            service.account().updateNote(restored);
            return;
        }
        ADD_FAILURE() << "no " << title << " on the service";
    }
    // The open store's note titles, sorted.
    std::vector<std::string> titlesHere()
    {
        std::vector<std::string> titles;
        DBStatement st(gDBAccess->handle(), QStringLiteral("SELECT title FROM note ORDER BY title"));
        while (st.next())
            titles.push_back(st.columnText(0).toStdString());
        return titles;
    }
    // The service's notes of that title: in notebooks, in the trash.
    std::pair<int, int> onService(const std::string& title)
    {
        std::lock_guard<std::mutex> lock(service.account().mutex());
        std::pair<int, int> counts{0, 0};
        for (const auto& [guid, n] : service.account().notes())
            if (n.title == title)
                ++(n.active ? counts.first : counts.second);
        return counts;
    }
    void expectTheEnd(const MarkCase& c)
    {
        std::vector<std::string> want(c.notes.begin(), c.notes.end());
        for (Device d : {A, B}) {
            use(d);
            EXPECT_EQ(titlesHere(), want) << (d == A ? "on A" : "on B");
        }
        for (const char* t : c.notes)
            EXPECT_EQ(onService(t), std::make_pair(1, 0)) << t << " in its notebook once";
        for (const char* t : c.trashed)
            EXPECT_EQ(onService(t), std::make_pair(0, 1)) << t << " in the trash once";
    }
};

TEST_P(UploadMarkTest, AServiceNoteIsLinkedOnlyToTheNoteItWasMadeFrom)
{
    const MarkCase c = GetParam();
    switch (c.story) {
    case Story::LostCreateThenTitleEdited:
        make("Alpha");
        ASSERT_NO_FATAL_FAILURE(lostCreate("Alpha"));
        ASSERT_NO_FATAL_FAILURE(retitle("Alpha", "Alpha edited"));
        break;
    case Story::NumberReusedAfterDelete: {
        const int old = make("Old");
        ASSERT_NO_FATAL_FAILURE(lostCreate("Old"));
        ASSERT_NO_FATAL_FAILURE(deleteHere("Old"));
        ASSERT_EQ(make("New"), old) << "the new note takes the deleted note's idx";
        break;
    }
    case Story::CopiedDataFolder: {
        const int mine = make("Mine");
        use(B);
        ASSERT_EQ(make("Theirs"), mine) << "the same idx on both devices";
        SYNC_OK(A);
        advance(60);
        SYNC_OK(B);
        advance(60);
        use(A);
        break;
    }
    case Story::RestoredFromTrash: {
        const int old = make("Old");
        SYNC_OK(A);
        advance(60);
        ASSERT_NO_FATAL_FAILURE(deleteHere("Old"));
        SYNC_OK(A);
        advance(60);
        ASSERT_EQ(onService("Old"), std::make_pair(0, 1));
        ASSERT_EQ(make("New"), old) << "the new note takes the deleted note's idx";
        restoreOnService("Old");
        advance(60);
        break;
    }
    case Story::LostCreateThenDeleted:
        make("Old");
        ASSERT_NO_FATAL_FAILURE(lostCreate("Old"));
        ASSERT_NO_FATAL_FAILURE(deleteHere("Old"));
        break;
    case Story::LostCreateDeletedThenEditedThere:
        make("Old");
        ASSERT_NO_FATAL_FAILURE(lostCreate("Old"));
        ASSERT_NO_FATAL_FAILURE(deleteHere("Old"));
        ASSERT_NO_FATAL_FAILURE(editOnB("Old"));
        break;
    case Story::LostCreateEditedThereThenDeleted:
        make("Old");
        ASSERT_NO_FATAL_FAILURE(lostCreate("Old"));
        ASSERT_NO_FATAL_FAILURE(editOnB("Old"));
        ASSERT_NO_FATAL_FAILURE(deleteHere("Old"));
        break;
    }
    // Until nothing moves: each run twice, the last ones changing nothing.
    for (int round = 0; round < 2; ++round) {
        SYNC_OK(A);
        advance(60);
        SYNC_OK(B);
        advance(60);
    }
    expectTheEnd(c);
}

INSTANTIATE_TEST_SUITE_P(
    Stories, UploadMarkTest,
    ::testing::Values(MarkCase{"lostCreateThenTitleEdited", Story::LostCreateThenTitleEdited, {"Alpha edited"}, {}},
                      MarkCase{"numberReusedAfterDelete", Story::NumberReusedAfterDelete, {"New"}, {"Old"}},
                      MarkCase{"copiedDataFolder", Story::CopiedDataFolder, {"Mine", "Theirs"}, {}},
                      MarkCase{"restoredFromTrash", Story::RestoredFromTrash, {"New", "Old"}, {}},
                      MarkCase{"lostCreateThenDeleted", Story::LostCreateThenDeleted, {}, {"Old"}},
                      // The later of the delete here and the edit there holds.
                      MarkCase{"lostCreateDeletedThenEditedThere", Story::LostCreateDeletedThenEditedThere, {"Old"}, {}},
                      MarkCase{"lostCreateEditedThereThenDeleted", Story::LostCreateEditedThereThenDeleted, {}, {"Old"}}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

} // namespace
