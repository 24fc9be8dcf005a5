// The web sign-in against the fake's authorisation and token endpoints, with
// a scripted browser that follows the authorisation page's redirect.

#include "drive/session/GoogleWebSignIn.h"
#include "drive/session/Pkce.h"

#include "DriveTestSupport.h"
#include "Eventually.h"

#include "platform/core/DesktopBrowser.h"
#include "platform/googlesession/GoogleSession.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// What the scripted browser does with the authorisation page's redirect.
enum class Browser { Follow, TamperState, DropCode, Nothing };

// Every sign-in here takes one path: authenticateWithViewController hands the authorisation
// address to the opener, browse() loads it from the fake and passes the redirect on to the flow's
// loopback server, the flow exchanges the code at the fake's token endpoint, and recorder() counts
// the completion. A test steers this through mode or the fake's switches before it starts the
// flow, then reads calls, last, opened, redirectedTo and the keychain. All of it runs on the
// test's event loop, so results appear only while a test waits.
class WebSignInTest : public ::testing::Test, public DriveFixtureBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake->running());
        fake->setUserEmail("person@example.test");
        signInFlow = std::make_unique<GoogleWebSignIn>(endpoints());
        signInFlow->setTimeoutMs(3000);
        // Returning true tells the flow that a browser took the page. At that moment browse() has
        // only started its request, so the redirect arrives later, from the event loop.
        signInFlow->setBrowserOpener([this](const QUrl& url) {
            opened = url;
            browse(url);
            return true;
        });
    }
    // GETs the page, then the redirect target (the sign-in's loopback server).
    void browse(const QUrl& url)
    {
        QNetworkRequest page(url);
        // With redirects left to the caller, the reply ends at the redirect itself, and its
        // Location can be read and altered before a second request is made. If Qt followed it, the
        // tampering modes would have nothing to act on.
        page.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = browser.get(page);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            QUrl to(QString::fromUtf8(reply->rawHeader("Location")));
            // Recorded before mode is looked at and before the query is changed, so tests in
            // Nothing mode can wait for it and use the untouched address themselves.
            redirectedTo = to;
            // A page that answers without a Location header gives an invalid address, and the
            // scripted browser stops there too.
            if (mode == Browser::Nothing || !to.isValid())
                return;
            QUrlQuery q(to);
            if (mode == Browser::TamperState) {
                // The old value is removed first because addQueryItem appends: otherwise the query
                // would hold both the true state and the forged one.
                q.removeAllQueryItems("state");
                q.addQueryItem("state", "forged");
            } else if (mode == Browser::DropCode) {
                q.removeAllQueryItems("code");
            }
            to.setQuery(q);
            QNetworkReply* answer = browser.get(QNetworkRequest(to));
            QObject::connect(answer, &QNetworkReply::finished, answer, &QObject::deleteLater);
        });
    }
    // Counts the calls instead of setting a flag, so that a completion delivered twice shows up as
    // 2. It writes into the fixture, and a test that starts several sign-ins has to set calls back
    // to 0 itself.
    GoogleWebSignIn::Completion recorder()
    {
        return [this](const DriveError& e) {
            ++calls;
            last = e;
        };
    }
    // A missing or unreadable item gives an empty object, whose values all read as empty strings.
    // A check that a key is absent therefore also passes when nothing is stored.
    QJsonObject stored() const
    {
        QByteArray b;
        keychain->read(kGoogleKeychainItemName, &b);
        return QJsonDocument::fromJson(b).object();
    }

    std::unique_ptr<GoogleWebSignIn> signInFlow;
    QNetworkAccessManager browser;
    Browser mode = Browser::Follow;
    // opened is the address the flow asked to have shown; redirectedTo is where the page sent the
    // browser. Each new page overwrites them, so they describe the latest attempt.
    QUrl opened, redirectedTo;
    int calls = 0;
    DriveError last;
};

} // namespace

