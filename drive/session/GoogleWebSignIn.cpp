/*
 * Signs a user in to Drive through the web browser and stores the result in GoogleSession. An
 * OAuth2Flow from a separate module gives the page address and later the tokens; granted then asks
 * Drive for the account's e-mail address, and emailReceived saves tokens and address together.
 * running_ marks an attempt in progress, and late answers are dropped once it is false. The
 * caller's completion is called from completeAuthenticationWithError.
 */
#include "drive/session/GoogleWebSignIn.h"

#include "drive/session/OAuth2Flow.h"
#include "drive/session/Pkce.h"
#include "platform/core/ProgramModule.h"
#include "platform/googlesession/GoogleSession.h"
#include "platform/net/NetHttp.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Finds the factory by its exported name at run time, so its signature must match
// OAuth2FlowCreate. Null when the entry is not found, which startOauthAuthentication turns into a
// failure.
OAuth2Flow* newFlow()
{
    auto create = reinterpret_cast<OAuth2FlowCreate>(
        ProgramModule::entry(VQ_OAUTH2FLOW_FILE, VQ_OAUTH2FLOW_BUILD_PATH, "vq_oauth2flow_create"));
    return create ? create() : nullptr;
}
} // namespace

GoogleWebSignIn::GoogleWebSignIn(const DriveEndpoints& endpoints, QObject* parent)
    : QObject(parent), endpoints_(endpoints)
{
}

GoogleWebSignIn::~GoogleWebSignIn()
{
    tearDown();
}

// An empty address while no flow exists.
QUrl GoogleWebSignIn::callbackUrl() const
{
    return flow_ ? flow_->callbackUrl() : QUrl();
}

void GoogleWebSignIn::authenticateWithViewController(QObject* viewController, Completion completion)
{
    completion_ = std::move(completion);
    viewController_ = viewController;
    if (GoogleSession::sharedSession()->isAuthenticated()) {
        running_ = true;
        // Queued, so the completion runs after this call has returned, as it does for a real
        // sign-in.
        QMetaObject::invokeMethod(this, [this] { completeAuthenticationWithError(DriveError::none()); }, Qt::QueuedConnection);
        return;
    }
    startOauthAuthentication();
}

void GoogleWebSignIn::startOauthAuthentication()
{
    // Drops what an earlier attempt left. running_ must be true before a queued failure, since a
    // finish is ignored while it is false.
    tearDown();
    running_ = true;
    GoogleSession* session = GoogleSession::sharedSession();
    // The client id and all three addresses are checked before a request is made or a page is
    // shown.
    if (session->clientId().isEmpty() || !isAllowedDriveUrl(endpoints_.authUrl) || !isAllowedDriveUrl(endpoints_.tokenUrl)
        || !isAllowedDriveUrl(endpoints_.apiBase)) {
        QMetaObject::invokeMethod(this, [this] { fail(); }, Qt::QueuedConnection);
        return;
    }

    net_ = Net::newAccess();
    net_->setTransferTimeout(timeoutMs_);

    flow_ = newFlow();
    if (!flow_) {
        QMetaObject::invokeMethod(this, [this] { fail(); }, Qt::QueuedConnection);
        return;
    }
    OAuth2FlowRequest request;
    request.authorizationUrl = endpoints_.authUrl;
    request.tokenUrl = endpoints_.tokenUrl;
    request.clientId = session->clientId();
    request.clientSecret = session->clientSecret();
    request.scope = kDriveScope;
    // The PKCE pair: the page request carries just the challenge, a hash of the verifier, and the
    // token request proves with the verifier that it comes from the same client.
    verifier_ = Pkce::makeVerifier();
    request.codeChallenge = Pkce::challengeS256(verifier_);
    request.codeVerifier = verifier_;
    request.requestTimeoutMs = timeoutMs_;
    // The flow's callbacks may outlive this object, so they hold a QPointer.
    QPointer<GoogleWebSignIn> self(this);
    // A page no browser could show does not end the sign-in: the user may
    // open its address by hand, and the answer comes back all the same.
    flow_->start(
        request,
        [self](const QUrl& url) {
            if (self)
                self->showPage(url);
            // Tested again after showPage, because an opener or watcher may have deleted this
            // object meanwhile. The flow receives false in that case.
            return bool(self);
        },
        [self](const OAuth2FlowResult& result) {
            if (self)
                self->granted(result);
        });
}

