#pragma once
// The sign-in screen of both sync services (1 Drive, 2 the note service):
// the service's picture and a short text, sign in and create an account, and
// for the note service on a Chinese locale the choice between its
// international and its China service. The answer goes to the owner:
// 1 signed in, 2 create an account (the screen stays), 3 cancelled; with it
// the service choice (1 international, 2 China, 0 none shown).
//
// The web sign-in itself is the backend's (the services' clients); tests
// give a fake.

#include "platform/core/DesktopBrowser.h"
#include "platform/popover/NavScreen.h"
#include "sync/screens/SignInProgress.h"

#include <QPointer>

#include <functional>

class DrawnButton;
class QLabel;
class QTextEdit;

struct SignInBackend {
    // Unreachable: the service gave no answer to the sign-in's request;
    // KeyRefused: it did not accept the app's key (set up wrongly, no later
    // try mends it); Refused: it answered with another refusal. Each is said
    // in an alert, and the screen stays.
    enum class Outcome { SignedIn, Cancelled, Failed, Unreachable, KeyRefused, Refused };
    // The host the note-service session is bound to, and the China host.
    std::function<QString()> sessionHost;
    std::function<QString()> chinaHost;
    // Runs the web sign-in of site (service choice for the note service);
    // page is told where its page stands (in the browser, or no browser
    // could show it), done runs once; both on the main thread while context
    // lives.
    std::function<void(int site, int evernoteService, QObject* context, DesktopBrowser::PageWatcher page,
                       std::function<void(Outcome)> done)>
        signIn;
    std::function<void(int site)> signOut;
    // False when a sign-in lasts only until the program ends (no keychain
    // service): the screen says so. Null: kept.
    std::function<bool()> signInsKept;
    // True when the site's kept sign-in expired (the screen says so); may be unset.
    std::function<bool(int site)> signInExpired;
};

class EvernoteRegDlg : public NavScreen {
    Q_OBJECT
public:
    // locale: the locale's name ("zh_CN"); the China choice shows for "zh…".
    EvernoteRegDlg(int whichSync, SignInBackend backend, std::function<void(int code, int extraInfo)> answer,
                   const QString& locale);

    int syncSite() const { return syncSite_; }
    int evernoteService() const { return evernoteService_; }
    int btnSelect() const { return btnSelect_; }

    // Taps, as the buttons call them.
    void clickLogin();
    void clickCreateAccount();
    void clickInternational();
    void clickChina();
    void onCancel();

    // A line above the buttons saying why the screen opened (the sign-in
    // expired); empty hides it.
    void setNotice(const QString& text);
    QString notice() const;
    // What the screen says about keeping the sign-in; empty when it is kept.
    QString keepingNote() const;

    // Parts by their tags (1 sign in, 2 create, 3 logo, 10 and 11 the choices); null when absent.
    QWidget* viewWithTag(int tag) const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void choose(int service);
    void showProgress();
    void pageReport(DesktopBrowser::PageState state, const QUrl& page);
    void answerAndClose(int code);

    int syncSite_;
    int evernoteService_ = 0;
    int btnSelect_ = 0;
    SignInBackend backend_;
    std::function<void(int, int)> answer_;
    QString locale_;
    QLabel* background_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* logo_ = nullptr;
    DrawnButton* login_ = nullptr;
    DrawnButton* create_ = nullptr;
    DrawnButton* international_ = nullptr;
    DrawnButton* china_ = nullptr;
    QLabel* line_ = nullptr;
    QLabel* notice_ = nullptr;
    QLabel* keeping_ = nullptr;
    QWidget* progressBox_ = nullptr;
    QLabel* progressText_ = nullptr;
    QTextEdit* page_ = nullptr;
    SignInProgress progress_;
};

// Shows the sign-in screen for site in a form sheet over `over`.
EvernoteRegDlg* showEvernoteRegDlg(QWidget* over, int site, SignInBackend backend,
                                   std::function<void(int code, int extraInfo)> answer);
