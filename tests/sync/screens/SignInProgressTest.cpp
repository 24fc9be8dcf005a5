// Where the sign-in screen's web sign-in stands after each step, and what
// the screen shows for it: the waiting line, the address to open by hand,
// and what a press of Sign in does while the sign-in waits.

#include "sync/screens/SignInProgress.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using State = SignInProgress::State;
using Press = SignInProgress::Press;

const QUrl kPage(QStringLiteral("https://accounts.example.test/auth?state=abc"));
const QUrl kOther(QStringLiteral("https://accounts.example.test/auth?state=def"));

struct Step {
    const char* name;
    std::function<void(SignInProgress&)> apply;
};

const Step kPress{"press", [](SignInProgress& p) { p.press(); }};
const Step kAsked{"asked", [](SignInProgress& p) { p.pageAsked(kPage); }};
const Step kNoBrowser{"no browser", [](SignInProgress& p) { p.noBrowser(kPage); }};
const Step kSignedIn{"signed in", [](SignInProgress& p) { p.finished(true); }};
const Step kEnded{"ended", [](SignInProgress& p) { p.finished(false); }};
const Step kLateNoBrowser{"late no browser", [](SignInProgress& p) { p.noBrowser(kOther); }};
const Step kLateAsked{"late asked", [](SignInProgress& p) { p.pageAsked(kOther); }};

struct Case {
    std::vector<Step> steps;
    State state;
    Press next;          // what one more press asks for
    bool signIn;         // Sign in usable
    bool create;         // Create an account usable
    const char* title;   // Sign in's title
    const char* status;  // the line's key ("" none)
    bool page;           // the address shows (kPage)
};

std::string describe(const std::vector<Step>& steps)
{
    std::string out;
    for (const Step& s : steps)
        out += std::string(out.empty() ? "" : ", ") + s.name;
    return out.empty() ? "nothing" : out;
}

} // namespace

TEST(SignInProgress, EachStepShowsWhereTheSignInStands)
{
    const Case cases[] = {
        {{}, State::Idle, Press::Start, true, true, "12_04", "", false},
        // Pressed, the page not ready: both buttons off, the screen says it starts.
        {{kPress}, State::Starting, Press::Nothing, false, false, "12_04", "signin_starting", false},
        // The page went to the browser: the screen says it waits, with the
        // address; Sign in shows the page again.
        {{kPress, kAsked}, State::Waiting, Press::ShowPageAgain, true, false, "signin_show_again", "signin_waiting", true},
        // No browser could show it, at once or a moment later: said with the
        // address, and there is nothing to show it in again.
        {{kPress, kAsked, kNoBrowser}, State::NoBrowser, Press::Nothing, false, false, "12_04", "signin_no_browser", true},
        {{kPress, kNoBrowser}, State::NoBrowser, Press::Nothing, false, false, "12_04", "signin_no_browser", true},
        // Signed in; or ended otherwise, from any wait: ready for a new try.
        {{kPress, kAsked, kSignedIn}, State::SignedIn, Press::Nothing, false, false, "12_04", "", false},
        {{kPress, kEnded}, State::Idle, Press::Start, true, true, "12_04", "", false},
        {{kPress, kAsked, kEnded}, State::Idle, Press::Start, true, true, "12_04", "", false},
        {{kPress, kNoBrowser, kEnded}, State::Idle, Press::Start, true, true, "12_04", "", false},
        // A browser's answer after the sign-in ended changes nothing.
        {{kPress, kAsked, kEnded, kLateNoBrowser}, State::Idle, Press::Start, true, true, "12_04", "", false},
        {{kPress, kAsked, kEnded, kLateAsked}, State::Idle, Press::Start, true, true, "12_04", "", false},
        {{kPress, kAsked, kSignedIn, kLateNoBrowser}, State::SignedIn, Press::Nothing, false, false, "12_04", "", false},
        // A press while waiting keeps the same sign-in waiting for the same page.
        {{kPress, kAsked, kPress}, State::Waiting, Press::ShowPageAgain, true, false, "signin_show_again", "signin_waiting", true},
        // Shown again and the browser refused it this time.
        {{kPress, kAsked, kPress, kNoBrowser}, State::NoBrowser, Press::Nothing, false, false, "12_04", "signin_no_browser", true},
        // A new try after an ended one starts afresh, without the old page.
        {{kPress, kAsked, kEnded, kPress}, State::Starting, Press::Nothing, false, false, "12_04", "signin_starting", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.steps));
        SignInProgress p;
        for (const Step& s : c.steps)
            s.apply(p);
        EXPECT_EQ(p.state(), c.state);
        EXPECT_EQ(p.signInEnabled(), c.signIn);
        EXPECT_EQ(p.createAccountEnabled(), c.create);
        EXPECT_EQ(p.signInTitleKey(), QString::fromLatin1(c.title));
        EXPECT_EQ(p.statusKey(), QString::fromLatin1(c.status));
        EXPECT_EQ(p.showsPage(), c.page);
        if (c.page) {
            EXPECT_EQ(p.page(), kPage);
        }
        SignInProgress again = p;
        EXPECT_EQ(again.press(), c.next);
    }
}
