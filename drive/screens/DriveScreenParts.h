#pragma once
// What the Drive import and export screens both do before their lists: a
// white page, and the service of the signed-in account.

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

// The screen's service while its account is signed in; null otherwise.
template <class Deps>
DriveClient* signedInService(const Deps& deps)
{
    if (!deps.isSignedIn || !deps.isSignedIn() || !deps.service)
        return nullptr;
    return deps.service();
}

} // namespace DriveScreenParts
