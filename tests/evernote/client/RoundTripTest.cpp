// Every operation the sync uses, sent through the client to the fake service:
// what the client reads equals what the service holds.

#include "ClientFixture.h"

#include <thrift/TToString.h>

#include <QCryptographicHash>

#include <functional>

namespace {

// Holds the guids the service gave out while seeding, so that the rows can address existing
// objects.
struct Seed {
    std::string notebookA, notebookB, tag, note, resourceHash;
};

struct Row {
    // Serves twice: as the test's name and as the key for counting calls, so it must be spelled
    // exactly like the service's method.
    const char* operation;
    // Gets the client and, beside it, the account the fake service answers from, so a row can
    // compare both sides directly.
    std::function<void(NoteServiceClient&, FakeNoteAccount&, const Seed&)> check;
};

// Both arguments must have the same type for T to be deduced. The ASSERT leaves only this helper,
// not the row that called it, so a row goes on to its own checks after a failed call.
template <typename T>
void expectSame(const ServiceResult<T>& got, const T& held)
{
    ASSERT_TRUE(got.ok()) << got.error.describe().toStdString();
    EXPECT_TRUE(got.value == held) << "client: " << apache::thrift::to_string(got.value)
                                   << "\nservice: " << apache::thrift::to_string(held);
}

// Each row finishes its client call first and only then locks the account to compare. The service
// works on the same account to answer, so a lock held across the call could block it.
const Row kRows[] = {
    {"getSyncState", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed&) {
         {
             // In a block of its own, so that the lock is free again before the client calls.
             std::lock_guard lock(a.mutex());
             a.setFullSyncBefore(1700000000000);
         }
         auto got = c.getSyncState();
         std::lock_guard lock(a.mutex());
         edam::SyncState held = a.syncState();
         // The two states are built at different moments, so their clock values may differ. Taking
         // over the client's value leaves the other fields to be compared.
         held.currentTime = got.value.currentTime;
         expectSame(got, held);
     }},
    {"getFilteredSyncChunk", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed&) {
         auto got = c.getFilteredSyncChunk(0, 256, syncChunkFilter(false));
         std::lock_guard lock(a.mutex());
         edam::SyncChunk held = a.syncChunk(0, 256, syncChunkFilter(false));
         held.currentTime = got.value.currentTime;
         expectSame(got, held);
         // The counts follow from the seed: two notebooks, one tag and one note with one resource.
         // A change to seed() must be carried over here.
         EXPECT_EQ(got.value.notebooks.size(), 2u);
         EXPECT_EQ(got.value.tags.size(), 1u);
         ASSERT_EQ(got.value.notes.size(), 1u);
         // The __isset flag tells a field that was not sent from one that was sent empty, which a
         // comparison of the text could not.
         EXPECT_FALSE(got.value.notes[0].__isset.content);
         ASSERT_EQ(got.value.notes[0].resources.size(), 1u);   // listed without their bytes
         EXPECT_FALSE(got.value.notes[0].resources[0].data.__isset.body);
         EXPECT_EQ(got.value.resources.size(), 1u);   // an incremental run also gets them on their own
     }},
    {"listNotebooks", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed&) {
         auto got = c.listNotebooks();
         std::lock_guard lock(a.mutex());
         expectSame(got, a.listNotebooks());
     }},
    {"getNotebook", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         auto got = c.getNotebook(s.notebookB);
         std::lock_guard lock(a.mutex());
         expectSame(got, a.notebook(s.notebookB));
     }},
    {"getTag", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         auto got = c.getTag(s.tag);
         std::lock_guard lock(a.mutex());
         expectSame(got, a.tag(s.tag));
     }},
    {"getNote", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         // The first two flags ask for the content and the bytes of the resources, and the second
         // is why the body can be checked below.
         auto got = c.getNote(s.note, true, true, false, false);
         std::lock_guard lock(a.mutex());
         expectSame(got, a.note(s.note, true, true, false, false));
         ASSERT_EQ(got.value.resources.size(), 1u);
         EXPECT_EQ(got.value.resources[0].data.body, "jpeg bytes");
     }},
    {"getNoteContent", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         auto got = c.getNoteContent(s.note);
         std::lock_guard lock(a.mutex());
         expectSame(got, a.noteContent(s.note));
     }},
    {"getResourceByHash", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         // Looks the resource up by its note and the raw hash instead of a guid of its own.
         auto got = c.getResourceByHash(s.note, s.resourceHash, true, false, false);
         std::lock_guard lock(a.mutex());
         expectSame(got, a.resourceByHash(s.note, s.resourceHash, true, false, false));
     }},
    {"findNotesMetadata", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         edam::NoteFilter f;
         f.__set_notebookGuid(s.notebookA);
         f.__set_order(edam::NoteSortOrder::UPDATED);
         f.__set_inactive(false);
         // The answer carries only what is asked for here, so the tag guids checked at the end
         // depend on their flag being set.
         edam::NotesMetadataResultSpec wanted;
         wanted.__set_includeTitle(true);
         wanted.__set_includeCreated(true);
         wanted.__set_includeUpdated(true);
         wanted.__set_includeUpdateSequenceNum(true);
         wanted.__set_includeNotebookGuid(true);
         wanted.__set_includeTagGuids(true);
         auto got = c.findNotesMetadata(f, 0, 256, wanted);
         std::lock_guard lock(a.mutex());
         expectSame(got, a.findNotesMetadata(f, 0, 256, wanted));
         ASSERT_EQ(got.value.notes.size(), 1u);
         // The filter names notebookA, where the seed put its only note, and that note carries the
         // one seeded tag.
         EXPECT_EQ(got.value.notes[0].tagGuids, std::vector<std::string>{s.tag});
     }},
    {"createTag", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed&) {
         edam::Tag t;
         t.__set_name("errands");
         auto got = c.createTag(t);
         std::lock_guard lock(a.mutex());
         // The guid is assigned by the service, so the stored tag is looked up under the one that
         // came back.
         expectSame(got, a.tag(got.value.guid));
     }},
    {"updateTag", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         edam::Tag t;
         t.__set_guid(s.tag);
         t.__set_name("renamed");
         auto got = c.updateTag(t);
         std::lock_guard lock(a.mutex());
         // The call returns an update count, not the tag. Nothing else writes in between, so it
         // must equal the account's current one; the new name is checked separately.
         expectSame(got, a.updateCount());
         EXPECT_EQ(a.tag(s.tag).name, "renamed");
     }},
    {"expungeTag", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         // Reserved for the service's own applications.
         auto got = c.expungeTag(s.tag);
         ASSERT_EQ(got.error.kind, ServiceError::Kind::User);
         EXPECT_EQ(got.error.errorCode, ServiceErrorCode::PermissionDenied);
         EXPECT_EQ(got.error.parameter, "Tag");
         std::lock_guard lock(a.mutex());
         // The refusal must also have had no effect: the tag is still held.
         EXPECT_EQ(a.tags().count(s.tag), 1u);
     }},
    {"createNotebook", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed&) {
         auto got = c.createNotebook(notebookNamed("[Quilo] Travel"));
         std::lock_guard lock(a.mutex());
         expectSame(got, a.notebook(got.value.guid));
     }},
    {"updateNotebook", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         edam::Notebook n = notebookNamed("[Quilo] Work");
         // The guid selects the notebook to change; the name is the new value.
         n.__set_guid(s.notebookB);
         auto got = c.updateNotebook(n);
         std::lock_guard lock(a.mutex());
         expectSame(got, a.updateCount());
         EXPECT_EQ(a.notebook(s.notebookB).name, "[Quilo] Work");
     }},
    {"expungeNotebook", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         auto got = c.expungeNotebook(s.notebookB);
         ASSERT_EQ(got.error.kind, ServiceError::Kind::User);
         EXPECT_EQ(got.error.errorCode, ServiceErrorCode::PermissionDenied);
         EXPECT_EQ(got.error.parameter, "Notebook");
         std::lock_guard lock(a.mutex());
         // Asks the account itself, so the check does not rest on another client call.
         EXPECT_EQ(a.notebooks().count(s.notebookB), 1u);
     }},
    {"createNote", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         edam::Note n = noteIn(s.notebookB, "Groceries", "milk");
         n.resources.push_back(jpegResource("photo"));
         // Adding to the vector directly does not mark the field as set, as the generated setter
         // would. Without this line the resource would not be sent.
         n.__isset.resources = true;
         auto got = c.createNote(n);
         std::lock_guard lock(a.mutex());
         // The answer to a creation comes without content or resource bytes, hence the four false
         // flags. What was really stored is checked in the two lines below.
         expectSame(got, a.note(got.value.guid, false, false, false, false));
         EXPECT_EQ(a.noteContent(got.value.guid), n.content);
         EXPECT_EQ(a.note(got.value.guid, false, true, false, false).resources.at(0).data.body, "photo");
     }},
    {"updateNote", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         edam::Note n = noteIn(s.notebookA, "Renamed", "changed");
         n.__set_guid(s.note);
         auto got = c.updateNote(n);
         std::lock_guard lock(a.mutex());
         expectSame(got, a.note(s.note, false, false, false, false));
         // The answer does not carry the content, so the new text is read from the account.
         EXPECT_EQ(a.noteContent(s.note), n.content);
     }},
    {"deleteNote", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed& s) {
         auto got = c.deleteNote(s.note);
         std::lock_guard lock(a.mutex());
         expectSame(got, a.updateCount());
         // Deleting only makes the note inactive. It stays in the account, and at() would throw if
         // it were gone.
         EXPECT_FALSE(a.notes().at(s.note).active);
     }},
    {"getUser", [](NoteServiceClient& c, FakeNoteAccount& a, const Seed&) {
         auto got = c.getUser();
         std::lock_guard lock(a.mutex());
         expectSame(got, a.user());
         EXPECT_EQ(got.value.username, "quilo-user");
         EXPECT_TRUE(got.value.accounting.__isset.uploadLimitEnd);
         // The month's upload limit comes in the account limits.
         EXPECT_EQ(got.value.accountLimits.uploadLimit, 1ll << 30);
     }},
};

