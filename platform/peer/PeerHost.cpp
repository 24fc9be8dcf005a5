#include "platform/peer/PeerHost.h"

#include "platform/net/NetSockets.h"

PeerHost::PeerHost(QString sessionId, QObject* parent)
    : QObject(parent), sessionId_(std::move(sessionId)), server_(Net::newServer())
{
    server_->onNewConnection([this] { onNewConnection(); });
}

PeerHost::~PeerHost() = default;

bool PeerHost::listen(const QString& address, quint16 port)
{
    return server_->isListening() || server_->listen(address, port);
}

quint16 PeerHost::port() const { return server_->port(); }

void PeerHost::close()
{
    server_->close();
    if (asking_)
        asking_->end();
}

void PeerHost::onNewConnection()
{
    while (std::unique_ptr<NetSocket> socket = server_->nextPendingConnection()) {
        if (busy_ || (asking_ && asking_->state() != PeerSession::State::Ended) || !asker_) {
            socket->abort();
            continue;
        }
        const QString address = socket->peerAddress();
        PeerSession* session = PeerSession::answer(std::move(socket), sessionId_, this);
        asking_ = session;
        connect(session, &PeerSession::ended, session, &QObject::deleteLater);
        connect(session, &PeerSession::introduced, this, [this, session, address](const QString& name) {
            QPointer<PeerSession> guard(session);
            asker_(name, address, [this, guard](bool yes) {
                if (!guard || guard->state() != PeerSession::State::Introduced)
                    return;
                if (asking_ == guard)
                    asking_ = nullptr;
                if (!yes) {
                    guard->refuse();
                    return;
                }
                disconnect(guard, &PeerSession::ended, guard, &QObject::deleteLater);
                guard->accept();
                if (guard->isConnected())
                    emit incoming(guard);
            });
        });
    }
}
