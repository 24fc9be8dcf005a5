/*
 * Tracks a browser sign-in with one state and one page address, and works out labels and buttons
 * from them. A press moves Idle to Starting, pageAsked or noBrowser then brings the address, and
 * finished drops it and ends in SignedIn or Idle.
 */
#include "sync/screens/SignInProgress.h"

SignInProgress::Press SignInProgress::press()
{
    switch (state_) {
    case State::Idle:
        state_ = State::Starting;
        page_.clear();
        return Press::Start;
    case State::Waiting:
        return Press::ShowPageAgain;
    case State::Starting:
    case State::NoBrowser:
    case State::SignedIn:
        break;
    }
    return Press::Nothing;
}

void SignInProgress::pageAsked(const QUrl& page)
{
    // Waiting and NoBrowser pass too, so a later report can replace the page or switch between the
    // two; in Idle or SignedIn it changes nothing.
    if (state_ != State::Starting && state_ != State::Waiting && state_ != State::NoBrowser)
        return;   // an answer from a sign-in that has ended
    state_ = State::Waiting;
    page_ = page;
}

void SignInProgress::noBrowser(const QUrl& page)
{
    if (state_ != State::Starting && state_ != State::Waiting && state_ != State::NoBrowser)
        return;
    state_ = State::NoBrowser;
    page_ = page;
}

void SignInProgress::finished(bool signedIn)
{
    state_ = signedIn ? State::SignedIn : State::Idle;
    page_.clear();
}

bool SignInProgress::signInEnabled() const
{
    return state_ == State::Idle || state_ == State::Waiting;
}

bool SignInProgress::createAccountEnabled() const
{
    return state_ == State::Idle;
}

QString SignInProgress::signInTitleKey() const
{
    return state_ == State::Waiting ? QStringLiteral("signin_show_again") : QStringLiteral("12_04");
}

QString SignInProgress::statusKey() const
{
    switch (state_) {
    case State::Starting: return QStringLiteral("signin_starting");
    case State::Waiting: return QStringLiteral("signin_waiting");
    case State::NoBrowser: return QStringLiteral("signin_no_browser");
    case State::Idle:
    case State::SignedIn: break;
    }
    return {};
}

bool SignInProgress::showsPage() const
{
    // The URL is tested as well, because the setters store whatever they are given, and an empty
    // one must not be shown.
    return (state_ == State::Waiting || state_ == State::NoBrowser) && page_.isValid();
}
