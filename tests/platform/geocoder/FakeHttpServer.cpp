/*
 * Serves HTTP on the loopback through Qt signals, so answers come only while an event loop runs.
 * Bytes gather in a property on each socket until the request head is whole; serve() then logs the
 * request, asks the handler, writes its answer and closes. FakeNominatim installs answer() as that
 * handler, which checks the request rate before it looks at the path.
 */
#include "FakeHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>

#include <cmath>

FakeHttpServer::FakeHttpServer(Handler handler) : handler_(std::move(handler))
{
    clock_.start();
    // Port 0 lets the system pick a free one; baseUrl() reads it back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            s->setParent(this);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

QStringList FakeHttpServer::paths() const
{
    QStringList out;
    for (const FakeRequest& r : requests_)
        out << r.path;
    return out;
}

void FakeHttpServer::serve(QTcpSocket* socket)
{
    // TCP may deliver the head in pieces, so earlier bytes are kept and joined.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // One request per connection: bytes that come after the first are ignored.
    if (end < 0 || socket->property("served").toBool())
        return;
    socket->setProperty("served", true);
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // "GET /search?q=x HTTP/1.1" gives "/search?q=x" as its second word; value() yields an empty
    // one for a malformed line.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const QUrl url(QString::fromLatin1(first.value(1)));
    FakeRequest req;
    req.path = url.path();
    req.query = QUrlQuery(url);
    req.atMs = clock_.elapsed();
    for (const QByteArray& l : lines)
        if (l.toLower().startsWith("user-agent:"))
            req.userAgent = l.mid(11).trimmed();
    // Logged before the handler runs, so a request held unanswered shows up too.
    requests_.append(req);
    const FakeResponse res = handler_ ? handler_(req) : FakeResponse{404, "", "text/plain", false};
    if (res.never)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(res.status) + " X\r\nContent-Type: " + res.contentType
                     + "\r\nContent-Length: " + QByteArray::number(res.body.size()) + "\r\nConnection: close\r\n\r\n"
                     + res.body;
    socket->write(out);
    // Bytes still waiting are sent before the socket closes.
    socket->disconnectFromHost();
}

FakeNominatim::FakeNominatim()
{
    setHandler([this](const FakeRequest& r) { return answer(r); });
}

FakeResponse FakeNominatim::answer(const FakeRequest& r)
{
    // With an interval of 800 a request is refused under 750 ms; with 0 none is. A refusal leaves
    // lastMs_ alone, so the wait is counted from the last accepted request.
    if (lastMs_ >= 0 && r.atMs - lastMs_ < minIntervalMs_ - 50) {  // 50 ms for the clocks' grain
        ++refused_;
        return {429, R"({"error":"rate"})"};
    }
    lastMs_ = r.atMs;
    auto placeJson = [](const FakePlace& p) {
        QJsonObject o;
        o.insert(QStringLiteral("lat"), QString::number(p.latitude, 'f', 7));
        o.insert(QStringLiteral("lon"), QString::number(p.longitude, 'f', 7));
        o.insert(QStringLiteral("display_name"), p.name);
        o.insert(QStringLiteral("address"), p.address);
        return o;
    };
    if (r.path == QLatin1String("/reverse")) {
        const double lat = r.query.queryItemValue(QStringLiteral("lat")).toDouble();
        const double lon = r.query.queryItemValue(QStringLiteral("lon")).toDouble();
        const FakePlace* best = nullptr;
        // Starts as the search radius in degrees, then shrinks to the best match.
        double bestD = 0.05;
        for (const FakePlace& p : places_) {
            const double d = std::hypot(p.latitude - lat, p.longitude - lon);
            if (d < bestD) {
                bestD = d;
                best = &p;
            }
        }
        if (!best)
            return {200, R"({"error":"Unable to geocode"})"};
        return {200, QJsonDocument(placeJson(*best)).toJson(QJsonDocument::Compact)};
    }
    if (r.path == QLatin1String("/search")) {
        if (nextSearch_) {
            const auto [status, body] = *nextSearch_;
            nextSearch_.reset();
            return {status, body};
        }
        // An empty query finds nothing, although contains() would match it everywhere.
        const QString q = r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        QJsonArray found;
        for (const FakePlace& p : places_)
            if (!q.isEmpty() && p.name.contains(q, Qt::CaseInsensitive))
                found.append(placeJson(p));
        return {200, QJsonDocument(found).toJson(QJsonDocument::Compact)};
    }
    return {404, "{}"};
}
