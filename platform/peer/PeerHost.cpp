/*
 * Turns an incoming connection into a PeerSession and holds it in asking_ until the asker's
 * answer. The session's introduced signal starts the question; the answer either refuses the
 * session, or accepts it and emits incoming. The answer also clears asking_, so from then on busy_
 * is what holds off further peers.
 */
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
        const QString address = socket->peerAddress();
        // An ended session lingers until deleteLater runs, so a non-null asking_ alone does not
        // mean an open question.
        const bool asking = asking_ && asking_->state() != PeerSession::State::Ended;
        // The peer asked about dialing again (it gave up waiting, or thinks
        // it did): one question per peer, the latest.
        const bool retry = asking && !address.isEmpty() && address == askingAddress_;
        if (busy_ || (asking && !retry) || !asker_) {
            socket->abort();
            continue;
        }
        if (retry)
            asking_->end();
        PeerSession* session = PeerSession::answer(std::move(socket), sessionId_, this);
        asking_ = session;
        askingAddress_ = address;
        connect(session, &PeerSession::ended, session, &QObject::deleteLater);
        connect(session, &PeerSession::introduced, this, [this, session, address](const QString& name) {
            QPointer<PeerSession> guard(session);
            asker_(name, address, session, [this, guard](bool yes) {
                // The answer may come after the peer left, or a second time; both find no session
                // still Introduced.
                if (!guard || guard->state() != PeerSession::State::Introduced)
                    return;
                if (asking_ == guard)
                    asking_ = nullptr;
                if (!yes) {
                    guard->refuse();
                    return;
                }
                // Once handed over, the session must outlive its own end, since the receiver owns
                // it.
                disconnect(guard, &PeerSession::ended, guard, &QObject::deleteLater);
                guard->accept();
                if (guard->isConnected())
                    emit incoming(guard);
            });
        });
    }
}
