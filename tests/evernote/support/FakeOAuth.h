#pragma once
// The fake service's three OAuth 1 steps: temporary credentials, the user's
// approval (played by the test's browser), token credentials. Every request's
// HMAC-SHA1 signature is checked here the way RFC 5849 defines it.

#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <mutex>
#include <string>

class FakeOAuth {
public:
    void setConsumer(const QString& key, const QString& secret);

    // Answers POST /oauth: {status, form-encoded body}. `url` is the address
    // as requested (for the signature's base string); `issueToken` makes the
    // account's token once the exchange succeeds; `tokenFields` are the
    // further fields of the token answer (note-store URL, ...).
    std::pair<int, std::string> handle(const QString& url, const QString& authorization,
                                       const std::function<std::string()>& issueToken,
                                       const QMap<QString, QString>& tokenFields);

    // The user's answer in the browser: the callback address with the token
    // and, when approved, a verifier. Empty for an unknown token.
    QUrl approve(const QUrl& authorizationUrl, bool approved = true);

    int tokensIssued() const;

private:
    struct Temporary {
        QString secret;
        QString callback;
        QString verifier;
        bool used = false;
    };
    mutable std::mutex mutex_;
    QString key_, secret_;
    std::map<QString, Temporary> temporary_;
    int counter_ = 0;
    int issued_ = 0;
};
