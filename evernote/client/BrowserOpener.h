#pragma once
// Opens an address in the desktop's web browser. The web sign-in goes through
// it so that tests can play the user's part.

#include <QUrl>

class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    // False when no browser could be asked to open it.
    virtual bool open(const QUrl& url) = 0;
};

// The desktop's default browser (QDesktopServices).
class DesktopBrowserOpener : public BrowserOpener {
public:
    bool open(const QUrl& url) override;
};
