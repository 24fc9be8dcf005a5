// The web sign-in against the fake service's OAuth steps: a success keeps the
// token and the note-store address; every other ending is one error, domain
// "com.hollowfen.sdk", code -10000, and keeps nothing.

#include "ClientFixture.h"
#include "Eventually.h"
#include "SignInBrowser.h"

#include "evernote/client/EvernoteWebSignIn.h"
#include "evernote/client/OAuthFlow.h"

#include "platform/evernotesession/EvernoteSession.h"
#include "platform/secrets/SecretStore.h"

#include <QTcpServer>

#include <optional>

namespace {

// Runs the whole web sign-in in one process: the flow asks the fake service for a request token,
// opens the page in a scripted browser, and that browser's request to the reply address lets the
// flow finish. The fixture gives the shared session a memory store and the same app key and secret
// the service expects. Tests then vary the user's answer, the secret or the address, and check the
// reported error, the shared session and the number of tokens the service issued.
class WebSignIn : public ClientFixture {
protected:
    void SetUp() override
    {
        // The base part comes first because the lines below read the service's host.
        ClientFixture::SetUp();
        store = std::make_shared<MemorySecretStore>();
        // The store is in place before the session is reset, so a session made from here on works
        // with this test's empty store.
        SecretStore::setShared(store);
        EvernoteSession::resetShared();
        EvernoteSession::setSharedSessionHost(service.host(), QStringLiteral("quiloapp"),
                                              QStringLiteral("0123456789abcdef"));
        service.oauth().setConsumer(QStringLiteral("quiloapp"), QStringLiteral("0123456789abcdef"));
    }
    void TearDown() override
    {
        // Taken down in the reverse order: the session goes before the store it was using.
        EvernoteSession::resetShared();
        SecretStore::setShared(nullptr);
    }

    // Runs one sign-in to its end; `whileWaiting` runs once the browser was opened.
    std::optional<SignInError> signIn(SignInBrowser& browser, const std::function<void(EvernoteWebSignIn&)>& whileWaiting = {})
    {
        EvernoteWebSignIn flow(&browser);
        flow.setRequestTimeoutMs(5000);
        bool done = false;
        std::optional<SignInError> error;
        // A null pointer means success. An error is copied, so that it can be read after the
        // callback has returned.
        flow.authenticate([&](const SignInError* e) {
            done = true;
            if (e)
                error = *e;
        });
        if (whileWaiting) {
            // Waiting also ends when the sign-in is done, so a failure before the browser opens
            // does not use up the whole time limit. The wait runs the event loop, which the
            // network replies and timers need.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !browser.opened.isEmpty() || done; }, kEventuallyMs));
            whileWaiting(flow);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kEventuallyMs)) << "the sign-in never ended";
        return error;
    }

    std::shared_ptr<MemorySecretStore> store;
};

// Returns void because ASSERT_TRUE can only be used in such a function. It stops here on a missing
// error, before the dereferences below.
void expectSignInFailure(const std::optional<SignInError>& error)
{
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, QStringLiteral("com.hollowfen.sdk"));
    EXPECT_EQ(error->code, -10000);
    EXPECT_FALSE(EvernoteSession::sharedSession()->isAuthenticated());
}

TEST_F(WebSignIn, KeepsTheTokenAndTheNoteStoreAddress)
{
    SignInBrowser browser(&service, SignInBrowser::User::Approves);
    const auto error = signIn(browser);
    ASSERT_FALSE(error.has_value()) << error->detail.toStdString();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].path(), QStringLiteral("/OAuth.action"));

    EvernoteSession* session = EvernoteSession::sharedSession();
    ASSERT_TRUE(session->isAuthenticated());
    const EvernoteSignIn s = session->signIn();
    EXPECT_EQ(s.host, service.host());
    EXPECT_EQ(s.noteStoreUrl, service.noteStoreUrl());
    EXPECT_EQ(s.userId, 1);
    EXPECT_EQ(s.expires, 1893456000000);
    EXPECT_FALSE(s.token.isEmpty());
    // The whole sign-in, with token, host and note-store address, is kept as a single item.
    EXPECT_EQ(store->count(), 1);

    // The kept sign-in is enough to call the service.
    auto client = NoteServiceClient::fromSession(*session);
    // The client is built from the session alone; the result is empty when nobody is signed in, as
    // the check after logout shows.
    ASSERT_TRUE(client.has_value());
    const auto user = client->getUser();
    ASSERT_TRUE(user.ok()) << user.error.describe().toStdString();
    EXPECT_EQ(user.value.username, "quilo-user");
    EXPECT_TRUE(client->getSyncState().ok());

    session->logout();
    EXPECT_FALSE(session->isAuthenticated());
    EXPECT_FALSE(NoteServiceClient::fromSession(*session).has_value());
}

TEST_F(WebSignIn, ARequestWithoutATokenIsNoReply)
{
    // The icon request is queued ahead of the real reply and has no query, so it carries no token.
    // The flow has to go on listening after it, or the approval that follows would find nobody.
    SignInBrowser browser(&service, SignInBrowser::User::ApprovesAfterAnIconRequest);
    const auto error = signIn(browser);
    ASSERT_FALSE(error.has_value()) << error->detail.toStdString();
    EXPECT_TRUE(EvernoteSession::sharedSession()->isAuthenticated());
}

TEST_F(WebSignIn, TheUserCancellingGivesTheSignInError)
{
    SignInBrowser browser(&service, SignInBrowser::User::DoesNothing);
    // This browser reports the page as opened but never answers, so the flow is still waiting when
    // cancel() ends it.
    const auto error = signIn(browser, [](EvernoteWebSignIn& flow) { flow.cancel(); });
    expectSignInFailure(error);
    EXPECT_EQ(service.oauth().tokensIssued(), 0);
}

