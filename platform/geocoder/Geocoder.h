#pragma once
// The platform geocoder: reverse (position to placemarks) and forward (address
// text to placemarks). HttpGeocoder is the desktop's stand-in: a
// Nominatim-compatible JSON service at the "geocoder/url" setting, asked at
// most once a second across the process (the public service's usage policy).
// Each request answers exactly once through its callback, on the caller's
// thread, unless its context object is gone; cancel() answers the running
// requests with the Cancelled error.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

struct Placemark {
    double latitude = 0;
    double longitude = 0;
    QJsonObject address;   // the service's address parts ("road", "city", "country", …)
    QString displayName;   // the service's one-line name, used when the parts say nothing
};

// The address of a placemark as lines, without the country:
// "house_number road", the suburb, "city state postcode".
QStringList addressLines(const Placemark& placemark);

struct GeocoderError {
    enum Code {
        None = 0,
        Network = 2,         // unreachable, timed out, or an error status
        FoundNoResult = 8,
        FoundPartialResult = 9,
        Cancelled = 10,
    };
    int code = None;
    QString description;
    bool isError() const { return code != None; }
};

using GeocodeCompletion = std::function<void(const QList<Placemark>&, const GeocoderError&)>;

class Geocoder {
public:
    virtual ~Geocoder() = default;
    virtual void reverseGeocode(double latitude, double longitude, QObject* context, GeocodeCompletion done) = 0;
    virtual void geocodeAddressString(const QString& text, QObject* context, GeocodeCompletion done) = 0;
    virtual void cancel() = 0;
};

class HttpGeocoder : public QObject, public Geocoder {
    Q_OBJECT
public:
    explicit HttpGeocoder(QObject* parent = nullptr);
    ~HttpGeocoder() override;

    void reverseGeocode(double latitude, double longitude, QObject* context, GeocodeCompletion done) override;
    void geocodeAddressString(const QString& text, QObject* context, GeocodeCompletion done) override;
    void cancel() override;

    // The time-out of one request (default 10 s).
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    // The least time between two requests of the process (default 1000 ms).
    static void setMinimumIntervalMs(int ms);

private:
    struct Job;
    void enqueue(const QString& path, const QList<std::pair<QString, QString>>& query, bool forward,
                 QObject* context, GeocodeCompletion done);
    void pump();

    std::deque<std::shared_ptr<Job>> queue_;
    std::shared_ptr<Job> running_;
    int timeoutMs_ = 10000;
};
