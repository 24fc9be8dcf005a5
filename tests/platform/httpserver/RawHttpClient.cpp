/*
 * Talks HTTP to a server on the loopback address over plain blocking sockets, so that a caller
 * decides how the bytes of a request are split, delayed or broken off. One function sends a
 * request in pieces, another sends only the head and counts how much body is still taken after the
 * answer, and HeadDripper holds a connection open while a header grows byte by byte. Full
 * exchanges end in readReply, which takes over the descriptor and closes it. Socket failures show
 * in the result fields or a false return.
 */
#include "RawHttpClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <utility>

namespace {

// Reads an answer (up to its announced length, or the end of the stream) and closes fd.
RawReply readReply(int fd)
{
    RawReply reply;
    reply.connected = true;
    QByteArray all;
    char buf[65536];
    for (;;) {
        // Both callers set a receive timeout of 10 seconds, so a silent server ends the loop with
        // whatever has arrived.
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        all.append(buf, n);
        const qsizetype headEnd = all.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            const QByteArray head = all.left(headEnd);
            const qsizetype lenAt = head.toLower().indexOf("content-length:");
            if (lenAt >= 0) {
                const qsizetype lineEnd = head.indexOf("\r\n", lenAt);
                // 15 is the length of "content-length:". The last header has no line break inside
                // head, and -1 then takes the rest: "Content-Length: 5" gives 5.
                const qsizetype len = head.mid(lenAt + 15, lineEnd < 0 ? -1 : lineEnd - lenAt - 15).trimmed().toLongLong();
                // Stopping at the announced length avoids waiting for the timeout on a connection
                // the server keeps open. With headEnd 40 and length 5, 49 bytes are enough.
                if (all.size() >= headEnd + 4 + len)
                    break;
            }
        }
    }
    ::close(fd);
    const qsizetype headEnd = all.indexOf("\r\n\r\n");
    reply.headers = all.left(headEnd);
    reply.body = headEnd >= 0 ? all.mid(headEnd + 4) : QByteArray();
    // "HTTP/1.1 404 Not Found" splits at the blanks, and the second field gives 404.
    const QList<QByteArray> first = all.left(all.indexOf("\r\n")).split(' ');
    if (first.size() >= 2)
        reply.status = first[1].toInt();
    return reply;
}

// Sends all of bytes, blocking; false once the connection takes no more.
bool sendAll(int fd, const QByteArray& bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        // A send may take only part of the bytes, so at advances by what was taken. MSG_NOSIGNAL
        // turns a closed connection into an error return instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

} // namespace

RawReply rawExchange(quint16 port, const QByteArray& request, int piece, int pauseMs, qsizetype stopAfter)
{
    RawReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return reply;
    // Without TCP_NODELAY the system could hold small pieces back and merge them, undoing the
    // requested splitting.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return reply;
    }
    reply.connected = true;
    // A negative stopAfter sends everything. With 100 bytes, stopAfter 30 and piece 20, the sends
    // are 20 and 10 bytes, then the connection is closed without reading an answer.
    const qsizetype total = stopAfter >= 0 ? std::min(stopAfter, request.size()) : request.size();
    for (qsizetype at = 0; at < total;) {
        // piece must be positive, since at advances by it.
        const qsizetype n = std::min<qsizetype>(piece, total - at);
        if (::send(fd, request.constData() + at, size_t(n), MSG_NOSIGNAL) != n)
            break;
        at += n;
        if (pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    if (stopAfter >= 0) {
        ::close(fd);
        return reply;
    }
    return readReply(fd);
}

// content goes in unescaped, so it must not contain a line break followed by "--" and the
// boundary.
QByteArray multipartBody(const QByteArray& boundary, const QByteArray& fileName, const QByteArray& content)
{
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + fileName + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += content;
    body += "\r\n--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"button\"\r\n\r\nSubmit\r\n";
    body += "--" + boundary + "--\r\n";
    return body;
}

RefusalProbe refuseBeforeBody(quint16 port, const QByteArray& head, qint64 bodyBytes)
{
    RefusalProbe probe;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return probe;
    // The send timeout matters as much as the receive one: it ends the body loop when the server
    // neither reads nor closes.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return probe;
    }
    probe.connected = true;
    if (::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) != head.size()) {
        ::close(fd);
        return probe;
    }
    QByteArray answer;
    char buf[65536];
    // No body byte leaves before the answer's head is in or receiving has failed.
    while (!answer.contains("\r\n\r\n")) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        answer.append(buf, n);
    }
    const QList<QByteArray> first = answer.left(answer.indexOf("\r\n")).split(' ');
    if (first.size() >= 2)
        probe.status = first[1].toInt();
    const QByteArray piece(256 * 1024, 'x');
    // Whole pieces are sent, so bodySent can exceed bodyBytes: asking for 300000 can give 524288.
    // It counts what the local system accepted, not what the server read.
    while (probe.bodySent < bodyBytes) {
        const ssize_t n = ::send(fd, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        probe.bodySent += n;
    }
    // What is left of the answer, then the end of the connection.
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // A reset counts as a close too, as TCP may send one when a server closes with body bytes
        // still unread. A timeout does not.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) {
            probe.closedByServer = true;
            break;
        }
        if (n < 0)
            break;
    }
    ::close(fd);
    return probe;
}

HeadDripper::HeadDripper(quint16 port, const QByteArray& fromAddress, const QByteArray& requestLine)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0)
        return;
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    // Binding first makes the server see fromAddress as the peer; port 0 lets the system choose
    // one. On failure the descriptor stays in fd_ for the destructor to close.
    if (::inet_pton(AF_INET, fromAddress.constData(), &from.sin_addr) != 1
        || ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
        return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return;
    // connected_ also requires that the whole request line was taken, and the other methods rely
    // on it.
    connected_ = ::send(fd_, requestLine.constData(), size_t(requestLine.size()), MSG_NOSIGNAL) == requestLine.size();
}

HeadDripper::~HeadDripper()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool HeadDripper::drip()
{
    if (!connected_ || ended_)
        return false;
    // "X-Slow: aaaa...": a header that never ends.
    static const QByteArray header = "X-Slow: ";
    // The first eight calls send "X-Slow: ", and every later one an 'a'.
    const char c = sent_ < header.size() ? header[sent_] : 'a';
    // MSG_DONTWAIT makes a full send buffer return false at once; sent_ stays put, so the next
    // call tries the same byte.
    if (::send(fd_, &c, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1)
        return false;
    ++sent_;
    return true;
}

bool HeadDripper::send(const QByteArray& bytes)
{
    return connected_ && !ended_ && sendAll(fd_, bytes);
}

RawReply HeadDripper::finish(const QByteArray& rest)
{
    if (!connected_ || ended_ || fd_ < 0)
        return {};
    timeval tv{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    (void)sendAll(fd_, rest);   // a connection already ended shows as no answer
    // readReply closes the descriptor, so fd_ is cleared to keep the destructor from closing that
    // number again.
    const int fd = std::exchange(fd_, -1);
    ended_ = true;
    return readReply(fd);
}

bool HeadDripper::endedByServer()
{
    // A connection that was never made, or was given up by finish, counts as ended.
    if (!connected_ || ended_)
        return true;
    char buf[4096];
    for (;;) {
        // Pending bytes are read and dropped because the end of the stream only shows behind them.
        // A later finish will not see them.
        const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return false;
        ended_ = true;   // the end of the stream, or a reset
        return true;
    }
}
