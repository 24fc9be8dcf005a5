/*
 * Checks the configured folders, gets the serving backend, draws a token and has the backend
 * listen. The result is kept in impl_, which is null whenever nothing is being served, so the
 * getters give a real port and token only between a successful start() and the next stop(). No
 * lock guards that pointer, so calls on one object must not overlap.
 */
#include "platform/httpserver/HttpServer.h"

#include "platform/httpserver/HttpServerBackend.h"
#include "platform/core/Background.h"
#include "platform/core/LoadedModule.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

constinit LoadedModule<HttpServerBackend> gModule{VQ_HTTPSERVER_FILE, VQ_HTTPSERVER_BUILD_PATH,
                                                  kHttpServerBackendEntry};

QByteArray randomHex(int bytes)
{
    // The bytes are filled in whole quint32 steps, so the count must be a multiple of four; 16
    // bytes make 32 hex digits.
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(raw.data()),
                                         reinterpret_cast<quint32*>(raw.data() + bytes));
    return raw.toHex();
}

} // namespace

namespace HttpServerModule {

HttpServerBackend* backend() { return gModule.get(); }

void replaceForTesting(HttpServerBackend* b) { gModule.replaceForTesting(b); }

void restore() { gModule.restore(); }

} // namespace HttpServerModule

struct HttpServer::Impl {
    std::shared_ptr<HttpListener> listener;
    QByteArray token;
};

HttpServer::HttpServer(std::shared_ptr<HttpSite> site) : site_(std::move(site)) {}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::start(const HttpServerConfig& config, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Comes before the checks, so a start() that fails leaves a server that was running stopped.
    stop();
    if (!QFileInfo(config.documentRoot).isDir())
        return fail(QStringLiteral("The folder %1 does not exist.").arg(config.documentRoot));
    if (!QFileInfo(config.uploadFolder).isDir())
        return fail(QStringLiteral("The folder %1 does not exist.").arg(config.uploadFolder));
    HttpServerBackend* serving = HttpServerModule::backend();
    if (!serving)
        return fail(QStringLiteral("The web server could not be loaded: the file %1 is missing or damaged.")
                        .arg(QStringLiteral(VQ_HTTPSERVER_FILE)));

    auto impl = std::make_shared<Impl>();
    impl->token = randomHex(16);
    // The backend writes its own reason to error, hence no fail() below. impl_ is set only once
    // there is a listener, so a non-null impl_ implies a non-null listener.
    impl->listener = serving->listen(config, impl->token, site_, error);
    if (!impl->listener)
        return false;
    impl_ = std::move(impl);
    return true;
}

void HttpServer::stop()
{
    if (!impl_)
        return;
    // Emptying impl_ first makes isRunning() false at once. The posted task holds its own
    // reference to the listener, which therefore outlives this object if need be.
    std::shared_ptr<Impl> impl = std::move(impl_);
    impl->listener->stop();
    // Requests under way end on the server's threads; the pool waits for them
    // (and the run's end for the pool), never the UI thread.
    Background::post(Background::Lane::Network, nullptr, [listener = impl->listener] { listener->waitStopped(); });
}

bool HttpServer::isRunning() const
{
    return impl_ != nullptr;
}

quint16 HttpServer::port() const
{
    return impl_ ? impl_->listener->port() : 0;
}

QString HttpServer::accessToken() const
{
    return impl_ ? QString::fromLatin1(impl_->token) : QString();
}

QString HttpServer::addressFor(const QString& host) const
{
    return QStringLiteral("http://%1:%2/?t=%3").arg(host).arg(port()).arg(accessToken());
}
