// HTTP, TCP sockets and reachability on Qt Network, kept out of the program
// so that the library (and TLS, Kerberos, GSSAPI behind it) loads only when a
// feature first talks to the network.

#include "platform/net/NetBackend.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Owns one reply and gathers its body as it arrives. take() moves data out of the reply, and
// finished() builds the result and gives it to done_ once. Both are connected through guard_, so
// the connections end with this object.
class QtTransfer final : public NetTransfer {
public:
    QtTransfer(QNetworkReply* reply, qint64 maxBytes, std::function<void(const NetResult&)> done)
        : reply_(reply), maxBytes_(maxBytes), done_(std::move(done))
    {
        QObject::connect(reply, &QNetworkReply::readyRead, &guard_, [this] { take(); });
        QObject::connect(reply, &QNetworkReply::finished, &guard_, [this] { finished(); });
    }

    ~QtTransfer() override
    {
        // QNetworkReply::abort() emits finished() at once. Dropping done_ and the connections
        // first keeps that from reporting a request the caller has abandoned. The reply is deleted
        // later because this may run inside one of its signals.
        done_ = nullptr;
        if (reply_) {
            QObject::disconnect(reply_, nullptr, &guard_, nullptr);
            reply_->abort();
            reply_->deleteLater();
        }
    }

    void abort() override
    {
        // The finished() signal comes from within this call, so done_ has run when it returns.
        // After the end reply_ is null and nothing happens.
        if (reply_)
            reply_->abort();
    }

private:
    void take()
    {
        if (!reply_ || tooLarge_)
            return;
        if (maxBytes_ < 0) {
            body_ += reply_->readAll();
            return;
        }
        // Reads at most one byte past the limit, which is enough to tell "full" from "too large".
        // With a limit of 1000 and 900 bytes held it asks for 101: a total of 1000 passes, 1001
        // does not.
        body_ += reply_->read(maxBytes_ + 1 - body_.size());
        if (body_.size() > maxBytes_) {
            tooLarge_ = true;
            // The abort enters finished() from here, and done_ may destroy this object, so nothing
            // may follow it. When finished() itself called take(), the reply has already ended.
            if (!finishing_)
                reply_->abort();
        }
    }

    void finished()
    {
        if (finishing_)
            return;
        // Set before take(), which must not abort a reply that is already finishing. That call
        // picks up bytes still waiting in the reply.
        finishing_ = true;
        take();
        QNetworkReply* reply = reply_;
        NetResult r;
        // Without an HTTP answer the attribute is unset and the status becomes 0.
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Qt numbers connection and proxy errors up to UnknownProxyError, and content and server
        // errors above it. So a 404 counts as answered but not ok, while a connection lost after a
        // 200 header is neither.
        const QNetworkReply::NetworkError error = reply->error();
        r.tooLarge = tooLarge_;
        r.ok = !tooLarge_ && error == QNetworkReply::NoError;
        // An HTTP error status is an answer too: the caller reads the status.
        r.answered = !tooLarge_
                     && (error == QNetworkReply::NoError
                         || (r.status != 0 && error > QNetworkReply::UnknownProxyError));
        // A body over the limit is withheld whole, not handed over cut short.
        if (!tooLarge_)
            r.body = std::move(body_);
        // Tested first, since the reply's own text would only speak of the cancelled operation.
        if (tooLarge_)
            r.error = QStringLiteral("The answer is larger than %1 bytes.").arg(maxBytes_);
        else if (!r.ok)
            r.error = reply->errorString();
        // This still runs inside the reply's signal, so the reply is released later. All members
        // are settled before done runs, as nothing may touch them afterwards.
        QObject::disconnect(reply, nullptr, &guard_, nullptr);
        reply_ = nullptr;
        reply->deleteLater();
        auto done = std::exchange(done_, nullptr);
        if (done)
            done(r);   // may destroy this
    }

    QObject guard_;
    // The reply is a child of the network manager and can go before this transfer does. The
    // pointer then turns null and the destructor leaves it alone.
    QPointer<QNetworkReply> reply_;
    qint64 maxBytes_;
    std::function<void(const NetResult&)> done_;
    QByteArray body_;
    bool tooLarge_ = false;
    bool finishing_ = false;
};

class QtAccess final : public NetAccess {
public:
    QtAccess() : manager_(new QNetworkAccessManager)
    {
        manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    // Later: the last answer may still be on the stack of this call.
    ~QtAccess() override { manager_->deleteLater(); }

    void setDiskCache(const QString& directory, qint64 maxBytes) override
    {
        // The manager takes ownership of the cache; setting another one replaces it.
        auto* cache = new QNetworkDiskCache(manager_);
        cache->setCacheDirectory(directory);
        cache->setMaximumCacheSize(maxBytes);
        manager_->setCache(cache);
    }

    void setTransferTimeout(int ms) override { manager_->setTransferTimeout(ms); }

    std::unique_ptr<NetTransfer> start(const NetRequest& request, std::function<void(const NetResult&)> done) override
    {
        QNetworkRequest r(request.url);
        // A name given twice keeps only its last value, because setRawHeader() overwrites.
        for (const auto& [name, value] : request.headers)
            r.setRawHeader(name, value);
        if (request.timeoutMs > 0)
            r.setTransferTimeout(request.timeoutMs);
        if (request.preferCache)
            r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        // Only an exact "POST" sends the body; any other verb goes out as GET without it.
        QNetworkReply* reply = request.verb == "POST" ? manager_->post(r, request.body) : manager_->get(r);
        return std::make_unique<QtTransfer>(reply, request.maxBytes, std::move(done));
    }

private:
    QNetworkAccessManager* manager_;
};

// Takes ownership of the socket, whether newly made or accepted by a QtServer. Handlers are read
// from events_ when a signal comes, so setEvents() may be called at any time.
class QtSocket final : public NetSocket {
public:
    explicit QtSocket(QTcpSocket* socket) : socket_(socket)
    {
        // An accepted socket is a child of its QTcpServer and would be deleted with it. Without a
        // parent it lives as long as this object.
        socket_->setParent(nullptr);
        QObject::connect(socket_, &QTcpSocket::connected, &guard_, [this] { fire(events_.connected); });
        QObject::connect(socket_, &QTcpSocket::readyRead, &guard_, [this] { fire(events_.readyRead); });
        QObject::connect(socket_, &QTcpSocket::disconnected, &guard_, [this] { fire(events_.disconnected); });
        // Qt also reports the other end closing the connection as an error, so `failed` can come
        // just before `disconnected`.
        QObject::connect(socket_, &QTcpSocket::errorOccurred, &guard_, [this] { fire(events_.failed); });
        QObject::connect(socket_, &QTcpSocket::bytesWritten, &guard_, [this](qint64 n) {
            if (auto fn = events_.bytesWritten)
                fn(n);
        });
    }

