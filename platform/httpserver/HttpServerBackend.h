#pragma once
// The serving half of HttpServer, in a module loaded at the first start()
// (ProgramModule.h): the HTTP library pulls TLS and compression libraries
// whose loading and set-up would otherwise delay every start of the program.

#include "platform/httpserver/HttpServer.h"

#include <QByteArray>
#include <QString>

#include <memory>

// One bound server, serving on threads of its own until stopped.
class HttpListener {
public:
    virtual ~HttpListener() = default;
    // Stops accepting at once and returns without waiting (see HttpServer::stop).
    virtual void stop() = 0;
    // After stop(): blocks until the serving loop and every request under way
    // have ended. Not on the UI thread.
    virtual void waitStopped() = 0;
    virtual quint16 port() const = 0;
};

class HttpServerBackend {
public:
    virtual ~HttpServerBackend() = default;
    // Binds and serves `site` as HttpServer describes, every request checked
    // against `token`. Null with a reason when the address cannot be bound.
    // The folders of `config` were checked by the caller.
    virtual std::shared_ptr<HttpListener> listen(const HttpServerConfig& config, const QByteArray& token,
                                                 std::shared_ptr<HttpSite> site, QString* error) = 0;
};

namespace HttpServerModule {
// What start() serves with: the module's backend, loaded at the first call;
// null when the module cannot be loaded (start() then fails with the reason).
HttpServerBackend* backend();
// Tests: backend() gives b until restore() (null: as if the module were missing).
void replaceForTesting(HttpServerBackend* b);
void restore();
} // namespace HttpServerModule

// The module's one entry point.
using HttpServerBackendEntry = HttpServerBackend* (*)();
inline constexpr const char* kHttpServerBackendEntry = "vq_httpserver_backend";
