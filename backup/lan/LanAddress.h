#pragma once
// The address a browser on the same network should open: the IPv4 address
// of the interface holding the default route, else of the first interface
// that is up and not loopback. Read on a worker thread (interface lookups
// may block), answered on the main thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

struct LanInterface {
    QString name;
    bool up = false;
    bool loopback = false;
    QStringList ipv4;   // dotted quads, in the system's order
};

namespace LanAddress {

// Empty when no interface qualifies.
QString choose(const QList<LanInterface>& interfaces, const QString& defaultRouteInterface);

// The machine's interfaces now.
QList<LanInterface> readInterfaces();
// The interface of the IPv4 default route in a /proc/net/route table; empty
// when there is none.
QString defaultRouteInterface(const QString& routeTable);

// Looks the address up on a worker thread; done runs on the main thread
// while context lives, with the address or empty.
void lookUp(QObject* context, std::function<void(const QString& address)> done);

// Tests: answer every lookUp with this (an empty function restores the real lookup).
void setLookupForTests(std::function<QString()> lookup);

} // namespace LanAddress
