// The HTTP library's server as the module runs it: one request per
// connection, a request head that must arrive whole within a deadline, and
// each client address held to its share of connections, so clients that
// drip their headers cannot hold every serving thread.
#pragma once

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace GatedServing {

constexpr int kReadTimeoutMs = 30000;
constexpr int kWriteTimeoutMs = 30000;

// The local port of a TCP socket, or 0.
int localPort(int fd);

} // namespace GatedServing

class GatedServer : public httplib::Server {
public:
    // headDeadlineMs: from the accept to the head's end; connectionsPerAddress:
    // a client address's connections at once (one more is answered 503).
    void setLimits(int headDeadlineMs, int connectionsPerAddress);

private:
    bool process_and_close_socket(socket_t sock) override;
    bool admit(const std::string& address);
    void release(const std::string& address);

    std::chrono::milliseconds headDeadline_{5000};
    int perAddress_ = 8;
    std::mutex addressMutex_;
    std::map<std::string, int> open_;
};
