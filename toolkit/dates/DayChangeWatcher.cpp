#include "toolkit/dates/DayChangeWatcher.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "toolkit/dates/FunctionDates.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
// Nothing tells a running program that the clock was set or the zone moved,
// and a timer does not count the time the machine slept.
constexpr qint64 kLongestWaitMs = 60 * 1000;
// Where Linux keeps the host's zone; setting a zone replaces it (or the link).
constexpr auto kHostZoneFile = "/etc/localtime";
}

DayChangeWatcher::DayChangeWatcher(FunctionDates& dates, QObject* parent)
    : QObject(parent), dates_(dates), zoneProvider_(&FunctionDates::hostTimeZoneId), longestWaitMs_(kLongestWaitMs)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        check();
        arm();
    });
    const auto changed = [this] {
        // A replaced file is no longer watched: the new one is.
        watchZoneFile();
        if (timer_.isActive())
            applicationDidBecomeActive();
    };
    connect(&zoneWatch_, &QFileSystemWatcher::directoryChanged, this, changed);
    connect(&zoneWatch_, &QFileSystemWatcher::fileChanged, this, changed);
    zoneFile_ = QString::fromLatin1(kHostZoneFile);
}

void DayChangeWatcher::setZoneFile(const QString& path)
{
    zoneFile_ = path;
    if (timer_.isActive())
        watchZoneFile();
}

void DayChangeWatcher::watchZoneFile()
{
    if (const QStringList watched = zoneWatch_.files() + zoneWatch_.directories(); !watched.isEmpty())
        zoneWatch_.removePaths(watched);
    if (zoneFile_.isEmpty())
        return;
    const QFileInfo file(zoneFile_);
    zoneWatch_.addPath(file.absolutePath());
    if (file.exists())
        zoneWatch_.addPath(file.absoluteFilePath());
}

void DayChangeWatcher::setZoneProvider(std::function<QString()> provider)
{
    customZone_ = bool(provider);
    zoneProvider_ = provider ? std::move(provider) : &FunctionDates::hostTimeZoneId;
}

void DayChangeWatcher::setLongestWait(qint64 ms)
{
    longestWaitMs_ = ms;
    if (timer_.isActive())
        arm();
}

void DayChangeWatcher::start()
{
    lastZone_ = zoneProvider_();
    lastDayBegin_ = dates_.getDayBegin(Clock::now());
    arm();
    watchZoneFile();
}

void DayChangeWatcher::stop()
{
    timer_.stop();
    if (const QStringList watched = zoneWatch_.files() + zoneWatch_.directories(); !watched.isEmpty())
        zoneWatch_.removePaths(watched);
}

void DayChangeWatcher::applicationDidBecomeActive()
{
    check();
    if (timer_.isActive())
        arm();   // the interval may have changed with the day or the zone
}

qint64 DayChangeWatcher::msecsToNextMidnight() const
{
    const double now = Clock::now();
    const double ms = (dates_.getNextDayBegin(now) - now) * 1000.0;
    return std::max<qint64>(0, qint64(std::ceil(ms)));
}

qint64 DayChangeWatcher::nextCheckInterval() const
{
    // A little past midnight, so that the new day has begun when it fires.
    return std::min(msecsToNextMidnight() + 50, longestWaitMs_);
}

void DayChangeWatcher::arm()
{
    timer_.start(int(nextCheckInterval()));
}

void DayChangeWatcher::check()
{
    const QString zone = zoneProvider_();
    const bool zoneChanged = zone != lastZone_;
    if (zoneChanged)
        lastZone_ = zone;
    if (zoneChanged) {
        significantTimeChange(true);
        return;
    }
    if (dates_.getDayBegin(Clock::now()) != lastDayBegin_)
        significantTimeChange(false);
}

void DayChangeWatcher::significantTimeChange(bool zoneChanged)
{
    if (zoneChanged) {
        // The host's zone is re-read by resetTimeZone itself; another
        // provider's zone is handed over.
        if (customZone_)
            dates_.setDeviceTimeZoneId(lastZone_);
        dates_.resetTimeZone();
    }
    dates_.resetYearTimeCount();
    // The month calendars mark today by these.
    dates_.resetToday();
    lastDayBegin_ = dates_.getDayBegin(Clock::now());
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_CHANGEDATE"));
}
