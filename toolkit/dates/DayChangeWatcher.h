#pragma once
// Stands in for the platform's "significant time change" notice, which Linux
// does not send: a timer at the next local midnight of Clock::now(), re-armed
// at least every minute, so that a wake from sleep, a clock set forward or
// back and a new time zone are noticed within a minute too; and a check of
// the day and the time zone whenever the application becomes active. A look
// reads the clock and the zone's name, nothing more. The folder of the file
// that holds the host's zone is watched too, so that a new zone is seen as
// it is set: the calendar store follows it at its next read, and the dates
// must not lag behind it for that minute.
//
// On a change it does what the notice did: re-creates the calendars when the
// zone changed, calls resetYearTimeCount and resetToday (the calendars' mark
// of today), then posts "NOTI_CHANGEDATE".
// Lives on the main thread; QtCore only.

#include <QFileSystemWatcher>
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
    // The interval the timer is armed with: until midnight, at most the
    // longest wait (a minute).
    qint64 nextCheckInterval() const;
    // Tests: a shorter longest wait, so that a clock or zone they set is
    // seen at once; a running timer is armed again with it.
    void setLongestWait(qint64 ms);

    // Where the device's zone is read (default: FunctionDates::hostTimeZoneId).
    void setZoneProvider(std::function<QString()> provider);
    // The file that holds the host's zone (default /etc/localtime); a change
    // in its folder or to it is a look. Empty: none is watched.
    void setZoneFile(const QString& path);

private:
    void check();
    void significantTimeChange(bool zoneChanged);
    void arm();
    void watchZoneFile();

    FunctionDates& dates_;
    QTimer timer_;
    QFileSystemWatcher zoneWatch_;
    QString zoneFile_;
    std::function<QString()> zoneProvider_;
    bool customZone_ = false;
    qint64 longestWaitMs_;
    double lastDayBegin_ = 0;
    QString lastZone_;
};
