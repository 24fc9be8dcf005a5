// The fake service keeps real state: what one call changes, the next call
// (and another client on the same account) sees.

#include "ClientFixture.h"

#include <set>

namespace {

// Runs the note client against a fake service inside the test and checks the account state behind
// it: update numbers, sync chunks, the trash, expunged items and note paging. Each test builds its
// state with client calls and reads it back with later ones, so the order of the calls fixes the
// numbers the expectations rely on. Expunging is done on the account object itself, with its mutex
// held in a short block that ends before the client calls again.
TEST_F(ClientFixture, ChunksPageByUpdateCountAndAFullRunsFilterLeavesOutExpungedItems)
{
    NoteServiceClient c = client();
    const std::string nb = c.createNotebook(notebookNamed("Home")).value.guid;      // usn 1
    std::vector<std::string> notes;
    for (int i = 0; i < 5; ++i)                                                       // usn 2..6
        notes.push_back(c.createNote(noteIn(nb, "n" + std::to_string(i), "x")).value.guid);
    // The deletion gives the note a new number: it leaves 2 and is found at 7, so a chunk no
    // longer has anything at 2.
    ASSERT_TRUE(c.deleteNote(notes[0]).ok());                                        // usn 7 (trash)
    edam::Tag t;
    t.__set_name("gone");
    const std::string tag = c.createTag(t).value.guid;                               // usn 8
    {
        // Removed for good by the service's own application (a third party may not).
        std::lock_guard lock(service.account().mutex());
        service.account().expungeTag(tag);                                           // usn 9
    }

    std::set<std::string> seen;
    std::vector<int> afters;
    int after = 0;
    // Each chunk's highest number becomes the lower bound of the next request. A chunk without
    // that number also ends the loop, as there would be nothing to go on from.
    for (;;) {
        afters.push_back(after);
        const auto chunk = c.getFilteredSyncChunk(after, 2, syncChunkFilter(false));
        ASSERT_TRUE(chunk.ok()) << chunk.error.describe().toStdString();
        EXPECT_EQ(chunk.value.updateCount, 9);
        for (const auto& n : chunk.value.notes)
            seen.insert(n.guid);
        if (!chunk.value.__isset.chunkHighUSN || chunk.value.chunkHighUSN >= chunk.value.updateCount)
            break;
        after = chunk.value.chunkHighUSN;
    }
    // With two items a chunk: after 0 come 1 and 3 (2 is vacant), after 3 come 4 and 5, after 5
    // come 6 and the trashed note at 7. After 7 only the expunged tag at 9 is left, which reaches
    // the update count and ends the run.
    EXPECT_EQ(afters, (std::vector<int>{0, 3, 5, 7}));
    // The trashed note counts too: a chunk carries it like the four live ones.
    EXPECT_EQ(seen.size(), 5u);

    // A full run starts from nothing, so it has no local items that an expunged list could remove.
    const auto full = c.getFilteredSyncChunk(0, 256, syncChunkFilter(true));
    EXPECT_FALSE(full.value.__isset.expungedTags);
    const auto incremental = c.getFilteredSyncChunk(7, 256, syncChunkFilter(false));
    ASSERT_TRUE(incremental.value.__isset.expungedTags);
    EXPECT_EQ(incremental.value.expungedTags, std::vector<std::string>{tag});
    EXPECT_EQ(incremental.value.chunkHighUSN, 9);
    // Above 6 and limited to one item, the chunk can hold only number 7, the deletion, so this
    // note must be the trashed one.
    const auto trashed = c.getFilteredSyncChunk(6, 1, syncChunkFilter(false));
    ASSERT_EQ(trashed.value.notes.size(), 1u);
    EXPECT_FALSE(trashed.value.notes[0].active);
}

TEST_F(ClientFixture, AnUpdateWithoutResourcesKeepsThemAndExpungingANotebookTakesItsNotes)
{
    NoteServiceClient c = client();
    const std::string nb = c.createNotebook(notebookNamed("Home")).value.guid;
    edam::Note n = noteIn(nb, "with photo", "x");
    n.__set_resources({jpegResource("photo bytes")});
    n.__set_tagNames({"Travel", "travel", "Food"});
    const auto created = c.createNote(n);
    ASSERT_TRUE(created.ok()) << created.error.describe().toStdString();
    EXPECT_EQ(created.value.tagGuids.size(), 2u);   // names are matched ignoring case
    EXPECT_EQ(c.listNotebooks().value.size(), 1u);

    // Only the guid and title are marked as set. The picture and content must survive because an
    // unset field means unchanged, not empty.
    edam::Note update;
    update.__set_guid(created.value.guid);
    update.__set_title("renamed");
    ASSERT_TRUE(c.updateNote(update).ok());
    const auto read = c.getNote(created.value.guid, true, true, false, false);
    ASSERT_EQ(read.value.resources.size(), 1u);
    EXPECT_EQ(read.value.resources[0].data.body, "photo bytes");
    EXPECT_EQ(read.value.content, n.content);
    EXPECT_EQ(read.value.title, "renamed");

    int usn = 0;
    {
        std::lock_guard lock(service.account().mutex());
        usn = service.account().expungeNotebook(nb);   // as the service's own application does
    }
    EXPECT_EQ(c.getNote(created.value.guid, false, false, false, false).error.kind, ServiceError::Kind::NotFound);
    // The lower bound usn - 2 leaves room for the last two changes, the note's removal and the
    // notebook's. A bound one higher could miss the first of them.
    const auto chunk = c.getFilteredSyncChunk(usn - 2, 256, syncChunkFilter(false));
    // The call named only the notebook, yet the note must be listed by its own guid, exactly once.
    EXPECT_EQ(chunk.value.expungedNotes, std::vector<std::string>{created.value.guid});
    EXPECT_EQ(chunk.value.expungedNotebooks, std::vector<std::string>{nb});
}

TEST_F(ClientFixture, TwoClientsOnOneAccountSeeEachOthersChanges)
{
    NoteServiceClient first = client();
    NoteServiceClient second = client(service.issueToken());
    const std::string nb = first.createNotebook(notebookNamed("Shared")).value.guid;
    // Taken after the notebook was made, so the notebook is not part of the difference measured
    // below.
    const int before = second.getSyncState().value.updateCount;
    const auto made = second.createNote(noteIn(nb, "from the second", "hello"));
    ASSERT_TRUE(made.ok());
    // Creating a note without tags or resources moves the count by exactly one, and the other
    // client sees it at once.
    EXPECT_EQ(first.getSyncState().value.updateCount, before + 1);
    const auto chunk = first.getFilteredSyncChunk(before, 256, syncChunkFilter(false));
    ASSERT_EQ(chunk.value.notes.size(), 1u);
    EXPECT_EQ(chunk.value.notes[0].title, "from the second");
    // The title passed here is empty, so the comparison also shows that the title is no part of
    // the content.
    EXPECT_EQ(first.getNoteContent(made.value.guid).value, noteIn(nb, "", "hello").content);
}

TEST_F(ClientFixture, NotePagesEndWithAnEmptyPage)
{
    NoteServiceClient c = client();
    const std::string nb = c.createNotebook(notebookNamed("Many")).value.guid;
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(c.createNote(noteIn(nb, "n" + std::to_string(i), "x")).ok());
    edam::NoteFilter f;
    f.__set_notebookGuid(nb);
    f.__set_order(edam::NoteSortOrder::UPDATED);
    f.__set_inactive(false);
    edam::NotesMetadataResultSpec wanted;
    wanted.__set_includeTitle(true);
    std::vector<int> offsets;
    int offset = 0;
    for (;;) {
        offsets.push_back(offset);
        const auto page = c.findNotesMetadata(f, offset, 3, wanted);
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(page.value.totalNotes, 7);
        if (page.value.notes.empty())
            break;
        // Steps by the number of notes received, not by the page size: the last full step goes
        // from 6 to 7, where adding 3 would give 9.
        offset += int(page.value.notes.size());
    }
    // Seven notes in pages of three come as 3, 3 and 1; the request at offset 7 gets the empty
    // page that ends the loop, while the total stays 7 throughout.
    EXPECT_EQ(offsets, (std::vector<int>{0, 3, 6, 7}));
}

// Only what the filter asks for comes: a filter without notes or expunged
// items leaves them out, and notes listed without their resources or
// attributes come without them.
TEST_F(ClientFixture, AChunkCarriesOnlyWhatItsFilterAsksFor)
{
    NoteServiceClient c = client();
    const std::string nb = c.createNotebook(notebookNamed("Home")).value.guid;
    edam::Note n = noteIn(nb, "with photo", "x");
    n.__set_resources({jpegResource("photo bytes")});
    edam::NoteAttributes attributes;
    attributes.__set_author("me");
    n.__set_attributes(attributes);
    ASSERT_TRUE(c.createNote(n).ok());
    edam::Tag t;
    t.__set_name("gone");
    const std::string tag = c.createTag(t).value.guid;
    {
        std::lock_guard lock(service.account().mutex());
        service.account().expungeTag(tag);
    }

    // Asking for expunged items applies only to the kinds asked for: with notebooks alone, the tag
    // expunged above must not appear.
    edam::SyncChunkFilter notebooksOnly;
    notebooksOnly.__set_includeNotebooks(true);
    notebooksOnly.__set_includeExpunged(true);
    const auto some = c.getFilteredSyncChunk(0, 256, notebooksOnly);
    ASSERT_TRUE(some.ok()) << some.error.describe().toStdString();
    EXPECT_EQ(some.value.notebooks.size(), 1u);
    EXPECT_FALSE(some.value.__isset.notes);
    EXPECT_FALSE(some.value.__isset.expungedTags);   // tags were not asked for

    // Resources and attributes need their own flags; without them the fields are left unset rather
    // than sent empty.
    edam::SyncChunkFilter bareNotes;
    bareNotes.__set_includeNotes(true);
    const auto bare = c.getFilteredSyncChunk(0, 256, bareNotes);
    ASSERT_EQ(bare.value.notes.size(), 1u);
    EXPECT_FALSE(bare.value.notes[0].__isset.resources);
    EXPECT_FALSE(bare.value.notes[0].__isset.attributes);

    const auto everything = c.getFilteredSyncChunk(0, 256, syncChunkFilter(false));
    ASSERT_EQ(everything.value.notes.size(), 1u);
    EXPECT_EQ(everything.value.notes[0].resources.size(), 1u);
    EXPECT_EQ(everything.value.notes[0].attributes.author, "me");
    EXPECT_EQ(everything.value.expungedTags, std::vector<std::string>{tag});

    // The account records the filter of each chunk request. Three were made in this test, so index
    // 2 is the last one, and it must arrive as the client built it.
    std::lock_guard lock(service.account().mutex());
    ASSERT_EQ(service.account().chunkFiltersAsked().size(), 3u);
    EXPECT_TRUE(service.account().chunkFiltersAsked()[2] == syncChunkFilter(false));
}

} // namespace
