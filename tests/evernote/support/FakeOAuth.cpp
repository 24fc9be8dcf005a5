/*
 * Plays the server's side of OAuth 1 without any HTTP of its own. handle() first gives out a
 * temporary token, approve() attaches a verifier to it, and a second handle() call trades token
 * and verifier for the account's token. The temporary tokens, kept in a map under one mutex, tie
 * the steps together. Each handle() call is checked against a signature recomputed from the
 * header's parameters.
 */
#include "FakeOAuth.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QStringList>
#include <QUrlQuery>

namespace {

QByteArray enc(const QString& s)
{
    return QUrl::toPercentEncoding(s);
}

// The parameters of an "Authorization: OAuth k="v", ..." header, decoded.
QMap<QString, QString> parseHeader(const QString& header)
{
    QMap<QString, QString> out;
    // Any other scheme gives an empty map, which handle() then refuses for its missing consumer
    // key.
    if (!header.startsWith(QLatin1String("OAuth ")))
        return out;
    // Splitting before decoding is sound because a comma inside a value travels as %2C.
    for (const QString& part : header.mid(6).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        const int eq = p.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QString value = p.mid(eq + 1);
        if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')) && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        out.insert(QUrl::fromPercentEncoding(p.left(eq).toUtf8()), QUrl::fromPercentEncoding(value.toUtf8()));
    }
    return out;
}

QString signature(const QString& url, QMap<QString, QString> params, const QString& consumerSecret,
                  const QString& tokenSecret)
{
    // `params` is a copy, so the caller keeps the signature to compare with.
    params.remove(QStringLiteral("oauth_signature"));
    QStringList pairs;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        pairs << QString::fromLatin1(enc(it.key()) + '=' + enc(it.value()));
    // Sorted after encoding, as the signature rules ask. The joined list is then encoded once
    // more, so the "=" of a pair ends up as %3D and a %2F as %252F.
    pairs.sort();
    const QByteArray base = "POST&" + enc(url) + '&' + enc(pairs.join(QLatin1Char('&')));
    // The "&" stays even when there is no token secret yet, as in the first step.
    const QByteArray key = enc(consumerSecret) + '&' + enc(tokenSecret);
    return QString::fromLatin1(QMessageAuthenticationCode::hash(base, key, QCryptographicHash::Sha1).toBase64());
}

std::string form(const QMap<QString, QString>& fields)
{
    QStringList out;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        out << QString::fromLatin1(enc(it.key()) + '=' + enc(it.value()));
    return out.join(QLatin1Char('&')).toStdString();
}

} // namespace

void FakeOAuth::setConsumer(const QString& key, const QString& secret)
{
    std::lock_guard lock(mutex_);
    key_ = key;
    secret_ = secret;
}

std::pair<int, std::string> FakeOAuth::handle(const QString& url, const QString& authorization,
                                              const std::function<std::string()>& issueToken,
                                              const QMap<QString, QString>& tokenFields)
{
    std::lock_guard lock(mutex_);
    const QMap<QString, QString> p = parseHeader(authorization);
    // The empty test matters before setConsumer(): a request without a key would otherwise equal
    // the unset one.
    if (p.value(QStringLiteral("oauth_consumer_key")) != key_ || key_.isEmpty())
        return {401, "oauth_problem=consumer_key_rejected"};
    if (p.value(QStringLiteral("oauth_signature_method")) != QLatin1String("HMAC-SHA1"))
        return {400, "oauth_problem=signature_method_rejected"};
    const QString token = p.value(QStringLiteral("oauth_token"));
    // No token means the first step, asking for temporary credentials; with one, this is the final
    // exchange.
    if (token.isEmpty()) {
        if (p.value(QStringLiteral("oauth_callback")).isEmpty())
            return {400, "oauth_problem=parameter_absent"};
        if (signature(url, p, secret_, QString()) != p.value(QStringLiteral("oauth_signature")))
            return {401, "oauth_problem=signature_invalid"};
        Temporary t;
        // One counter numbers tokens and verifiers alike: a first request gets tmpsecret1 and
        // tmp1, and its approval then gets verifier2.
        t.secret = QStringLiteral("tmpsecret%1").arg(++counter_);
        t.callback = p.value(QStringLiteral("oauth_callback"));
        const QString name = QStringLiteral("tmp%1").arg(counter_);
        temporary_[name] = t;
        return {200, form({{QStringLiteral("oauth_token"), name},
                           {QStringLiteral("oauth_token_secret"), t.secret},
                           {QStringLiteral("oauth_callback_confirmed"), QStringLiteral("true")}})};
    }
    auto it = temporary_.find(token);
    // Used tokens stay in the map, so a second exchange is refused.
    if (it == temporary_.end() || it->second.used)
        return {401, "oauth_problem=token_rejected"};
    if (signature(url, p, secret_, it->second.secret) != p.value(QStringLiteral("oauth_signature")))
        return {401, "oauth_problem=signature_invalid"};
    // The verifier is empty until approval, so without the first test an unapproved token sent
    // with no verifier would pass.
    if (it->second.verifier.isEmpty() || p.value(QStringLiteral("oauth_verifier")) != it->second.verifier)
        return {401, "oauth_problem=verifier_invalid"};
    it->second.used = true;
    ++issued_;
    QMap<QString, QString> answer = tokenFields;
    // Inserted after `tokenFields`, so it replaces a field of the same name. The callback runs
    // under mutex_ and must not call back into this object.
    answer.insert(QStringLiteral("oauth_token"), QString::fromStdString(issueToken()));
    answer.insert(QStringLiteral("oauth_token_secret"), QString());
    return {200, form(answer)};
}

QUrl FakeOAuth::approve(const QUrl& authorizationUrl, bool approved)
{
    std::lock_guard lock(mutex_);
    const QString token = QUrlQuery(authorizationUrl).queryItemValue(QStringLiteral("oauth_token"));
    auto it = temporary_.find(token);
    if (it == temporary_.end())
        return {};
    QUrl callback(it->second.callback);
    // Starts from the callback's own query, so parameters already in it survive.
    QUrlQuery q(callback);
    q.addQueryItem(QStringLiteral("oauth_token"), token);
    if (approved) {
        // A refusal sends back the token alone; approving again replaces the earlier verifier.
        it->second.verifier = QStringLiteral("verifier%1").arg(++counter_);
        q.addQueryItem(QStringLiteral("oauth_verifier"), it->second.verifier);
    }
    callback.setQuery(q);
    return callback;
}

int FakeOAuth::tokensIssued() const
{
    std::lock_guard lock(mutex_);
    return issued_;
}
