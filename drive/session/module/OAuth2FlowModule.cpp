// The OAuth 2 web flow on Qt Network Authorization, kept out of the program so
// that the library loads only when the user signs in.

#include "drive/session/OAuth2Flow.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QObject>
#include <QPointer>

namespace {

class QtOAuth2Flow final : public QObject, public OAuth2Flow {
public:
    ~QtOAuth2Flow() override
    {
        done_ = nullptr;
        if (flow_)
            flow_->disconnect(this);
        if (replyHandler_) {
            replyHandler_->disconnect(this);
            replyHandler_->close();
        }
    }

    void start(const OAuth2FlowRequest& request, std::function<bool(const QUrl&)> openBrowser,
               std::function<void(const OAuth2FlowResult&)> done) override
    {
        done_ = std::move(done);
        tokenUrl_ = request.tokenUrl;
        manager_ = new QNetworkAccessManager(this);
        manager_->setTransferTimeout(request.requestTimeoutMs);
        connect(manager_, &QNetworkAccessManager::finished, this, &QtOAuth2Flow::tokenReplyFinished);

        // The browser's answer comes to the loopback address only.
        replyHandler_ = new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), 0, this);
        if (!replyHandler_->isListening()) {
            failLater();
            return;
        }
        // Connected before the flow's own handler: a bad answer ends the
        // sign-in here, where the flow would only log it.
        connect(replyHandler_, &QAbstractOAuthReplyHandler::callbackReceived, this, &QtOAuth2Flow::callbackReceived);

        flow_ = new QOAuth2AuthorizationCodeFlow(manager_, this);
        flow_->setAuthorizationUrl(request.authorizationUrl);
        flow_->setAccessTokenUrl(request.tokenUrl);
        flow_->setClientIdentifier(request.clientId);
        flow_->setClientIdentifierSharedKey(request.clientSecret);
        flow_->setScope(request.scope);
        flow_->setReplyHandler(replyHandler_);
        const QByteArray challenge = request.codeChallenge;
        const QByteArray verifier = request.codeVerifier;
        flow_->setModifyParametersFunction(
            [this, challenge, verifier](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* p) {
                if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                    p->insert(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
                    p->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
                    // A refresh token, so the sign-in outlives the first access
                    // token: the service sends one only with offline access and,
                    // after the first approval, only when consent is asked again.
                    p->insert(QStringLiteral("access_type"), QStringLiteral("offline"));
                    p->insert(QStringLiteral("prompt"), QStringLiteral("consent"));
                } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                    p->insert(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
                    exchangeCodeAsSent(p);
                }
            });
        connect(flow_, &QAbstractOAuth::authorizeWithBrowser, this, [this, openBrowser](const QUrl& url) {
            if (!openBrowser || !openBrowser(url))
                finish(false);
        });
        connect(flow_, &QAbstractOAuth::granted, this, [this] { finish(!flow_->token().isEmpty()); });
        connect(flow_, &QAbstractOAuth::requestFailed, this, [this] { finish(false); });
        connect(flow_, &QAbstractOAuth2::error, this, [this] { finish(false); });
        flow_->grant();
    }

    QUrl callbackUrl() const override { return replyHandler_ ? QUrl(replyHandler_->callback()) : QUrl(); }

    void dispose() override
    {
        done_ = nullptr;
        deleteLater();
    }

private:
    // The service sends its code percent-encoded ("4/..." arrives as
    // "4%2F..."); the library before 6.8 takes that text for the code and
    // encodes it again at the exchange ("4%252F..."), which the service
    // refuses. The code goes out as the service sent it: decoded once here,
    // encoded once by the form.
    void exchangeCodeAsSent(QMultiMap<QString, QVariant>* p) const
    {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        if (receivedCode_.isEmpty())
            return;
        p->remove(QStringLiteral("code"));
        p->insert(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(receivedCode_)));
#else
        (void)p;
#endif
    }

    void callbackReceived(const QVariantMap& values)
    {
        if (!flow_)
            return;
        auto value = [&values](const char* key) {
            return QUrl::fromPercentEncoding(values.value(QString::fromLatin1(key)).toByteArray());
        };
        // A request without any answer field (a browser's icon request) is no answer.
        if (!values.contains(QStringLiteral("code")) && !values.contains(QStringLiteral("error"))
            && !values.contains(QStringLiteral("state")))
            return;
        receivedCode_ = value("code");
        const bool answered = !receivedCode_.isEmpty() && value("error").isEmpty();
        if (!answered || value("state") != flow_->state())
            finish(false);
    }

    void tokenReplyFinished(QNetworkReply* reply)
    {
        if (reply->url().adjusted(QUrl::RemoveQuery) != tokenUrl_.adjusted(QUrl::RemoveQuery))
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200)
            finish(false);
    }

    void failLater()
    {
        QMetaObject::invokeMethod(this, [this] { finish(false); }, Qt::QueuedConnection);
    }

    // Only the first finish counts.
    void finish(bool ok)
    {
        auto done = std::exchange(done_, nullptr);
        if (!done)
            return;
        OAuth2FlowResult r;
        r.ok = ok && flow_;
        if (r.ok) {
            r.accessToken = flow_->token();
            r.refreshToken = flow_->refreshToken();
            r.expiresAt = flow_->expirationAt();
        }
        done(r);
    }

    std::function<void(const OAuth2FlowResult&)> done_;
    QString receivedCode_;   // decoded once
    QUrl tokenUrl_;
    QNetworkAccessManager* manager_ = nullptr;
    QPointer<QOAuth2AuthorizationCodeFlow> flow_;
    QPointer<QOAuthHttpServerReplyHandler> replyHandler_;
};

} // namespace

extern "C" Q_DECL_EXPORT OAuth2Flow* vq_oauth2flow_create()
{
    return new QtOAuth2Flow;
}
