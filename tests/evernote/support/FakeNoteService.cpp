/*
 * Serves Thrift binary calls and the OAuth steps over HTTP on a loopback port, all against one
 * account. Both Thrift routes go through the `serve` lambda: it reads the method name, runs the
 * test's hook, picks a fault, then answers with that fault or runs the generated processor under
 * the account's mutex and may spoil the answer afterwards. Faults that are service exceptions
 * reach the handlers through a thread-local pointer, which throwFault reads. The fault lists, the
 * call log and the lost-connection flag share faultMutex_. The addresses carry the real port only
 * once start() has bound it.
 */
#include "FakeNoteService.h"

#include <httplib.h>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <QUrlQuery>

#include <algorithm>

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;

namespace {
// Set by `serve` to its own local plan just while the processor runs. It is per thread because the
// server may handle several requests at once; null means the call has no fault.
thread_local const FakeNoteService::FaultPlan* t_fault = nullptr;

// Throws the exception an injected fault stands for (inside a handler, so the
// processor answers it as the service would).
void throwFault(const std::string& method)
{
    // Cleared before anything is thrown, so one plan raises at most one exception even if the hook
    // runs again in the same call. `f` stays usable because the plan itself lives in the frame of
    // `serve`.
    const FakeNoteService::FaultPlan* f = t_fault;
    t_fault = nullptr;
    if (!f)
        return;
    switch (f->fault) {
    case FakeNoteService::Fault::UserException: {
        edam::EDAMUserException e;
        e.errorCode = edam::EDAMErrorCode::type(f->code);
        e.__set_parameter(f->parameter);
        throw e;
    }
    case FakeNoteService::Fault::RateLimit: {
        edam::EDAMSystemException e;
        e.errorCode = edam::EDAMErrorCode::RATE_LIMIT_REACHED;
        e.__set_message("rate limit on " + method);
        e.__set_rateLimitDuration(f->seconds);
        throw e;
    }
    case FakeNoteService::Fault::SystemException: {
        edam::EDAMSystemException e;
        e.errorCode = edam::EDAMErrorCode::type(f->code);
        e.__set_message(f->parameter);
        throw e;
    }
    case FakeNoteService::Fault::NotFound: {
        edam::EDAMNotFoundException e;
        e.__set_identifier(f->parameter);
        throw e;
    }
    // DropAfterCall, Truncated, Slow and Stall end up here: they touch the delivery of the answer,
    // so the handler carries on and makes a real one.
    default:
        return;
    }
}
} // namespace

