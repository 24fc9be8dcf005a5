#pragma once
// One binary POST to the note service: the request body goes out in one
// piece, the whole answer comes back in memory. Runs on the calling thread
// (the sync engine's) and blocks until the answer, a stall or an abort.
//
// No limit is put on the whole exchange: a large note on a slow link takes
// as long as it takes while its bytes keep moving. Only a connection that
// moves no byte for stallSeconds is given up.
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
    // No byte either way for this long ends the exchange as a lost connection.
    int stallSeconds = 120;
    // The largest answer kept: a resource's data with its message around it,
    // and the service takes resources of up to 200 MB.
    qint64 maxAnswerBytes = 256ll * 1024 * 1024;
    // Asked while the transfer runs (about once a second at least, and on
    // every chunk); true ends the transfer.
    std::function<bool()> abortTest;
};

struct ServicePostAnswer {
    // Transfer: the connection itself failed (no connection, a reset, a name
    // or TLS failure, a stall). TooLarge and HttpStatus: an answer came.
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
