/*
 * Hands out HTTP access, sockets, listeners and reachability without using the network library
 * directly. Each factory in Net asks NetModule::backend() on every call and forwards to the loaded
 * module. When that gives null, the caller gets an object with the same interface that fails in
 * the usual way: transfers and sockets report from the event loop, and a listener refuses to
 * listen. Callers therefore need no separate path for a module that did not load.
 */
#include "platform/net/NetBackend.h"

#include "platform/core/LoadedModule.h"

#include <QObject>
#include <QTimer>

namespace {

// constinit has this set up at compile time, so other static initializers may use it whatever
// order they run in.
constinit LoadedModule<NetBackend> gModule{VQ_NET_FILE, VQ_NET_BUILD_PATH, kNetBackendEntry};

// Without the module: every request fails once control is back in the event loop.
class UnavailableTransfer final : public NetTransfer {
public:
    // The zero timer holds the failure back until start() has returned and the caller owns the
    // transfer. With guard_ as context, destroying the transfer first cancels the call.
    explicit UnavailableTransfer(std::function<void(const NetResult&)> done) : done_(std::move(done))
    {
        QTimer::singleShot(0, &guard_, [this] { finish(); });
    }
    // Reports at once; the timer then finds done_ empty and does nothing.
    void abort() override { finish(); }

private:
    void finish()
    {
        // Emptying done_ first makes the report happen at most once. The callback runs from a
        // local copy, and no member is touched after it, because it may destroy this transfer.
        auto done = std::exchange(done_, nullptr);
        if (!done)
            return;
        NetResult r;
        r.error = NetModule::unavailableText();
        done(r);
    }

    QObject guard_;
    std::function<void(const NetResult&)> done_;
};

class UnavailableAccess final : public NetAccess {
public:
    void setDiskCache(const QString&, qint64) override {}
    void setTransferTimeout(int) override {}
    std::unique_ptr<NetTransfer> start(const NetRequest&, std::function<void(const NetResult&)> done) override
    {
        return std::make_unique<UnavailableTransfer>(std::move(done));
    }
};

class UnavailableSocket final : public NetSocket {
public:
    void setEvents(NetSocketEvents events) override { events_ = std::move(events); }
    void setLowDelay() override {}
    void connectToHost(const QString&, quint16) override
    {
        // The handler is looked up when the timer fires, so events set after connectToHost() but
        // before the event loop runs still count.
        QTimer::singleShot(0, &guard_, [this] {
            if (events_.failed)
                events_.failed();
        });
    }
    bool isConnected() const override { return false; }
    QString peerAddress() const override { return {}; }
    // The same error value as QIODevice::write(), so a caller does not take it for zero bytes
    // accepted.
    qint64 write(const QByteArray&) override { return -1; }
    QByteArray readAll() override { return {}; }
    qint64 bytesToWrite() const override { return 0; }
    void disconnectFromHost() override {}
    void abort() override {}

private:
    QObject guard_;
    NetSocketEvents events_;
};

class UnavailableServer final : public NetServer {
public:
    void onNewConnection(std::function<void()>) override {}
    bool listen(const QString&, quint16) override { return false; }
    bool isListening() const override { return false; }
    quint16 port() const override { return 0; }
    void close() override {}
    std::unique_ptr<NetSocket> nextPendingConnection() override { return nullptr; }
};

} // namespace

namespace NetModule {

NetBackend* backend() { return gModule.get(); }
void replaceForTesting(NetBackend* b) { gModule.replaceForTesting(b); }
void restore() { gModule.restore(); }

QString unavailableText()
{
    return QStringLiteral("The network is not available: the file %1 is missing or damaged.")
        .arg(QStringLiteral(VQ_NET_FILE));
}

} // namespace NetModule

namespace Net {

std::unique_ptr<NetAccess> newAccess()
{
    if (NetBackend* b = NetModule::backend())
        return b->newAccess();
    return std::make_unique<UnavailableAccess>();
}

std::unique_ptr<NetSocket> newSocket()
{
    if (NetBackend* b = NetModule::backend())
        return b->newSocket();
    return std::make_unique<UnavailableSocket>();
}

std::unique_ptr<NetServer> newServer()
{
    if (NetBackend* b = NetModule::backend())
        return b->newServer();
    return std::make_unique<UnavailableServer>();
}

Reachability reachability()
{
    if (NetBackend* b = NetModule::backend())
        return b->reachability();
    // The default has known == false: this says "cannot tell", not "offline".
    return {};
}

} // namespace Net