FakeNoteService::FakeNoteService() : server_(std::make_unique<httplib::Server>())
{
    auto serve = [this](const httplib::Request& req, httplib::Response& res,
                        const std::shared_ptr<apache::thrift::TProcessor>& processor) {
        // An unreadable name gives "" and is still logged and passed on; the processor then
        // decides what to do with the message.
        const std::string method = methodOf(req.body);
        // No lock is held here, so the hook may block or call injectFault(), and a fault added
        // there can still hit this very call. The call is not yet in calls() at this point.
        if (beforeCall_)
            beforeCall_(method);
        // The answer's head promises a body that never comes: the client
        // meets a connection closed in the middle of the answer.
        auto drop = [&res] {
            res.set_content_provider(size_t(4096), "application/x-thrift",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
        };
        FaultPlan fault;
        const bool faulty = takeFault(method, req.body, &fault);
        if (faulty) {
            // Cases that return leave the account untouched, though the call is already logged.
            switch (fault.fault) {
            case Fault::DropConnection:
                return drop();
            case Fault::Garbage:
                res.set_content("<html>this is no answer of the service</html>", "text/html");
                return;
            case Fault::Http500:
                res.status = 500;
                res.set_content("internal error", "text/plain");
                return;
            case Fault::HttpStatus:
                res.status = fault.code;
                res.set_content("refused", "text/plain");
                return;
            case Fault::Oversize:
                res.set_content(std::string(size_t(fault.bytes), '\x0b'), "application/x-thrift");
                return;
            case Fault::Stall:
                // Sleeps before the account's mutex is taken, so other calls are served meanwhile;
                // afterwards this call is carried out as usual.
                std::this_thread::sleep_for(std::chrono::seconds(fault.seconds));
                break;
            default:
                break;
            }
        }
        // The cast only satisfies the buffer's parameter type. COPY gives the buffer its own
        // bytes, so the request body is never written to.
        auto in = std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(const_cast<char*>(req.body.data())),
                                                  uint32_t(req.body.size()), TMemoryBuffer::COPY);
        auto out = std::make_shared<TMemoryBuffer>();
        {
            // Held for the whole call, so handlers see and change the account one call at a time.
            std::lock_guard lock(account_.mutex());
            t_fault = faulty ? &fault : nullptr;
            try {
                // Exceptions declared for a call are written into `out` as an ordinary reply. What
                // is caught below is what the processor lets through, such as a message it cannot
                // decode.
                processor->process(std::make_shared<TBinaryProtocol>(in), std::make_shared<TBinaryProtocol>(out),
                                   nullptr);
            } catch (const std::exception&) {
                t_fault = nullptr;
                res.status = 400;
                return;
            }
            // `fault` dies with this request while the thread may serve another, so the pointer
            // must not stay set.
            t_fault = nullptr;
        }
        // The account already holds the call's effect, yet the client sees only a broken answer.
        if (faulty && fault.fault == Fault::DropAfterCall)
            return drop();
        std::string answer = out->getBufferAsString();
        // The content length is that of the cut body (101 bytes become 50), so HTTP finds nothing
        // amiss and only the Thrift decoding runs out of data.
        if (faulty && fault.fault == Fault::Truncated)
            answer.resize(answer.size() / 2);
        if (faulty && fault.fault == Fault::Slow) {
            // Bytes keep coming, a piece every 100 ms, until the whole answer is out.
            const size_t pieces = size_t(std::max(1, fault.seconds * 10));
            // Rounded up so the pieces do not outnumber the plan: 1000 bytes over 3 seconds give
            // 30 pieces, 29 of 34 bytes and a last one of 14.
            const size_t piece = std::max<size_t>(1, (answer.size() + pieces - 1) / pieces);
            // The provider runs after this lambda has returned, so it shares ownership of the
            // bytes.
            auto body = std::make_shared<std::string>(std::move(answer));
            res.set_content_provider(body->size(), "application/x-thrift",
                                     [body, piece](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                         const size_t n = std::min(piece, body->size() - offset);
                                         return sink.write(body->data() + offset, n);
                                     });
            return;
        }
        res.set_content(answer, "application/x-thrift");
    };
    auto noteStore = std::make_shared<edam::NoteStoreProcessor>(
        std::make_shared<FakeNoteStoreHandler>(&account_, throwFault));
    auto userStore = std::make_shared<edam::UserStoreProcessor>(
        std::make_shared<FakeUserStoreHandler>(&account_, throwFault));
    // The lambda is copied into each route along with its processor, so every request to a route
    // works through the same handler.
    server_->Post("/shard/s1/notestore", [serve, noteStore](const httplib::Request& q, httplib::Response& r) {
        serve(q, r, noteStore);
    });
    server_->Post("/edam/user", [serve, userStore](const httplib::Request& q, httplib::Response& r) {
        serve(q, r, userStore);
    });
    server_->Post("/oauth", [this](const httplib::Request& q, httplib::Response& r) {
        QMap<QString, QString> fields;
        fields.insert(QStringLiteral("edam_shard"), QStringLiteral("s1"));
        fields.insert(QStringLiteral("edam_userId"), QStringLiteral("1"));
        fields.insert(QStringLiteral("edam_expires"), QStringLiteral("1893456000000"));
        fields.insert(QStringLiteral("edam_noteStoreUrl"), noteStoreUrl());
        fields.insert(QStringLiteral("edam_webApiUrlPrefix"), baseUrl() + QStringLiteral("/shard/s1/"));
        // The address must equal the one the client signed. issueToken() runs while the OAuth
        // mutex is held and then takes the account's; taking the two in the opposite order
        // elsewhere could deadlock.
        const auto [status, body] = oauth_.handle(baseUrl() + QStringLiteral("/oauth"),
                                                  QString::fromStdString(q.get_header_value("Authorization")),
                                                  [this] { return issueToken(); }, fields);
        r.status = status;
        r.set_content(body, "application/x-www-form-urlencoded");
    });
    server_->Get("/OAuth.action", [this](const httplib::Request& q, httplib::Response& r) {
        // Only the token is carried over, and approve() defaults to consent, so opening this page
        // counts as the user agreeing. An unknown token gives an empty address and a 404.
        const QUrl back = oauth_.approve(QUrl(baseUrl() + QStringLiteral("/OAuth.action?oauth_token=")
                                              + QString::fromStdString(q.get_param_value("oauth_token"))));
        if (back.isEmpty()) {
            r.status = 404;
            return;
        }
        r.set_redirect(back.toString().toStdString());
    });
}

