#pragma once
// What the Drive import and export screens both do before their lists: a
// white page, their overlay texts, and the service of the signed-in account.

#include "sync/oneway/OneWayOverlay.h"

#include <QPalette>
#include <QWidget>

class DriveClient;

namespace DriveScreenParts {

inline void paintWhite(QWidget* screen)
{
    screen->setAutoFillBackground(true);
    QPalette pal = screen->palette();
    pal.setColor(QPalette::Window, Qt::white);
    screen->setPalette(pal);
}

// A job's own texts (running, done, failed) among those both screens show.
inline OneWayTexts overlayTexts(const QString& running, const QString& done, const QString& failed)
{
    OneWayTexts t;
    t.loading = QStringLiteral("30_07");
    t.running = running;
    t.done = done;
    t.failed = failed;
    t.failedDetail = QStringLiteral("18_03");
    t.signInFailed = QStringLiteral("30_11");
    return t;
}

// The screen's service while its account is signed in; null otherwise.
template <class Deps>
DriveClient* signedInService(const Deps& deps)
{
    if (!deps.isSignedIn || !deps.isSignedIn() || !deps.service)
        return nullptr;
    return deps.service();
}

} // namespace DriveScreenParts
