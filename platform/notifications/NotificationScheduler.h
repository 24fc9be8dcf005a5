#pragma once
// The platform's local notifications and icon badge, kept by the running app.
//
// Records are scheduled, listed and cancelled like the platform's own, kept in
// a file in the data home so that they survive a restart, and fired by a timer
// while the app runs. A fired record goes to the fired handler (the app's
// in-app alert) and, when it has an alert text, to the desktop notifier. An
// alarm that came due while the app was closed fires once when start() runs.
// Firing a record with a badge number sets the badge.
//
// Thread-safe: any thread may schedule, cancel, list and set the badge. The
// handlers, badgeNumberChanged and the timer run on the scheduler's thread
// (the main thread for shared()); checkDue() and start() belong there too.

#include "platform/notifications/LocalNotification.h"
#include "platform/notifications/NotificationFile.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>

class DesktopNotifier;

class NotificationScheduler : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const LocalNotification&)>;

    // The timer never sleeps longer than this, so that a changed wall clock or
    // a resumed machine is noticed within a minute.
    static constexpr int kMaxTimerMs = 60 * 1000;

    // Loads the records kept in filePath; a damaged file is set aside (see
    // NotificationFile::read) and lastError() says so.
    explicit NotificationScheduler(const QString& filePath, QObject* parent = nullptr);
    ~NotificationScheduler() override;

    // The application's scheduler: records in defaultFilePath(), a desktop
    // notifier on the session bus. Made on first use, which must be on the
    // main thread; it lives for the whole run.
    static NotificationScheduler& shared();
    static QString defaultFilePath();   // <home>/Library/Preferences/local-notifications.json

    QString filePath() const { return path_; }
    QString lastError() const;          // last load or write failure; empty when none
    int fileWrites() const;             // how often the file was written by this object

    // Schedules n. False, and nothing changes, when n has no valid fire date or
    // an identical record is already scheduled (an alarm never rings twice for
    // one record). repeatEvery is kept within 1..1000. A one-off record whose
    // date has passed fires at the next check; a repeating one fires from its
    // next occurrence after now.
    bool scheduleLocalNotification(const LocalNotification& n);
    // Removes every scheduled record equal to n; false when there was none.
    bool cancelLocalNotification(const LocalNotification& n);
    void cancelAllLocalNotifications();
    // The scheduled records in the order they were scheduled.
    QList<LocalNotification> scheduledLocalNotifications() const;

    // Many notes' records changed at once, in one pass over the records, one
    // file write and one timer re-arm: first every record whose "todoEvent"
    // is in clearNotes goes, and every record equal to one in cancel; then
    // each of schedule is scheduled in its order as scheduleLocalNotification
    // would (refused without a fire date or when an identical record is
    // there).
    struct Changes {
        QSet<QString> clearNotes;
        QList<LocalNotification> cancel;
        QList<LocalNotification> schedule;
    };
    struct Outcome {
        int removed = 0;
        int scheduled = 0;
    };
    Outcome apply(const Changes& changes);

    // Holds back the file writes and the timer re-arms of the changes made
    // while it lives (on any thread) and writes the file and re-arms once at
    // its end when a change was held back: planning many notes' alarms costs
    // one write. Batches nest.
    class WriteBatch {
    public:
        explicit WriteBatch(NotificationScheduler& scheduler);
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;

    private:
        NotificationScheduler& scheduler_;
    };

    int applicationIconBadgeNumber() const;
    void setApplicationIconBadgeNumber(int number);

    // The in-app alert: called with each fired record.
    void setFiredHandler(Handler handler);
    // Called when the user clicks a fired record's desktop notification.
    void setActivatedHandler(Handler handler);
    // Shows fired records on the desktop and the badge on the launcher entry.
    // Not owned; null (the default): the in-app alert alone.
    void setDesktopNotifier(DesktopNotifier* notifier);

    // Fires what came due while the app was closed (once each) and from then
    // on keeps the timer armed. Call once the handlers are set, and before the
    // first full reschedule of the alarms: that may replace a missed record
    // with its next occurrence before it could ring. The handlers should not
    // block: a modal alert's event loop lets the timer fire the next records.
    void start();
    // Fires every record whose next occurrence has come (Clock::now()), once
    // each even when several occurrences were missed; repeating records stay
    // scheduled, one-off records leave the list. Re-arms the timer.
    // Also the answer to a changed time zone or wall clock.
    void checkDue();
    // The earliest coming occurrence over all records (seconds), NaN when none.
    double nextFireDate() const;

    // "title (n)", or the title alone when n is 0: the badge in a window title.
    static QString titleWithBadge(const QString& title, int badge);

signals:
    void badgeNumberChanged(int number);

private:
    void saveLocked();   // mutex_ held: the file is written by writeOut(), held back while a WriteBatch lives
    // Writes the state as it stands when a change asked for it; mutex_ not
    // held, so that the timer's thread never waits for the disk.
    void writeOut();
    // Re-arms the timer on the scheduler's thread from the records' noted
    // next occurrences (no zone arithmetic); held back while a WriteBatch lives.
    void rearm();
    void rearmNow();
    // checkDue's work; afresh: every record's next occurrence worked out in
    // the zone that holds now, else only those the noted instants call due.
    void fireDue(bool afresh);
    static void noteNext(ScheduledRecord& r);
    void publishBadge(int number);

    const QString path_;
    mutable QMutex mutex_;
    NotificationFileState state_;
    QString lastError_;
    int writeBatches_ = 0;
    bool writeHeldBack_ = false;
    bool rearmHeldBack_ = false;
    bool writeDue_ = false;
    int fileWrites_ = 0;
    QMutex writeMutex_;   // one writer at a time, the newest state last
    Handler fired_;
    Handler activated_;
    QPointer<DesktopNotifier> notifier_;
    QTimer timer_;
    bool started_ = false;
};
