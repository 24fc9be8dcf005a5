// Every way a call can fail reaches the caller as a clear error value: the
// service's three exceptions with their fields, and the failures around them.

#include "ClientFixture.h"

namespace {

using Fault = FakeNoteService::Fault;
using Kind = ServiceError::Kind;

// One row carries a case from end to end: the plan goes into the fake service, and the remaining
// members say what the client's error must then hold.
struct FaultRow {
    const char* name;
    FakeNoteService::FaultPlan plan;
    Kind kind;
    // The rate-limit row plans 0 yet expects 19, so this is what the client must report, not a
    // copy of the plan's number.
    int code;
    const char* field;       // parameter, identifier or a piece of the message
    // Compared with unreachable(). Rows in which an HTTP answer arrives, even a bad status or a
    // garbled body, keep the default false.
    bool lost = false;       // the connection itself failed: the whole run would
};

// The name of a row becomes part of its test's name, so it must be unique and made of letters,
// digits or underscores.
const FaultRow kFaults[] = {
    {"UserException", {Fault::UserException, 11, "Note.content", 0, 0}, Kind::User, 11, "Note.content"},
    {"RateLimit", {Fault::RateLimit, 0, "", 42, 0}, Kind::System, 19, ""},
    {"SystemException", {Fault::SystemException, 12, "shard down", 0, 0}, Kind::System, 12, "shard down"},
    {"NotFound", {Fault::NotFound, 0, "Note.guid", 0, 0}, Kind::NotFound, 0, "Note.guid"},
    {"DroppedConnection", {Fault::DropConnection, 0, "", 0, 0}, Kind::Other, 0, "could not be reached", true},
    {"GarbageBody", {Fault::Garbage, 0, "", 0, 0}, Kind::Other, 0, "could not be read"},
    {"Http500", {Fault::Http500, 0, "", 0, 0}, Kind::Other, 0, "HTTP status 500"},
    {"Http503", {Fault::HttpStatus, 503, "", 0, 0}, Kind::Other, 0, "HTTP status 503"},
    {"Http413", {Fault::HttpStatus, 413, "", 0, 0}, Kind::Other, 0, "HTTP status 413"},
    {"OversizeAnswer", {Fault::Oversize, 0, "", 0, 3 * 1024 * 1024}, Kind::Other, 0, "larger than"},
    {"TruncatedAnswer", {Fault::Truncated, 0, "", 0, 0}, Kind::Other, 0, "could not be read"},
    {"StalledAnswer", {Fault::Stall, 0, "", 3, 0}, Kind::Other, 0, "could not be reached", true},
};

class CallFaults : public ClientFixture, public ::testing::WithParamInterface<FaultRow> {};

// The fault hits the second half of a normal exchange: a notebook and a note are made first, one
// getNote fails, and the same getNote is then repeated on the same client object.
TEST_P(CallFaults, BecomeAClearErrorAndTheNextCallWorks)
{
    const FaultRow& row = GetParam();
    ServicePostOptions options;
    // 1 MiB is well above the ordinary answers here and below the 3 MiB that the OversizeAnswer
    // row plans.
    options.maxAnswerBytes = 1024 * 1024;
    // Shorter than the 3 planned by the StalledAnswer row, so the client gives up before the
    // answer resumes.
    options.stallSeconds = 1;
    NoteServiceClient c = client({}, options);
    const std::string guid = c.createNotebook(notebookNamed("Home")).value.guid;
    edam::Note n = noteIn(guid, "t", "x");
    const std::string note = c.createNote(n).value.guid;

    // The count of 1 spends the fault on the next getNote, which leaves the repeat at the end to
    // be answered normally.
    service.injectFault("getNote", 1, row.plan);
    const auto failed = c.getNote(note, true, false, false, false);
    EXPECT_EQ(failed.error.kind, row.kind) << failed.error.describe().toStdString();
    EXPECT_EQ(failed.error.errorCode, row.code);
    // Where the row's text is looked for depends on the kind: "Note.content" in the parameter of a
    // User error, "Note.guid" in the identifier of a NotFound one, "HTTP status 500" in the
    // description.
    const QString text = row.kind == Kind::User       ? failed.error.parameter
                         : row.kind == Kind::NotFound ? failed.error.identifier
                                                      : failed.error.describe();
    EXPECT_TRUE(text.contains(QString::fromUtf8(row.field))) << text.toStdString();
    EXPECT_FALSE(failed.error.describe().isEmpty());
    // Checked for each row, because the SystemException row has Kind::System too and must not pass
    // for a rate limit.
    EXPECT_EQ(failed.error.isRateLimit(), row.plan.fault == Fault::RateLimit);
    if (row.plan.fault == Fault::RateLimit) {
        EXPECT_EQ(failed.error.rateLimitDuration, 42);
    }
    // Holds for the UserException row as well: a User error alone is no reason to sign in again,
    // its code decides.
    EXPECT_FALSE(failed.error.refusesSignIn());
    EXPECT_EQ(failed.error.unreachable(), row.lost) << failed.error.describe().toStdString();

    // Using the same client shows that a dropped or stalled connection leaves nothing behind that
    // spoils later calls.
    const auto again = c.getNote(note, true, false, false, false);
    ASSERT_TRUE(again.ok()) << again.error.describe().toStdString();
    EXPECT_EQ(again.value.title, "t");
}

INSTANTIATE_TEST_SUITE_P(Faults, CallFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultRow>& info) { return std::string(info.param.name); });