class RoundTrip : public ClientFixture, public ::testing::WithParamInterface<Row> {
protected:
    // Fills the account through ordinary client calls. The notebooks and the tag come first
    // because the note refers to their guids.
    Seed seed()
    {
        NoteServiceClient c = client();
        Seed s;
        s.notebookA = c.createNotebook(notebookNamed("[Quilo] .No Folder")).value.guid;
        s.notebookB = c.createNotebook(notebookNamed("[Quilo] Home")).value.guid;
        edam::Tag t;
        t.__set_name("shopping");
        s.tag = c.createTag(t).value.guid;
        edam::Note n = noteIn(s.notebookA, "List", "eggs");
        n.__set_tagGuids({s.tag});
        n.__set_resources({jpegResource("jpeg bytes")});
        auto created = c.createNote(n);
        // An ASSERT cannot be used in a function that returns a value. A failure here leaves the
        // note's guid empty, and the test body stops on that.
        EXPECT_TRUE(created.ok()) << created.error.describe().toStdString();
        s.note = created.value.guid;
        // The 16 raw bytes of the MD5 and not their hex form, taken over the same text that went
        // into the resource.
        s.resourceHash = QCryptographicHash::hash("jpeg bytes", QCryptographicHash::Md5).toStdString();
        return s;
    }
};

TEST_P(RoundTrip, ClientReadsWhatTheServiceHolds)
{
    const Seed s = seed();
    ASSERT_FALSE(s.note.empty());
    NoteServiceClient c = client();
    GetParam().check(c, service.account(), s);
    // The seed's own calls count too: two notebooks and the row's one make 3, one tag or note and
    // the row's one make 2. Other operations are not used by the seed, so they are called once.
    // Wrapping the literal in std::string compares the text rather than two pointers.
    EXPECT_EQ(service.callCount(GetParam().operation), GetParam().operation == std::string("createNotebook") ? 3
                                                           : GetParam().operation == std::string("createTag") ? 2
                                                           : GetParam().operation == std::string("createNote") ? 2
                                                                                                             : 1);
}

INSTANTIATE_TEST_SUITE_P(Operations, RoundTrip, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.operation); });

} // namespace
