#pragma once
// Listens for peers that dial this computer. Each incoming connection must
// introduce itself to our session id; then the asker (the screen, through
// its alerts) is asked whether to accept that peer, and only an accepted
// session is handed over, connected. One peer at a time: while a question is
// open or the owner is busy, other connections are closed at once; but the
// peer asked about that dials again takes its own question's place (its
// earlier connection ends, and that question goes with it).

#include "platform/peer/PeerSession.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class NetServer;

class PeerHost : public QObject {
    Q_OBJECT
public:
    // answer(true) accepts the peer; it may be called later, once. The name
    // is what the peer says of itself; the address is where it dials from.
    // `asking` lives while the peer waits for the answer: it is destroyed
    // once the peer left (it gave up, its connection closed, it dialed
    // again), and a question about it should go with it.
    using Asker = std::function<void(const QString& peerName, const QString& peerAddress, QObject* asking,
                                     std::function<void(bool accept)> answer)>;

    PeerHost(QString sessionId, QObject* parent = nullptr);
    ~PeerHost() override;

    // Starts listening on a numeric address (empty: every address, IPv4 and
    // IPv6; port 0: any free port). False when it cannot.
    bool listen(const QString& address, quint16 port = 0);
    quint16 port() const;
    void close();

    // Without an asker every peer is refused.
    void setAsker(Asker asker) { asker_ = std::move(asker); }
    // While busy (a session is in use), incoming peers are refused unasked.
    void setBusy(bool busy) { busy_ = busy; }

signals:
    // An accepted, connected session; the receiver takes it over (reparents it).
    void incoming(PeerSession* session);

private:
    void onNewConnection();

    QString sessionId_;
    std::unique_ptr<NetServer> server_;
    Asker asker_;
    bool busy_ = false;
    QPointer<PeerSession> asking_;
    QString askingAddress_;
};
