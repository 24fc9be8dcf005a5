#include "GatedServer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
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

// One accepted connection as the library reads and writes it. Until the
// request's head has ended (the empty line after the headers) every read
// waits no later than the head's deadline, and a head above kMaxHeadBytes
// fails: a client that sends a byte now and then cannot keep its request
// going, as it could when each byte renewed the read timeout.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int fd, std::chrono::steady_clock::time_point headDeadline)
        : fd_(fd), headDeadline_(headDeadline)
    {
    }

    bool is_readable() const override { return wait(POLLIN, readWaitMs()); }
    bool is_writable() const override { return wait(POLLOUT, kWriteTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (at_ == filled_) {
            if (!is_readable())
                return -1;
            ssize_t n;
            do
                n = ::recv(fd_, buffer_, sizeof buffer_, 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0)
                return n;
            at_ = 0;
            filled_ = size_t(n);
            if (!headEnded_ && !scanHead(size_t(n)))
                return -1;
        }
        const size_t n = std::min(size, filled_ - at_);
        std::memcpy(ptr, buffer_ + at_, n);
        at_ += n;
        return ssize_t(n);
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
    int readWaitMs() const
    {
        if (headEnded_)
            return kReadTimeoutMs;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(headDeadline_
                                                                                - std::chrono::steady_clock::now());
        return int(std::clamp<long long>(left.count(), 0, kReadTimeoutMs));
    }

    bool wait(short events, int ms) const
    {
        if (ms <= 0)
            return false;
        pollfd p{fd_, events, 0};
        int n;
        do
            n = ::poll(&p, 1, ms);
        while (n < 0 && errno == EINTR);
        return n > 0;
    }

    // Follows the head through the bytes just received; false once it is too long.
    bool scanHead(size_t n)
    {
        for (size_t i = 0; i < n && !headEnded_; ++i) {
            const char c = buffer_[i];
            if (c == '\n')
                headEnded_ = ++lineBreaks_ == 2;
            else if (c != '\r')
                lineBreaks_ = 0;
        }
        headBytes_ += n;
        return headEnded_ || headBytes_ <= kMaxHeadBytes;
    }

    int fd_;
    std::chrono::steady_clock::time_point headDeadline_;
    char buffer_[4096];
    size_t at_ = 0;
    size_t filled_ = 0;
    bool headEnded_ = false;
    int lineBreaks_ = 0;
    size_t headBytes_ = 0;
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

void GatedServer::setLimits(int headDeadlineMs, int connectionsPerAddress)
{
    headDeadline_ = std::chrono::milliseconds(std::max(1, headDeadlineMs));
    perAddress_ = std::max(1, connectionsPerAddress);
}

bool GatedServer::process_and_close_socket(socket_t sock)
{
    const auto deadline = std::chrono::steady_clock::now() + headDeadline_;
    const std::string address = peerAddress(sock);
    bool served = false;
    if (admit(address)) {
        ConnectionStream stream(sock, deadline);
        bool closed = false;
        served = svr_sock_ != INVALID_SOCKET && process_request(stream, true, closed, nullptr);
        release(address);
    } else {
        static const char busy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)::send(sock, busy, sizeof busy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

bool GatedServer::admit(const std::string& address)
{
    std::lock_guard lock(addressMutex_);
    int& open = open_[address];
    if (open >= perAddress_)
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
