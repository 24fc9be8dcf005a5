#include "GatedServer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

using GatedServing::kReadTimeoutMs;
using GatedServing::kWriteTimeoutMs;
using GatedServing::localPort;

namespace {

// A head larger than this never ends well: the connection is ended.
constexpr size_t kMaxHeadBytes = 64 * 1024;

// The client address of a connected socket ("" when unknown).
std::string peerAddress(int fd, int* port = nullptr)
{
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    char text[INET6_ADDRSTRLEN] = {};
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return {};
    if (a.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&a);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        if (port)
            *port = ntohs(in->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        if (port)
            *port = ntohs(in6->sin6_port);
    }
    return text;
}

// Where a request's head ends: a line holding nothing but "\r\n" after the
// request line, as the library reads it (a bare "\n" line it skips, so that
// ends nothing here either).
constexpr std::string_view kHeadEnd = "\n\r\n";

// One connection as the library reads and writes it: first the bytes the
// gate received (the whole head, perhaps some of the body), then the socket.
// What comes from the socket (the body) must keep the least pace, counted
// from the start of the serving and at most the lag allowed behind it. A
// read that would wait past that ends the connection, so a body that drips
// holds its thread seconds, not the read timeout a byte.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int fd, std::string received, int floorBytesPerSecond, int lagMs)
        : fd_(fd), received_(std::move(received)), floor_(std::uint64_t(std::max(1, floorBytesPerSecond))),
          paceFrom_(Clock::now() + std::chrono::milliseconds(lagMs))
    {
    }

    bool is_readable() const override { return at_ < received_.size() || wait(POLLIN, readWaitMs()); }
    bool is_writable() const override { return wait(POLLOUT, kWriteTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (at_ < received_.size()) {
            const size_t n = std::min(size, received_.size() - at_);
            std::memcpy(ptr, received_.data() + at_, n);
            at_ += n;
            return ssize_t(n);
        }
        if (!wait(POLLIN, readWaitMs()))
            return -1;
        ssize_t n;
        do
            n = ::recv(fd_, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        if (n > 0)
            fromSocket_ += std::uint64_t(n);
        return n;
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t n;
        do
            n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = peerAddress(fd_, &port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip.clear();
        port = localPort(fd_);
    }
    socket_t socket() const override { return fd_; }

private:
    using Clock = std::chrono::steady_clock;

    // How long a read may wait for the next bytes: up to the read timeout,
    // and never past the moment the body falls behind its pace (0: it has;
    // what is there already is still taken).
    int readWaitMs() const
    {
        const Clock::time_point due =
            paceFrom_ + std::chrono::microseconds(fromSocket_ * 1'000'000 / floor_);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
        return int(std::clamp<long long>(left, 0, kReadTimeoutMs));
    }

    // ms 0 still takes what has come: bytes the serving was slow to read
    // were not late.
    bool wait(short events, int ms) const
    {
        pollfd p{fd_, events, 0};
        int n;
        do
            n = ::poll(&p, 1, ms);
        while (n < 0 && errno == EINTR);
        return n > 0;
    }

    int fd_;
    std::string received_;
    size_t at_ = 0;
    std::uint64_t floor_;           // bytes a second
    Clock::time_point paceFrom_;    // the serving's start plus the lag allowed
    std::uint64_t fromSocket_ = 0;  // the body's bytes read from the socket
};

} // namespace

int GatedServing::localPort(int fd)
{
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return 0;
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&a)->sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&a)->sin6_port);
    return 0;
}

// The connections whose heads have not arrived whole, watched on one thread;
// also the library's task queue, so that each accepted connection reaches it
// at once, on the accept thread.
class GatedServer::Gate : public httplib::TaskQueue {
public:
    explicit Gate(GatedServer& server) : server_(server), serving_(GatedServing::kServingThreads)
    {
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        thread_ = std::thread([this] { run(); });
    }
    ~Gate() override
    {
        shutdown();
        if (wake_ >= 0)
            ::close(wake_);
        server_.gate_ = nullptr;
    }

    // The accept loop's job for a connection: into the gate (process_and_close_socket).
    void enqueue(std::function<void()> fn) override { fn(); }