// Reports the page as asked for before opening it. A set opener_ takes the place of the desktop
// browser; a failure of either is reported as NoBrowser and the sign-in goes on waiting.
void GoogleWebSignIn::showPage(const QUrl& page)
{
    tell(DesktopBrowser::PageState::Asked, page);
    if (opener_) {
        if (!opener_(page))
            tell(DesktopBrowser::PageState::NoBrowser, page);
        return;
    }
    QPointer<GoogleWebSignIn> self(this);
    DesktopBrowser::open(page, this, [self, page](bool opened) {
        if (self && !opened)
            self->tell(DesktopBrowser::PageState::NoBrowser, page);
    });
}

void GoogleWebSignIn::tell(DesktopBrowser::PageState state, const QUrl& page)
{
    if (running_ && watcher_)
        watcher_(state, page);
}

void GoogleWebSignIn::granted(const OAuth2FlowResult& result)
{
    // Without a refresh token the sign-in would stop working with its first
    // access token, an hour later: that is no sign-in.
    if (!running_ || !flow_ || !result.ok || result.accessToken.isEmpty() || result.refreshToken.isEmpty()) {
        fail();
        return;
    }
    // Held back from the session until the account's address is known, since saveSignIn takes them
    // together.
    tokens_ = result;
    NetRequest request;
    request.url = endpoints_.api(QStringLiteral("/drive/v2/about"));
    request.headers = {{"Authorization", "Bearer " + result.accessToken.toUtf8()}};
    about_ = net_->start(request, [this](const NetResult& answer) { emailReceived(answer); });
}

void GoogleWebSignIn::emailReceived(const NetResult& answer)
{
    if (!running_ || !flow_)
        return;
    const int status = answer.status;
    // A body that is not JSON, or lacks one of these fields, ends as an empty string and so fails
    // below.
    const QString email = QJsonDocument::fromJson(answer.body)
                              .object()
                              .value(QStringLiteral("user"))
                              .toObject()
                              .value(QStringLiteral("emailAddress"))
                              .toString();
    if (status != 200 || email.isEmpty()) {
        fail();
        return;
    }
    // The sign-in counts only once the session has stored it; a failed save fails the whole
    // attempt.
    if (!GoogleSession::sharedSession()->saveSignIn(tokens_.refreshToken, tokens_.accessToken, email, tokens_.expiresAt)) {
        fail();
        return;
    }
    completeAuthenticationWithError(DriveError::none());
}

void GoogleWebSignIn::completeAuthenticationWithError(const DriveError& error)
{
    if (!running_)
        return;   // only the first finish counts
    // Cleared, and the completion taken out, before the completion is called: it may then start a
    // new sign-in. The queued clean-up sees running_ true in that case and leaves the new attempt
    // alone.
    running_ = false;
    Completion done = std::exchange(completion_, nullptr);
    viewController_.clear();
    // The flow's objects may be on the stack of this call: drop them later.
    QMetaObject::invokeMethod(this, [this] { if (!running_) tearDown(); }, Qt::QueuedConnection);
    if (done)
        done(error);
}

// Can be called repeatedly. The flow ends through its own dispose(), and the pending request is
// released before the network access it was started on.
void GoogleWebSignIn::tearDown()
{
    if (flow_) {
        flow_->dispose();
        flow_ = nullptr;
    }
    tokens_ = {};
    about_.reset();
    net_.reset();
}

// A cancel takes the same fail() path as a refused grant.
void GoogleWebSignIn::oauthViewControllerDidCancel()
{
    fail();
}
