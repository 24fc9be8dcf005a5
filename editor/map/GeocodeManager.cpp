/*
 * Runs geocoding requests as chains of asynchronous steps, with each request's state in a shared
 * job that its callbacks capture. Entering a step goes through armStep, which records the step's
 * number and starts its time-out. The step's answer or its time-out, whichever comes first, either
 * ends the job through the delegate or enters the next step; the loser then sees a changed step or
 * a set done flag and returns. The manager keeps no current job, so several requests can run side
 * by side, sharing the geocoders, the delegate and the time-out length.
 */
#include "editor/map/GeocodeManager.h"

#include "editor/map/WebForwardGeocoder.h"
#include "editor/map/WebGeocodeAnswers.h"
#include "platform/core/Strings.h"
#include "platform/geocoder/Geocoder.h"
#include "platform/geocoder/HttpFetch.h"
#include "platform/secrets/ServiceConfig.h"

#include <QTimer>
#include <QUrl>

namespace {

// Trailing slashes go because the paths given to webUrl start with one. An unset or blank setting
// comes out empty, which the web steps check before they build an address.
QString webBase()
{
    QString base = ServiceConfig::geocoderWebUrl().trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QUrl webUrl(const QString& path, const QString& query)
{
    // The query is built from numbers and an encoded key only.
    return QUrl(webBase() + path + QLatin1Char('?') + query, QUrl::StrictMode);
}

} // namespace

// One request's progress. `step` names the step running; answers and
// time-outs of a step that is no longer running are dropped.
struct GeocodeManager::Reverse {
    double latitude = 0;
    double longitude = 0;
    int step = 0;
    // Set before the delegate is called, so a time-out that fires while the delegate is still
    // busy, for instance in a nested event loop, cannot answer a second time.
    bool done = false;
};

struct GeocodeManager::Forward {
    QString text;
    int step = 0;
    bool done = false;
};

GeocodeManager::GeocodeManager(Geocoder* geocoder, QObject* parent) : QObject(parent), geocoder_(geocoder)
{
    if (!geocoder_) {
        // Parented to the manager, so Qt deletes it along with the manager; a geocoder passed in
        // stays the caller's.
        auto* own = new HttpGeocoder(this);
        geocoder_ = own;
    }
}

GeocodeManager::~GeocodeManager()
{
    // Pending steps hold this object as their context: none answers any more.
    delegate_ = nullptr;
}

// --- Reverse -----------------------------------------------------------------

void GeocodeManager::armStep(const std::shared_ptr<Reverse>& job, int step)
{
    job->step = step;
    // Timers are not cancelled, they just run out. With the default 12 s, if step 1 fails after 3
    // s, its timer still fires at 12 s, finds step 2 running and returns; step 2 has its own
    // timer, due at 15 s.
    QTimer::singleShot(stepTimeoutMs_, this, [this, job, step] {
        if (job->done || job->step != step)
            return;
        if (step == 1)
            failReverseGeocode(job);
        else if (step == 2)
            OnGoogleReverseGeocoder3(job);
        else {
            job->done = true;
            if (delegate_)
                delegate_->Response_reverseGeocode(0, std::nullopt, LocalizedString(QStringLiteral("36_02")));
        }
    });
}

void GeocodeManager::performReverseGeocode(double latitude, double longitude)
{
    // Each call gets its own job; a request still running is neither cancelled nor replaced, and
    // both will answer.
    auto job = std::make_shared<Reverse>();
    job->latitude = latitude;
    job->longitude = longitude;
    armStep(job, 1);
    geocoder_->reverseGeocode(latitude, longitude, this,
                              [this, job](const QList<Placemark>& places, const GeocoderError& error) {
        if (job->done || job->step != 1)
            return;
        if (!error.isError() && !places.isEmpty()) {
            QString address = addressLines(places.first()).join(QLatin1Char(' '));
            // The answer is to be a single line, so breaks inside an address line become spaces
            // too. The two-character break is replaced first; otherwise its carriage return would
            // be left behind.
            address.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
            successReverseGeocode(job, address);
        } else {
            // An error and an empty list are treated alike: both move on to the web look-up.
            failReverseGeocode(job);
        }
    });
}

void GeocodeManager::successReverseGeocode(const std::shared_ptr<Reverse>& job, const QString& address)
{
    job->done = true;
    if (delegate_)
        delegate_->Response_reverseGeocode(1, GeoAddress(address, job->latitude, job->longitude), {});
}

void GeocodeManager::failReverseGeocode(const std::shared_ptr<Reverse>& job)
{
    OnGoogleReverseGeocoder2(job);
}

void GeocodeManager::OnGoogleReverseGeocoder2(const std::shared_ptr<Reverse>& job)
{
    armStep(job, 2);
    // Moves on through the event loop instead of calling step 3 directly. The checks are repeated
    // when it runs, because the time-out may have started step 3 meanwhile and a second start
    // would send its request twice.
    auto next = [this, job] {
        QTimer::singleShot(0, this, [this, job] {
            if (!job->done && job->step == 2)
                OnGoogleReverseGeocoder3(job);
        });
    };
    if (webBase().isEmpty()) {
        next();
        return;
    }
    // The %lf format writes six decimals, so 37.5 and 127 give latlng=37.500000,127.000000.
    const QUrl url = webUrl(QStringLiteral("/maps/api/geocode/xml"),
                            QString::asprintf("latlng=%lf,%lf&sensor=false", job->latitude, job->longitude));
    // The fetch has the same time limit as the step itself. Either may end first, and the step
    // check lets only one of them start step 3.
    new HttpFetch(url, stepTimeoutMs_, webgeo::kMaxAnswerBytes, this, [this, job, next](const HttpResult& r) {
        if (job->done || job->step != 2)
            return;
        const QString address = r.ok() ? webgeo::firstFormattedAddress(r.body) : QString();
        if (!address.isEmpty())
            successReverseGeocode(job, address);
        else
            next();
    });
}

void GeocodeManager::OnGoogleReverseGeocoder3(const std::shared_ptr<Reverse>& job)
{
    armStep(job, 3);
    // Nothing follows this step, so failing here ends the request with code 0.
    auto fail = [this, job] {
        job->done = true;
        if (delegate_)
            delegate_->Response_reverseGeocode(0, std::nullopt, LocalizedString(QStringLiteral("36_02")));
    };
    const QString key = ServiceConfig::geocoderCsvKey();
    // This step needs a key as well as the address; step 2 needs the address alone.
    if (webBase().isEmpty() || key.isEmpty()) {
        QTimer::singleShot(0, this, [job, fail] {
            if (!job->done && job->step == 3)
                fail();
        });
        return;
    }
    // The key is appended after formatting, so percent signs from its encoding are not read as
    // format directives. The encoding keeps an ampersand in the key from splitting the query.
    const QUrl url = webUrl(QStringLiteral("/maps/geo"),
                            QString::asprintf("q=%lf,%lf&output=csv&sensor=false&key=", job->latitude, job->longitude)
                                + QString::fromLatin1(QUrl::toPercentEncoding(key)));
    new HttpFetch(url, stepTimeoutMs_, webgeo::kMaxAnswerBytes, this, [this, job, fail](const HttpResult& r) {
        if (job->done || job->step != 3)
            return;
        const QString address = r.ok() ? webgeo::csvAddress(r.body) : QString();
        if (!address.isEmpty())
            successReverseGeocode(job, address);
        else
            fail();
    });
}

// --- Forward -----------------------------------------------------------------

void GeocodeManager::armStep(const std::shared_ptr<Forward>& job, int step)
{
    job->step = step;
    QTimer::singleShot(stepTimeoutMs_, this, [this, job, step] {
        if (job->done || job->step != step)
            return;
        // The forward chain has two steps, so a time-out in the second one ends the request with a
        // fixed message.
        if (step == 1)
            performForwardGeocode2(job);
        else
            failForwordGeocode(job, QStringLiteral("The geocoding service did not answer in time."));
    });
}

void GeocodeManager::performForwardGeocode(const QString& text)
{
    auto job = std::make_shared<Forward>();
    job->text = text;
    if (!googleForwardGeocoder)
        googleForwardGeocoder = new WebForwardGeocoder(this);
    // Armed before the look-up starts: a callback that ran at once would otherwise find step 0 and
    // be dropped.
    armStep(job, 1);
    googleForwardGeocoder->find(
        text, stepTimeoutMs_,
        [this, job](int status, const QList<GeoAddress>& results) {
            if (job->done || job->step != 1)
                return;
            // Status 200 ends the request here, even with an empty list, which goes out as code 1
            // with nullopt. Any other status hands the text to the platform geocoder.
            if (status != 200)
                performForwardGeocode2(job);
            else
                successForwordGeocode(job, results.isEmpty() ? std::nullopt : std::make_optional(results));
        },
        [this, job](const QString&) {
            if (job->done || job->step != 1)
                return;
            performForwardGeocode2(job);
        });
}

void GeocodeManager::performForwardGeocode2(const std::shared_ptr<Forward>& job)
{
    armStep(job, 2);
    geocoder_->geocodeAddressString(job->text, this,
                                    [this, job](const QList<Placemark>& places, const GeocoderError& error) {
        if (job->done || job->step != 2)
            return;
        if (error.isError()) {
            QString message = error.description;
            // Both codes become the constant that MapDlg compares against to tell an unknown place
            // from a failed service. Apart from these and a cancelled request, the geocoder's own
            // description is passed on.
            if (error.code == GeocoderError::FoundNoResult || error.code == GeocoderError::FoundPartialResult)
                message = QString::fromLatin1(kFoundNoResult);
            else if (error.code == GeocoderError::Cancelled)
                message = QStringLiteral("kCLErrorGeocodeCanceled");
            failForwordGeocode(job, message);
            return;
        }
        // Address lines are joined with line breaks here, unlike the single-line reverse answer,
        // and each entry carries the placemark's own position.
        QList<GeoAddress> list;
        for (const Placemark& pm : places)
            list << GeoAddress(addressLines(pm).join(QLatin1Char('\n')), pm.latitude, pm.longitude);
        successForwordGeocode(job, list.isEmpty() ? std::nullopt : std::make_optional(list));
    });
}

void GeocodeManager::successForwordGeocode(const std::shared_ptr<Forward>& job,
                                           const std::optional<QList<GeoAddress>>& list)
{
    job->done = true;
    if (delegate_)
        delegate_->Response_forwardGeocode(1, list, {});
}

void GeocodeManager::failForwordGeocode(const std::shared_ptr<Forward>& job, const QString& message)
{
    job->done = true;
    if (delegate_)
        delegate_->Response_forwardGeocode(0, std::nullopt, message);
}
