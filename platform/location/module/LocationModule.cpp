// The location module: Qt Positioning's default source (GeoClue on the
// desktop) behind LocationSource, loaded on the first position request.

#include "platform/location/LocationRequest.h"

#include <QGeoPositionInfoSource>

namespace {

// Owns a Qt source from start() to stop() and translates its signals into the onFix and onError
// callbacks.
class PositioningSource : public LocationSource {
public:
    bool start() override
    {
        source_.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
        if (!source_)
            return false;
        source_->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        // The Qt source is also the context object, so destroying it removes both connections and
        // no lambda outlives the wrapper that it captured.
        QObject::connect(source_.get(), &QGeoPositionInfoSource::positionUpdated, source_.get(),
                         [this](const QGeoPositionInfo& info) {
                             // LocationRequest clears the callbacks before it stops the source,
                             // and calling an empty std::function would throw.
                             if (!info.isValid() || !onFix)
                                 return;
                             // An accuracy of -1 means unknown: a fix at 52.5, 13.4 without the
                             // attribute is passed on as (52.5, 13.4, -1).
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

} // namespace

// C linkage keeps the symbol name unmangled, so the lookup by text in positioningSource() finds
// it. The caller owns the returned object.
extern "C" Q_DECL_EXPORT LocationSource* vq_location_source()
{
    return new PositioningSource;
}
