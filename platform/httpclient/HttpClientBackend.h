#pragma once
// The sending half of HttpClient, in a module loaded at the first send
// (ProgramModule.h): the HTTP library pulls TLS and compression libraries
// whose loading would otherwise delay every start of the program.

#include "platform/httpclient/HttpClient.h"

// A pool of kept-alive connections with the requests in flight on them.
class HttpSession {
public:
    virtual ~HttpSession() = default;
    virtual HttpResponse send(const HttpRequest& request) = 0;
    virtual void abortAll() = 0;
    virtual int connectionsOpened() const = 0;
};

class HttpClientBackend {
public:
    virtual ~HttpClientBackend() = default;
    virtual std::unique_ptr<HttpSession> openSession() = 0;
};

// The module's one entry point.
using HttpClientBackendEntry = HttpClientBackend* (*)();
inline constexpr const char* kHttpClientBackendEntry = "vq_httpclient_backend";
