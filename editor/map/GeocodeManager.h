#pragma once
// Geocoding for the map dialog. Reverse (a position to an address): the
// platform geocoder, then the map web service's XML look-up, then its older
// CSV look-up. Forward (a place name to places): the web service's XML
// geocoding component, then the platform geocoder. Each step runs
// asynchronously under its own time-out; a step that fails, finds nothing or
// times out passes on to the next. Every request gets exactly one answer
// through the delegate, unless the manager is destroyed first (then none).
// The web steps are skipped while their address setting is empty.

#include "editor/map/GeoAddress.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Geocoder;
class WebForwardGeocoder;

class GeocodeManagerDelegate {
public:
    virtual ~GeocodeManagerDelegate() = default;
    // code 1: info is the address found with the position that was asked; code 0: extraInfo is the message.
    virtual void Response_reverseGeocode(int code, const std::optional<GeoAddress>& info, const QString& extraInfo) = 0;
    // code 1: info is the list (nullopt when nothing was found); code 0: extraInfo is the message.
    virtual void Response_forwardGeocode(int code, const std::optional<QList<GeoAddress>>& info,
                                         const QString& extraInfo) = 0;
};

// What the map dialog asks of geocoding (tests put a fake in its place).
class GeocodingService {
public:
    virtual ~GeocodingService() = default;
    virtual void setDelegate(GeocodeManagerDelegate* delegate) = 0;  // not owned
    virtual void performReverseGeocode(double latitude, double longitude) = 0;
    virtual void performForwardGeocode(const QString& text) = 0;
};

class GeocodeManager : public QObject, public GeocodingService {
    Q_OBJECT
public:
    static constexpr int kDefaultStepTimeoutMs = 12000;
    // The message of a forward answer whose place the geocoders did not find.
    static constexpr const char* kFoundNoResult = "kCLErrorGeocodeFoundNoResult";

    // geocoder: the platform geocoder to use (not owned; null makes an HttpGeocoder).
    explicit GeocodeManager(Geocoder* geocoder = nullptr, QObject* parent = nullptr);
    ~GeocodeManager() override;

    void setDelegate(GeocodeManagerDelegate* delegate) override { delegate_ = delegate; }
    GeocodeManagerDelegate* delegate() const { return delegate_; }
    void performReverseGeocode(double latitude, double longitude) override;
    void performForwardGeocode(const QString& text) override;

    void setStepTimeoutMs(int ms) { stepTimeoutMs_ = ms; }
    int stepTimeoutMs() const { return stepTimeoutMs_; }

private:
    struct Reverse;
    struct Forward;
    void successReverseGeocode(const std::shared_ptr<Reverse>& job, const QString& address);
    void failReverseGeocode(const std::shared_ptr<Reverse>& job);
    void OnGoogleReverseGeocoder2(const std::shared_ptr<Reverse>& job);
    void OnGoogleReverseGeocoder3(const std::shared_ptr<Reverse>& job);
    void performForwardGeocode2(const std::shared_ptr<Forward>& job);
    void successForwordGeocode(const std::shared_ptr<Forward>& job, const std::optional<QList<GeoAddress>>& list);
    void failForwordGeocode(const std::shared_ptr<Forward>& job, const QString& message);
    void armStep(const std::shared_ptr<Reverse>& job, int step);
    void armStep(const std::shared_ptr<Forward>& job, int step);

    GeocodeManagerDelegate* delegate_ = nullptr;
    Geocoder* geocoder_ = nullptr;
    WebForwardGeocoder* googleForwardGeocoder = nullptr;  // made on first use, kept
    int stepTimeoutMs_ = kDefaultStepTimeoutMs;
};
