/*
 * Carries one web sign-in at a time from request to stored token. authenticate() loads the OAuth
 * flow, fills its request from the shared session and starts it; the flow calls back first with
 * the approval page, which showPage() opens, and later with its result. Once a sign-in has been
 * accepted, success and failure both end in complete(), which frees the flow and runs the caller's
 * completion. A non-null flow_ is what marks a sign-in as running.
 */
#include "evernote/client/EvernoteWebSignIn.h"

#include "evernote/client/BrowserOpener.h"
#include "evernote/client/OAuthFlow.h"

#include "platform/core/ProgramModule.h"
#include "platform/evernotesession/EvernoteSession.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcSignIn, "vq.sync.signin")

OAuth1Flow* newFlow()
{
    // The cast has to agree with the module's real function signature; the compiler cannot check
    // it.
    auto create = reinterpret_cast<OAuth1FlowCreate>(
        ProgramModule::entry(VQ_OAUTHFLOW_FILE, VQ_OAUTHFLOW_BUILD_PATH, "vq_oauthflow_create"));
    // A missing entry becomes a null flow, which authenticate() reports as a failed sign-in.
    return create ? create() : nullptr;
}
} // namespace

EvernoteWebSignIn::EvernoteWebSignIn(BrowserOpener* browser, QObject* parent) : QObject(parent), browser_(browser) {}

EvernoteWebSignIn::~EvernoteWebSignIn()
{
    // The completion goes first: the QPointer guards are still set here, as QObject's own
    // destructor clears them, so a callback during the flow's destruction could otherwise reach
    // the caller.
    completion_ = nullptr;
    flow_.reset();
}

void EvernoteWebSignIn::authenticate(std::function<void(const SignInError*)> completion)
{
    // Answered directly, not through complete(), which would take the running sign-in's completion
    // and flow and log the session out.
    if (flow_) {
        SignInError e{kSignInErrorDomain, kSignInFailedCode, QStringLiteral("A sign-in is already running.")};
        if (completion)
            completion(&e);
        return;
    }
    // Stored before the checks below, since their failures reach the caller through complete().
    completion_ = std::move(completion);
    EvernoteSession* session = EvernoteSession::sharedSession();
    // Kept for the result, so that the token is stored with the host it was asked from.
    host_ = session->host();
    const QString base = EvernoteSession::baseUrl(host_);
    if (host_.isEmpty() || session->consumerKey().isEmpty() || session->consumerSecret().isEmpty())
        return complete(QStringLiteral("The note service's host or consumer key is not set up."));

    flow_.reset(newFlow());
    if (!flow_)
        return complete(QStringLiteral("The sign-in module could not be loaded."));

    OAuth1FlowRequest request;
    request.temporaryCredentialsUrl = QUrl(base + QStringLiteral("/oauth"));
    request.tokenCredentialsUrl = request.temporaryCredentialsUrl;
    request.authorizationUrl = QUrl(base + QStringLiteral("/OAuth.action"));
    request.consumerKey = session->consumerKey();
    request.consumerSecret = session->consumerSecret();
    request.requestTimeoutMs = requestTimeoutMs_;
    request.callbackText = QStringLiteral("Velvet Quilo is signed in. You can close this page.");

    // Guards both callbacks, which may run when this object is already gone.
    QPointer<EvernoteWebSignIn> self(this);
    // A page no browser could show does not end the sign-in: the user may
    // open its address by hand, and the reply comes back all the same.
    flow_->start(
        request,
        [self](const QUrl& url) {
            if (self)
                self->showPage(url);
            // True even when no browser opened; false only once this object is gone.
            return bool(self);
        },
        [self](const OAuth1FlowResult& result) {
            if (!self)
                return;
            if (!result.ok) {
                using Failure = OAuth1FlowResult::Failure;
                // A cancel is tested first, so it ends as Other whatever failure the flow filled
                // in. Otherwise KeyRefused, for example, which ofFirstRequest() gives for status
                // 401, passes through under the same name.
                const SignInError::Reason reason = result.cancelled ? SignInError::Reason::Other
                    : result.failure == Failure::Unreachable   ? SignInError::Reason::Unreachable
                    : result.failure == Failure::KeyRefused    ? SignInError::Reason::KeyRefused
                    : result.failure == Failure::Refused       ? SignInError::Reason::Refused
                                                               : SignInError::Reason::Other;
                return self->complete(result.error, reason);
            }
            EvernoteSignIn s;
            s.host = self->host_;
            s.token = result.tokens.value(QStringLiteral("oauth_token"));
            // A field missing from the answer reads as an empty string, and so as 0 for the two
            // numbers.
            s.expires = result.tokens.value(QStringLiteral("edam_expires")).toLongLong();
            s.noteStoreUrl = result.tokens.value(QStringLiteral("edam_noteStoreUrl"));
            s.userId = result.tokens.value(QStringLiteral("edam_userId")).toInt();
            s.webApiUrlPrefix = result.tokens.value(QStringLiteral("edam_webApiUrlPrefix"));
            if (s.noteStoreUrl.isEmpty())
                return self->complete(QStringLiteral("The service's answer names no note store."));
            if (!EvernoteSession::sharedSession()->saveSignIn(s))
                return self->complete(QStringLiteral("The sign-in could not be kept in the keychain."));
            // An empty failure text is complete()'s sign of success.
            self->complete(QString());
        });
}

void EvernoteWebSignIn::showPage(const QUrl& page)
{
    // Told before the browser is tried, so that NoBrowser can only follow Asked.
    tell(DesktopBrowser::PageState::Asked, page);
    if (browser_) {
        if (!browser_->open(page))
            tell(DesktopBrowser::PageState::NoBrowser, page);
        return;
    }
    // The desktop's answer arrives through a callback, by which time this object may be gone.
    QPointer<EvernoteWebSignIn> self(this);
    DesktopBrowser::open(page, this, [self, page](bool opened) {
        if (self && !opened)
            self->tell(DesktopBrowser::PageState::NoBrowser, page);
    });
}

void EvernoteWebSignIn::tell(DesktopBrowser::PageState state, const QUrl& page)
{
    // With no flow the sign-in is over, and a late browser report is dropped.
    if (flow_ && watcher_)
        watcher_(state, page);
}

void EvernoteWebSignIn::cancel()
{
    // flow_ stays set here; the flow's done callback clears it through complete().
    if (flow_)
        flow_->cancel();
}

void EvernoteWebSignIn::complete(const QString& failure, SignInError::Reason reason)
{
    // Taken out of the member first, so that the completion runs once and may itself call
    // authenticate() without its new completion being overwritten.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    // The flow may be the caller of this: it is dropped once its call has returned.
    if (flow_) {
        // The queued call's copy holds the last reference, so the flow is deleted when the event
        // loop drops that call. flow_ is already null, so isRunning() is false inside the
        // completion.
        std::shared_ptr<OAuth1Flow> finished(flow_.release());
        QMetaObject::invokeMethod(this, [finished] {}, Qt::QueuedConnection);
    }
    if (!failure.isEmpty()) {
        qCWarning(lcSignIn) << "note service sign-in failed:" << failure;
        // A failed sign-in leaves the session signed out.
        EvernoteSession::sharedSession()->logout();
        SignInError e{kSignInErrorDomain, kSignInFailedCode, failure, reason};
        if (completion)
            completion(&e);
        return;
    }
    if (completion)
        completion(nullptr);
}
