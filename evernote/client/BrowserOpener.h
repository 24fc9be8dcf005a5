#pragma once
// Opens an address in a web browser: tests play the user's part of the web
// sign-in through it (the program itself uses the desktop's, DesktopBrowser).

#include <QUrl>

class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    // False when no browser could be asked to open it.
    virtual bool open(const QUrl& url) = 0;
};
