/*
 * Drives a SyncSettingsSession through opening, account reads, the end of a sync and signing out,
 * with the screen replaced by four callbacks that record what they are told. The fake host queues
 * account reads until a test answers them, and DelayedCall moves on when a test advances it, so
 * the state between a request, its answer and a delayed close can be checked. The two variants
 * share the flow but differ in when they read, which read they use and how a failure closes the
 * screen.
 */
#include "FakeSettingsHost.h"

#include "sync/settingsmodel/SyncSettingsSession.h"

#include "platform/core/Clock.h"
#include "platform/core/DelayedCall.h"
#include "platform/core/Strings.h"

#include <gtest/gtest.h>

namespace {

SyncAccountRead goodRead(const QString& name, int64_t used, int64_t capacity)
{
    SyncAccountRead r;
    r.ok = true;
    r.account.present = true;
    r.account.username = name;
    r.account.usedmonth = used;
    r.account.capacity = capacity;
    r.account.remainday = 12;
    return r;
}

// Sets nothing but the HTTP status. For Drive the cause follows from it: 401 is a refused sign-in,
// 0 an unreachable service, 400 and 500 an answer other than the one asked for.
SyncAccountRead failedRead(int status)
{
    SyncAccountRead r;
    r.httpStatus = status;
    return r;
}

// Holds the fake host, the session under test and what its view callbacks reported. Host is
// declared before session, so it outlives the session that works on it.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed clock and an empty queue keep one test's time and delayed calls out of the next.
        Clock::setFixed(1700000000);
        DelayedCall::dropAll();
    }
    void TearDown() override
    {
        // The session goes first, so that whatever it still has queued is dropped after it and
        // cannot run in a later test.
        session.reset();
        DelayedCall::dropAll();
        Clock::reset();
    }
    // Replaces any earlier session but leaves the recorded values alone. Tests that loop over
    // cases therefore set closes back to 0 themselves where they count closes again.
    void make(const SyncSettingsVariant& v)
    {
        SyncSettingsSession::View view;
        view.showOverlay = [this](bool on) { overlay = on; };
        view.showBackButton = [this](bool on) { back = on; };
        view.reload = [this] { ++reloads; };
        view.close = [this](const QString& message) {
            ++closes;
            closeText = message;
        };
        session = std::make_unique<SyncSettingsSession>(v, host, view);
    }

    FakeSettingsHost host;
    std::unique_ptr<SyncSettingsSession> session;
    bool overlay = false;
    bool back = true;
    int reloads = 0;
    int closes = 0;
    QString closeText;
};

} // namespace

// Opened while its own service syncs, the screen reads nothing; the end of
// that sync reads the account and shows it.
TEST_F(SessionTest, OpeningDuringASyncReadsNothingUntilItEnds)
{
    for (const SyncSettingsVariant* v : {&kNoteServiceVariant, &kDriveVariant}) {
        SCOPED_TRACE(v->titleKey);
        // Assigning gives the host fresh values at the same address, so the session of the
        // previous round, alive until make replaces it, still refers to a valid host.
        host = FakeSettingsHost();
        (v->syncSite == 2 ? host.evernote : host.google) = true;
        make(*v);
        // The argument tells how the user got here: 1 just after signing in, 2 with an account
        // signed in before.
        session->open(2);
        EXPECT_FALSE(overlay);
        EXPECT_TRUE(host.reads.isEmpty());
        EXPECT_FALSE(session->account().present);
        EXPECT_EQ(closes, 0);

        (v->syncSite == 2 ? host.evernote : host.google) = false;
        session->syncStopped();
        ASSERT_EQ(host.reads.size(), 1);
        // Drive's end-of-sync read also stores the account (and its name setting).
        EXPECT_EQ(host.reads.first().check, v->syncSite == 1);
        ASSERT_TRUE(host.answer(goodRead(QStringLiteral("a|us"), 100, 1000)));
        EXPECT_TRUE(session->account().present);
        EXPECT_EQ(session->account().usedmonth, 100);
        EXPECT_EQ(closes, 0);
    }
}

TEST_F(SessionTest, FreshNoteServiceSignInWaitsThenStoresTheAccountWithoutTheBackButton)
{
    make(kNoteServiceVariant);
    session->open(1);
    EXPECT_TRUE(overlay);
    EXPECT_TRUE(host.reads.isEmpty());   // 0.1 s later
    DelayedCall::advance(0.1);
    ASSERT_EQ(host.reads.size(), 1);
    EXPECT_TRUE(host.reads.first().check);
    // The back button stays hidden while the account check is waiting and returns with its answer.
    EXPECT_FALSE(back);
    host.answer(goodRead(QStringLiteral("me|ch"), 1, 2));
    EXPECT_TRUE(back);
    EXPECT_FALSE(overlay);
    EXPECT_GE(reloads, 1);
}

