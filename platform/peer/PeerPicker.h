#pragma once
// The picker's rules, without widgets: the nearby computers found (by name),
// choosing one dials it and waits for the other side's answer; cancelling
// ends a dial under way. The directory (mDNS browsing, or a test) feeds the
// list, without this computer.

#include "platform/peer/PeerSession.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

struct PeerEntry {
    QString name;
    QString host;
    quint16 port = 0;
    bool operator==(const PeerEntry&) const = default;
};

class PeerPicker : public QObject {
    Q_OBJECT
public:
    enum class State { Choosing, Waiting, Done };

    PeerPicker(QString sessionId, QString ownName, QObject* parent = nullptr);

    // The computers found so far, sorted by name.
    void setPeers(QList<PeerEntry> peers);
    const QList<PeerEntry>& peers() const { return peers_; }

    State state() const { return state_; }
    // The computer being dialed (Waiting).
    QString waitingFor() const { return waitingFor_; }
    // Why no computer can be found (no mDNS daemon), shown while none is listed.
    void setProblem(const QString& problem);
    QString problem() const { return problem_; }

    // Dials peers()[row]; false when there is no such row or a dial is under way.
    bool choose(int row);
    // Ends a dial under way and closes the picker (cancelled()).
    void cancel();

signals:
    void peersChanged();
    void stateChanged();
    // The other side accepted; the receiver takes the session over.
    void connected(PeerSession* session);
    // The other side refused or could not be reached: back to choosing.
    void refused(const QString& peerName);
    void cancelled();

private:
    QString sessionId_;
    QString ownName_;
    QList<PeerEntry> peers_;
    State state_ = State::Choosing;
    QString waitingFor_;
    QString problem_;
    QPointer<PeerSession> dialing_;
};