    // Ends the connections in the gate, then waits for the requests being served.
    void shutdown() override
    {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            stopping_ = true;
        }
        signal();
        thread_.join();
        serving_.shutdown();
    }

    // A connection just accepted and admitted.
    void take(int fd, std::string address)
    {
        Waiting w{fd, std::move(address), Clock::now(), {}, {}};
        w.lastByte = w.accepted;
        {
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                incoming_.push_back(std::move(w));
                fd = -1;
            }
        }
        if (fd >= 0)
            server_.end(fd, w.address);
        else
            signal();
    }

private:
    using Clock = std::chrono::steady_clock;

    struct Waiting {
        int fd;
        std::string address;
        Clock::time_point accepted;
        Clock::time_point lastByte;   // the accept until a byte came
        std::string received;
    };

    enum class Head { Partial, Whole, Failed };

    void signal()
    {
        const std::uint64_t one = 1;
        if (wake_ >= 0)
            (void)!::write(wake_, &one, sizeof one);
    }

    void run()
    {
        const size_t bound = size_t(server_.limits_.unfinishedHeads);
        for (;;) {
            std::vector<Waiting> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    break;
                fresh.swap(incoming_);
            }
            if (!fresh.empty()) {
                for (Waiting& w : fresh)
                    waiting_.push_back(std::move(w));
                // What has arrived is read before one is ended: idle means idle now.
                if (waiting_.size() > bound)
                    receive(0);
                while (waiting_.size() > bound)
                    endIdlest();
            }
            endOverdue();
            receive(untilNextDeadline());
        }
        for (const Waiting& w : waiting_)
            server_.end(w.fd, w.address);
        waiting_.clear();
        std::lock_guard lock(mutex_);
        for (const Waiting& w : incoming_)
            server_.end(w.fd, w.address);
        incoming_.clear();
    }

    // Waits up to ms for bytes (or a connection taken in) and reads what came;
    // a whole head goes to the serving threads.
    void receive(int ms)
    {
        std::vector<pollfd> polled;
        polled.reserve(waiting_.size() + 1);
        polled.push_back({wake_, POLLIN, 0});
        for (const Waiting& w : waiting_)
            polled.push_back({w.fd, POLLIN, 0});
        int n;
        do
            n = ::poll(polled.data(), polled.size(), ms);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            return;
        if (polled[0].revents != 0) {
            std::uint64_t count;
            (void)!::read(wake_, &count, sizeof count);
        }
        std::vector<Waiting> still;
        still.reserve(waiting_.size());
        for (size_t i = 0; i < waiting_.size(); ++i) {
            Waiting& w = waiting_[i];
            switch (polled[i + 1].revents != 0 ? readFrom(w) : Head::Partial) {
            case Head::Partial:
                still.push_back(std::move(w));
                break;
            case Head::Whole:
                serving_.enqueue([&server = server_, fd = w.fd, received = std::move(w.received),
                                  address = std::move(w.address)]() mutable {
                    server.serve(fd, std::move(received), address);
                });
                break;
            case Head::Failed:
                server_.end(w.fd, w.address);
                break;
            }
        }
        waiting_.swap(still);
    }

    Head readFrom(Waiting& w)
    {
        char piece[4096];
        ssize_t n;
        do
            n = ::recv(w.fd, piece, sizeof piece, MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Head::Partial;
        if (n <= 0)
            return Head::Failed;   // the end of the stream, or a reset
        const size_t from = w.received.size() < kHeadEnd.size() ? 0 : w.received.size() - (kHeadEnd.size() - 1);
        w.received.append(piece, size_t(n));
        w.lastByte = Clock::now();
        if (w.received.find(kHeadEnd, from) != std::string::npos)
            return Head::Whole;
        return w.received.size() > kMaxHeadBytes ? Head::Failed : Head::Partial;
    }

    Clock::time_point deadlineOf(const Waiting& w) const
    {
        const GatedServing::Limits& limits = server_.limits_;
        const int ms = w.received.empty() ? std::min(limits.firstBytesMs, limits.headMs) : limits.headMs;
        return w.accepted + std::chrono::milliseconds(ms);
    }

    void endOverdue()
    {
        const Clock::time_point now = Clock::now();
        std::erase_if(waiting_, [&](const Waiting& w) {
            if (now < deadlineOf(w))
                return false;
            server_.end(w.fd, w.address);
            return true;
        });
    }

    // The one idle longest (of two as idle, the older) makes way: of those
    // past the grace from their accept while there is one, since a client
    // that has just connected may have its whole head on the way, and
    // dripping ones, which always sent a byte lately, would otherwise make
    // it the idlest.
    void endIdlest()
    {
        const auto idler = [](const Waiting& a, const Waiting& b) { return a.lastByte < b.lastByte; };
        const Clock::time_point youngFrom = Clock::now() - std::chrono::milliseconds(server_.limits_.graceMs);
        auto idlest = waiting_.end();
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (it->accepted <= youngFrom && (idlest == waiting_.end() || idler(*it, *idlest)))
                idlest = it;
        }
        if (idlest == waiting_.end())
            idlest = std::min_element(waiting_.begin(), waiting_.end(), idler);
        server_.end(idlest->fd, idlest->address);
        waiting_.erase(idlest);
    }

    // Milliseconds to the nearest deadline (rounded up), -1 for none. Without
    // a wake-up descriptor a connection taken in is seen within 10 ms.
    int untilNextDeadline() const
    {
        int ms = wake_ >= 0 ? -1 : 10;
        const Clock::time_point now = Clock::now();
        for (const Waiting& w : waiting_) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadlineOf(w) - now).count();
            const int wait = int(std::clamp<long long>(left, 1, INT_MAX));
            ms = ms < 0 ? wait : std::min(ms, wait);
        }
        return ms;
    }

    GatedServer& server_;
    httplib::ThreadPool serving_;
    std::thread thread_;
    int wake_ = -1;
    std::mutex mutex_;
    bool stopping_ = false;               // under mutex_
    std::vector<Waiting> incoming_;       // under mutex_
    std::vector<Waiting> waiting_;        // the gate's thread only
};

