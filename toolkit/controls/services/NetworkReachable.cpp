/*
 * Works out the state of the network from the first source that can tell: a probe set by a test,
 * then the platform's reachability report, then a scan of the interfaces. The yes/no questions
 * each read a fresh state, so two calls in a row may differ.
 */
#include "toolkit/controls/services/NetworkReachable.h"

#include "platform/net/NetAddress.h"
#include "platform/net/NetInterfaces.h"
#include "platform/net/NetReachability.h"

namespace {

std::function<NetworkReachable::LinkState()>& probeOverride()
{
    // Returned by reference, so that setProbeForTesting writes the same object currentState reads.
    static std::function<NetworkReachable::LinkState()> probe;
    return probe;
}

// An interface that is up and carries a routable address.
bool hasRoutableInterface()
{
    for (const NetInterface& iface : NetInterfaces::all()) {
        if (!iface.up || !iface.running || iface.loopback)
            continue;
        for (const QString& ip : iface.ipv4 + iface.ipv6) {
            if (!NetAddress::isLoopback(ip) && !NetAddress::isLinkLocal(ip))
                return true;
        }
    }
    return false;
}

} // namespace

namespace NetworkReachable {

LinkState currentState()
{
    if (probeOverride())
        return probeOverride()();
    LinkState state;
    const Net::Reachability told = Net::reachability();
    if (told.known) {
        state.known = true;
        state.reachable = told.reachable;
        state.cellular = told.cellular;
        return state;
    }
    // The scan cannot tell what kind of link it found, so cellular stays false on this path.
    state.known = true;
    state.reachable = hasRoutableInterface();
    return state;
}

bool isNetworkReachable()
{
    const LinkState s = currentState();
    return s.known && s.reachable;
}

bool isCellNetwork()
{
    const LinkState s = currentState();
    return s.known && s.cellular;
}

void setProbeForTesting(std::function<LinkState()> probe)
{
    probeOverride() = std::move(probe);
}

} // namespace NetworkReachable
