#pragma once
// TCP streams and listeners for callers on a thread with an event loop (the
// main thread). Events arrive through callbacks on that thread. The sockets
// live in a module loaded at the first use; without it a socket fails to
// connect (queued `failed`) and a listener does not listen.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

struct NetSocketEvents {
    std::function<void()> connected;
    std::function<void()> readyRead;
    std::function<void()> disconnected;
    std::function<void()> failed;                 // refused, reset, unreachable ...
    std::function<void(qint64)> bytesWritten;
};

class NetSocket {
public:
    virtual ~NetSocket() = default;   // drops the connection; no event follows
    virtual void setEvents(NetSocketEvents events) = 0;
    // Sends small writes at once (no Nagle delay).
    virtual void setLowDelay() = 0;
    virtual void connectToHost(const QString& host, quint16 port) = 0;
    virtual bool isConnected() const = 0;
    // The numeric address of the other end while connected ("192.168.1.7"),
    // else empty.
    virtual QString peerAddress() const = 0;
    virtual qint64 write(const QByteArray& bytes) = 0;
    virtual QByteArray readAll() = 0;
    virtual qint64 bytesToWrite() const = 0;
    // Closes once what is queued has been sent.
    virtual void disconnectFromHost() = 0;
    // Closes now, dropping what is queued.
    virtual void abort() = 0;
};

class NetServer {
public:
    virtual ~NetServer() = default;
    // Runs when connections wait in nextPendingConnection().
    virtual void onNewConnection(std::function<void()> fn) = 0;
    // A numeric address; empty: every address, IPv4 and IPv6. Port 0: any free one.
    virtual bool listen(const QString& address, quint16 port) = 0;
    virtual bool isListening() const = 0;
    virtual quint16 port() const = 0;
    virtual void close() = 0;
    // The next accepted connection, or null.
    virtual std::unique_ptr<NetSocket> nextPendingConnection() = 0;
};

namespace Net {
std::unique_ptr<NetSocket> newSocket();
std::unique_ptr<NetServer> newServer();
} // namespace Net