TEST_F(SessionTest, NotSignedInClosesWithAMessageInsteadOfAStuckOverlay)
{
    for (const SyncSettingsVariant* v : {&kNoteServiceVariant, &kDriveVariant}) {
        SCOPED_TRACE(v->titleKey);
        host = FakeSettingsHost();
        // The fake starts with both sites signed in, so the one under test has to be signed out by
        // hand.
        host.signedInSites[v->syncSite] = false;
        closes = 0;
        make(*v);
        session->open(2);
        EXPECT_FALSE(overlay);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(closeText, LocalizedString(QStringLiteral("syncsettings_signed_out")));
        EXPECT_TRUE(host.reads.isEmpty());
    }
}

// A failed about query when the screen opens for a signed-in Drive account:
// only a refused sign-in (401) ends the session; the screen closes 0.5 s
// later, saying what happened.
TEST_F(SessionTest, DriveReadFailureSignsOutOnlyOn401)
{
    struct Case { int status; bool signsOut; SyncFailure said; } cases[] = {
        {400, false, SyncFailure::Answered},
        {401, true, SyncFailure::SignInRefused},
        {0, false, SyncFailure::Unreachable},
        {500, false, SyncFailure::Answered}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        host = FakeSettingsHost();
        closes = 0;
        make(kDriveVariant);
        session->open(2);
        host.answer(failedRead(c.status));
        EXPECT_FALSE(overlay);
        EXPECT_EQ(host.signedOut.contains(1), c.signsOut);
        // The overlay goes and a refused account is signed out as soon as the answer arrives, but
        // the close waits: the count is 0 here and 1 after 0.5 s.
        EXPECT_EQ(closes, 0);
        DelayedCall::advance(0.5);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(closeText, SyncFailureWords::text(1, c.said));
    }
}

TEST_F(SessionTest, EndOfSyncRefreshKeepsTheValuesWhenTheNoteServiceReadFails)
{
    make(kNoteServiceVariant);
    session->open(2);
    host.answer(goodRead(QStringLiteral("me|us"), 5, 10));
    session->syncStopped();
    // The failed read must not replace the account from opening, nor close the screen as a failed
    // read at opening would.
    host.answer(failedRead(0));
    EXPECT_EQ(session->account().username, QStringLiteral("me|us"));
    EXPECT_EQ(closes, 0);
}

TEST_F(SessionTest, DriveEndOfSyncTurnsTheIndicatorOffAndAFailedCheckCloses)
{
    make(kDriveVariant);
    session->open(2);
    host.answer(goodRead(QStringLiteral("d@example.com"), 5, 10));
    host.network = true;
    session->syncStopped();
    // The indicator goes off on syncStopped itself, while the account check is still unanswered.
    EXPECT_FALSE(host.network);
    host.answer(failedRead(500));
    // A failed check after a sync closes within 0.1 s, where a failed read at opening takes up to
    // 0.5 s.
    DelayedCall::advance(0.1);
    EXPECT_EQ(closes, 1);
}

TEST_F(SessionTest, SignOutStopsThroughTheHostAndCloses)
{
    for (const SyncSettingsVariant* v : {&kNoteServiceVariant, &kDriveVariant}) {
        SCOPED_TRACE(v->titleKey);
        host = FakeSettingsHost();
        closes = 0;
        make(*v);
        session->open(2);
        host.answer(goodRead(QStringLiteral("x|us"), 1, 2));
        session->signOut();
        // Comparing the whole list proves one sign-out, for the session's own site and not for the
        // other service.
        EXPECT_EQ(host.signedOut, QList<int>{v->syncSite});
        EXPECT_EQ(closes, 1);
        EXPECT_TRUE(closeText.isEmpty());
    }
}

// A note-service account that cannot be read when the screen opens (just
// signed in, or signed in before) closes the screen at once, saying what
// happened; a refused sign-in is let go, so that the hub's row leads to a
// new one.
TEST_F(SessionTest, NoteServiceReadFailureClosesSayingWhatHappened)
{
    const SyncFailure failures[] = {SyncFailure::SignInRefused, SyncFailure::Unreachable, SyncFailure::Answered};
    for (int isLogin : {1, 2}) {
        for (SyncFailure failure : failures) {
            SCOPED_TRACE(testing::Message() << isLogin << " " << int(failure));
            host = FakeSettingsHost();
            closes = 0;
            closeText.clear();
            make(kNoteServiceVariant);
            session->open(isLogin);
            // After open(1) the read is made 0.1 s later, so time must move before it can be
            // answered. After open(2) it is already waiting.
            DelayedCall::advance(0.1);
            SyncAccountRead read;
            read.failure = failure;
            ASSERT_TRUE(host.answer(read));
            EXPECT_FALSE(overlay);
            // No further time is advanced after the answer: the note service closes at once,
            // unlike Drive.
            EXPECT_EQ(closes, 1) << "never left open blank";
            EXPECT_EQ(closeText, SyncFailureWords::text(2, failure));
            EXPECT_EQ(host.signedOut.contains(2), failure == SyncFailure::SignInRefused);
        }
    }
}