TEST_F(ClientFixture, OnlyARefusedOrExpiredTokenAsksForANewSignIn)
{
    const auto unknown = client("S=s1:U=1:E=9:H=forged").getSyncState();
    EXPECT_EQ(unknown.error.kind, Kind::User);
    EXPECT_EQ(unknown.error.errorCode, ServiceErrorCode::InvalidAuth);
    EXPECT_TRUE(unknown.error.refusesSignIn());

    // This token is issued properly and then expired, so it differs from the forged one above:
    // both ask for a sign-in, but with different codes.
    const std::string old = service.issueToken();
    {
        // The inner block gives the lock back before getUser is sent, as the service works on this
        // same account.
        std::lock_guard lock(service.account().mutex());
        service.account().expireToken(old);
    }
    const auto expired = client(old).getUser();
    EXPECT_EQ(expired.error.errorCode, ServiceErrorCode::AuthExpired);
    EXPECT_TRUE(expired.error.refusesSignIn());

    // A taken name is the call's own failure, not a reason to sign in again.
    NoteServiceClient c = client();
    ASSERT_TRUE(c.createNotebook(notebookNamed("Home")).ok());
    // Differs from the existing "Home" only in case and must still clash, so notebook names are
    // compared without regard to case.
    const auto taken = c.createNotebook(notebookNamed("home"));
    EXPECT_EQ(taken.error.errorCode, ServiceErrorCode::DataConflict);
    EXPECT_EQ(taken.error.parameter, QStringLiteral("Notebook.name"));
    EXPECT_FALSE(taken.error.refusesSignIn());
}

TEST_F(ClientFixture, PlainHttpIsRefusedExceptOnLoopback)
{
    NoteServiceClient remote({QStringLiteral("http://notes.example.com/shard/s1/notestore"), {}, token});
    const auto r = remote.getSyncState();
    EXPECT_EQ(r.error.kind, Kind::Other);
    EXPECT_TRUE(r.error.message.contains(QLatin1String("https"))) << r.error.message.toStdString();
    // Has to stand before the last line of the test, which makes a real getSyncState call and
    // would raise the count.
    EXPECT_EQ(service.callCount("getSyncState"), 0);

    NoteServiceClient noAddress({QString(), QString(), token});
    EXPECT_EQ(noAddress.getUser().error.kind, Kind::Other);
    EXPECT_TRUE(client().getSyncState().ok());
}

TEST_F(ClientFixture, AStopEndsTheTransferAndIsMarked)
{
    NoteServiceClient c = client();
    // Answers true from the first time it is asked, so the transfer is given up however early the
    // client asks.
    c.setAbortTest([] { return true; });
    const auto r = c.getSyncState();
    EXPECT_EQ(r.error.kind, Kind::Other);
    // Kind::Other is shared with connection and HTTP failures; this flag is what tells a stop from
    // those.
    EXPECT_TRUE(r.error.aborted);
}

TEST_F(ClientFixture, UploadsStopAtTheQuotaAndLeaveTheAccountAsItWas)
{
    NoteServiceClient c = client();
    const std::string nb = c.createNotebook(notebookNamed("Home")).value.guid;
    {
        std::lock_guard lock(service.account().mutex());
        // Chosen between the two notes below: the small one fits under 2000 bytes, while the
        // 4000-byte resource alone is past it.
        service.account().setUploadLimit(2000);
    }
    edam::Note first = noteIn(nb, "small", "a");
    ASSERT_TRUE(c.createNote(first).ok());
    edam::Note big = noteIn(nb, "big", "b");
    big.__set_resources({jpegResource(std::string(4000, 'j'))});
    const auto refused = c.createNote(big);
    EXPECT_EQ(refused.error.kind, Kind::User);
    EXPECT_EQ(refused.error.errorCode, ServiceErrorCode::QuotaReached);
    std::lock_guard lock(service.account().mutex());
    EXPECT_EQ(service.account().notes().size(), 1u);
    // Had the refused note been counted, its 4000 bytes would have pushed the total over the
    // limit.
    EXPECT_LT(service.account().uploaded(), 2000);
}

} // namespace
