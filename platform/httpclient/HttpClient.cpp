/*
 * Passes requests on to an HttpSession made by a separately loaded module. The first send() loads
 * the module and opens the session; abortAll() and connectionsOpened() only look at session_ and
 * load nothing.
 */
#include "platform/httpclient/HttpClient.h"

#include "platform/httpclient/HttpClientBackend.h"
#include "platform/core/LoadedModule.h"

namespace {

// constinit rules out run-time initialisation, so gModule is ready even for other files' static
// constructors.
constinit LoadedModule<HttpClientBackend> gModule{VQ_HTTPCLIENT_FILE, VQ_HTTPCLIENT_BUILD_PATH,
                                                  kHttpClientBackendEntry};

HttpResponse unavailable()
{
    HttpResponse r;
    r.failure = HttpFailure::Unavailable;
    r.message = QStringLiteral("The network module %1 is missing or damaged.").arg(QLatin1String(VQ_HTTPCLIENT_FILE));
    return r;
}

} // namespace

namespace HttpClientModule {

HttpClientBackend* backend() { return gModule.get(); }

void replaceForTesting(HttpClientBackend* b) { gModule.replaceForTesting(b); }

void restore() { gModule.restore(); }

} // namespace HttpClientModule

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

HttpClient::HttpClient()
{
    // Loading waits for the first send, so that a client made early costs nothing.
}

// Defined here because deleting owned_ needs the complete HttpSession, which the header only
// declares.
HttpClient::~HttpClient() = default;

HttpSession* HttpClient::session()
{
    // Threads sending at the same time wait here for one opening. A missing backend uses up the
    // flag too: this client then stays unavailable.
    std::call_once(opened_, [this] {
        if (HttpClientBackend* b = HttpClientModule::backend()) {
            owned_ = b->openSession();
            session_ = owned_.get();
        }
    });
    return session_;
}

HttpResponse HttpClient::send(const HttpRequest& request)
{
    HttpSession* s = session();
    return s ? s->send(request) : unavailable();
}

void HttpClient::abortAll()
{
    if (HttpSession* s = session_.load())
        s->abortAll();
}

int HttpClient::connectionsOpened() const
{
    const HttpSession* s = session_.load();
    return s ? s->connectionsOpened() : 0;
}
