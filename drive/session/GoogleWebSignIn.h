#pragma once
// The Drive account's web sign-in: OAuth 2's authorization-code flow in the
// desktop browser, the answer taken by a small server on 127.0.0.1 only,
// with PKCE (S256) and the state checked. On success the tokens and the
// account's e-mail (about.get) are kept through GoogleSession::saveSignIn.
//
// The completion runs once, on this object's thread: no error (signed in),
// or error -10000 of kSdkErrorDomain for every cancel or failure, after which
// nothing is stored. A second finish is ignored.

#include "drive/client/DriveEndpoints.h"
#include "drive/model/DriveError.h"
#include "drive/session/OAuth2Flow.h"
#include "platform/core/DesktopBrowser.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class NetAccess;
class NetTransfer;
struct NetResult;

// The full-access scope: the import lists every document of the user.
inline const QString kDriveScope = QStringLiteral("https://www.googleapis.com/auth/drive");

class GoogleWebSignIn : public QObject {
public:
    using Completion = std::function<void(const DriveError&)>;

    explicit GoogleWebSignIn(const DriveEndpoints& endpoints, QObject* parent = nullptr);
    ~GoogleWebSignIn() override;

    // How the authorisation page is shown (default: the desktop's browser,
    // DesktopBrowser); false when no browser could show it.
    void setBrowserOpener(std::function<bool(const QUrl&)> opener) { opener_ = std::move(opener); }
    // Told when the page goes to the browser and when no browser could show
    // it. Either way the sign-in goes on waiting for the browser's answer:
    // the address may be opened by hand.
    void setPageWatcher(DesktopBrowser::PageWatcher watcher) { watcher_ = std::move(watcher); }
    // Token and about requests end after this long without data.
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }

    // With a usable stored sign-in: completes at once (queued) with no error
    // and shows nothing. Otherwise starts the web sign-in. viewController is
    // the screen that waits for it; it is kept while the sign-in runs.
    void authenticateWithViewController(QObject* viewController, Completion completion);
    // The web sign-in itself (GoogleSession's credentials and endpoints).
    void startOauthAuthentication();
    // The user gave up: completes with -10000.
    void oauthViewControllerDidCancel();
    // True between the start and the completion.
    bool isSigningIn() const { return running_; }
    // The redirect URI of the running sign-in (empty when none).
    QUrl callbackUrl() const;

private:
    void showPage(const QUrl& page);
    void tell(DesktopBrowser::PageState state, const QUrl& page);
    void granted(const OAuth2FlowResult& result);
    void emailReceived(const NetResult& answer);
    void completeAuthenticationWithError(const DriveError& error);
    void fail() { completeAuthenticationWithError(DriveError::sdk(kSignInFailedCode)); }
    void tearDown();

    DriveEndpoints endpoints_;
    std::function<bool(const QUrl&)> opener_;
    DesktopBrowser::PageWatcher watcher_;
    int timeoutMs_ = 30000;
    Completion completion_;
    QPointer<QObject> viewController_;
    bool running_ = false;
    QByteArray verifier_;
    std::unique_ptr<NetAccess> net_;
    std::unique_ptr<NetTransfer> about_;
    OAuth2Flow* flow_ = nullptr;   // from the sign-in module; disposed, not deleted
    OAuth2FlowResult tokens_;
};