    ~QtSocket() override
    {
        // Cut first, because abort() on an open connection emits disconnected() and no event may
        // reach the owner from here on.
        QObject::disconnect(socket_, nullptr, &guard_, nullptr);
        socket_->abort();
        // Later: this may be called from one of the socket's own signals.
        socket_->deleteLater();
    }

    void setEvents(NetSocketEvents events) override { events_ = std::move(events); }
    void setLowDelay() override { socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1); }
    void connectToHost(const QString& host, quint16 port) override { socket_->connectToHost(host, port); }
    bool isConnected() const override { return socket_->state() == QAbstractSocket::ConnectedState; }
    QString peerAddress() const override
    {
        const QHostAddress a = socket_->peerAddress();
        // While not connected the address is null: v4 stays false and the text is empty.
        bool v4 = false;
        const quint32 ip4 = a.toIPv4Address(&v4);   // an IPv4 peer on a dual-stack port reads as ::ffff:a.b.c.d
        return v4 ? QHostAddress(ip4).toString() : a.toString();
    }
    qint64 write(const QByteArray& bytes) override { return socket_->write(bytes); }
    QByteArray readAll() override { return socket_->readAll(); }
    qint64 bytesToWrite() const override { return socket_->bytesToWrite(); }
    void disconnectFromHost() override { socket_->disconnectFromHost(); }
    void abort() override { socket_->abort(); }

private:
    // A copy: the handler may replace the events or destroy this socket.
    static void fire(const std::function<void()>& fn)
    {
        if (auto copy = fn)
            copy();
    }

    QObject guard_;
    QTcpSocket* socket_;
    NetSocketEvents events_;
};

class QtServer final : public NetServer {
public:
    QtServer() : server_(new QTcpServer)
    {
        QObject::connect(server_, &QTcpServer::newConnection, &guard_, [this] {
            // Runs a copy, since the handler may set a new one while it is running.
            if (auto fn = newConnection_)
                fn();
        });
    }
    ~QtServer() override
    {
        // Connections not yet taken are deleted with the server; those handed out have no parent
        // and live on.
        QObject::disconnect(server_, nullptr, &guard_, nullptr);
        delete server_;
    }

    void onNewConnection(std::function<void()> fn) override { newConnection_ = std::move(fn); }

    bool listen(const QString& address, quint16 port) override
    {
        // Text that is no numeric address gives a null QHostAddress, so listen() returns false.
        // Names are not looked up: "localhost" fails.
        const QHostAddress a = address.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(address);
        return !a.isNull() && server_->listen(a, port);
    }

    bool isListening() const override { return server_->isListening(); }
    quint16 port() const override { return server_->serverPort(); }
    void close() override { server_->close(); }

    std::unique_ptr<NetSocket> nextPendingConnection() override
    {
        QTcpSocket* s = server_->nextPendingConnection();
        if (!s)
            return nullptr;
        return std::make_unique<QtSocket>(s);
    }

private:
    QObject guard_;
    QTcpServer* server_;
    std::function<void()> newConnection_;
};

class QtNetBackend final : public NetBackend {
public:
    std::unique_ptr<NetAccess> newAccess() override { return std::make_unique<QtAccess>(); }
    std::unique_ptr<NetSocket> newSocket() override { return std::make_unique<QtSocket>(new QTcpSocket); }
    std::unique_ptr<NetServer> newServer() override { return std::make_unique<QtServer>(); }

    Net::Reachability reachability() override
    {
        // Loaded once per process, at the first call; a failure is remembered and not tried again.
        static const bool loaded = QNetworkInformation::loadDefaultBackend();
        QNetworkInformation* info = loaded ? QNetworkInformation::instance() : nullptr;
        Net::Reachability state;
        if (!info)
            return state;
        const auto reach = info->reachability();
        if (reach == QNetworkInformation::Reachability::Unknown)
            return state;
        state.known = true;
        // Local-only or disconnected is a known state that is not reachable. The transport medium
        // is asked for only when the backend supports it, so cellular implies reachable.
        state.reachable = reach == QNetworkInformation::Reachability::Online
                          || reach == QNetworkInformation::Reachability::Site;
        state.cellular = state.reachable && info->supports(QNetworkInformation::Feature::TransportMedium)
                         && info->transportMedium() == QNetworkInformation::TransportMedium::Cellular;
        return state;
    }
};

} // namespace

// The name must stay equal to kNetBackendEntry, by which the program asks for it. The returned
// object belongs to the module.
extern "C" Q_DECL_EXPORT NetBackend* vq_net_backend()
{
    static QtNetBackend backend;
    return &backend;
}
