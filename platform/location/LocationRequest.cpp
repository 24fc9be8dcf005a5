#include "platform/location/LocationRequest.h"

#include <QGeoPositionInfoSource>

namespace {

// Qt Positioning's default source (GeoClue on the desktop), most accurate method.
class PositioningSource : public LocationSource {
public:
    bool start() override
    {
        source_.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
        if (!source_)
            return false;
        source_->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        QObject::connect(source_.get(), &QGeoPositionInfoSource::positionUpdated, source_.get(),
                         [this](const QGeoPositionInfo& info) {
                             if (!info.isValid() || !onFix)
                                 return;
                             const double acc = info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
                                                    ? info.attribute(QGeoPositionInfo::HorizontalAccuracy) : -1;
                             onFix(info.coordinate().latitude(), info.coordinate().longitude(), acc);
                         });
        QObject::connect(source_.get(), &QGeoPositionInfoSource::errorOccurred, source_.get(),
                         [this](QGeoPositionInfoSource::Error) {
                             if (onError)
                                 onError(QStringLiteral("The current location is not available."));
                         });
        source_->startUpdates();
        return true;
    }
    void stop() override
    {
        if (source_)
            source_->stopUpdates();
        source_.reset();
    }

private:
    std::unique_ptr<QGeoPositionInfoSource> source_;
};

LocationRequest::SourceFactory& factory()
{
    static LocationRequest::SourceFactory f;
    return f;
}

} // namespace

void LocationRequest::setSourceFactory(SourceFactory f) { factory() = std::move(f); }

LocationRequest::LocationRequest(QObject* parent) : QObject(parent)
{
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        stop();
        emit stopped(true);
    });
}

LocationRequest::~LocationRequest()
{
    if (source_) {
        source_->onFix = nullptr;
        source_->onError = nullptr;
        source_->stop();
    }
}

void LocationRequest::start(int timeoutMs)
{
    stop();
    source_ = factory() ? factory()() : std::make_unique<PositioningSource>();
    if (!source_) {
        emit failed(QStringLiteral("The current location is not available."));
        return;
    }
    // Reports are passed on queued: a source may call back from inside start().
    source_->onFix = [this](double lat, double lon, double acc) {
        QMetaObject::invokeMethod(this, [=, this] {
            if (running_)
                emit fix(lat, lon, acc);
        }, Qt::QueuedConnection);
    };
    source_->onError = [this](const QString& message) {
        QMetaObject::invokeMethod(this, [=, this] {
            if (running_)
                emit failed(message);
        }, Qt::QueuedConnection);
    };
    running_ = true;
    timeout_.start(timeoutMs);
    if (!source_->start()) {
        running_ = false;
        timeout_.stop();
        source_.reset();
        QMetaObject::invokeMethod(this, [this] {
            emit failed(QStringLiteral("The current location is not available."));
        }, Qt::QueuedConnection);
    }
}

void LocationRequest::stop()
{
    timeout_.stop();
    running_ = false;
    if (source_) {
        source_->onFix = nullptr;
        source_->onError = nullptr;
        source_->stop();
        source_.reset();
    }
}
