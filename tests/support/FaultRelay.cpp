/*
 * Relays TCP connections to a local server, with one accepting thread and a pumping thread for
 * each connection taken on, and breaks the one that carries a chosen byte mark. cutRequest() sets
 * mark and place under a mutex; the pumps search what clients send, count the sightings and cut
 * either before the mark is passed on or when the server's next bytes come back. If the network is
 * to stay down, the cut also raises a counter that ends the other pumps and a flag that makes the
 * acceptor close its listening socket until reconnect().
 */
#include "FaultRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kPollMs = 10;
// Enough to find a mark of up to 513 bytes split between two reads, since at least its last byte
// is in the new one.
constexpr qsizetype kTail = 512;

// Closed with a reset, as a dropped network ends a connection.
void resetAndClose(int fd)
{
    if (fd < 0)
        return;
    // Lingering switched on with a timeout of zero makes close() send a reset instead of the
    // normal end of stream.
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

bool writeAll(int fd, const char* data, qsizetype n)
{
    while (n > 0) {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error; otherwise SIGPIPE could end the test process.
        const ssize_t w = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= w;
    }
    return true;
}

int listenOn(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Lets the same port be bound again after an outage while old connections on it still linger
    // in the system.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

// Shared by the test's thread, the acceptor and the pumps. The mutex guards the cut's settings,
// the counters, down and pumps; serverPort and port are set before the acceptor starts and don't
// change afterwards, so they are read without it.
struct FaultRelay::State {
    int serverPort = 0;
    int port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    QByteArray head;
    QByteArray also;
    Cut cut = Cut::BeforeWritten;
    bool staysDown = false;
    int nth = 1;
    int seen = 0;
    bool cutMade = false;
    bool down = false;
    quint64 downs = 0;   // how many times the network went down
    std::thread acceptor;
    std::vector<std::thread> pumps;

    // Call with mutex held, as both cuts in pump() do.
    void goDownIfAsked()
    {
        if (staysDown) {
            down = true;
            ++downs;
        }
    }

    // fd: the listening socket, open from the start so no early connection is refused.
    void acceptLoop(int fd)
    {
        while (!stopping) {
            bool isDown = false;
            {
                std::lock_guard lock(mutex);
                isDown = down;
            }
            if (isDown && fd >= 0) {
                ::close(fd);   // connections are refused
                fd = -1;
            } else if (!isDown && fd < 0) {
                fd = listenOn(port);
            }
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
                continue;
            }
            pollfd p{fd, POLLIN, 0};
            // The short timeout lets the loop notice stopping and down within about 10 ms even
            // when no one connects.
            if (::poll(&p, 1, kPollMs) <= 0)
                continue;
            const int client = ::accept(fd, nullptr, nullptr);
            if (client < 0)
                continue;
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // Held from the check of down until the pump is stored, so the network can't go down
            // in between.
            std::lock_guard lock(mutex);
            if (down) {
                resetAndClose(client);   // came in just as the network went down
                continue;
            }
            pumps.emplace_back([this, client] { pump(client); });
        }
        if (fd >= 0)
            ::close(fd);
    }

    // Passes bytes both ways until either side ends, the cut or the network going down.
    void pump(int client)
    {
        const int server = connectTo(serverPort);
        if (server < 0) {
            resetAndClose(client);
            return;
        }
        quint64 downsAtStart = 0;
        {
            std::lock_guard lock(mutex);
            downsAtStart = downs;
        }
        QByteArray tail;          // the last bytes the client sent, to find what spans two reads
        bool armed = false;       // this connection carries the request to cut after the server acted
        char buffer[64 * 1024];
        while (!stopping) {
            {
                std::lock_guard lock(mutex);
                // Compares the counter, not down: reconnect() may clear down before this pump
                // looks again, and a connection from before the outage must still end.
                if (downs != downsAtStart)
                    break;
            }
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, kPollMs) <= 0)
                continue;
            // Any event counts, a hang-up or error too: recv() then returns 0 or less and the pump
            // ends.
            if (p[0].revents) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                const QByteArray chunk(buffer, qsizetype(n));
                const QByteArray window = tail + chunk;
                qsizetype cutAt = -1;
                {
                    std::lock_guard lock(mutex);
                    // Each sighting ends in this chunk: one that began in the tail was counted before.
                    for (qsizetype at = head.isEmpty() ? -1 : window.indexOf(head); at >= 0;
                         at = window.indexOf(head, at + 1)) {
                        // With a tail of 512 bytes and a mark of 10, a sighting at 500 ends at 510
                        // and was counted with the last read; one at 505 ends at 515 and is new.
                        if (at + head.size() <= tail.size())
                            continue;
                        if (!also.isEmpty() && window.indexOf(also, at) < 0)
                            continue;
                        // seen goes up first, so sightings are counted even when they are not the
                        // nth or the cut is already made.
                        if (++seen != nth || cutMade)
                            continue;
                        if (cut == Cut::BeforeWritten) {
                            cutMade = true;
                            goDownIfAsked();
                            // Turns a place in the window into one in this chunk: 520 with a tail
                            // of 512 passes on 8 bytes. A mark that began in the tail gives a
                            // negative number, so nothing of this chunk is sent.
                            cutAt = std::max<qsizetype>(0, at - tail.size());
                            break;
                        }
                        armed = true;
                    }
                }
                if (cutAt >= 0) {
                    writeAll(server, chunk.constData(), cutAt);
                    break;
                }
                if (!writeAll(server, chunk.constData(), chunk.size()))
                    break;
                tail = window.right(kTail);
            }
            if (p[1].revents) {
                const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                // The server has begun to answer, so it has the request. cutMade is set here and
                // not on arming, so a test sees it only once the answer is really held back.
                if (armed) {
                    Cut how = Cut::BeforeAnswer;
                    {
                        std::lock_guard lock(mutex);
                        how = cut;
                        cutMade = true;
                        goDownIfAsked();
                    }
                    if (how == Cut::MidAnswer) {
                        // The head and half of what came of the body, or half of the head.
                        const QByteArray answer(buffer, qsizetype(n));
                        const qsizetype end = answer.indexOf("\r\n\r\n");
                        // If the blank line starts at 100 in 304 bytes, 104 + 200 / 2 = 204 bytes
                        // are passed on.
                        const qsizetype keep = end >= 0 ? end + 4 + (answer.size() - end - 4) / 2 : answer.size() / 2;
                        writeAll(client, answer.constData(), keep);
                    }
                    break;
                }
                if (!writeAll(client, buffer, qsizetype(n)))
                    break;
            }
        }
        resetAndClose(client);
        resetAndClose(server);
    }
};

