#include "platform/peer/PeerDirectory.h"

#include <QHash>
#include <QPointer>

namespace {
struct Registry {
    QHash<InProcessPeerDirectory*, PeerEntry> published;
    QList<InProcessPeerDirectory*> all;
};
Registry& registry()
{
    static Registry r;
    return r;
}
} // namespace

InProcessPeerDirectory::InProcessPeerDirectory(QObject* parent) : PeerDirectory(parent)
{
    registry().all << this;
}

InProcessPeerDirectory::~InProcessPeerDirectory()
{
    registry().all.removeAll(this);
    if (registry().published.remove(this))
        announceAll();
}

void InProcessPeerDirectory::publish(const QString& name, quint16 port)
{
    registry().published.insert(this, PeerEntry{name, QStringLiteral("127.0.0.1"), port});
    announceAll();
}

void InProcessPeerDirectory::unpublish()
{
    if (registry().published.remove(this))
        announceAll();
}

void InProcessPeerDirectory::browse()
{
    browsing_ = true;
    emit peersChanged();
}

void InProcessPeerDirectory::stopBrowsing() { browsing_ = false; }

QList<PeerEntry> InProcessPeerDirectory::peers() const
{
    if (!browsing_)
        return {};
    QList<PeerEntry> out;
    for (auto it = registry().published.cbegin(); it != registry().published.cend(); ++it) {
        if (it.key() != this)
            out << it.value();
    }
    return out;
}

void InProcessPeerDirectory::announceAll()
{
    const QList<InProcessPeerDirectory*> all = registry().all;
    for (InProcessPeerDirectory* d : all) {
        if (d->browsing_)
            emit d->peersChanged();
    }
}
