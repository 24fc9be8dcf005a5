#pragma once
// A bare HTTP client over a blocking loopback socket, for what curl cannot be
// made to do: a body sent in tiny pieces with pauses, or cut off half-way.

#include <QByteArray>

#include <functional>

struct RawReply {
    bool connected = false;
    int status = 0;
    QByteArray headers;
    QByteArray body;
};

// Sends request (head and body as given) to 127.0.0.1:port in pieces of at
// most piece bytes, waiting pauseMs after each; stopAfter >= 0 closes the
// connection after that many bytes without reading an answer.
RawReply rawExchange(quint16 port, const QByteArray& request, int piece, int pauseMs, qsizetype stopAfter = -1);

// A multipart body with one file part (field "file") and a submit part.
QByteArray multipartBody(const QByteArray& boundary, const QByteArray& fileName, const QByteArray& content);

struct RefusalProbe {
    bool connected = false;
    int status = 0;            // the answer read before any of the body was sent
    qint64 bodySent = 0;       // body bytes the connection took after the answer
    bool closedByServer = false;
};

// Sends head (announcing a large body) alone and reads the answer, then
// offers up to bodyBytes of body in pieces until the connection refuses
// more, and tells whether the server closed it. A server that waits for the
// body before it answers gives status 0 (no answer within ten seconds).
RefusalProbe refuseBeforeBody(quint16 port, const QByteArray& head, qint64 bodyBytes);

// A client that sends a request line and then its headers one byte at a
// time, from a loopback address of its own choosing (any of 127.0.0.0/8
// reaches a server on 127.0.0.1), so that tests can play several clients.
// With an empty request line it plays a client that sends nothing. It can
// also send what a test gives it (a body in pieces), and finish a request.
class HeadDripper {
public:
    HeadDripper(quint16 port, const QByteArray& fromAddress, const QByteArray& requestLine);
    ~HeadDripper();
    HeadDripper(const HeadDripper&) = delete;
    HeadDripper& operator=(const HeadDripper&) = delete;

    bool connected() const { return connected_; }
    // Sends the next header byte; false once the connection takes no more.
    bool drip();
    // Sends bytes whole (blocking); false once the connection takes no more.
    bool send(const QByteArray& bytes);
    // Sends rest, reads the answer (waiting at most ten seconds for each
    // piece) and closes; no answer (status 0) when the server had ended it.
    RawReply finish(const QByteArray& rest);
    // True once the server has ended the connection (any answer read and dropped).
    bool endedByServer();

private:
    int fd_ = -1;
    bool connected_ = false;
    bool ended_ = false;
    qint64 sent_ = 0;
};
