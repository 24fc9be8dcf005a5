/*
 * Runs one timed position request at a time over a LocationSource that is created afresh by each
 * start(). Reports from the source are queued to this object and emitted only while the request is
 * running. A fix or an error does not end the request: updates go on until stop() or the time-out,
 * both of which destroy the source.
 */
#include "platform/location/LocationRequest.h"

#include "platform/core/ProgramModule.h"

namespace {

// Qt Positioning's default source, from the location module (null without it).
std::unique_ptr<LocationSource> positioningSource()
{
    using Entry = LocationSource* (*)();
    // Looked up once; a null result is kept too, so a module that failed to load is not tried
    // again during the run.
    static const auto entry = reinterpret_cast<Entry>(
        ProgramModule::entry(VQ_LOCATION_FILE, VQ_LOCATION_BUILD_PATH, "vq_location_source"));
    return std::unique_ptr<LocationSource>(entry ? entry() : nullptr);
}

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
    // stop() comes before the signal, so a slot already sees isRunning() as false and may start a
    // new request.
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
    source_ = factory() ? factory()() : positioningSource();
    if (!source_) {
        emit failed(QStringLiteral("The current location is not available."));
        return;
    }
    // Reports are passed on queued: a source may call back from inside start().
    source_->onFix = [this](double lat, double lon, double acc) {
        // Queuing also lets a slot call stop(), which destroys the source, without doing so inside
        // that source's own callback.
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
    // Clearing running_ drops reports queued by the failed start; the failure below skips that
    // test and arrives after start() has returned.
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
