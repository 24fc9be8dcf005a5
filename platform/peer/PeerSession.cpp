/*
 * Runs one connection between two peers through Dialing, Introduced, Connected and Ended. The
 * dialing side sends its introduction when the socket connects and then waits; the answering side
 * reaches Introduced when that frame checks out, and accept() or refuse() decides. Incoming bytes
 * go through onReadyRead() and the frame reader to onMessage(), which reads each message by the
 * current state. Socket failures, disconnects and frames out of turn lead to end(), which emits
 * ended at most once.
 */
#include "platform/peer/PeerSession.h"

#include "platform/net/NetSockets.h"
#include "platform/peer/PeerFraming.h"

#include <QPointer>
#include <QTimer>

namespace {
// The introduction and the answer are the first frame each way.
const QByteArray kHello = QByteArrayLiteral("VQPEER1 HELLO\n");
const QByteArray kAccept = QByteArrayLiteral("VQPEER1 ACCEPT");
// How long an answering side waits for the introduction.
constexpr int kIntroMs = 10000;
} // namespace

PeerSession::PeerSession(std::unique_ptr<NetSocket> socket, bool dialing, QString sessionId, QObject* parent)
    : QObject(parent), socket_(std::move(socket)), introTimer_(new QTimer(this)), dialing_(dialing),
      sessionId_(std::move(sessionId))
{
    socket_->setLowDelay();
    NetSocketEvents events;
    events.readyRead = [this] { onReadyRead(); };
    events.disconnected = [this] { end(); };
    events.failed = [this] { end(); };
    // Lets a sender that paused on queuedBytes() go on: drained comes with each write that leaves
    // the queue under kQueueLimit, not just on crossing it.
    events.bytesWritten = [this](qint64) {
        if (state_ == State::Connected && queuedBytes() < kQueueLimit)
            emit drained();
    };
    if (dialing_) {
        events.connected = [this] {
            // For session id S and name Desk the message is "VQPEER1 HELLO", S and Desk on three
            // lines; the name is cut to the length the other side accepts.
            sendFrame(kHello + sessionId_.toUtf8() + '\n' + ownName_.toUtf8().left(kMaxNameBytes));
            state_ = State::Introduced;
        };
    }
    socket_->setEvents(std::move(events));
    introTimer_->setSingleShot(true);
    connect(introTimer_, &QTimer::timeout, this, [this] {
        if (state_ == State::Dialing)
            end();
    });
}

PeerSession::~PeerSession()
{
    if (state_ != State::Ended) {
        // Set first, so that a disconnect reported by abort() finds the session ended and emits
        // nothing from the destructor.
        state_ = State::Ended;
        socket_->abort();
    }
}

PeerSession* PeerSession::dial(const QString& host, quint16 port, const QString& sessionId, const QString& ownName,
                               QObject* parent)
{
    auto* session = new PeerSession(Net::newSocket(), true, sessionId, parent);
    session->ownName_ = ownName;
    session->socket_->connectToHost(host, port);
    return session;
}

PeerSession* PeerSession::answer(std::unique_ptr<NetSocket> socket, const QString& sessionId, QObject* parent)
{
    auto* session = new PeerSession(std::move(socket), false, sessionId, parent);
    // Only the answering side has this limit; a dialing one waits as long as the other user takes
    // to answer.
    session->introTimer_->start(kIntroMs);
    // Bytes may have come with the connection already.
    QTimer::singleShot(0, session, &PeerSession::onReadyRead);
    return session;
}

void PeerSession::accept()
{
    if (dialing_ || state_ != State::Introduced)
        return;
    sendFrame(kAccept);
    state_ = State::Connected;
    emit connected();
}

void PeerSession::refuse()
{
    if (!dialing_ && state_ == State::Introduced)
        end();
}

bool PeerSession::send(const QByteArray& message)
{
    // An oversized frame would make the peer's reader fail for good, so it is refused here.
    if (state_ != State::Connected || message.size() > PeerFraming::kMaxFrameBytes)
        return false;
    sendFrame(message);
    return socket_->isConnected();
}

qint64 PeerSession::queuedBytes() const
{
    return state_ == State::Ended ? 0 : socket_->bytesToWrite();
}

void PeerSession::end()
{
    if (state_ == State::Ended)
        return;
    // Set before the socket is touched, because closing it may call back into end().
    state_ = State::Ended;
    introTimer_->stop();
    // Whatever is queued still goes out before the connection closes; a
    // connection still being made is dropped.
    if (socket_->isConnected())
        socket_->disconnectFromHost();
    else
        socket_->abort();
    emit ended();
}

void PeerSession::sendFrame(const QByteArray& message)
{
    socket_->write(PeerFraming::frame(message));
}

void PeerSession::onReadyRead()
{
    if (state_ == State::Ended)
        return;
    QList<QByteArray> messages;
    if (!frames_.feed(socket_->readAll(), &messages)) {
        end();
        return;
    }
    // A slot may delete the session while one batch is being delivered, so self is tested before
    // state_ is read.
    QPointer<PeerSession> self(this);
    for (const QByteArray& m : messages) {
        if (!self || state_ == State::Ended)
            return;
        onMessage(m);
    }
}

void PeerSession::onMessage(const QByteArray& message)
{
    switch (state_) {
    case State::Dialing:
        // The answering side: the first frame must be an introduction to this session.
        if (dialing_ || !message.startsWith(kHello)) {
            end();
            return;
        }
        {
            const QByteArray rest = message.mid(kHello.size());
            const qsizetype nl = rest.indexOf('\n');
            if (nl < 0 || QString::fromUtf8(rest.left(nl)) != sessionId_ || rest.size() - nl - 1 > kMaxNameBytes) {
                end();
                return;
            }
            introTimer_->stop();
            peerName_ = QString::fromUtf8(rest.mid(nl + 1)).simplified();
            state_ = State::Introduced;
            emit introduced(peerName_);
        }
        return;
    case State::Introduced:
        // The dialing side waits for the answer; the answering side's peer
        // may say nothing until its user was asked.
        if (dialing_ && message == kAccept) {
            // The acceptance and the first message may arrive in one read; the state changes here,
            // so the next turn of the loop in onReadyRead() delivers that message as received.
            state_ = State::Connected;
            emit connected();
        } else {
            end();
        }
        return;
    case State::Connected:
        emit received(message);
        return;
    case State::Ended:
        return;
    }
}