FaultRelay::FaultRelay(int serverPort) : s_(std::make_shared<State>())
{
    s_->serverPort = serverPort;
    // A free port, kept while the network goes down and comes back.
    const int fd = listenOn(0);
    if (fd >= 0) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        s_->port = ntohs(a.sin_port);
    }
    State* s = s_.get();
    s_->acceptor = std::thread([s, fd] { s->acceptLoop(fd); });
}

FaultRelay::~FaultRelay()
{
    s_->stopping = true;
    // The acceptor is joined first, as it alone adds pumps. They are then moved out under the lock
    // but joined without it, because each pump takes the mutex in its loop and would otherwise
    // wait forever.
    s_->acceptor.join();
    std::vector<std::thread> pumps;
    {
        std::lock_guard lock(s_->mutex);
        pumps.swap(s_->pumps);
    }
    for (std::thread& t : pumps)
        t.join();
}

bool FaultRelay::running() const { return s_->port > 0; }

QString FaultRelay::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(s_->port); }

// Starts a new count and allows one more cut, but leaves down as it is. After an outage call
// reconnect() first: called afterwards, it would disable the cut just set.
void FaultRelay::cutRequest(const QByteArray& mark, Cut cut, bool staysDown, int nth, const QByteArray& also)
{
    std::lock_guard lock(s_->mutex);
    s_->head = mark;
    s_->also = also;
    s_->cut = cut;
    s_->staysDown = staysDown;
    s_->nth = nth;
    s_->seen = 0;
    s_->cutMade = false;
}

void FaultRelay::reconnect()
{
    std::lock_guard lock(s_->mutex);
    // Later sightings are still counted, but none starts a cut until cutRequest() is called again.
    s_->cutMade = true;
    s_->down = false;
}

int FaultRelay::seen() const
{
    std::lock_guard lock(s_->mutex);
    return s_->seen;
}

bool FaultRelay::cutMade() const
{
    std::lock_guard lock(s_->mutex);
    return s_->cutMade;
}
