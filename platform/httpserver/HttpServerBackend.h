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

// The module's one entry point.
using HttpServerBackendEntry = HttpServerBackend* (*)();
inline constexpr const char* kHttpServerBackendEntry = "vq_httpserver_backend";
