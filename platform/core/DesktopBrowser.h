#pragma once
// Shows an address in the desktop's web browser. Asking is not showing: the
// desktop's opener starts at once and only then finds out whether any browser
// takes the address, so the answer comes later. Tests put an opener of their
// own in place of the desktop's.

#include <QObject>
#include <QUrl>

#include <functional>

namespace DesktopBrowser {

// answer runs at most once, on the caller's thread while context lives:
// false when no browser could show the address; true when the desktop's
// opener is done and said nothing against it. A browser that keeps its
// opener waiting may never answer.
using Answer = std::function<void(bool opened)>;
using Opener = std::function<void(const QUrl& url, QObject* context, Answer answer)>;

void open(const QUrl& url, QObject* context, Answer answer);

// What a web sign-in tells its screen about its page: handed to the browser,
// where the sign-in now waits for the user; or no browser could show it, and
// the user opens the address by hand (the sign-in waits all the same).
enum class PageState { Asked, NoBrowser };
using PageWatcher = std::function<void(PageState state, const QUrl& page)>;

// Null puts the desktop's opener back.
void setOpener(Opener opener);

} // namespace DesktopBrowser