TEST(Pkce, KnownAnswerAndVerifierShape)
{
    // RFC 7636, appendix B.
    EXPECT_EQ(Pkce::challengeS256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const QByteArray v = Pkce::makeVerifier();
    // 43 and 128 are the standard's limits for the length of a verifier. The lower one is what 32
    // random bytes take in unpadded base64url: 256 bits at 6 bits a character, rounded up.
    EXPECT_GE(v.size(), 43);
    EXPECT_LE(v.size(), 128);
    // A constant verifier would pass both length checks; only comparing two of them shows that a
    // new one is made each time.
    EXPECT_NE(v, Pkce::makeVerifier());
}

TEST_F(WebSignInTest, SignsInWithPkceAndStoresTheTokens)
{
    signInFlow->authenticateWithViewController(&context, recorder());
    ASSERT_EVENTUALLY(calls > 0);
    // A DriveError converts to true when it holds an error, so a success is a completion whose
    // error tests false.
    EXPECT_FALSE(last) << last.toString().toStdString();
    EXPECT_EQ(calls, 1);

    const QUrlQuery asked(opened);
    EXPECT_EQ(asked.queryItemValue("code_challenge_method"), "S256");
    EXPECT_FALSE(asked.queryItemValue("code_challenge").isEmpty());
    EXPECT_FALSE(asked.queryItemValue("state").isEmpty());
    // The redirect address travels percent-encoded inside the query, so it is decoded fully before
    // QUrl parses it for its host.
    EXPECT_EQ(QUrl(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded)).host(), "127.0.0.1");
    EXPECT_EQ(asked.queryItemValue("scope", QUrl::FullyDecoded), kDriveScope);
    // One accepted exchange and no refused one show that the first try succeeded, not a retry
    // after a refusal.
    EXPECT_EQ(fake->verifiedCodeExchanges(), 1);
    EXPECT_EQ(fake->refusedCodeExchanges(), 0);

    const QJsonObject s = stored();
    EXPECT_EQ(s.value("client_id").toString(), "test-client.apps");
    EXPECT_FALSE(s.value("refresh_token").toString().isEmpty());
    EXPECT_FALSE(s.value("access_token").toString().isEmpty());
    EXPECT_EQ(s.value("email").toString(), "person@example.test");
    // ISO text without a zone mark is read as local time, so the stored expiry has to carry its
    // zone for this comparison with UTC to hold everywhere.
    EXPECT_TRUE(QDateTime::fromString(s.value("expiry").toString(), Qt::ISODate) > QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(GoogleSession::sharedSession()->isAuthenticated());
    // A second completion would come from the event loop after the first, so the loop gets a
    // little more time before the count is checked again.
    QTest::qWait(50);
    EXPECT_EQ(calls, 1);
}

TEST_F(WebSignInTest, TheCodeGoesBackExactlyAsTheServiceSentIt)
{
    // The service's codes hold a "/" and arrive percent-encoded ("4%2F..."):
    // the exchange must send that same code, not encode it once more.
    fake->setKeepBodies(true);
    signInFlow->authenticateWithViewController(&context, recorder());
    ASSERT_EVENTUALLY(calls > 0);
    EXPECT_FALSE(last) << last.toString().toStdString();
    // The encoded form is checked first to make sure that the fake really sent an encoded slash;
    // without one, the checks on the exchange below would prove nothing.
    const QByteArray redirect = redirectedTo.toEncoded();
    EXPECT_TRUE(redirect.contains("code=4%2F")) << redirect.toStdString();
    const QString sent = QUrlQuery(redirectedTo).queryItemValue("code", QUrl::FullyDecoded);
    ASSERT_TRUE(sent.startsWith("4/")) << sent.toStdString();
    QByteArray exchange;
    // Goes through all recorded requests and keeps the body of the last one sent to the token
    // endpoint.
    for (const FakeDriveRequest& r : fake->requests())
        if (r.path == "/o/oauth2/token")
            exchange = r.body;
    EXPECT_TRUE(exchange.contains("code=4%2F")) << exchange.toStdString();
    // Encoding "/" once gives %2F. Encoding that again turns its percent sign into %25, which
    // gives %252F, the mark of a code encoded twice.
    EXPECT_FALSE(exchange.contains("%252F")) << exchange.toStdString();
    EXPECT_EQ(fake->verifiedCodeExchanges(), 1);
    EXPECT_EQ(fake->refusedCodeExchanges(), 0);
    EXPECT_TRUE(GoogleSession::sharedSession()->isAuthenticated());
}

TEST_F(WebSignInTest, ASignInAfterASignOutAsksForConsentAndKeepsARefreshToken)
{
    // The first approval gave this client a refresh token; the service sends
    // another only when consent is asked again.
    for (int round = 0; round < 2; ++round) {
        // Without this the count from the first round would satisfy the wait at once, and the
        // second round would be judged before its sign-in had finished.
        calls = 0;
        signInFlow->authenticateWithViewController(&context, recorder());
        ASSERT_EVENTUALLY(calls > 0);
        EXPECT_FALSE(last) << round;
        const QUrlQuery asked(opened);
        EXPECT_EQ(asked.queryItemValue("access_type"), "offline") << round;
        EXPECT_EQ(asked.queryItemValue("prompt"), "consent") << round;
        // The second round is the one that matters: the client is already approved by then, and a
        // refresh token comes back only because the request carried prompt=consent.
        EXPECT_FALSE(stored().value("refresh_token").toString().isEmpty()) << round;
        EXPECT_TRUE(GoogleSession::sharedSession()->isAuthenticated()) << round;
        // The sign-out comes last, after the stored tokens were read. It is also what makes the
        // next round open the page again, since a session that is still signed in completes
        // without the browser.
        GoogleSession::sharedSession()->logout();
        QTest::qWait(20);
    }
}

TEST_F(WebSignInTest, TheFakeGivesARefreshTokenOnlyAtFirstConsentOrWhenAskedAgain)
{
    // The cases run in order against one fake and build on each other: the first approves the
    // client, and the second expects no refresh token just because of that. Moving or removing a
    // row changes what the later ones mean.
    struct Case {
        const char* name;
        const char* extra;   // added to the authorisation request
        bool refresh;
    } cases[] = {
        {"the first approval", "&access_type=offline", true},
        {"approved before", "&access_type=offline", false},
        {"approved before, consent asked", "&access_type=offline&prompt=consent", true},
        {"online access", "&prompt=consent", false},
    };
    for (const Case& c : cases) {
        const QByteArray verifier = Pkce::makeVerifier();
        QUrl auth = endpoints().authUrl;
        auth.setQuery("response_type=code&client_id=test-client.apps&redirect_uri=http%3A%2F%2F127.0.0.1%3A1%2F&state=s"
                      "&code_challenge_method=S256&code_challenge="
                      + QString::fromLatin1(Pkce::challengeS256(verifier)) + QString::fromLatin1(c.extra));
        // The redirect address names port 1 of this machine, where no server of the test listens.
        // The scripted browser must therefore stop at the redirect, and the test takes the code
        // from it.
        mode = Browser::Nothing;
        // Cleared for each case; otherwise the wait below would accept the previous case's
        // redirect, and its used code would be sent again.
        redirectedTo = QUrl();
        browse(auth);
        ASSERT_EVENTUALLY(redirectedTo.isValid());
        const QString code = QUrlQuery(redirectedTo).queryItemValue("code", QUrl::FullyDecoded);
        QNetworkRequest r(endpoints().tokenUrl);
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // The exchange repeats the client id and redirect address of the authorisation request and
        // adds the verifier behind its challenge. The code was read decoded, so it is encoded once
        // here.
        QNetworkReply* reply = browser.post(r, "grant_type=authorization_code&client_id=test-client.apps&client_secret=test-secret"
                                               "&redirect_uri=http%3A%2F%2F127.0.0.1%3A1%2F&code=" + QUrl::toPercentEncoding(code)
                                               + "&code_verifier=" + verifier);
        QJsonObject answer;
        bool done = false;
        QObject::connect(reply, &QNetworkReply::finished, reply, [&] {
            answer = QJsonDocument::fromJson(reply->readAll()).object();
            done = true;
            reply->deleteLater();
        });
        ASSERT_EVENTUALLY(done);
        EXPECT_FALSE(answer.value("access_token").toString().isEmpty()) << c.name;
        // Tests for the key itself, so a refresh token sent as an empty string would still count
        // as sent.
        EXPECT_EQ(answer.contains("refresh_token"), c.refresh) << c.name;
    }
}

TEST_F(WebSignInTest, OnlyASignInThatCanBeRefreshedCountsAndAnExpiredOneSaysSo)
{
    GoogleSession* session = GoogleSession::sharedSession();
    // With nothing stored the session is signed out, which is not the same as expired: both
    // signInExpired() and isAuthenticated() are false then.
    EXPECT_FALSE(session->signInExpired());
    // An access token alone stops working within the hour.
    ASSERT_TRUE(session->saveSignIn(QString(), "at-only", "person@example.test"));
    // Saving succeeds, yet without a refresh token the session reports itself as expired and not
    // as signed in.
    EXPECT_FALSE(session->isAuthenticated());
    EXPECT_TRUE(session->signInExpired());
    // The fixture's sign-in stores a refresh token as well, and that is enough to leave the
    // expired state with no sign-out in between.
    signIn();
    EXPECT_TRUE(session->isAuthenticated());
    EXPECT_FALSE(session->signInExpired());
    // The service refused to renew it: only the mark is left.
    session->markExpired();
    EXPECT_FALSE(session->isAuthenticated());
    EXPECT_FALSE(session->hasAuthorizer());
    EXPECT_TRUE(session->signInExpired());
    EXPECT_FALSE(stored().contains("refresh_token"));
    // A new sign-in clears it; a sign-out removes everything.
    signIn();
    EXPECT_FALSE(session->signInExpired());
    session->markExpired();
    session->logout();
    EXPECT_FALSE(session->signInExpired());
    // The mark that outlives markExpired() goes too, so the keychain is empty and the session is
    // back in its first state.
    EXPECT_EQ(keychain->count(), 0);
}

TEST_F(WebSignInTest, AlreadySignedInCompletesAtOnceWithoutTheBrowser)
{
    signIn();
    signInFlow->authenticateWithViewController(&context, recorder());
    EXPECT_EQ(calls, 0);   // never from inside the call
    // The completion comes from the event loop even when there is nothing to ask, so a caller can
    // rely on its own call having returned first.
    ASSERT_EVENTUALLY(calls > 0);
    EXPECT_FALSE(last);
    // The opener stores each address it is given, so an empty one shows that it was not called.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WebSignInTest, EveryFailureIsOneErrorMinus10000AndStoresNothing)
{
    struct Case {
        const char* name;
        Browser mode;
        bool deny;
    } cases[] = {
        {"the user denies access", Browser::Follow, true},
        {"a forged state", Browser::TamperState, false},
        {"an answer without a code", Browser::DropCode, false},
    };
    for (const Case& c : cases) {
        // The three cases share one flow, so each starts from a count of 0, and the flow has to be
        // usable again after a failure.
        calls = 0;
        mode = c.mode;
        // The denial is armed just before the sign-in that should meet it, as it applies to the
        // next authorisation request.
        if (c.deny)
            fake->denyNextAuthorization();
        signInFlow->authenticateWithViewController(&context, recorder());
        ASSERT_EVENTUALLY(calls > 0);
        QTest::qWait(50);
        EXPECT_EQ(calls, 1) << c.name;
        // The caller sees the same domain and code whatever went wrong, so the case name in the
        // message is what tells the rows apart.
        EXPECT_EQ(last.domain, kSdkErrorDomain) << c.name;
        EXPECT_EQ(last.code, kSignInFailedCode) << c.name;
        EXPECT_EQ(keychain->count(), 0) << c.name;
        EXPECT_FALSE(GoogleSession::sharedSession()->isAuthenticated()) << c.name;
    }
    // The forged-state answer still carries a good code with it. A count above 0 would mean that
    // the flow had exchanged that code in spite of the wrong state.
    EXPECT_EQ(fake->verifiedCodeExchanges(), 0);
}

TEST_F(WebSignInTest, ARefusedCodeExchangeFails)
{
    // The token endpoint refuses the client: no tokens, nothing stored.
    fake->setClient("test-client.apps", "another-secret");
    // The session still holds the secret "test-secret" that the fixture gave it. The client id
    // matches, so it is the exchange, where the secret is sent, that fails.
    signInFlow->authenticateWithViewController(&context, recorder());
    ASSERT_EVENTUALLY(calls > 0);
    EXPECT_EQ(last.code, kSignInFailedCode);
    EXPECT_EQ(keychain->count(), 0);
}

TEST_F(WebSignInTest, CancelGivesMinus10000OnceAndASecondFinishIsIgnored)
{
    mode = Browser::Nothing;   // the user looks at the page and closes it
    signInFlow->authenticateWithViewController(&context, recorder());
    // Waiting for the redirect makes sure that the fake has issued a code, which the late answer
    // below needs.
    ASSERT_EVENTUALLY(redirectedTo.isValid());
    EXPECT_TRUE(signInFlow->isSigningIn());
    signInFlow->oauthViewControllerDidCancel();
    signInFlow->oauthViewControllerDidCancel();
    // Checked without a wait in between: cancelling calls the completion before it returns, and
    // the second cancel finds no sign-in left to end.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last.domain, kSdkErrorDomain);
    EXPECT_EQ(last.code, kSignInFailedCode);

    // The browser's late answer changes nothing.
    QNetworkReply* late = browser.get(QNetworkRequest(redirectedTo));
    QObject::connect(late, &QNetworkReply::finished, late, &QObject::deleteLater);
    // The late request carries the unaltered state and code, which would have completed the
    // sign-in had it still been waiting. It does not matter how the request itself ends, only that
    // the count and the keychain stay as they were.
    QTest::qWait(200);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(keychain->count(), 0);
}

TEST_F(WebSignInTest, TheAnswerIsTakenOnLoopbackOnly)
{
    mode = Browser::Nothing;
    signInFlow->authenticateWithViewController(&context, recorder());
    // The flow's own address and the page's redirect become known separately, so both are awaited
    // before either is used.
    ASSERT_EVENTUALLY(signInFlow->callbackUrl().isValid() && redirectedTo.isValid());
    EXPECT_EQ(signInFlow->callbackUrl().host(), "127.0.0.1");
    // A browser's icon request to the same server is no answer.
    bool iconDone = false;
    // Resolving an absolute path keeps the scheme, host and port of the callback address and
    // replaces the rest, so the request reaches the same server without a state or a code.
    QNetworkReply* icon = browser.get(QNetworkRequest(signInFlow->callbackUrl().resolved(QUrl("/favicon.ico"))));
    QObject::connect(icon, &QNetworkReply::finished, icon, [&iconDone, icon] {
        iconDone = true;
        icon->deleteLater();
    });
    ASSERT_EVENTUALLY(iconDone);
    QTest::qWait(50);
    EXPECT_TRUE(signInFlow->isSigningIn());
    EXPECT_EQ(calls, 0);
    // Ends the waiting sign-in while the fixture members that its completion writes to still
    // exist.
    signInFlow->oauthViewControllerDidCancel();
}

TEST_F(WebSignInTest, ASignInWithoutACompletionEndsSilently)
{
    signInFlow->authenticateWithViewController(&context, nullptr);
    // With no completion to count, isSigningIn() turning false is the only sign that the flow has
    // ended; the session then shows that it ended well.
    ASSERT_EVENTUALLY(!signInFlow->isSigningIn());
    EXPECT_TRUE(GoogleSession::sharedSession()->isAuthenticated());
}

TEST_F(WebSignInTest, TheFakeRefusesAVerifierThatDoesNotMatchTheChallenge)
{
    const QByteArray verifier = Pkce::makeVerifier();
    QUrl auth = endpoints().authUrl;
    QUrlQuery q;
    q.addQueryItem("response_type", "code");
    q.addQueryItem("client_id", "test-client.apps");
    q.addQueryItem("redirect_uri", "http://127.0.0.1:1/");
    q.addQueryItem("state", "s");
    q.addQueryItem("code_challenge", QString::fromLatin1(Pkce::challengeS256(verifier)));
    q.addQueryItem("code_challenge_method", "S256");
    auth.setQuery(q);
    mode = Browser::Nothing;
    browse(auth);
    ASSERT_EVENTUALLY(redirectedTo.isValid());
    const QString code = QUrlQuery(redirectedTo).queryItemValue("code", QUrl::FullyDecoded);
    ASSERT_TRUE(code.startsWith("4/")) << code.toStdString();

    // Sends the code with the given verifier and returns the HTTP status. It gives -1 when no
    // answer came in time and 0 when the request ended without an HTTP status, so neither can pass
    // for a 400.
    auto exchange = [&](const QByteArray& v) {
        QNetworkRequest r(endpoints().tokenUrl);
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = browser.post(r, "grant_type=authorization_code&client_id=test-client.apps&client_secret=test-secret"
                                               "&redirect_uri=http%3A%2F%2F127.0.0.1%3A1%2F&code=" + QUrl::toPercentEncoding(code)
                                               + "&code_verifier=" + v);
        int status = -1;
        QObject::connect(reply, &QNetworkReply::finished, reply, [&status, reply] {
            status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
        });
        (void)QTest::qWaitFor([&] { return status >= 0; }, kEventuallyMs);
        return status;
    };
    // Takes the code already form-encoded, so that a test can encode it wrongly on purpose, and
    // returns the body too, which names the error.
    auto exchangeRaw = [&](const QByteArray& formCode, const QByteArray& v) {
        QNetworkRequest r(endpoints().tokenUrl);
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = browser.post(r, "grant_type=authorization_code&client_id=test-client.apps&client_secret=test-secret"
                                               "&redirect_uri=http%3A%2F%2F127.0.0.1%3A1%2F&code=" + formCode
                                               + "&code_verifier=" + v);
        QByteArray body;
        int status = -1;
        QObject::connect(reply, &QNetworkReply::finished, reply, [&status, &body, reply] {
            status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            body = reply->readAll();
            reply->deleteLater();
        });
        (void)QTest::qWaitFor([&] { return status >= 0; }, kEventuallyMs);
        return std::make_pair(status, body);
    };
    // The code encoded twice is not the code: invalid_grant (and it is not spent).
    const auto doubled = exchangeRaw(QUrl::toPercentEncoding(QString::fromLatin1(QUrl::toPercentEncoding(code))), verifier);
    EXPECT_EQ(doubled.first, 400);
    EXPECT_TRUE(doubled.second.contains("invalid_grant"));
    EXPECT_EQ(exchange(Pkce::makeVerifier()), 400);
    // Both tries so far count as refusals: the code encoded twice and the verifier that does not
    // match.
    EXPECT_EQ(fake->refusedCodeExchanges(), 2);
    // The code was spent by the failed try: a code is good once.
    EXPECT_EQ(exchange(verifier), 400);
}

// No browser could show the page: the screen is told at once, with the
// page, and the sign-in goes on waiting; the address opened by hand signs in.
TEST_F(WebSignInTest, APageNoBrowserCouldShowIsToldAndTheAddressOpenedByHandSignsIn)
{
    QList<std::pair<DesktopBrowser::PageState, QUrl>> told;
    // Replaces the fixture's opener: the address is kept for later, but nothing loads it, and
    // false reports that no browser took it.
    signInFlow->setBrowserOpener([this](const QUrl& url) {
        opened = url;
        return false;
    });
    signInFlow->setPageWatcher([&told](DesktopBrowser::PageState state, const QUrl& page) { told.append({state, page}); });
    signInFlow->authenticateWithViewController(&context, recorder());
    // Asserted without a wait, so the opener has to be called before
    // authenticateWithViewController returns. The same holds for the two notices below, in this
    // order.
    ASSERT_TRUE(opened.isValid());
    using State = DesktopBrowser::PageState;
    EXPECT_EQ(told, (QList<std::pair<State, QUrl>>{{State::Asked, opened}, {State::NoBrowser, opened}}));
    QTest::qWait(100);
    EXPECT_EQ(calls, 0) << "still waiting";
    EXPECT_TRUE(signInFlow->isSigningIn());

    // Plays the user who opens the address by hand; mode is still Follow, so the redirect reaches
    // the waiting server.
    browse(opened);
    ASSERT_EVENTUALLY(calls > 0);
    EXPECT_FALSE(last) << last.toString().toStdString();
    EXPECT_TRUE(GoogleSession::sharedSession()->isAuthenticated());
    EXPECT_EQ(told.size(), 2) << "nothing more after the end";
}
