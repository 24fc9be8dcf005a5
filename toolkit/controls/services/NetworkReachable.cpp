#include "toolkit/controls/services/NetworkReachable.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace {

std::function<NetworkReachable::LinkState()>& probeOverride()
{
    static std::function<NetworkReachable::LinkState()> probe;
    return probe;
}

QNetworkInformation* information()
{
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    return loaded ? QNetworkInformation::instance() : nullptr;
}

// An interface that is up and carries a routable address.
bool hasRoutableInterface()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (!ip.isLoopback() && !ip.isLinkLocal() && !ip.isNull())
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
    if (QNetworkInformation* info = information()) {
        const auto reach = info->reachability();
        if (reach != QNetworkInformation::Reachability::Unknown) {
            state.known = true;
            state.reachable = reach == QNetworkInformation::Reachability::Online
                              || reach == QNetworkInformation::Reachability::Site;
            state.cellular = state.reachable
                             && info->supports(QNetworkInformation::Feature::TransportMedium)
                             && info->transportMedium() == QNetworkInformation::TransportMedium::Cellular;
            return state;
        }
    }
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
