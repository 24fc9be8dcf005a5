/*
 * Hands the address to Qt's desktop services and returns their answer.
 */
#include "evernote/client/BrowserOpener.h"

#include <QDesktopServices>

bool DesktopBrowserOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
