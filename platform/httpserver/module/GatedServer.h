// The HTTP library's server as the module runs it: one request per
// connection, and a gate before the serving threads. A connection waits in
// the gate, on one thread of its own, until its request head has arrived
// whole: its first bytes within a short deadline, the whole head within a
// longer one. The gate holds a bounded number of connections, a new one
// ending the one idle longest (one past a short grace from its accept while
// there is one), and each client address is held to its share of
// connections from accept to end. Only whole heads reach the serving
// threads, so clients that drip their heads or send nothing, from one
// address or many, hold none of them; a body must keep a least pace, so
// one that drips holds its serving thread a few seconds at most.
#pragma once

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace GatedServing {

constexpr int kReadTimeoutMs = 30000;
constexpr int kWriteTimeoutMs = 30000;
// Requests with a whole head are answered on these.
constexpr size_t kServingThreads = 32;
// Connections accepted by the system but not yet by the server.
constexpr int kBacklog = 128;

struct Limits {
    int firstBytesMs = 1000;    // from the accept to the first byte
    int headMs = 5000;          // from the accept to the head's end
    int perAddress = 8;         // a client address's connections at once (one more is answered 503)
    int unfinishedHeads = 64;   // connections in the gate at once
    int graceMs = 1000;         // from the accept: not ended for room while an older one can go
    int bodyFloor = 8 * 1024;   // a body's least average pace, bytes a second
    int bodyLagMs = 5000;       // how far a body may fall behind that pace
};

// The local port of a TCP socket, or 0.
int localPort(int fd);

} // namespace GatedServing

class GatedServer : public httplib::Server {
public:
    GatedServer();
    void setLimits(const GatedServing::Limits& limits);
    // After the bind: room for kBacklog connections not yet accepted. The
    // library's own five overflow while many clients connect at once, and a
    // client whose connection found no room tries again only a second later.
    void widenBacklog();

private:
    class Gate;

    // On the library's accept thread: a connection into the gate.
    bool process_and_close_socket(socket_t sock) override;
    // On a serving thread: the request whose head the gate received.
    void serve(int fd, std::string received, const std::string& address);
    void end(int fd, const std::string& address);
    bool admit(const std::string& address);
    void release(const std::string& address);

    GatedServing::Limits limits_;
    Gate* gate_ = nullptr;   // the running loop's (its task queue)
    std::mutex addressMutex_;
    std::map<std::string, int> open_;
};