GatedServer::GatedServer()
{
    new_task_queue = [this]() -> httplib::TaskQueue* {
        gate_ = new Gate(*this);
        return gate_;
    };
}

void GatedServer::setLimits(const GatedServing::Limits& limits)
{
    limits_.firstBytesMs = std::max(1, limits.firstBytesMs);
    limits_.headMs = std::max(1, limits.headMs);
    limits_.perAddress = std::max(1, limits.perAddress);
    limits_.unfinishedHeads = std::max(1, limits.unfinishedHeads);
    limits_.graceMs = std::max(0, limits.graceMs);
    limits_.bodyFloor = std::max(1, limits.bodyFloor);
    limits_.bodyLagMs = std::max(0, limits.bodyLagMs);
}

void GatedServer::widenBacklog()
{
    // A second listen() on a listening socket only changes its backlog.
    if (svr_sock_ != INVALID_SOCKET)
        (void)::listen(svr_sock_, GatedServing::kBacklog);
}

bool GatedServer::process_and_close_socket(socket_t sock)
{
    std::string address = peerAddress(sock);
    if (!admit(address)) {
        static const char busy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)::send(sock, busy, sizeof busy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return false;
    }
    if (!gate_) {
        end(sock, address);
        return false;
    }
    gate_->take(sock, std::move(address));
    return true;
}

void GatedServer::serve(int fd, std::string received, const std::string& address)
{
    if (svr_sock_ != INVALID_SOCKET) {
        ConnectionStream stream(fd, std::move(received), limits_.bodyFloor, limits_.bodyLagMs);
        bool closed = false;
        (void)process_request(stream, true, closed, nullptr);
    }
    end(fd, address);
}

void GatedServer::end(int fd, const std::string& address)
{
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    release(address);
}

bool GatedServer::admit(const std::string& address)
{
    std::lock_guard lock(addressMutex_);
    int& open = open_[address];
    if (open >= limits_.perAddress)
        return false;
    ++open;
    return true;
}

void GatedServer::release(const std::string& address)
{
    std::lock_guard lock(addressMutex_);
    if (--open_[address] <= 0)
        open_.erase(address);
}
