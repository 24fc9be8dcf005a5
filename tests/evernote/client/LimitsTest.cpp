// The published limits: the fake service refuses what breaks them with the
// service's own answer, and what this program sends is cut and cleaned to
// fit them first.

#include "ClientFixture.h"
#include "FakeNoteLimits.h"

#include "evernote/client/ServiceLimits.h"

#include "edam/Errors_types.h"
#include "edam/Limits_constants.h"

#include <functional>

namespace {

// Tests take the limits from the generated constants, so most boundary values below follow them
// instead of being typed in again.
const edam::LimitsConstants& published() { return edam::g_Limits_constants; }

// Counts pieces, not bytes: 256 times "é" is 256 characters but 512 bytes in UTF-8. Zero times
// gives an empty string.
std::string repeated(const char* piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// The calls return results of different types, so each row's function hands back only the error
// part, which lets one test body check them all. The notebook guid is passed in because it exists
// only once the test runs.
struct Refusal {
    const char* name;
    std::function<ServiceError(NoteServiceClient&, const std::string& notebook)> call;
    int code;
    const char* parameter;
};

// The generated setter also marks the field as set; a plain assignment to an optional Thrift field
// would leave it out of the message.
edam::Tag tagNamed(const std::string& name)
{
    edam::Tag t;
    t.__set_name(name);
    return t;
}

// Length cases go one past the limit, such as 256 characters for a title that may have 255. The
// accented letter makes sure that characters are counted, since its bytes would pass the limit at
// 128 already.
const Refusal kRefusals[] = {
    {"TitleOf256Characters",
     [](NoteServiceClient& c, const std::string& nb) { return c.createNote(noteIn(nb, repeated("é", 256), "x")).error; },
     2, "Note.title"},
    {"TitleStartingWithABlank",
     [](NoteServiceClient& c, const std::string& nb) { return c.createNote(noteIn(nb, " title", "x")).error; }, 2,
     "Note.title"},
    {"TitleWithALineBreak",
     [](NoteServiceClient& c, const std::string& nb) { return c.createNote(noteIn(nb, "one\ntwo", "x")).error; },
     2, "Note.title"},
    {"EmptyTitle", [](NoteServiceClient& c, const std::string& nb) { return c.createNote(noteIn(nb, "", "x")).error; },
     2, "Note.title"},
    {"UpdateWithALongTitle",
     [](NoteServiceClient& c, const std::string& nb) {
         // The note must exist before it can be updated, so it is created with a valid title and
         // only then given the long one. That creation is a write that succeeds, unlike the call
         // under test.
         edam::Note n = noteIn(nb, "short", "x");
         n.__set_guid(c.createNote(n).value.guid);
         n.__set_title(repeated("a", 256));
         return c.updateNote(n).error;
     },
     2, "Note.title"},
    {"ContentThatIsNoNoteDocument",
     [](NoteServiceClient& c, const std::string& nb) {
         // Starts from a valid note and swaps only the content, so nothing else can be the cause
         // of the refusal.
         edam::Note n = noteIn(nb, "t", "x");
         n.__set_content("<html><body>x</body></html>");
         return c.createNote(n).error;
     },
     11, "Note.content"},
    {"TagNameWithAComma",
     [](NoteServiceClient& c, const std::string&) { return c.createTag(tagNamed("work,home")).error; }, 2,
     "Tag.name"},
    {"TagNameOf101Characters",
     [](NoteServiceClient& c, const std::string&) { return c.createTag(tagNamed(repeated("t", 101))).error; }, 2,
     "Tag.name"},
    {"TagNameGivenWithANote",
     [](NoteServiceClient& c, const std::string& nb) {
         edam::Note n = noteIn(nb, "t", "x");
         // The first name is fine and the second has blanks around it, so the check has to reach
         // past the first entry. The error names the tag's field although the call creates a note.
         n.__set_tagNames({"ok", " padded "});
         return c.createNote(n).error;
     },
     2, "Tag.name"},
    {"NotebookNameOf101Characters",
     [](NoteServiceClient& c, const std::string&) {
         // The prefix "[Quilo] " has 8 characters, and 8 + 93 = 101, one over the limit of 100.
         return c.createNotebook(notebookNamed("[Quilo] " + repeated("n", 93))).error;
     },
     2, "Notebook.name"},
    {"NotebookRenamedToAnEmptyName",
     [](NoteServiceClient& c, const std::string& nb) {
         edam::Notebook n = notebookNamed("");
         n.__set_guid(nb);
         return c.updateNotebook(n).error;
     },
     2, "Notebook.name"},
    {"NoteLargerThanTheAccountTakes",
     [](NoteServiceClient& c, const std::string& nb) {
         edam::Note n = noteIn(nb, "big", "x");
         // The resource alone is as large as a whole note may be, so the few bytes of content tip
         // the sum over. The answer therefore names Note.size and not the resource.
         n.__set_resources({jpegResource(std::string(size_t(published().EDAM_NOTE_SIZE_MAX_FREE), 'j'))});
         return c.createNote(n).error;
     },
     6, "Note.size"},
};

class LimitRefusals : public ClientFixture, public ::testing::WithParamInterface<Refusal> {};

// Each row runs against a notebook made for it, and the update count is read before and after the
// call to show that a refused call stored nothing.
TEST_P(LimitRefusals, AreTheServicesUserExceptionNamingTheField)
{
    NoteServiceClient c = client();
    const std::string nb = c.createNotebook(notebookNamed("[Quilo] Home")).value.guid;
    // Read after the notebook is created, so that this write is not counted against the row.
    const int before = c.getSyncState().value.updateCount;
    const ServiceError e = GetParam().call(c, nb);
    // Stops here on another kind of error, as the code and parameter below have their meaning only
    // for a User error.
    ASSERT_EQ(e.kind, ServiceError::Kind::User) << e.describe().toStdString();
    EXPECT_EQ(e.errorCode, GetParam().code);
    EXPECT_EQ(e.parameter.toStdString(), GetParam().parameter);
    // Only the set-up write of the update case counts.
    EXPECT_LE(c.getSyncState().value.updateCount, before + 1);
}

INSTANTIATE_TEST_SUITE_P(Published, LimitRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// The counterpart of the refusals: one character less in each case is accepted. The notebook name
// is 8 + 92 = 100 characters, the title 255 and the tag 100.
TEST_F(ClientFixture, NamesAndTitlesAtTheLimitsAreTaken)
{
    NoteServiceClient c = client();
    const auto nb = c.createNotebook(notebookNamed("[Quilo] " + repeated("n", 92)));
    ASSERT_TRUE(nb.ok()) << nb.error.describe().toStdString();
    EXPECT_TRUE(c.createNote(noteIn(nb.value.guid, repeated("é", 255), "x")).ok());
    EXPECT_TRUE(c.createTag(tagNamed(repeated("t", 100))).ok());
}

// ---- What this program sends -------------------------------------------------------------

struct Fitting {
    const char* name;
    // A plain function pointer is enough because the fitting functions need no state; each takes
    // the raw text and returns the fitted one.
    QString (*fit)(const QString&);
    QString in;
    QString out;
    // This length and the pattern are not given to the fitting function; they are for the fake's
    // own check of its result.
    int maxLength;
    // Points into the generated constants, which outlive the rows, so nothing is copied or freed.
    const std::string* pattern;
};

// Every row is checked twice: against the exact text expected, and against the rule by which the
// fake service judges names. The second check would catch an expected text that is itself not
// acceptable.
TEST(ServiceLimits, NamesAndTitlesAreCutAndCleanedToWhatTheServiceTakes)
{
    const QString longTitle = QString(300, QLatin1Char('a'));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");   // thumbs up, skin tone: one character to the eye
    // Cutting and trimming interact. With 254 letters and "  tail", a cut at 255 leaves one blank
    // at the end, which must go too, giving 254. With 254 letters and the emoji, which takes four
    // UTF-16 units, only one unit is left, so the whole emoji is dropped rather than split.
    const Fitting rows[] = {
        {"long title", ServiceLimits::noteTitle, longTitle, QString(255, QLatin1Char('a')),
         published().EDAM_NOTE_TITLE_LEN_MAX, &published().EDAM_NOTE_TITLE_REGEX},
        {"title ending in blanks after the cut", ServiceLimits::noteTitle,
         QString(254, QLatin1Char('a')) + QStringLiteral("  tail"), QString(254, QLatin1Char('a')),
         published().EDAM_NOTE_TITLE_LEN_MAX, &published().EDAM_NOTE_TITLE_REGEX},
        {"composed character at the cut", ServiceLimits::noteTitle, QString(254, QLatin1Char('a')) + emoji,
         QString(254, QLatin1Char('a')), published().EDAM_NOTE_TITLE_LEN_MAX, &published().EDAM_NOTE_TITLE_REGEX},
        {"line separator inside", ServiceLimits::noteTitle, QStringLiteral("one") + QChar(0x2028) + QStringLiteral("two"),
         QStringLiteral("onetwo"), published().EDAM_NOTE_TITLE_LEN_MAX, &published().EDAM_NOTE_TITLE_REGEX},
        {"tag with commas", ServiceLimits::tagName, QStringLiteral(" work, home,"), QStringLiteral("work home"),
         published().EDAM_TAG_NAME_LEN_MAX, &published().EDAM_TAG_NAME_REGEX},
        {"long tag", ServiceLimits::tagName, QString(150, QLatin1Char('t')), QString(100, QLatin1Char('t')),
         published().EDAM_TAG_NAME_LEN_MAX, &published().EDAM_TAG_NAME_REGEX},
        {"long notebook name", ServiceLimits::notebookName,
         QStringLiteral("[Quilo] ") + QString(120, QLatin1Char('n')),
         QStringLiteral("[Quilo] ") + QString(92, QLatin1Char('n')), published().EDAM_NOTEBOOK_NAME_LEN_MAX,
         &published().EDAM_NOTEBOOK_NAME_REGEX},
        {"short name unchanged", ServiceLimits::notebookName, QStringLiteral("[Quilo] Home"),
         QStringLiteral("[Quilo] Home"), published().EDAM_NOTEBOOK_NAME_LEN_MAX,
         &published().EDAM_NOTEBOOK_NAME_REGEX},
    };
    for (const Fitting& row : rows) {
        SCOPED_TRACE(row.name);
        const QString got = row.fit(row.in);
        EXPECT_EQ(got, row.out);
        // The 1 is the shortest length allowed, so a text cleaned down to nothing would not pass.
        EXPECT_TRUE(FakeNoteLimits::fits(got.toStdString(), 1, row.maxLength, *row.pattern));
    }
}

// A note too large is not sent: the refusal given beforehand is the one the
// service (the fake, held to the same published limits) gives.
TEST(ServiceLimits, ANoteTooLargeGetsTheServicesRefusalBeforeItIsSent)
{
    struct Row {
        const char* name;
        // Length of the whole document with its en-note tags, not just of the text between them.
        size_t contentChars;
        size_t resourceBytes;
        const char* parameter;   // nullptr: it fits
    };
    const size_t contentMax = size_t(published().EDAM_NOTE_CONTENT_LEN_MAX);
    const size_t sizeMax = size_t(published().EDAM_NOTE_SIZE_MAX_FREE);
    // The two combined rows sit around the note limit: 100 + (sizeMax - 50) is 50 over, while 100
    // + (sizeMax - 100) is exactly the limit and still fits.
    const Row rows[] = {
        {"content at its limit", contentMax, 0, nullptr},
        {"content one over", contentMax + 1, 0, "Note.content"},
        {"resource over its limit", 100, size_t(published().EDAM_RESOURCE_SIZE_MAX_FREE) + 1, "Resource.data.size"},
        {"content and resource together over", 100, sizeMax - 50, "Note.size"},
        {"content and resource at the limit", 100, sizeMax - 100, nullptr},
    };
    // Gives the fake the free limits, the same ones the client's side takes from
    // freeAccountLimits(), so both judge by equal numbers.
    edam::AccountLimits account;
    account.__set_noteSizeMax(published().EDAM_NOTE_SIZE_MAX_FREE);
    account.__set_resourceSizeMax(published().EDAM_RESOURCE_SIZE_MAX_FREE);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string open = "<en-note>", close = "</en-note>";
        edam::Note n;
        // The tags take 9 + 10 = 19 characters, so a row of 100 gets 81 letters. A row below 19
        // would make this unsigned subtraction wrap around.
        n.__set_content(open + std::string(row.contentChars - open.size() - close.size(), 'x') + close);
        if (row.resourceBytes)
            n.__set_resources({jpegResource(std::string(row.resourceBytes, 'j'))});
        const ServiceError ours = ServiceLimits::sizeRefusal(n, ServiceLimits::freeAccountLimits());
        std::string theirs;
        try {
            // Content is checked before size, and the first refusal ends the block. If neither
            // throws, the parameter stays empty, which is also what an error-free result on our
            // side gives.
            FakeNoteLimits::checkNoteContent(n.content);
            FakeNoteLimits::checkNoteSize(n, account);
        } catch (const edam::EDAMUserException& e) {
            theirs = e.parameter;
        }
        EXPECT_EQ(ours.parameter.toStdString(), theirs);
        if (row.parameter) {
            EXPECT_EQ(ours.kind, ServiceError::Kind::User);
            EXPECT_EQ(theirs, row.parameter);
        } else {
            EXPECT_TRUE(ours.ok());
            EXPECT_TRUE(theirs.empty());
        }
    }
}

// A premium account sends what its own limits allow (User.accountLimits),
// and the service's answer agrees; an account without them gets the free ones.
// (The premium limit is 200 MB; a smaller one above the free limit keeps the test light.)
TEST(ServiceLimits, TheAccountsOwnSizeLimitsApply)
{
    // 40 MiB, or 41943040 bytes.
    const int64_t premium = 40ll * 1024 * 1024;
    edam::AccountLimits own;
    own.__set_noteSizeMax(premium);
    own.__set_resourceSizeMax(premium);
    edam::User user;
    user.__set_accountLimits(own);
    const ServiceLimits::SizeLimits limits = ServiceLimits::accountLimits(user);
    EXPECT_EQ(limits.noteSizeMax, premium);
    EXPECT_EQ(limits.resourceSizeMax, premium);
    // A user whose limits were never set must not end up with limits of zero; the free ones stand
    // in.
    const ServiceLimits::SizeLimits unknown = ServiceLimits::accountLimits(edam::User());
    EXPECT_EQ(unknown.noteSizeMax, published().EDAM_NOTE_SIZE_MAX_FREE);
    EXPECT_EQ(unknown.resourceSizeMax, published().EDAM_RESOURCE_SIZE_MAX_FREE);

    struct Row {
        const char* name;
        size_t resourceBytes;
        const char* parameter;   // nullptr: it fits
    };
    // 30 MiB passes only thanks to the account's own limits. The second row adds 100 bytes of
    // content and lands exactly on the limit. The third breaks both the resource and the note
    // limit, and the resource must be the one named.
    const Row rows[] = {
        {"30 MB, over the free limit", 30u << 20, nullptr},
        {"at the account's limit with its content", size_t(premium) - 100, nullptr},
        {"one byte over the account's resource limit", size_t(premium) + 1, "Resource.data.size"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        edam::Note n;
        // 81 letters and 19 characters of tags make the 100 bytes that the second row leaves room
        // for.
        n.__set_content("<en-note>" + std::string(100 - 19, 'x') + "</en-note>");
        n.__set_resources({jpegResource(std::string(row.resourceBytes, 'j'))});
        const ServiceError ours = ServiceLimits::sizeRefusal(n, limits);
        std::string theirs;
        try {
            FakeNoteLimits::checkNoteSize(n, own);
        } catch (const edam::EDAMUserException& e) {
            theirs = e.parameter;
        }
        EXPECT_EQ(ours.parameter.toStdString(), theirs);
        EXPECT_EQ(ours.ok(), row.parameter == nullptr);
        if (row.parameter) {
            EXPECT_EQ(theirs, row.parameter);
        }
        // Each row is too large for a free account, so the rows that fit do so because of the
        // limits passed in.
        EXPECT_FALSE(ServiceLimits::sizeRefusal(n, ServiceLimits::freeAccountLimits()).ok())
            << "over the free accounts' limit";
    }
}

} // namespace