FakeNoteService::~FakeNoteService()
{
    // Stopping makes the listening call return, which lets the join finish. Without a successful
    // start() there is no thread to join.
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

bool FakeNoteService::start(QString* error)
{
    // Binding happens here and not on the thread, so the port is known and a failure can be
    // reported before returning.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        if (error)
            *error = QStringLiteral("the fake note service could not bind to 127.0.0.1");
        return false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

QString FakeNoteService::host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
QString FakeNoteService::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
QString FakeNoteService::noteStoreUrl() const { return baseUrl() + QStringLiteral("/shard/s1/notestore"); }
QString FakeNoteService::userStoreUrl() const { return baseUrl() + QStringLiteral("/edam/user"); }

std::string FakeNoteService::issueToken()
{
    std::lock_guard lock(account_.mutex());
    return account_.issueToken();
}

void FakeNoteService::injectFault(const std::string& method, int nth, const FaultPlan& plan)
{
    std::lock_guard lock(faultMutex_);
    faults_.push_back({method, nth, plan});
}

std::vector<std::string> FakeNoteService::calls() const
{
    // A copy is returned, since the server's threads may append to the log meanwhile.
    std::lock_guard lock(faultMutex_);
    return calls_;
}

int FakeNoteService::callCount(const std::string& method) const
{
    std::lock_guard lock(faultMutex_);
    return int(std::count(calls_.begin(), calls_.end(), method));
}

void FakeNoteService::failNoteCalls(const std::string& method, const std::string& part, const FaultPlan& plan)
{
    std::lock_guard lock(faultMutex_);
    noteFaults_.push_back({method, part, plan});
}

void FakeNoteService::clearNoteFaults()
{
    std::lock_guard lock(faultMutex_);
    noteFaults_.clear();
}

void FakeNoteService::reconnect()
{
    // Lifts only the lost connection; faults still pending or set for single notes stay in place.
    std::lock_guard lock(faultMutex_);
    down_ = false;
}

bool FakeNoteService::takeFault(const std::string& method, const std::string& body, FaultPlan* plan)
{
    std::lock_guard lock(faultMutex_);
    calls_.push_back(method);
    // Comes first: while the connection is lost, calls are logged but no pending fault counts
    // down.
    if (down_) {
        *plan = FaultPlan{};
        plan->fault = Fault::DropConnection;
        return true;
    }
    for (const NoteFault& f : noteFaults_) {
        // The raw message can be searched because the binary protocol writes strings as plain
        // bytes. The first match wins, stays in the list, and keeps this call out of the countdown
        // below.
        if (f.method == method && body.find(f.part) != std::string::npos) {
            *plan = f.plan;
            return true;
        }
    }
    auto due = faults_.end();
    // Every pending fault of the method counts down, not just the due one: with faults for calls 1
    // and 2, the first call leaves 0 and 1, and the second call then fires the other.
    for (auto it = faults_.begin(); it != faults_.end(); ++it)
        if (it->method == method && --it->remaining == 0 && due == faults_.end())
            due = it;
    if (due == faults_.end())
        return false;
    *plan = due->plan;
    down_ = plan->staysDown;
    // Erased only after the plan has been copied out, as `due` is invalid from here on.
    faults_.erase(due);
    return true;
}

std::string FakeNoteService::methodOf(const std::string& body)
{
    // Strict binary protocol: version and type (4), name length (4), name.
    if (body.size() < 8)
        return {};
    auto be32 = [&body](size_t at) {
        // Going through uint8_t stops bytes from 0x80 up being sign-extended into the higher bits.
        return (uint32_t(uint8_t(body[at])) << 24) | (uint32_t(uint8_t(body[at + 1])) << 16)
             | (uint32_t(uint8_t(body[at + 2])) << 8) | uint32_t(uint8_t(body[at + 3]));
    };
    const uint32_t length = be32(4);
    // The cap is tested first, which also keeps 8 + length from wrapping around. For "getNote" the
    // length is 7, so at least 15 bytes are needed.
    if (length > 256 || body.size() < 8 + length)
        return {};
    return body.substr(8, length);
}
