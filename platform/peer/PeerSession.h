#pragma once
// A session with one peer over TCP: messages go as frames (PeerFraming), in
// order and whole. A session begins with an introduction: the dialing side
// sends the session id and its name, the answering side's user is asked
// (PeerHost) and only an accepted session becomes connected; before that no
// message is delivered either way. A refusal, a wrong session id, a broken
// frame, a frame over the limit or a dropped socket end the session.
//
// Everything happens on the thread that owns the object (the main thread).

#include "platform/peer/PeerFraming.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class NetSocket;
class QTimer;

class PeerSession : public QObject {
    Q_OBJECT
public:
    enum class State { Dialing, Introduced, Connected, Ended };

    // Bytes queued on the socket above which a sender should wait for drained().
    static constexpr qint64 kQueueLimit = 64 * 1024;
    // Longest name a peer may give.
    static constexpr int kMaxNameBytes = 255;

    // Dials host:port and introduces itself; connected() once the other
    // side's user accepted, ended() otherwise.
    static PeerSession* dial(const QString& host, quint16 port, const QString& sessionId, const QString& ownName,
                             QObject* parent = nullptr);
    // The answering side of an incoming socket (PeerHost): waits for the
    // introduction, then emits introduced(); accept() or refuse() answers.
    static PeerSession* answer(std::unique_ptr<NetSocket> socket, const QString& sessionId,
                               QObject* parent = nullptr);

    ~PeerSession() override;

    State state() const { return state_; }
    bool isConnected() const { return state_ == State::Connected; }
    // The name the other side gave (answering side) or was dialed as.
    QString peerName() const { return peerName_; }
    void setPeerName(const QString& name) { peerName_ = name; }

    // Answering side, after introduced().
    void accept();
    void refuse();

    // Queues one message. False when not connected or the message is longer
    // than a frame may be (nothing is sent then).
    bool send(const QByteArray& message);
    // Bytes written to the socket but not yet sent.
    qint64 queuedBytes() const;
    bool queueFull() const { return queuedBytes() >= kQueueLimit; }

    // Ends the session (the other side sees it end). Nothing after ended().
    void end();

signals:
    void introduced(const QString& peerName);
    void connected();
    void received(const QByteArray& message);
    // The socket's queue fell below the limit again.
    void drained();
    // Once, whatever the reason.
    void ended();

private:
    PeerSession(std::unique_ptr<NetSocket> socket, bool dialing, QString sessionId, QObject* parent);
    void onReadyRead();
    void onMessage(const QByteArray& message);
    void sendFrame(const QByteArray& message);

    std::unique_ptr<NetSocket> socket_;
    QTimer* introTimer_;
    bool dialing_;
    QString sessionId_;
    QString ownName_;
    QString peerName_;
    State state_ = State::Dialing;
    PeerFraming::Reader frames_;
};
