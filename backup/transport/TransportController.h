#pragma once
// The transfer screen's session side, without widgets: listens for peers and
// announces this computer while the screen is open, opens the picker, takes
// over the session the picker or an accepted peer brings, and runs the
// transfer's state machine over it. One peer at a time.

#include "backup/transport/TransferChannel.h"
#include "backup/transport/TransferProtocol.h"
#include "platform/peer/PeerDirectory.h"
#include "platform/peer/PeerHost.h"
#include "platform/peer/PeerPicker.h"
#include "platform/peer/PeerSession.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>


class TransportController : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString ownName;                               // the name others see
        QString listenAddress;                         // numeric; empty: every address
        TransferProtocol::Paths paths = TransferProtocol::defaultPaths();
    };
    // "VelvetQuilo Transport": both sides must speak it.
    static QString sessionId() { return QStringLiteral("VelvetQuilo Transport"); }
    // This computer's name as others see it.
    static QString defaultOwnName();

    TransportController(const BackupStore& store, const FunctionDates& dates, std::unique_ptr<PeerDirectory> directory,
                        Options options, QObject* parent = nullptr);
    ~TransportController() override;

    // Starts listening and announcing; false when no port could be opened.
    bool open();
    quint16 port() const { return host_.port(); }
    // Asked before a peer that dialed us is accepted.
    void setAsker(PeerHost::Asker asker) { host_.setAsker(std::move(asker)); }

    // Opens the picker (owned by the controller until it closes); null while
    // connected or when one is open.
    PeerPicker* startConnection();
    PeerPicker* picker() const { return picker_; }

    bool isConnected() const;
    QString peerName() const;
    // Ends the session (the other side sees it end).
    void disconnectPeer();

    TransferProtocol& protocol() { return protocol_; }

signals:
    void connectedChanged(bool connected);
    // The picker closed: with a session (connected) or without (cancelled).
    void pickerClosed();

private:
    class Channel : public TransferChannel {
    public:
        QPointer<PeerSession> session;
        bool isConnected() const override;
        bool send(const QByteArray& message) override;
        bool queueFull() const override;
        void close() override;
    };
    void adopt(PeerSession* session);
    void closePicker();

    Options options_;
    PeerHost host_;
    std::unique_ptr<PeerDirectory> directory_;
    QPointer<PeerPicker> picker_;
    QPointer<PeerSession> session_;
    Channel channel_;
    TransferProtocol protocol_;
};
