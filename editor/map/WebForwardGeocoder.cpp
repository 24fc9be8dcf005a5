/*
 * Looks up an address text through the configured map web service and reports through exactly one
 * of the two callbacks for each outcome handled here.
 */
#include "editor/map/WebForwardGeocoder.h"

#include "editor/map/WebGeocodeAnswers.h"
#include "platform/geocoder/HttpFetch.h"
#include "platform/secrets/ServiceConfig.h"

#include <QUrlQuery>

void WebForwardGeocoder::find(const QString& text, int timeoutMs, Found found, Failed failed)
{
    QString base = ServiceConfig::geocoderWebUrl().trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty()) {
        // Queued, so failed does not run before find has returned.
        QMetaObject::invokeMethod(this, [failed] { failed(QStringLiteral("No map web service is set.")); },
                                  Qt::QueuedConnection);
        return;
    }
    QUrl url(base + QStringLiteral("/maps/api/geocode/xml"));
    QUrlQuery q;
    // Encoded beforehand because QUrlQuery would leave a plus sign as it is: "A & B" becomes
    // "A%20%26%20B" and stays one value.
    q.addQueryItem(QStringLiteral("address"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
    q.addQueryItem(QStringLiteral("sensor"), QStringLiteral("false"));
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    new HttpFetch(url, timeoutMs, webgeo::kMaxAnswerBytes, this, [found, failed](const HttpResult& r) {
        if (!r.ok() || r.status != 200) {
            failed(QStringLiteral("The map web service could not be reached."));
            return;
        }
        const std::optional<webgeo::ForwardAnswer> answer = webgeo::parseForwardXml(r.body);
        if (!answer) {
            failed(QStringLiteral("The map web service gave an unreadable answer."));
            return;
        }
        // Any readable answer counts as found, even one without places; the caller has to check
        // the status.
        found(answer->status, answer->results);
    });
}
