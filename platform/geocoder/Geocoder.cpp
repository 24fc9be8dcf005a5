/*
 * Turns coordinates into places and address text into coordinates through an HTTP service that
 * answers in JSON. Both kinds of lookup become a Job in the geocoder's queue, and pump() sends
 * them one at a time, in order. The reply callback reads the answer, hands it to the job's
 * completion and calls pump() again for the next. The time of the last request is shared by all
 * geocoders of the process, so the minimum interval holds across them, while each has its own
 * queue.
 */
#include "platform/geocoder/Geocoder.h"

#include "platform/geocoder/HttpFetch.h"
#include "platform/secrets/ServiceConfig.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>

namespace {

// The smallest gap between two request starts, returned by reference so that
// setMinimumIntervalMs() can change it.
int& minimumIntervalMs()
{
    static int ms = 1000;
    return ms;
}

// When the last request of the process left; invalid before the first.
QElapsedTimer& lastRequest()
{
    static QElapsedTimer t;
    return t;
}

// The first key with a non-blank text wins, so the order of keys is an order of preference: with
// an empty "city" and a "town", the town is returned.
QString part(const QJsonObject& a, std::initializer_list<const char*> keys)
{
    for (const char* k : keys) {
        const QString v = a.value(QLatin1String(k)).toString().trimmed();
        if (!v.isEmpty())
            return v;
    }
    return {};
}

// Empty parts are skipped, so a missing house number or postcode leaves no stray space.
QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(QLatin1Char(' '));
}

// Coordinates may come as JSON strings or as numbers. A missing or unreadable one leaves its flag
// false, so the entry is turned down instead of passing as 0, 0.
bool readPlacemark(const QJsonObject& o, Placemark* out)
{
    bool okLat = false, okLon = false;
    const QJsonValue lat = o.value(QLatin1String("lat"));
    const QJsonValue lon = o.value(QLatin1String("lon"));
    out->latitude = lat.isString() ? lat.toString().toDouble(&okLat) : lat.toDouble();
    out->longitude = lon.isString() ? lon.toString().toDouble(&okLon) : lon.toDouble();
    if (lat.isDouble())
        okLat = true;
    if (lon.isDouble())
        okLon = true;
    out->address = o.value(QLatin1String("address")).toObject();
    out->displayName = o.value(QLatin1String("display_name")).toString();
    // The range test also rejects a "nan" text, for which both comparisons are false.
    return okLat && okLon && std::abs(out->latitude) <= 90 && std::abs(out->longitude) <= 180;
}

} // namespace

QStringList addressLines(const Placemark& pm)
{
    const QJsonObject& a = pm.address;
    QStringList lines;
    const QString street = joined({part(a, {"house_number"}),
                                   part(a, {"road", "pedestrian", "footway", "street", "square"})});
    const QString suburb = part(a, {"suburb", "neighbourhood", "quarter", "borough"});
    const QString city = joined({part(a, {"city", "town", "village", "hamlet", "municipality"}),
                                 part(a, {"state", "province", "region"}), part(a, {"postcode"})});
    for (const QString& l : {street, suburb, city})
        if (!l.isEmpty())
            lines << l;
    if (lines.isEmpty() && !pm.displayName.isEmpty()) {
        // Only a one-line name: its last comma part is the country.
        QStringList parts = pm.displayName.split(QLatin1Char(','));
        // Cut only when the address names a country: "Pier, Brighton, United Kingdom" then becomes
        // "Pier, Brighton". A name without commas is kept whole.
        if (parts.size() > 1 && !a.value(QLatin1String("country")).toString().isEmpty())
            parts.removeLast();
        lines << parts.join(QLatin1Char(',')).trimmed();
    }
    return lines;
}

// One lookup, shared by the queue or running_ and by the reply callback, so it outlives its
// removal from either. hadContext tells a caller who gave no context from one whose context has
// since been deleted; the QPointer is null in both cases.
struct HttpGeocoder::Job {
    QString path;
    QList<std::pair<QString, QString>> query;
    bool forward = false;
    QPointer<QObject> context;
    bool hadContext = false;
    GeocodeCompletion done;
    QPointer<HttpFetch> fetch;
    bool answered = false;

    void answer(const QList<Placemark>& list, const GeocoderError& err)
    {
        if (answered)
            return;
        answered = true;
        // Marked answered and moved out before the call, so a completion that calls back into the
        // geocoder cannot make it run twice.
        auto d = std::move(done);
        if (d && (!hadContext || context))
            d(list, err);
    }
};

void HttpGeocoder::setMinimumIntervalMs(int ms) { minimumIntervalMs() = ms; }

HttpGeocoder::HttpGeocoder(QObject* parent) : QObject(parent) {}

// Jobs still queued are dropped with the queue; their completions do not run.
HttpGeocoder::~HttpGeocoder()
{
    // No answers after the geocoder is gone.
    if (running_ && running_->fetch)
        running_->fetch->cancel();
}

