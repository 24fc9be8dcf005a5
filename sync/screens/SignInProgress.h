#pragma once
// Where the sign-in screen's web sign-in stands, and what the screen shows
// for it. The sign-in hands a page to the browser and then waits, without
// limit, for the browser's answer: the screen says it waits, and when no
// browser could show the page, says so with the address to open by hand
// (the sign-in waits for that just the same). While it waits, Sign in shows
// the page again (a closed browser window is the usual reason to press it);
// with no browser there is nothing to show it in, and the button is off.

#include <QString>
#include <QUrl>

class SignInProgress {
public:
    enum class State {
        Idle,        // nothing running (also after a cancel or a failure)
        Starting,    // pressed; the page is not ready yet
        Waiting,     // the page went to the browser; waiting for the user there
        NoBrowser,   // no browser could show the page; waiting for it by hand
        SignedIn,
    };
    // What a press of Sign in asks for.
    enum class Press { Nothing, Start, ShowPageAgain };

    State state() const { return state_; }
    // The page of the running sign-in (empty before it is known).
    QUrl page() const { return page_; }

    Press press();
    void pageAsked(const QUrl& page);
    void noBrowser(const QUrl& page);
    // The sign-in ended: signed in, or not (cancelled, refused, failed).
    void finished(bool signedIn);

    bool signInEnabled() const;
    bool createAccountEnabled() const;
    // The string keys of Sign in's title and of the line that says what
    // happens (empty: none; its %1 is the service's name).
    QString signInTitleKey() const;
    QString statusKey() const;
    // The address is shown while the sign-in waits for its page.
    bool showsPage() const;

private:
    State state_ = State::Idle;
    QUrl page_;
};
