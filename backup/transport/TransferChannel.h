#pragma once
// What the transfer's state machine needs of a session with a peer: send one
// message, tell whether the send queue is full. The owner tells the state
// machine what arrives (TransferProtocol::received), when the queue drained
// and when the session ended.

#include <QByteArray>

class TransferChannel {
public:
    virtual ~TransferChannel() = default;
    virtual bool isConnected() const = 0;
    // Queues one message; false when it could not be sent.
    virtual bool send(const QByteArray& message) = 0;
    // True while the sender should wait for the queue to drain.
    virtual bool queueFull() const = 0;
    // Ends the session; its owner hears of it as of any end. A channel
    // without a session to end does nothing.
    virtual void close() {}
};
