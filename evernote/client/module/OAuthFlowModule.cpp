// The OAuth 1 web flow over Qt Network Auth, loaded on the first sign-in so
// that Qt Network Auth stays out of the program's start.

#include "evernote/client/OAuthFlow.h"

#include <QDateTime>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QOAuth1Signature>
#include <QOAuthHttpServerReplyHandler>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <memory>

namespace {

bool allowedAddress(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    QHostAddress a;
    return url.host() == QLatin1String("localhost") || (a.setAddress(url.host()) && a.isLoopback());
}

QString nonce()
{
    // Two 64-bit draws from the system's generator in base 36, at most 13 digits each, so the text
    // has up to 26 digits and letters.
    return QString::number(QRandomGenerator::system()->generate64(), 36)
         + QString::number(QRandomGenerator::system()->generate64(), 36);
}

// Decodes percent escapes in names and values. A repeated name keeps its last value: "a=1&a=2"
// gives 2 for a.
QMap<QString, QString> parseForm(const QByteArray& body)
{
    QMap<QString, QString> out;
    const QUrlQuery q(QString::fromUtf8(body));
    for (const auto& [k, v] : q.queryItems(QUrl::FullyDecoded))
        out.insert(k, v);
    return out;
}

// Runs the sign-in in three steps: a temporary token is fetched, the browser gets the user's
// approval and reports it to a local port, and the approval is exchanged for the final tokens. The
// steps follow each other through Qt signals and none of them blocks. done_ also serves as the
// state: it is set while a sign-in runs and empty once its result has gone out. Every result
// passes through deliver.
class Flow : public OAuth1Flow {
public:
    ~Flow() override { abandon(); }

    void start(const OAuth1FlowRequest& request, std::function<bool(const QUrl&)> openBrowser,
               std::function<void(const OAuth1FlowResult&)> done) override
    {
        request_ = request;
        openBrowser_ = std::move(openBrowser);
        done_ = std::move(done);
        // All three addresses are checked before the first request goes out. done_ is already
        // stored, so a refusal reaches the caller before start returns.
        for (const QUrl& u : {request.temporaryCredentialsUrl, request.authorizationUrl, request.tokenCredentialsUrl})
            if (!allowedAddress(u))
                return finish(false, QStringLiteral("The sign-in address must use https: %1").arg(u.toString()));
        // Port 0 lets the system choose a free port; callback() below then names the address with
        // the port actually opened.
        handler_ = std::make_unique<QOAuthHttpServerReplyHandler>(QHostAddress(QHostAddress::LocalHost), 0);
        if (!handler_->isListening())
            return finish(false, QStringLiteral("No local port could be opened for the sign-in's reply."));
        if (!request.callbackText.isEmpty())
            handler_->setCallbackText(request.callbackText);
        QObject::connect(handler_.get(), &QAbstractOAuthReplyHandler::callbackReceived, handler_.get(),
                         [this](const QVariantMap& values) { onCallback(values); });

        QVariantMap oauth;
        oauth.insert(QStringLiteral("oauth_callback"), handler_->callback());
        post(request.temporaryCredentialsUrl, oauth, QString(), [this](const QMap<QString, QString>& answer) {
            temporaryToken_ = answer.value(QStringLiteral("oauth_token"));
            temporarySecret_ = answer.value(QStringLiteral("oauth_token_secret"));
            if (temporaryToken_.isEmpty())
                return finish(false, QStringLiteral("The service gave no temporary sign-in token."));
            QUrl authorize = request_.authorizationUrl;
            // Starting from the address's own query keeps what it already holds: "?a=1" becomes
            // "?a=1&oauth_token=...".
            QUrlQuery q(authorize);
            q.addQueryItem(QStringLiteral("oauth_token"), temporaryToken_);
            authorize.setQuery(q);
            // Set before the browser opens, so a reply that comes while openBrowser_ is still
            // running is accepted. If the browser cannot be opened, finish clears it again through
            // abandon.
            awaitingCallback_ = true;
            if (!openBrowser_ || !openBrowser_(authorize))
                finish(false, QStringLiteral("The web browser could not be opened for the sign-in."));
        });
    }

    void cancel() override
    {
        // With no done_ there is no sign-in to end: none was started, or its result has already
        // gone out.
        if (!done_)
            return;
        OAuth1FlowResult r;
        r.cancelled = true;
        r.error = QStringLiteral("The sign-in was cancelled.");
        deliver(r);
    }

private:
    void onCallback(const QVariantMap& values)
    {
        const QString token = values.value(QStringLiteral("oauth_token")).toString();
        const QString verifier = values.value(QStringLiteral("oauth_verifier")).toString();
        // Browsers ask the reply address for other things too (an icon): only
        // a request that names a token is a reply.
        if (!awaitingCallback_ || token.isEmpty())
            return;
        // Cleared at the first reply with a token, so a reloaded reply page does not start a
        // second exchange.
        awaitingCallback_ = false;
        // A reply for another sign-in than the one this flow asked for is refused:
        // whoever sent it must not have their token stored here.
        if (token != temporaryToken_)
            return finish(false, QStringLiteral("The sign-in's reply names a token this sign-in did not ask for."));
        if (verifier.isEmpty())
            return finish(false, QStringLiteral("The sign-in was not approved."));
        QVariantMap oauth;
        oauth.insert(QStringLiteral("oauth_token"), temporaryToken_);
        oauth.insert(QStringLiteral("oauth_verifier"), verifier);
        // The temporary secret is part of the key that signs this request, which proves to the
        // service that the same client made the first one.
        post(request_.tokenCredentialsUrl, oauth, temporarySecret_, [this](const QMap<QString, QString>& answer) {
            if (answer.value(QStringLiteral("oauth_token")).isEmpty())
                return finish(false, QStringLiteral("The service gave no sign-in token."));
            OAuth1FlowResult r;
            r.ok = true;
            // The whole answer is passed on, so fields the service sends besides the token reach
            // the caller too.
            r.tokens = answer;
            deliver(r);
        });
    }

