#pragma once
// An HTTPS server (TLS 1.3, HTTP/1.1 with kept connections) on 127.0.0.1 for
// the client's tests, under a certificate authority made for the test run.
// It closes idle kept connections when told, as the fronts of web services
// do after an idle gap: with a close_notify, with a bare end of stream, or
// with a reset.
//
// Routes, for every method:
//   /gate    held until releaseGate(), one request per call in their order
//            of arrival (so that the client keeps several connections, in a
//            known order)
//   /count   counted, its body kept; answered "counted"
//   /upload  as /count, unless a reset is armed (resetUploads)
//   other    answered "hello"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

class TlsServer {
public:
    // Files of a throwaway authority and of a server certificate it signed
    // for 127.0.0.1.
    struct Authority {
        QString caFile;
        QString certFile;
        QString keyFile;
    };
    // Makes them in dir with the openssl program; empty caFile on failure (why in *error).
    static Authority makeAuthority(const QString& dir, QString* error);

    enum class IdleClose {
        CloseNotify,   // a TLS close_notify, then the end of the stream
        Bare,          // the end of the stream without close_notify
        Reset,         // a TCP reset
    };

    explicit TlsServer(const Authority& authority);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    bool running() const;
    QUrl url(const char* path) const;

    // True once that many requests wait at /gate (false after a few seconds).
    bool waitAtGate(int requests);
    void releaseGate();
    // The next `times` requests to /upload are reset once `after` bytes of their body arrived.
    void resetUploads(int times, qint64 after);

    // Closes the kept connections now idle (all, or only the one answered
    // last) as `how`; true once they are closed. With linger (not for a
    // reset), the server reads on after its close, as lingering fronts do,
    // to see whether a request is still written there.
    bool closeIdle(IdleClose how, bool all, bool linger);
    // Waits (boundedly) until no closed connection is still being read.
    void waitLingerEnd();
    // Requests (records of application data) that arrived after the server closed their connection.
    int requestsAfterClose() const;

    // Requests to path carried out with method, and the body of the last one.
    int carriedOut(const QByteArray& method, const QByteArray& path) const;
    QByteArray lastBody(const QByteArray& path) const;

private:
    struct State;
    std::shared_ptr<State> s_;
};
