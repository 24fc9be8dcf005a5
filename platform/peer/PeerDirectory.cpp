/*
 * Keeps one table of found services, keyed by name, which the browser's callbacks fill and the
 * publisher's callback trims. Publisher and browser are made on first use, with their handlers
 * attached once, and reused after a withdraw or stop. Which name is ours is settled only once the
 * publisher is established, so the table is filtered on arrival, on state changes and again on
 * reading.
 */
#include "platform/peer/PeerDirectory.h"

#include "platform/mdns/Mdns.h"
#include "platform/net/NetAddress.h"

MdnsPeerDirectory::MdnsPeerDirectory(QObject* parent) : PeerDirectory(parent) {}

MdnsPeerDirectory::~MdnsPeerDirectory() = default;

void MdnsPeerDirectory::publish(const QString& name, quint16 port)
{
    if (!publisher_) {
        publisher_ = MdnsBackend::current().makePublisher();
        // Our own announcement is never listed, under whatever name it got.
        publisher_->onStateChanged(this, [this](MdnsState state) {
            // The browser may have seen our announcement before its established name was known
            // here, so that entry is taken out now.
            if (found_.remove(publishedName()) > 0)
                emit peersChanged();
            if (state == MdnsState::Failed)
                emit failed();
        });
    }
    ownName_ = name;
    MdnsService service;
    service.name = name;
    service.type = serviceType();
    service.port = port;
    publisher_->publish(service);
}

void MdnsPeerDirectory::unpublish()
{
    if (publisher_)
        publisher_->withdraw();
}

void MdnsPeerDirectory::browse()
{
    if (!browser_) {
        browser_ = MdnsBackend::current().makeBrowser();
        browser_->onFound(this, [this](const MdnsFound& f) {
            const QString own = publishedName();
            // Until a name is established, the requested one counts as ours. After a clash, with
            // "Desk" requested and "Desk 2" established, "Desk" is another computer and is kept,
            // while "Desk 2" is skipped.
            if (f.name == own || (own.isEmpty() && f.name == ownName_) || f.addresses.isEmpty() || f.port == 0)
                return;
            // An IPv4 address when there is one: link-local IPv6 needs a scope.
            QString address = f.addresses.first();
            for (const QString& a : f.addresses) {
                if (NetAddress::family(a) == NetAddress::Family::IPv4) {
                    address = a;
                    break;
                }
            }
            // A service found again under the same name replaces its earlier address and port.
            found_.insert(f.name, PeerEntry{f.name, address, f.port});
            emit peersChanged();
        });
        browser_->onLost(this, [this](const QString& name) {
            if (found_.remove(name) > 0)
                emit peersChanged();
        });
        browser_->onFailed(this, [this] { emit failed(); });
    }
    browser_->browse(serviceType());
}

void MdnsPeerDirectory::stopBrowsing()
{
    if (browser_)
        browser_->stop();
    found_.clear();
}

QList<PeerEntry> MdnsPeerDirectory::peers() const
{
    QList<PeerEntry> out;
    for (const PeerEntry& p : found_) {
        if (p.name != publishedName())
            out << p;
    }
    return out;
}

QString MdnsPeerDirectory::error() const
{
    // An announcing error hides a browsing one.
    if (publisher_ && !publisher_->error().isEmpty())
        return publisher_->error();
    return browser_ ? browser_->error() : QString();
}

QString MdnsPeerDirectory::publishedName() const
{
    return publisher_ && publisher_->state() == MdnsState::Established ? publisher_->publishedName() : QString();
}
