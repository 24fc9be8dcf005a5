#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: it records every request and
// answers through a handler, which may hold a request unanswered forever.
// FakeNominatim keeps a table of places and answers reverse and search
// look-ups from it the way the public service does, refusing (429) requests
// that come faster than its allowed rate.

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>
#include <optional>

struct FakeRequest {
    QString path;
    QUrlQuery query;
    QByteArray userAgent;
    qint64 atMs = 0;  // since the server started
};

struct FakeResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    bool never = false;  // keep the connection open without answering
};

class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const FakeRequest&)>;

    explicit FakeHttpServer(Handler handler = {});
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // "http://127.0.0.1:PORT"
    QString baseUrl() const;
    const QList<FakeRequest>& requests() const { return requests_; }
    QStringList paths() const;
    void clear() { requests_.clear(); }

private:
    void serve(QTcpSocket* socket);
    QTcpServer server_;
    Handler handler_;
    QList<FakeRequest> requests_;
    QElapsedTimer clock_;
};

struct FakePlace {
    QString name;
    double latitude = 0;
    double longitude = 0;
    QJsonObject address;
};

class FakeNominatim : public FakeHttpServer {
public:
    FakeNominatim();
    void addPlace(const FakePlace& place) { places_.append(place); }
    void setMinimumIntervalMs(int ms) { minIntervalMs_ = ms; }
    int refusedForRate() const { return refused_; }
    // Overrides the answer of the next search (status and body), once.
    void failNextSearch(int status, const QByteArray& body) { nextSearch_ = {status, body}; }

private:
    FakeResponse answer(const FakeRequest& r);
    QList<FakePlace> places_;
    int minIntervalMs_ = 1000;
    qint64 lastMs_ = -1;
    int refused_ = 0;
    std::optional<std::pair<int, QByteArray>> nextSearch_;
};
