/*
 * Hands a link to the desktop's URL handler through Qt.
 */
#include "sync/evernoteclient/BrowserOpener.h"

#include <QDesktopServices>

bool DesktopBrowserOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
