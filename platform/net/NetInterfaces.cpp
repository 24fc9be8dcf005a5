/*
 * Gathers the kernel's address list into one record per interface. getifaddrs() gives an entry per
 * address, so one name can come up several times; entries are merged by name, in the order the
 * names first appear. The result holds copies only, so the kernel's list is freed before
 * returning.
 */
#include "platform/net/NetInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace NetInterfaces {

QList<NetInterface> all()
{
    QList<NetInterface> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name)
            continue;
        const QString name = QString::fromLocal8Bit(a->ifa_name);
        // Points into `out` and is looked up afresh for each address, since an append may move the
        // elements.
        NetInterface* entry = nullptr;
        for (NetInterface& i : out)
            if (i.name == name)
                entry = &i;
        if (!entry) {
            out.append(NetInterface{});
            entry = &out.last();
            entry->name = name;
        }
        entry->up = entry->up || (a->ifa_flags & IFF_UP);
        entry->running = entry->running || (a->ifa_flags & IFF_RUNNING);
        entry->loopback = entry->loopback || (a->ifa_flags & IFF_LOOPBACK);
        // An interface without an address is still listed, with its name and flags. Entries of
        // families other than IPv4 and IPv6 likewise add nothing more.
        if (!a->ifa_addr)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (a->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
                entry->ipv4 << QString::fromLatin1(text);
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) {
                QString t = QString::fromLatin1(text);
                // A link-local address is ambiguous without its interface, so the name is added as
                // the zone: "fe80::1" on eth0 becomes "fe80::1%eth0".
                if (in6->sin6_scope_id != 0)
                    t += QLatin1Char('%') + name;
                entry->ipv6 << t;
            }
        }
    }
    freeifaddrs(list);
    return out;
}

} // namespace NetInterfaces
