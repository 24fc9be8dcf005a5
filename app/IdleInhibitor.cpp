/*
 * Asks the session bus to inhibit the screen saver and keeps the returned cookie, which UnInhibit
 * needs. The reply comes later, so wanted_ holds what the caller asked for and haveCookie_ whether
 * there is an inhibition to release.
 */
#include "app/IdleInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), method);
}
}

IdleInhibitor::IdleInhibitor(QObject* parent) : QObject(parent) {}

IdleInhibitor::~IdleInhibitor()
{
    enableSleep();
}

void IdleInhibitor::disableSleep()
{
    if (wanted_)
        return;
    // Set before the bus is checked, so isInhibiting() tells the request, not the desktop's
    // answer.
    wanted_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage m = call(QStringLiteral("Inhibit"));
    m << QStringLiteral("velvet-quilo") << QStringLiteral("A long job is running");
    auto* w = new QDBusPendingCallWatcher(bus.asyncCall(m), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this, w] {
        QDBusPendingReply<uint> reply = *w;
        // Deferred, because the watcher is still emitting the signal handled here.
        w->deleteLater();
        if (reply.isError())
            return;
        cookie_ = reply.value();
        haveCookie_ = true;
        // With enableSleep() called before the reply, there was no cookie to give back yet; it is
        // released now.
        if (!wanted_)
            enableSleep();   // switched back on meanwhile
    });
}

void IdleInhibitor::enableSleep()
{
    wanted_ = false;
    if (!haveCookie_)
        return;
    // Cleared first, so a repeated call does not release the same cookie twice.
    haveCookie_ = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage m = call(QStringLiteral("UnInhibit"));
    m << cookie_;
    bus.asyncCall(m);
}
