/*
 * Finds the IPv4 address under which other devices on the network can reach this machine. lookUp
 * runs lookUpNow on a worker, which takes the default route's interface from the kernel's table
 * and lets choose pick an address from the interface list. Where /proc/net/route cannot be opened,
 * the name stays empty and the first usable interface is taken.
 */
#include "backup/lan/LanAddress.h"

#include "platform/core/Background.h"
#include "platform/net/NetAddress.h"
#include "platform/net/NetInterfaces.h"

#include <QFile>
#include <QRegularExpression>
#include <QObject>

#include <mutex>

namespace {

std::mutex gHookMutex;
std::function<QString()> gHook;

QString lookUpNow()
{
    {
        // The hook runs with the lock held, so it must not call setLookupForTests, which waits for
        // the same mutex.
        std::lock_guard lock(gHookMutex);
        if (gHook)
            return gHook();
    }
    QFile table(QStringLiteral("/proc/net/route"));
    QString route;
    if (table.open(QIODevice::ReadOnly))
        route = LanAddress::defaultRouteInterface(QString::fromLatin1(table.readAll()));
    return LanAddress::choose(LanAddress::readInterfaces(), route);
}

} // namespace

namespace LanAddress {

QString choose(const QList<LanInterface>& interfaces, const QString& defaultRouteInterface)
{
    auto usable = [](const LanInterface& i) { return i.up && !i.loopback && !i.ipv4.isEmpty(); };
    // A default route interface that is down or has no IPv4 address is passed over, and the second
    // loop takes the first usable one in list order.
    for (const LanInterface& i : interfaces)
        if (i.name == defaultRouteInterface && usable(i))
            return i.ipv4.first();
    for (const LanInterface& i : interfaces)
        if (usable(i))
            return i.ipv4.first();
    return {};
}

QList<LanInterface> readInterfaces()
{
    QList<LanInterface> out;
    for (const NetInterface& n : NetInterfaces::all()) {
        LanInterface i;
        i.name = n.name;
        // An interface that is up but not running counts as down here.
        i.up = n.up && n.running;
        i.loopback = n.loopback;
        for (const QString& a : n.ipv4)
            if (!NetAddress::isLoopback(a))
                i.ipv4 << a;
        out << i;
    }
    return out;
}

QString defaultRouteInterface(const QString& routeTable)
{
    // Columns: Iface Destination Gateway Flags ... Mask; the default route has
    // destination and mask 0 and the "up" flag (0x1).
    const QStringList lines = routeTable.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString best;
    int bestMetric = INT_MAX;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QStringList f = lines[n].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The mask is read from f[7], so a row needs at least eight columns.
        if (f.size() < 8)
            continue;
        bool ok = false;
        // Flags are hexadecimal: "0003" reads as 3, which has the "up" bit set.
        const uint flags = f[3].toUInt(&ok, 16);
        if (!ok || !(flags & 0x1) || f[1] != QLatin1String("00000000") || f[7] != QLatin1String("00000000"))
            continue;
        const int metric = f[6].toInt();
        // The lowest metric wins: 100 on eth0 beats 600 on wlan0. Between equal metrics the
        // earlier row stays.
        if (metric < bestMetric) {
            bestMetric = metric;
            best = f[0];
        }
    }
    return best;
}

void lookUp(QObject* context, std::function<void(const QString&)> done)
{
    Background::run<QString>(context, [] { return lookUpNow(); },
                             [done = std::move(done)](QString address) { done(address); });
}

void setLookupForTests(std::function<QString()> lookup)
{
    std::lock_guard lock(gHookMutex);
    gHook = std::move(lookup);
}

} // namespace LanAddress
