/*
 * Subscribes to ActiveChanged under two interface names and feeds both into one slot, which calls
 * changed_ only when the state differs from the last one.
 */
#include "app/SessionLockWatch.h"

#include <QDBusConnection>

SessionLockWatch::SessionLockWatch(QObject* parent, std::function<void(bool locked)> changed)
    : QObject(parent), changed_(std::move(changed))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // An empty service name accepts the signal from any sender on the bus.
    const bool fd = bus.connect(QString(), QStringLiteral("/org/freedesktop/ScreenSaver"),
                                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                                SLOT(activeChanged(bool)));
    const bool gnome = bus.connect(QString(), QStringLiteral("/org/gnome/ScreenSaver"),
                                   QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                                   SLOT(activeChanged(bool)));
    connected_ = fd || gnome;
}

void SessionLockWatch::activeChanged(bool active)
{
    // Desktops that send both names report each change twice.
    if (active == locked_)
        return;
    // The state starts as unlocked, so true, true, false gives two calls, and a first false gives
    // none.
    locked_ = active;
    if (changed_)
        changed_(active);
}
