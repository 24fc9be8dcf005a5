#pragma once
// The alarms family of the toolkit object (see toolkit/Function.h): the local
// notifications of to-do and anniversary alarms, the icon badge and the silent
// badge updates of the coming days, pruning, and removal of picture files.
//
// Notifications carry the note's idx under "todoEvent" (a decimal text) so that
// a fired or clicked one finds its note. The store answers through an
// installed AlarmQueries; without one, the operations that need the store do
// nothing. Records go to an installed NotificationScheduler, by default the
// application's (NotificationScheduler::shared(), which must first be made on
// the main thread).
//
// From construction the object observes "NOTI_LOADBADGEOVERDUENOTELIST"
// (completeRequestBadgeCount) and "NOTI_LOADBADGENOTELIST"
// (completeRequestBadgeUpdate), answering on the posting thread, which may be
// the reminder store's queue: the scheduler and the store are thread-safe.

#include "platform/notifications/LocalNotification.h"
#include "model/Data_Note.h"

#include <QList>
#include <QString>
#include <atomic>
#include <optional>

class AlarmQueries;
class FunctionDates;
class NotificationScheduler;

class FunctionAlarms {
public:
    // dates: the day arithmetic and date texts (the toolkit object itself);
    // it must outlive this object.
    explicit FunctionAlarms(const FunctionDates& dates);
    virtual ~FunctionAlarms();
    FunctionAlarms(const FunctionAlarms&) = delete;
    FunctionAlarms& operator=(const FunctionAlarms&) = delete;

    // ---- Wiring ----------------------------------------------------------
    // Not owned; null removes it. Install before the first full reschedule.
    void setAlarmQueries(AlarmQueries* queries);
    AlarmQueries* alarmQueries() const { return queries_.load(); }
    // Not owned; null restores the application's scheduler.
    void setNotificationScheduler(NotificationScheduler* scheduler);
    NotificationScheduler& notificationScheduler() const;

    // ---- Full reschedule and pruning ---------------------------------------
    // Starts the badge chain (the store's badge count), then schedules the
    // alarms of the store's two alarm lists against the scheduled records read
    // once. Cancels nothing itself beyond what setAlarm replaces. The flag is
    // not used.
    void resetAllAlarmAndBadge(bool flag = false);
    // Cancels every scheduled record that belongs to no alarmed note (all of
    // them when the store has none), and every badge update.
    void resetAlarms();

    // ---- One note ----------------------------------------------------------
    // Schedules the note's alarm, if it has one (AlarmPlan::notificationForNote),
    // against notiArray, the scheduled records read after the note's earlier
    // ones were cleared. An unknown timed alarm unit switches note.alarm off
    // (the caller keeps or saves that) and schedules nothing.
    void setAlarmForNote(Data_Note& note, const QList<LocalNotification>& notiArray);
    // Schedules n unless an identical record of its note is scheduled; that
    // note's other records (another fire date, or an older text or sound) go.
    // Nothing for none.
    void setAlarm(const std::optional<LocalNotification>& n, const QList<LocalNotification>& notiArray);
    // Cancels every scheduled record whose "todoEvent" is the note's idx.
    void clearAlarmForNote(int noteIdx);
    // What a saving editor does: clear, read the scheduled list, schedule.
    void rescheduleAlarmForNote(Data_Note& note);
    // The start of the date's day plus seconds (an all-day note's alarm).
    double getAlarmFromDuedate(double date, double seconds) const;

    // ---- Badge chain -------------------------------------------------------
    // Observer of "NOTI_LOADBADGEOVERDUENOTELIST": takes the store's count as
    // badgeCount, sets the icon badge when it differs, asks for the window.
    void completeRequestBadgeCount();
    // Observer of "NOTI_LOADBADGENOTELIST": one silent badge update for each
    // coming day on which the count changes (by OPT_BADGEMODE), then releases
    // the store's list.
    void completeRequestBadgeUpdate();
    // Schedules one silent badge update: at `seconds` the badge becomes
    // basicCount. Nothing for 0 or a moment before now.
    void setBadgeForNote(double seconds, int basicCount);
    // The badge number last taken from the store.
    int badgeCount() const { return badgeCount_.load(); }

    // ---- Picture files -------------------------------------------------------
    // Remove "<name>" and "thumb_<name>" from the data folder's image or draw
    // folder. Nothing for an empty name or one that is not a plain file name.
    // Failures are ignored.
    void deleteImageFromFile(const QString& name) const;
    void deleteDrawFromFile(const QString& name) const;

private:
    // resetAllAlarmAndBadge's planning of the notes that may ring from now.
    void rescheduleFromNow(AlarmQueries& queries);

    const FunctionDates& dates_;
    std::atomic<AlarmQueries*> queries_{nullptr};
    std::atomic<NotificationScheduler*> scheduler_{nullptr};
    std::atomic<int> badgeCount_{0};
};