TEST_F(WebSignIn, AReplyWithAForeignTokenIsRefused)
{
    SignInBrowser browser(&service, SignInBrowser::User::SendsAForeignToken);
    expectSignInFailure(signIn(browser));
    // The user did approve at the service; only the token in the reply was exchanged. The count of
    // 0 shows that the flow compares the token before it asks for an access token.
    EXPECT_EQ(service.oauth().tokensIssued(), 0);
    EXPECT_EQ(store->count(), 0);
}

TEST_F(WebSignIn, ADeclinedApprovalOrAWrongSecretFails)
{
    SignInBrowser declines(&service, SignInBrowser::User::Declines);
    const auto declined = signIn(declines);
    expectSignInFailure(declined);
    // A refusal by the user is not a matter of the app's key, so it has the general reason.
    EXPECT_EQ(declined->reason, SignInError::Reason::Other);

    // The service still expects the secret set in SetUp, so the signature of the first request
    // does not match.
    EvernoteSession::setSharedSessionHost(service.host(), QStringLiteral("quiloapp"), QStringLiteral("wrong"));
    SignInBrowser approves(&service, SignInBrowser::User::Approves);
    const auto refused = signIn(approves);
    expectSignInFailure(refused);
    EXPECT_EQ(refused->reason, SignInError::Reason::KeyRefused) << "the app's signature was refused";
    // The failure comes at the first request, before there is a page to show.
    EXPECT_TRUE(approves.opened.isEmpty());
    EXPECT_EQ(service.oauth().tokensIssued(), 0);
}

// Nobody listening where the service should be: the sign-in fails at its
// first request, as a service that could not be reached.
TEST_F(WebSignIn, NoServiceAtTheAddressIsUnreachable)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        // Without a port argument the system picks a free one.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        // The probe closes at the end of this block, which leaves a port number on which nobody
        // listens.
        closedPort = probe.serverPort();
    }
    EvernoteSession::setSharedSessionHost(QStringLiteral("127.0.0.1:%1").arg(closedPort), QStringLiteral("quiloapp"),
                                          QStringLiteral("0123456789abcdef"));
    SignInBrowser browser(&service, SignInBrowser::User::Approves);
    const auto error = signIn(browser);
    expectSignInFailure(error);
    EXPECT_EQ(error->reason, SignInError::Reason::Unreachable);
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(WebSignIn, AFailureSignsOutAnEarlierSignIn)
{
    ASSERT_TRUE(EvernoteSession::sharedSession()->saveSignIn(service.host(), QStringLiteral("old"), QString()));
    EvernoteSession::setSharedSessionHost(service.host(), QString(), QString());
    SignInBrowser browser(&service, SignInBrowser::User::Approves);
    // The helper's check that the session is not authenticated is the point here: a token was
    // saved before the attempt and must not stay in use after it.
    expectSignInFailure(signIn(browser));
}

} // namespace

// The first request's answer, as the screen words it: no answer, the app's
// key not accepted (no later try mends it), or another refusal.
TEST(OAuthFirstRequest, TheStatusSaysWhichFailure)
{
    using Failure = OAuth1FlowResult::Failure;
    // Status 0 stands for no answer at all. Only 401 counts as the key being refused; 403 and the
    // server errors are answers too, so they are refusals and not an unreachable service.
    const struct { int status; Failure failure; } cases[] = {
        {0, Failure::Unreachable}, {401, Failure::KeyRefused}, {400, Failure::Refused},
        {403, Failure::Refused},   {500, Failure::Refused},    {503, Failure::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OAuth1FlowResult::ofFirstRequest(c.status), c.failure) << c.status;
}

// No browser could show the approval page: the screen is told at once, with
// the page, and the sign-in goes on waiting; the address opened by hand
// signs in.
TEST_F(WebSignIn, APageNoBrowserCouldShowIsToldAndTheAddressOpenedByHandSignsIn)
{
    using State = DesktopBrowser::PageState;
    SignInBrowser none(&service, SignInBrowser::User::HasNoBrowser);
    // This browser is never given to the flow; it plays the user who pastes the address into a
    // browser of their own.
    SignInBrowser byHand(&service, SignInBrowser::User::Approves);
    EvernoteWebSignIn flow(&none);
    flow.setRequestTimeoutMs(5000);
    QList<std::pair<State, QUrl>> told;
    flow.setPageWatcher([&told](State state, const QUrl& page) { told.append({state, page}); });
    bool done = false;
    std::optional<SignInError> error;
    flow.authenticate([&](const SignInError* e) {
        done = true;
        if (e)
            error = *e;
    });
    // Ends on an early finish too, so that a wrong ending shows at once in the checks below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 2 || done; }, kEventuallyMs));
    ASSERT_EQ(none.opened.size(), 1);
    EXPECT_EQ(told, (QList<std::pair<State, QUrl>>{{State::Asked, none.opened[0]}, {State::NoBrowser, none.opened[0]}}));
    // Gives a wrongly ending sign-in time to do so before the check that it still waits.
    QTest::qWait(100);
    EXPECT_FALSE(done) << "still waiting";
    EXPECT_TRUE(flow.isRunning());

    byHand.open(none.opened[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kEventuallyMs));
    EXPECT_FALSE(error.has_value()) << error->detail.toStdString();
    EXPECT_TRUE(EvernoteSession::sharedSession()->isAuthenticated());
    // The sign-in's success adds no page state: the watcher heard only of the request and the
    // missing browser.
    EXPECT_EQ(told.size(), 2);
}