    // One signed POST; `then` gets the form-encoded answer of a 200 reply.
    // A failure of the first step (the temporary credentials, before any
    // browser) says whether the service gave no answer or refused.
    void post(const QUrl& url, QVariantMap oauth, const QString& tokenSecret,
              std::function<void(const QMap<QString, QString>&)> then)
    {
        // Read while the request is being made: the first answer fills temporaryToken_, so it is
        // empty only before that, and the handler below needs the value from this moment.
        const bool firstStep = temporaryToken_.isEmpty();
        oauth.insert(QStringLiteral("oauth_consumer_key"), request_.consumerKey);
        oauth.insert(QStringLiteral("oauth_nonce"), nonce());
        oauth.insert(QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1"));
        oauth.insert(QStringLiteral("oauth_timestamp"), QString::number(QDateTime::currentSecsSinceEpoch()));
        oauth.insert(QStringLiteral("oauth_version"), QStringLiteral("1.0"));
        QMultiMap<QString, QVariant> params;
        for (auto it = oauth.cbegin(); it != oauth.cend(); ++it)
            params.insert(it.key(), it.value());
        QOAuth1Signature signature(url, request_.consumerSecret, tokenSecret,
                                   QOAuth1Signature::HttpRequestMethod::Post, params);
        // Added after signing, since a signature cannot cover itself. Every other oauth value must
        // be in the map before params is built, or the service would compute a different
        // signature.
        oauth.insert(QStringLiteral("oauth_signature"), QString::fromLatin1(signature.hmacSha1().toBase64()));

        QByteArray header = "OAuth ";
        bool first = true;
        for (auto it = oauth.cbegin(); it != oauth.cend(); ++it) {
            if (!first)
                header += ", ";
            first = false;
            // The encoding matters above all for the Base64 signature, which may hold +, / and =:
            // "ab+/=" goes out as "ab%2B%2F%3D".
            header += QUrl::toPercentEncoding(it.key()) + "=\"" + QUrl::toPercentEncoding(it.value().toString()) + '"';
        }
        QNetworkRequest req(url);
        req.setRawHeader("Authorization", header);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        req.setTransferTimeout(request_.requestTimeoutMs);
        // The signature covers this very address, so a redirect is not followed; its status is not
        // 200 and ends the sign-in as failed.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = nam_.post(req, QByteArray());
        reply_ = reply;
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, firstStep, then = std::move(then)] {
            reply->deleteLater();
            // Cleared only while it still names this reply; abandon may have emptied it already.
            if (reply_ == reply)
                reply_ = nullptr;
            // A reply aborted by deliver also arrives here. done_ is empty by then, so the abort
            // is not reported as a second result.
            if (!done_)
                return;
            // Without any HTTP answer the attribute is missing and status is 0, which is what
            // ofFirstRequest then gets for a first request.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError || status != 200)
                return finish(false,
                              QStringLiteral("The sign-in request failed: %1 (HTTP %2)")
                                  .arg(reply->errorString())
                                  .arg(status),
                              firstStep ? OAuth1FlowResult::ofFirstRequest(status) : OAuth1FlowResult::Failure::Other);
            // Takes at most 65536 bytes, so an oversized answer is not read whole into the form.
            then(parseForm(reply->read(64 * 1024)));
        });
    }

    void finish(bool ok, const QString& error, OAuth1FlowResult::Failure failure = OAuth1FlowResult::Failure::Other)
    {
        OAuth1FlowResult r;
        r.ok = ok;
        r.failure = ok ? OAuth1FlowResult::Failure::None : failure;
        r.error = error;
        deliver(r);
    }

    void deliver(const OAuth1FlowResult& r)
    {
        // The order matters: done_ is emptied before abandon, because aborting the reply runs its
        // finished handler at once. The callback comes last, when the sign-in has already ended,
        // so a cancel made from inside it does nothing.
        auto done = std::move(done_);
        done_ = nullptr;
        abandon();
        if (done)
            done(r);
    }

    void abandon()
    {
        awaitingCallback_ = false;
        // reply_ is emptied before the abort for the same reason: the finished handler runs inside
        // abort and must not find a request still in progress.
        if (QNetworkReply* reply = reply_) {
            reply_ = nullptr;
            reply->abort();
        }
        if (handler_) {
            handler_->close();
            // Closing frees the port now, but the handler may be the sender of the signal being
            // handled, so its deletion waits for the event loop. release keeps the unique_ptr from
            // deleting it as well.
            handler_.release()->deleteLater();
        }
    }

    OAuth1FlowRequest request_;
    std::function<bool(const QUrl&)> openBrowser_;
    std::function<void(const OAuth1FlowResult&)> done_;
    QNetworkAccessManager nam_;
    std::unique_ptr<QOAuthHttpServerReplyHandler> handler_;
    // Becomes null by itself when the reply is deleted, so abandon does not abort a reply that is
    // gone.
    QPointer<QNetworkReply> reply_;
    QString temporaryToken_;
    QString temporarySecret_;
    bool awaitingCallback_ = false;
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by that name once the module
// is loaded. Nothing here keeps the object, so the caller has to delete it.
extern "C" Q_DECL_EXPORT OAuth1Flow* vq_oauthflow_create()
{
    return new Flow();
}