// Fixed notation with seven decimals, about a centimetre of latitude; small values never turn into
// exponent form.
void HttpGeocoder::reverseGeocode(double latitude, double longitude, QObject* context, GeocodeCompletion done)
{
    enqueue(QStringLiteral("/reverse"),
            {{QStringLiteral("format"), QStringLiteral("jsonv2")},
             {QStringLiteral("lat"), QString::number(latitude, 'f', 7)},
             {QStringLiteral("lon"), QString::number(longitude, 'f', 7)},
             {QStringLiteral("addressdetails"), QStringLiteral("1")}},
            false, context, std::move(done));
}

void HttpGeocoder::geocodeAddressString(const QString& text, QObject* context, GeocodeCompletion done)
{
    enqueue(QStringLiteral("/search"),
            {{QStringLiteral("format"), QStringLiteral("jsonv2")},
             {QStringLiteral("q"), text},
             {QStringLiteral("addressdetails"), QStringLiteral("1")},
             {QStringLiteral("limit"), QStringLiteral("10")}},
            true, context, std::move(done));
}

void HttpGeocoder::enqueue(const QString& path, const QList<std::pair<QString, QString>>& query, bool forward,
                           QObject* context, GeocodeCompletion done)
{
    auto job = std::make_shared<Job>();
    job->path = path;
    job->query = query;
    job->forward = forward;
    job->context = context;
    job->hadContext = context != nullptr;
    job->done = std::move(done);
    queue_.push_back(job);
    pump();
}

void HttpGeocoder::cancel()
{
    // Queue and running job are taken out before any completion runs, so a completion may start a
    // new lookup without having it cancelled here. The running job goes to the front to keep the
    // answers in request order.
    auto jobs = std::move(queue_);
    queue_.clear();
    if (running_) {
        if (running_->fetch)
            running_->fetch->cancel();
        jobs.push_front(running_);
        running_.reset();
    }
    for (auto& j : jobs)
        j->answer({}, {GeocoderError::Cancelled, QStringLiteral("The geocoding request was cancelled.")});
}

void HttpGeocoder::pump()
{
    if (running_ || queue_.empty())
        return;
    // With an interval of 1000 ms and the last request 300 ms ago, the wait is 700 ms.
    const qint64 wait = lastRequest().isValid() ? minimumIntervalMs() - lastRequest().elapsed() : 0;
    if (wait > 0) {
        // Several lookups made during the wait each leave a timer. The extra calls do no harm, as
        // pump() checks everything again, and the timers end with the geocoder.
        QTimer::singleShot(int(wait), this, [this] { pump(); });
        return;
    }
    running_ = queue_.front();
    queue_.pop_front();
    // The asker is gone: the job is dropped before the clock is restarted, so it costs neither a
    // request nor a wait.
    if (running_->hadContext && !running_->context) {
        running_.reset();
        pump();
        return;
    }
    lastRequest().start();
    QString base = ServiceConfig::geocoderUrl().trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + running_->path);
    QUrlQuery q;
    // Encoded by hand because QUrlQuery leaves a plus sign as it is, which many servers read as a
    // space. "A+B & C" goes out as A%2BB%20%26%20C.
    for (const auto& [k, v] : running_->query)
        q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    std::shared_ptr<Job> job = running_;
    job->fetch = new HttpFetch(url, timeoutMs_, HttpFetch::kDefaultMaxBytes, this, [this, job](const HttpResult& r) {
        // Cleared before the answer is given, so the completion can queue and start another
        // lookup; the captured job keeps this one alive.
        running_.reset();
        QList<Placemark> list;
        GeocoderError err;
        if (!r.ok()) {
            err.code = GeocoderError::Network;
            err.description = r.outcome == HttpResult::Outcome::TimedOut
                                  ? QStringLiteral("The geocoding service did not answer in time.")
                                  : r.outcome == HttpResult::Outcome::Refused
                                        ? QStringLiteral("The geocoding service address is not allowed (https is required).")
                                        : QStringLiteral("The geocoding service could not be reached.");
        } else if (r.status != 200 && r.status != 206) {
            err.code = GeocoderError::Network;
            err.description = QStringLiteral("The geocoding service answered with an error (HTTP %1).").arg(r.status);
        } else {
            QJsonParseError perr;
            const QJsonDocument doc = QJsonDocument::fromJson(r.body, &perr);
            // A search answers with an array and a reverse lookup with one object, where an
            // "error" member means nothing was found. Any other valid shape leaves the list empty
            // and ends as no result.
            if (job->forward && doc.isArray()) {
                for (const QJsonValue& v : doc.array()) {
                    Placemark pm;
                    if (readPlacemark(v.toObject(), &pm))
                        list << pm;
                }
            } else if (!job->forward && doc.isObject() && !doc.object().contains(QLatin1String("error"))) {
                Placemark pm;
                if (readPlacemark(doc.object(), &pm))
                    list << pm;
            }
            // Tested before the empty list, so a cut-off answer is reported as partial and not as
            // no result. Its places are discarded even when some could be read.
            if (r.status == 206 || perr.error != QJsonParseError::NoError) {
                // Part of the answer is missing (partial content, or cut off).
                err = {GeocoderError::FoundPartialResult, QStringLiteral("The geocoding service gave a partial result.")};
                list.clear();
            } else if (list.isEmpty()) {
                err = {GeocoderError::FoundNoResult, QStringLiteral("The geocoding service found no result.")};
            }
        }
        job->answer(list, err);
        pump();
    });
}
