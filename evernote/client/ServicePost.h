#pragma once
// One binary POST to the note service: the request body goes out in one
// piece, the whole answer comes back in memory. Runs on the calling thread
// (the sync engine's) and blocks until the answer, a time-out or an abort.
//
// Only https is spoken, except to a loopback address (the tests' fake
// service), where plain http is allowed. Certificates and host names are
// always verified; redirects are not followed.

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>

struct ServicePostOptions {
    int connectTimeoutSeconds = 20;
    int transferTimeoutSeconds = 300;          // the whole exchange
    qint64 maxAnswerBytes = 128ll * 1024 * 1024;
    // Asked while the transfer runs (about once a second at least, and on
    // every chunk); true ends the transfer.
    std::function<bool()> abortTest;
};

struct ServicePostAnswer {
    enum class Failure { None, BadAddress, Library, Transfer, Aborted, TooLarge, HttpStatus };
    Failure failure = Failure::None;
    long httpStatus = 0;
    QByteArray body;
    QString error;          // what went wrong, for the user and the logs

    bool ok() const { return failure == Failure::None; }
};

// True for addresses where plain http is allowed: 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackHost(const QString& host);

// POSTs `body` (Content-Type application/x-thrift) to `url` and answers the
// body of a 200 answer; anything else is a failure with its reason.
ServicePostAnswer postServiceMessage(const QString& url, const std::string& body,
                                     const ServicePostOptions& options);
