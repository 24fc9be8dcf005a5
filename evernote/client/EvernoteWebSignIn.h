#pragma once
// The note service's web sign-in: the OAuth 1 flow against the session's host
// (the international or the China service) through the desktop browser, the
// token answer kept through EvernoteSession. Every cancel or failure reaches
// the caller as one error: domain "com.hollowfen.sdk", code -10000.
// Sign-out is EvernoteSession::logout().
//
// Runs on the thread that owns it (the UI thread); nothing blocks.

#include "platform/core/DesktopBrowser.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class BrowserOpener;
class OAuth1Flow;

inline const QString kSignInErrorDomain = QStringLiteral("com.hollowfen.sdk");
constexpr int kSignInFailedCode = -10000;

struct SignInError {
    // For the screen's words: the service could not be reached, it did not
    // accept the app's key, or it refused the sign-in's request otherwise;
    // anything else (a cancel, a refusal in the browser) is Other.
    enum class Reason { Other, Unreachable, KeyRefused, Refused };

    QString domain;
    int code = 0;
    QString detail;     // for the log; the user is told by the screen
    Reason reason = Reason::Other;
};

class EvernoteWebSignIn : public QObject {
    Q_OBJECT
public:
    // browser: how the approval page is shown; null: the desktop's browser
    // (DesktopBrowser).
    explicit EvernoteWebSignIn(BrowserOpener* browser, QObject* parent = nullptr);
    ~EvernoteWebSignIn() override;

    // Signs in with the shared session's host, consumer key and secret.
    // `completion` runs once: with nullptr when the sign-in is stored, else
    // with the error. A second call while one runs fails at once.
    void authenticate(std::function<void(const SignInError*)> completion);
    // Ends a running sign-in; its completion gets the error.
    void cancel();
    bool isRunning() const { return flow_ != nullptr; }

    // Told when the approval page goes to the browser and when no browser
    // could show it. Either way the sign-in goes on waiting for the answer:
    // the address may be opened by hand.
    void setPageWatcher(DesktopBrowser::PageWatcher watcher) { watcher_ = std::move(watcher); }

    // How long each request to the service may take (tests shorten it).
    void setRequestTimeoutMs(int ms) { requestTimeoutMs_ = ms; }

private:
    void complete(const QString& failure, SignInError::Reason reason = SignInError::Reason::Other);
    void showPage(const QUrl& page);
    void tell(DesktopBrowser::PageState state, const QUrl& page);

    BrowserOpener* browser_;
    std::unique_ptr<OAuth1Flow> flow_;
    std::function<void(const SignInError*)> completion_;
    DesktopBrowser::PageWatcher watcher_;
    QString host_;
    int requestTimeoutMs_ = 30000;
};
