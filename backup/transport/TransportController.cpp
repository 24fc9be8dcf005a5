/*
 * Keeps a listening host, an optional directory and a picker feeding one transfer protocol. A
 * session comes either from the host's incoming signal or from the picker's connected signal, and
 * both paths end in adopt(), which ties it to the protocol through channel_. While session_ is
 * set, new callers are turned away and no picker opens. The ended signal undoes this and leaves
 * the controller free for the next peer.
 */
#include "backup/transport/TransportController.h"

#include "platform/net/NetAddress.h"
#include "platform/peer/PeerDirectory.h"
#include "platform/peer/PeerPicker.h"
#include "platform/peer/PeerSession.h"


// The QPointer goes null when the session is deleted, so these then answer false.
bool TransportController::Channel::isConnected() const { return session && session->isConnected(); }
bool TransportController::Channel::send(const QByteArray& message) { return session && session->send(message); }
bool TransportController::Channel::queueFull() const { return session && session->queueFull(); }
void TransportController::Channel::close()
{
    if (session)
        session->end();
}

QString TransportController::defaultOwnName()
{
    const QString name = NetAddress::localHostName();
    return name.isEmpty() ? QStringLiteral("Velvet Quilo") : name;
}

TransportController::TransportController(const BackupStore& store, const FunctionDates& dates,
                                         std::unique_ptr<PeerDirectory> directory, Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), host_(sessionId()), directory_(std::move(directory)),
      protocol_(store, dates, options_.paths)
{
    connect(&host_, &PeerHost::incoming, this, [this](PeerSession* session) {
        if (session_) {
            session->end();
            session->deleteLater();
            return;
        }
        closePicker();
        adopt(session);
    });
    if (directory_) {
        connect(directory_.get(), &PeerDirectory::peersChanged, this, [this] {
            if (picker_)
                picker_->setPeers(directory_->peers());
        });
        connect(directory_.get(), &PeerDirectory::failed, this, [this] {
            if (picker_)
                picker_->setProblem(directory_->error());
        });
    }
}

TransportController::~TransportController()
{
    if (directory_) {
        directory_->stopBrowsing();
        directory_->unpublish();
    }
    closePicker();
    if (session_)
        session_->end();
    // Also reached when there was no session, so the protocol is told either way.
    protocol_.sessionEnded();
}

bool TransportController::open()
{
    if (!host_.listen(options_.listenAddress))
        return false;
    if (directory_) {
        // The host must be listening by now: the port announced is the one it got.
        directory_->publish(options_.ownName, host_.port());
        directory_->browse();
    }
    return true;
}

PeerPicker* TransportController::startConnection()
{
    if (session_ || picker_)
        return nullptr;
    auto* picker = new PeerPicker(sessionId(), options_.ownName, this);
    picker_ = picker;
    if (directory_) {
        // A picker opened after the last peersChanged would otherwise stay empty until the next
        // one.
        picker->setPeers(directory_->peers());
        picker->setProblem(directory_->error());
    }
    connect(picker, &PeerPicker::connected, this, [this, picker](PeerSession* session) {
        // Cleared before adopt(), so whoever hears connectedChanged(true) no longer finds a picker
        // here. deleteLater, because the picker is still emitting.
        picker_ = nullptr;
        picker->deleteLater();
        adopt(session);
        emit pickerClosed();
    });
    connect(picker, &PeerPicker::cancelled, this, [this, picker] {
        picker_ = nullptr;
        picker->deleteLater();
        emit pickerClosed();
        // Repeats the current state rather than reporting a change.
        emit connectedChanged(isConnected());
    });
    return picker;
}

void TransportController::closePicker()
{
    if (picker_)
        picker_->cancel();
}

bool TransportController::isConnected() const { return session_ && session_->isConnected(); }

QString TransportController::peerName() const { return session_ ? session_->peerName() : QString(); }

void TransportController::disconnectPeer()
{
    if (session_)
        session_->end();
}

void TransportController::adopt(PeerSession* session)
{
    // The peer may have gone before this point; no connectedChanged is sent for such a session.
    if (!session->isConnected()) {
        session->deleteLater();
        return;
    }
    session->setParent(this);
    session_ = session;
    channel_.session = session;
    host_.setBusy(true);
    protocol_.setChannel(&channel_);
    connect(session, &PeerSession::received, &protocol_, &TransferProtocol::received);
    connect(session, &PeerSession::drained, &protocol_, &TransferProtocol::drained);
    connect(session, &PeerSession::ended, this, [this, session] {
        // Only the current session may clear the shared pointers; an ended session is deleted in
        // either case, but later, as it is still emitting.
        if (session_ == session) {
            session_ = nullptr;
            channel_.session = nullptr;
            host_.setBusy(false);
            protocol_.sessionEnded();
            emit connectedChanged(false);
        }
        session->deleteLater();
    });
    emit connectedChanged(true);
}
