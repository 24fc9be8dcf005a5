#pragma once
// A fake note service on 127.0.0.1 for the sync tests: the real interface's
// NoteStore and UserStore processors (generated from the same definitions as
// the client) over one account's real state, the OAuth 1 steps, and faults
// injected on the Nth matching call.
//
//   POST /edam/user            UserStore
//   POST /shard/s1/notestore   NoteStore
//   POST /oauth                temporary and token credentials
//   GET  /OAuth.action         the approval page (tests approve through approve())

#include "FakeNoteAccount.h"
#include "FakeOAuth.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib { class Server; }

class FakeNoteService {
public:
    enum class Fault {
        UserException,     // code, parameter
        RateLimit,         // seconds
        NotFound,          // parameter: the identifier
        SystemException,   // code, parameter: the message
        DropConnection,    // the connection closes in the middle of the answer
        DropAfterCall,     // the call is carried out, then the connection closes before its answer
        Garbage,           // a 200 answer that is no message
        Http500,
        Oversize,          // a 200 answer of `bytes` bytes
        Truncated,         // the first half of the real answer, as a whole 200 answer
        Stall,             // the answer comes after `seconds`
        HttpStatus,        // an HTTP error answer with status `code`, the call not carried out
        Slow,              // the real answer, in pieces every 100 ms over `seconds`
    };
    struct FaultPlan {
        Fault fault = Fault::UserException;
        int code = 0;
        std::string parameter;
        int seconds = 0;
        int64_t bytes = 0;
        // The connection stays lost: every later call is dropped unanswered
        // and not carried out, until reconnect().
        bool staysDown = false;
    };

    FakeNoteService();
    ~FakeNoteService();

    // Listens on 127.0.0.1 (a free port). False with *error on failure.
    bool start(QString* error);

    // "127.0.0.1:<port>", the host a session is set up with.
    QString host() const;
    QString baseUrl() const;
    QString noteStoreUrl() const;
    QString userStoreUrl() const;

    FakeNoteAccount& account() { return account_; }
    FakeOAuth& oauth() { return oauth_; }
    // A token of the account (as a finished web sign-in gets it).
    std::string issueToken();

    // The nth (from 1) call of `method` (counted from now) fails as given.
    void injectFault(const std::string& method, int nth, const FaultPlan& plan);
    // Every call of `method` whose message holds `part` (a note's guid or
    // title) fails as given, until clearNoteFaults(): one note's calls.
    void failNoteCalls(const std::string& method, const std::string& part, const FaultPlan& plan);
    void clearNoteFaults();
    // Calls are answered again after a fault that kept the connection lost.
    void reconnect();
    // Calls by method name since the start, in order.
    std::vector<std::string> calls() const;
    int callCount(const std::string& method) const;
    // Called on the service's thread with each call's method before it is
    // carried out (the client waiting): a test holds a call there. Set before
    // the calls come.
    void setBeforeCall(std::function<void(const std::string& method)> hook) { beforeCall_ = std::move(hook); }

private:
    struct Pending { std::string method; int remaining; FaultPlan plan; };
    struct NoteFault { std::string method; std::string part; FaultPlan plan; };
    // The method a binary-protocol message calls ("" when unreadable).
    static std::string methodOf(const std::string& body);
    // Counts the call and takes the fault due for it, if any.
    bool takeFault(const std::string& method, const std::string& body, FaultPlan* plan);

    FakeNoteAccount account_;
    FakeOAuth oauth_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex faultMutex_;
    std::vector<Pending> faults_;
    std::vector<NoteFault> noteFaults_;
    std::vector<std::string> calls_;
    bool down_ = false;
    std::function<void(const std::string&)> beforeCall_;
};
