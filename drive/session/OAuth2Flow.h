#pragma once
// OAuth 2's authorization-code flow as the module that holds it offers it: the
// user's approval in the desktop browser, the answer taken on 127.0.0.1 only
// (state checked), the code exchanged with the PKCE verifier. Plain Qt Core
// types only: the module shares nothing else with the program, which loads it
// (and the OAuth library behind it) only when a sign-in needs it.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>

struct OAuth2FlowRequest {
    QUrl authorizationUrl;
    QUrl tokenUrl;
    QString clientId;
    QString clientSecret;
    QString scope;
    QByteArray codeChallenge;   // S256
    QByteArray codeVerifier;
    int requestTimeoutMs = 30000;
};

struct OAuth2FlowResult {
    bool ok = false;
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;
};

class OAuth2Flow {
public:
    virtual ~OAuth2Flow() = default;
    // Starts the flow; `done` runs at most once, on the starting thread's
    // event loop. openBrowser answers false when no browser could be opened.
    virtual void start(const OAuth2FlowRequest& request, std::function<bool(const QUrl&)> openBrowser,
                       std::function<void(const OAuth2FlowResult&)> done) = 0;
    // The loopback address the browser is sent back to (empty before start).
    virtual QUrl callbackUrl() const = 0;
    // Deleted once control is back in the event loop: the owner may drop the
    // flow from inside its own `done`.
    virtual void dispose() = 0;
};

// The module's entry "vq_oauth2flow_create": a new flow, owned by the caller.
using OAuth2FlowCreate = OAuth2Flow* (*)();
