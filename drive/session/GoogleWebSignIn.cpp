#include "drive/session/GoogleWebSignIn.h"

#include "drive/session/Pkce.h"
#include "platform/googlesession/GoogleSession.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>

GoogleWebSignIn::GoogleWebSignIn(const DriveEndpoints& endpoints, QObject* parent)
    : QObject(parent), endpoints_(endpoints), opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

GoogleWebSignIn::~GoogleWebSignIn()
{
    tearDown();
}

QUrl GoogleWebSignIn::callbackUrl() const
{
    return replyHandler_ ? QUrl(replyHandler_->callback()) : QUrl();
}

void GoogleWebSignIn::authenticateWithViewController(QObject* viewController, Completion completion)
{
    completion_ = std::move(completion);
    viewController_ = viewController;
    if (GoogleSession::sharedSession()->isAuthenticated()) {
        running_ = true;
        QMetaObject::invokeMethod(this, [this] { completeAuthenticationWithError(DriveError::none()); }, Qt::QueuedConnection);
        return;
    }
    startOauthAuthentication();
}

void GoogleWebSignIn::startOauthAuthentication()
{
    tearDown();
    running_ = true;
    GoogleSession* session = GoogleSession::sharedSession();
    if (session->clientId().isEmpty() || !isAllowedDriveUrl(endpoints_.authUrl) || !isAllowedDriveUrl(endpoints_.tokenUrl)
        || !isAllowedDriveUrl(endpoints_.apiBase)) {
        QMetaObject::invokeMethod(this, [this] { fail(); }, Qt::QueuedConnection);
        return;
    }

    manager_ = new QNetworkAccessManager(this);
    manager_->setTransferTimeout(timeoutMs_);
    connect(manager_, &QNetworkAccessManager::finished, this, &GoogleWebSignIn::tokenReplyFinished);

    // The browser's answer comes to the loopback address only.
    replyHandler_ = new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), 0, this);
    if (!replyHandler_->isListening()) {
        QMetaObject::invokeMethod(this, [this] { fail(); }, Qt::QueuedConnection);
        return;
    }
    // Connected before the flow's own handler: a bad answer ends the sign-in
    // here, where the flow would only log it.
    connect(replyHandler_, &QAbstractOAuthReplyHandler::callbackReceived, this, &GoogleWebSignIn::callbackReceived);

    flow_ = new QOAuth2AuthorizationCodeFlow(manager_, this);
    flow_->setAuthorizationUrl(endpoints_.authUrl);
    flow_->setAccessTokenUrl(endpoints_.tokenUrl);
    flow_->setClientIdentifier(session->clientId());
    flow_->setClientIdentifierSharedKey(session->clientSecret());
    flow_->setScope(kDriveScope);
    flow_->setReplyHandler(replyHandler_);

    verifier_ = Pkce::makeVerifier();
    const QByteArray challenge = Pkce::challengeS256(verifier_);
    const QByteArray verifier = verifier_;
    flow_->setModifyParametersFunction([challenge, verifier](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* p) {
        if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            p->insert(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
            p->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            // A refresh token, so the sign-in outlives the first access token.
            p->insert(QStringLiteral("access_type"), QStringLiteral("offline"));
        } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            p->insert(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
        }
    });
    connect(flow_, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl& url) {
        if (!opener_ || !opener_(url))
            fail();
    });
    connect(flow_, &QAbstractOAuth::granted, this, &GoogleWebSignIn::granted);
    connect(flow_, &QAbstractOAuth::requestFailed, this, [this] { fail(); });
    connect(flow_, &QAbstractOAuth2::error, this, [this] { fail(); });
    flow_->grant();
}

void GoogleWebSignIn::callbackReceived(const QVariantMap& values)
{
    if (!running_ || !flow_)
        return;
    auto value = [&values](const char* key) {
        return QUrl::fromPercentEncoding(values.value(QString::fromLatin1(key)).toByteArray());
    };
    // A request without any answer field (a browser's icon request) is no answer.
    if (!values.contains(QStringLiteral("code")) && !values.contains(QStringLiteral("error"))
        && !values.contains(QStringLiteral("state")))
        return;
    const bool answered = !value("code").isEmpty() && value("error").isEmpty();
    if (!answered || value("state") != flow_->state())
        fail();
}

void GoogleWebSignIn::tokenReplyFinished(QNetworkReply* reply)
{
    if (!running_ || reply->url().adjusted(QUrl::RemoveQuery) != endpoints_.tokenUrl.adjusted(QUrl::RemoveQuery))
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200)
        fail();
}

void GoogleWebSignIn::granted()
{
    if (!running_ || !flow_ || flow_->token().isEmpty()) {
        fail();
        return;
    }
    QNetworkRequest request(endpoints_.api(QStringLiteral("/drive/v2/about")));
    request.setRawHeader("Authorization", "Bearer " + flow_->token().toUtf8());
    QNetworkReply* reply = manager_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { emailReceived(reply); });
}

void GoogleWebSignIn::emailReceived(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!running_ || !flow_)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString email = QJsonDocument::fromJson(reply->readAll())
                              .object()
                              .value(QStringLiteral("user"))
                              .toObject()
                              .value(QStringLiteral("emailAddress"))
                              .toString();
    if (status != 200 || email.isEmpty()) {
        fail();
        return;
    }
    if (!GoogleSession::sharedSession()->saveSignIn(flow_->refreshToken(), flow_->token(), email, flow_->expirationAt())) {
        fail();
        return;
    }
    completeAuthenticationWithError(DriveError::none());
}

void GoogleWebSignIn::completeAuthenticationWithError(const DriveError& error)
{
    if (!running_)
        return;   // only the first finish counts
    running_ = false;
    Completion done = std::exchange(completion_, nullptr);
    viewController_.clear();
    // The flow's objects may be on the stack of this call: drop them later.
    QMetaObject::invokeMethod(this, [this] { if (!running_) tearDown(); }, Qt::QueuedConnection);
    if (done)
        done(error);
}

void GoogleWebSignIn::tearDown()
{
    if (flow_) {
        flow_->disconnect(this);
        flow_->deleteLater();
        flow_ = nullptr;
    }
    if (replyHandler_) {
        replyHandler_->disconnect(this);
        replyHandler_->close();
        replyHandler_->deleteLater();
        replyHandler_ = nullptr;
    }
    if (manager_) {
        manager_->disconnect(this);
        manager_->deleteLater();
        manager_ = nullptr;
    }
}

void GoogleWebSignIn::oauthViewControllerDidCancel()
{
    fail();
}
