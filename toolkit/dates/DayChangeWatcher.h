#pragma once
// Stands in for the platform's "significant time change" notice, which Linux
// does not send: a timer at the next local midnight (re-armed at least hourly,
// so that a suspend or a clock change is caught too) and a check of the day
// and the time zone whenever the application becomes active.
//
// On a change it does what the notice did: re-creates the calendars when the
// zone changed, calls resetYearTimeCount, then posts "NOTI_CHANGEDATE".
// Lives on the main thread; QtCore only.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class FunctionDates;

class DayChangeWatcher : public QObject {
    Q_OBJECT
public:
    explicit DayChangeWatcher(FunctionDates& dates, QObject* parent = nullptr);

    // Remembers the current day and zone and arms the timer. Call once the
    // shell has made its start-up resets.
    void start();
    void stop();
    bool isRunning() const { return timer_.isActive(); }

    // The application became active: a new day or zone since the last look is
    // a significant time change. Call from the shell's activation handler.
    void applicationDidBecomeActive();

    // Milliseconds from Clock::now() until the next local midnight.
    qint64 msecsToNextMidnight() const;
    // The interval the timer is armed with: until midnight, at most an hour.
    qint64 nextCheckInterval() const;

    // Where the device's zone is read (default: FunctionDates::hostTimeZoneId).
    void setZoneProvider(std::function<QString()> provider);

private:
    void check();
    void significantTimeChange(bool zoneChanged);
    void arm();

    FunctionDates& dates_;
    QTimer timer_;
    std::function<QString()> zoneProvider_;
    bool customZone_ = false;
    double lastDayBegin_ = 0;
    QString lastZone_;
};
