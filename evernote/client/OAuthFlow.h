#pragma once
// The OAuth 1 web flow (RFC 5849, HMAC-SHA1) as the module that holds it
// offers it: temporary credentials, the user's approval in the desktop
// browser, the reply caught on 127.0.0.1, the token credentials. Plain Qt Core
// types only: the module shares nothing else with the program.

#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>

struct OAuth1FlowRequest {
    QUrl temporaryCredentialsUrl;
    QUrl authorizationUrl;
    QUrl tokenCredentialsUrl;
    QString consumerKey;
    QString consumerSecret;
    int requestTimeoutMs = 30000;
    // The page the browser shows once the reply has arrived.
    QString callbackText;
};

struct OAuth1FlowResult {
    // How the first request (the temporary credentials) failed, for the
    // user: no answer (no connection, no such host, timed out); the app's key
    // or its signature not accepted (which no later try mends); or another
    // refusal. Later failures: Other.
    enum class Failure { None, Unreachable, KeyRefused, Refused, Other };

    // The failure of a first request that got the HTTP status (0: no answer).
    static Failure ofFirstRequest(int httpStatus)
    {
        return httpStatus == 0 ? Failure::Unreachable : httpStatus == 401 ? Failure::KeyRefused : Failure::Refused;
    }

    bool ok = false;
    bool cancelled = false;
    Failure failure = Failure::None;
    QString error;                     // why it failed, for the log
    QMap<QString, QString> tokens;     // the token answer's fields (oauth_token, ...)
};

class OAuth1Flow {
public:
    virtual ~OAuth1Flow() = default;
    // Starts the flow; `done` runs exactly once, on the starting thread's event
    // loop. openBrowser answers false when no browser could be opened.
    virtual void start(const OAuth1FlowRequest& request, std::function<bool(const QUrl&)> openBrowser,
                       std::function<void(const OAuth1FlowResult&)> done) = 0;
    // Ends a running flow: `done` runs with cancelled set (unless it already ran).
    virtual void cancel() = 0;
};

// The module's entry "vq_oauthflow_create": a new flow, owned by the caller.
using OAuth1FlowCreate = OAuth1Flow* (*)();
