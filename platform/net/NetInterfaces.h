#pragma once
// This computer's network interfaces and their addresses, read from the
// kernel (getifaddrs) without the network library.

#include <QList>
#include <QString>
#include <QStringList>

struct NetInterface {
    QString name;
    bool up = false;         // administratively up
    bool running = false;    // the link carries traffic
    bool loopback = false;
    QStringList ipv4;        // numeric, in the kernel's order
    QStringList ipv6;        // numeric; link-local ones carry their zone ("fe80::1%eth0")
};

namespace NetInterfaces {
// Every interface, in the kernel's order; empty when they cannot be read.
QList<NetInterface> all();
} // namespace NetInterfaces
