#pragma once
// The device calendar store: calendars and reminder lists, events and
// reminders, kept as a vdir on disk (see VdirStore.h for the layout).
//
// Access: nothing is served until access to the kind (events, reminders) was
// requested and granted. requestAccessToEntityType answers on the store's
// worker thread; it grants unless the user-defaults key
// "CalendarStoreDenyEvents" or "CalendarStoreDenyReminders" is true (so that
// the no-access paths can be run). The decision holds for the process.
//
// Where: the root folder is the constructor's argument, else the user-defaults
// key "CalendarStoreRoot", else "Calendars" in the data home. When that folder
// does not exist at the first granted access, it is made with one calendar
// ("calendar") and one reminder list ("reminders").
//
// Threads: any thread may call. Access and fetch completions run on the
// store's worker thread (one thread, in the order requested); callers hop to
// the main thread themselves. After a change on disk (by another program or
// by a save) the notice "EKEventStoreChangedNotification" is posted through
// NotificationCenter on the store's watcher thread, once per change, whichever
// store object made it.

#include "platform/calendarstore/CalendarTypes.h"
#include "platform/calendarstore/VdirStore.h"

#include <QMutex>
#include <QWaitCondition>
#include <QSet>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

namespace CalendarStore {

class EventStore {
public:
    enum class AuthorizationStatus { NotDetermined = 0, Denied = 1, Authorized = 2 };
    using AccessCompletion = std::function<void(bool granted, const QString& error)>;
    using FetchCompletion = std::function<void(const QList<ReminderItem>& reminders)>;
    using FetchId = quint64;   // never 0

    static constexpr const char* kChangedNotification = VdirStore::kChangedNotification;
    static constexpr const char* kDenyEventsKey = "CalendarStoreDenyEvents";
    static constexpr const char* kDenyRemindersKey = "CalendarStoreDenyReminders";
    static constexpr const char* kRootKey = "CalendarStoreRoot";

    struct Options {
        QString rootFolder;              // empty: the setting or the default
        bool watchFolders = true;        // follow changes made by other programs
    };

    EventStore();
    explicit EventStore(const Options& options);
    // Cancels the fetches still outstanding and waits for the worker.
    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    static QString defaultRootFolder();
    QString rootFolder() const;

    // Access (process-wide state).
    static AuthorizationStatus authorizationStatus(EntityType type);
    // Asks for access; completion(granted, error) runs once on the worker thread.
    void requestAccessToEntityType(EntityType type, AccessCompletion completion);
    // Forgets every decision (tests; a new start).
    static void resetAuthorization();
    // Blocks until every queued access answer and fetch has completed.
    void waitForIdle();

    // Re-reads the folders (what changed on disk since the last read).
    void reset();
    void refreshSourcesIfNecessary();

    // Calendars. Empty / nullopt without access to the kind.
    QList<CalendarInfo> calendarsForEntityType(EntityType type) const;
    // A calendar (events) or else a reminder list with that identifier.
    std::optional<CalendarInfo> calendarWithIdentifier(const QString& identifier) const;
    // The user-defaults keys "CalendarStoreDefaultCalendar" and
    // "CalendarStoreDefaultReminderList" name them; else the first writable
    // one in list order; nullopt when there is none.
    std::optional<CalendarInfo> defaultCalendarForNewEvents() const;
    std::optional<CalendarInfo> defaultCalendarForNewReminders() const;

    // Events, answered at once.
    static EventPredicate predicateForEvents(double start, double end,
                                             const std::optional<QStringList>& calendars);
    QList<EventItem> eventsMatchingPredicate(const EventPredicate& predicate) const;
    // The event (its first occurrence), or nullopt.
    std::optional<EventItem> eventWithIdentifier(const QString& identifier) const;
    // A new, unsaved event in the default calendar with a fresh identifier.
    EventItem newEvent() const;
    bool saveEvent(EventItem& event, Span span, QString* error = nullptr);
    bool removeEvent(const EventItem& event, Span span, QString* error = nullptr);

    // Reminders, fetched on the worker thread.
    static ReminderPredicate predicateForReminders(const std::optional<QStringList>& lists);
    static ReminderPredicate predicateForIncompleteReminders(double dueStart, double dueEnd,
                                                             const std::optional<QStringList>& lists);
    static ReminderPredicate predicateForCompletedReminders(double completedStart, double completedEnd,
                                                            const std::optional<QStringList>& lists);
    // Starts a fetch and answers its identifier at once. completion runs on the
    // worker thread with the reminders (possibly none) unless the fetch was
    // cancelled before it started to run.
    FetchId fetchRemindersMatchingPredicate(const ReminderPredicate& predicate, FetchCompletion completion);
    // After this returns, the fetch's completion does not start any more.
    void cancelFetchRequest(FetchId id);

    std::optional<ReminderItem> calendarItemWithIdentifier(const QString& identifier) const;
    // A new, unsaved reminder in the default list with a fresh identifier.
    ReminderItem newReminder() const;
    // commit is accepted for the callers' sake: every save is written at once.
    bool saveReminder(ReminderItem& reminder, bool commit, QString* error = nullptr);
    bool removeReminder(const ReminderItem& reminder, bool commit, QString* error = nullptr);

private:
    bool granted(EntityType type) const;
    std::optional<CalendarInfo> defaultFor(EntityType type, const char* key) const;

    std::shared_ptr<VdirStore> disk_;
    // Runs `task` on the worker, counted until it returns.
    void run(std::function<void()> task);

    QThreadPool worker_;
    // Tasks queued or running. Idle is waited for on this count: the pool's
    // own waitForDone tears its threads down and must not meet a task queued
    // meanwhile (a completion may queue the next fetch).
    QMutex idleMutex_;
    QWaitCondition idle_;
    int inFlight_ = 0;   // idleMutex_
    std::atomic<FetchId> nextFetch_{1};
    mutable QMutex fetchMutex_;
    QSet<FetchId> pending_;
};

} // namespace CalendarStore
