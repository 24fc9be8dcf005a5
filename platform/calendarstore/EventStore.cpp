/*
 * Puts an access check and a single worker thread in front of a VdirStore, which does the actual
 * reading and writing. Calendar, event and single-reminder calls run on the caller's thread: they
 * pass through granted() first, then go straight to disk_. Access requests and reminder fetches go
 * through run(), which counts them in inFlight_ so that waitForIdle() and the destructor know when
 * the worker is finished. The access answers live in g_access, shared by the whole process, so a
 * grant obtained through one store object opens the others too. Until a request has been granted,
 * reads give empty results and saves fail with a message.
 */
#include "platform/calendarstore/EventStore.h"

#include "platform/core/DataHome.h"
#include "platform/defaults/UserDefaults.h"

#include <QUuid>

namespace CalendarStore {

namespace {

std::atomic<int> g_access[2] = {0, 0};   // AuthorizationStatus by entity type

// Index into g_access: events use 0, and anything else shares 1.
int slot(EntityType type) { return type == EntityType::Event ? 0 : 1; }

const QString kNoAccess = QStringLiteral("The app has no access to the calendars.");
const QString kNoReminderAccess = QStringLiteral("The app has no access to the reminders.");

} // namespace

EventStore::EventStore() : EventStore(Options{}) {}

EventStore::EventStore(const Options& options)
{
    const QString root = options.rootFolder.isEmpty() ? defaultRootFolder() : options.rootFolder;
    disk_ = VdirStore::forRoot(root, options.watchFolders);
    // One worker: access answers and fetches complete in the order asked.
    worker_.setMaxThreadCount(1);
    // A negative timeout keeps the worker thread alive between tasks instead of letting it expire
    // when idle.
    worker_.setExpiryTimeout(-1);
}

EventStore::~EventStore()
{
    {
        // Emptying the set makes queued fetches return early and a running one drop its result.
        // The lock must be released before the wait below, because those tasks need it to finish.
        // Access requests are not in this set, so their completions still run before destruction
        // ends.
        QMutexLocker lock(&fetchMutex_);
        pending_.clear();
    }
    waitForIdle();
    worker_.waitForDone();   // nothing is queued any more: only the threads go
}

// Must not be called from a completion: the running task is itself counted, so the wait would
// never end.
void EventStore::waitForIdle()
{
    QMutexLocker lock(&idleMutex_);
    while (inFlight_ > 0)
        idle_.wait(&idleMutex_);
}

void EventStore::run(std::function<void()> task)
{
    {
        QMutexLocker lock(&idleMutex_);
        // Counted before the task is queued, so a waiter cannot see zero while work is on its way
        // to the pool.
        ++inFlight_;
    }
    worker_.start([this, task = std::move(task)] {
        task();
        // Locked only after the task has returned, so a completion may call run() itself. If it
        // queues one fetch, the count goes 1, 2, then back to 1, and waiters sleep on until that
        // fetch is done too.
        QMutexLocker lock(&idleMutex_);
        if (--inFlight_ == 0)
            idle_.wakeAll();
    });
}

QString EventStore::defaultRootFolder()
{
    // A setting made only of blanks counts as unset.
    const QString set = UserDefaults::standard().stringForKey(QString::fromLatin1(kRootKey)).trimmed();
    if (!set.isEmpty())
        return set;
    return DataHome::root() + QStringLiteral("/Calendars");
}

QString EventStore::rootFolder() const
{
    return disk_->root();
}

EventStore::AuthorizationStatus EventStore::authorizationStatus(EntityType type)
{
    return AuthorizationStatus(g_access[slot(type)].load());
}

void EventStore::resetAuthorization()
{
    g_access[0] = int(AuthorizationStatus::NotDetermined);
    g_access[1] = int(AuthorizationStatus::NotDetermined);
}

void EventStore::requestAccessToEntityType(EntityType type, AccessCompletion completion)
{
    // The task holds its own reference to the disk store rather than reaching it through this.
    std::shared_ptr<VdirStore> disk = disk_;
    run([type, disk, completion = std::move(completion)] {
        const char* key = type == EntityType::Event ? kDenyEventsKey : kDenyRemindersKey;
        // Read at every request, so a later request can replace an earlier answer.
        const bool denied = UserDefaults::standard().boolForKey(QString::fromLatin1(key));
        if (denied) {
            g_access[slot(type)] = int(AuthorizationStatus::Denied);
        } else {
            // The status becomes Authorized only after this returns, so this request lets no other
            // thread past granted() before the folders are loaded.
            disk->ensureDefaultsAndLoad();
            g_access[slot(type)] = int(AuthorizationStatus::Authorized);
        }
        if (completion)
            completion(!denied, denied ? (type == EntityType::Event ? kNoAccess : kNoReminderAccess) : QString());
    });
}

// More than a test: on success it also makes sure the data is loaded, so callers may use disk_
// right after it.
bool EventStore::granted(EntityType type) const
{
    if (authorizationStatus(type) != AuthorizationStatus::Authorized)
        return false;
    disk_->loadOnce();   // access granted earlier in the process, to another store object
    return true;
}

void EventStore::reset()
{
    disk_->rescan();
}

void EventStore::refreshSourcesIfNecessary()
{
    if (disk_->rescan())
        disk_->notifyChanged();
}

QList<CalendarInfo> EventStore::calendarsForEntityType(EntityType type) const
{
    if (!granted(type))
        return {};
    return disk_->calendars(type);
}

std::optional<CalendarInfo> EventStore::calendarWithIdentifier(const QString& identifier) const
{
    // Events win when both kinds know the identifier. Without event access, or without a match
    // there, the search goes on to the reminder lists.
    if (granted(EntityType::Event))
        if (auto c = disk_->calendar(identifier, EntityType::Event))
            return c;
    if (granted(EntityType::Reminder))
        return disk_->calendar(identifier, EntityType::Reminder);
    return std::nullopt;
}

// The configured calendar counts only if it exists and is writable. With A read-only, B and C
// writable and the setting naming A, the answer is B, the first writable one in list order.
std::optional<CalendarInfo> EventStore::defaultFor(EntityType type, const char* key) const
{
    if (!granted(type))
        return std::nullopt;
    const QString chosen = UserDefaults::standard().stringForKey(QString::fromLatin1(key));
    if (!chosen.isEmpty())
        if (auto c = disk_->calendar(chosen, type); c && c->allowsContentModifications)
            return c;
    for (const CalendarInfo& c : disk_->calendars(type))
        if (c.allowsContentModifications)
            return c;
    return std::nullopt;
}

std::optional<CalendarInfo> EventStore::defaultCalendarForNewEvents() const
{
    return defaultFor(EntityType::Event, "CalendarStoreDefaultCalendar");
}

std::optional<CalendarInfo> EventStore::defaultCalendarForNewReminders() const
{
    return defaultFor(EntityType::Reminder, "CalendarStoreDefaultReminderList");
}

EventPredicate EventStore::predicateForEvents(double start, double end,
                                              const std::optional<QStringList>& calendars)
{
    EventPredicate p;
    p.startDate = start;
    p.endDate = end;
    p.calendarIdentifiers = calendars;
    return p;
}

QList<EventItem> EventStore::eventsMatchingPredicate(const EventPredicate& predicate) const
{
    if (!granted(EntityType::Event))
        return {};
    return disk_->events(predicate);
}

std::optional<EventItem> EventStore::eventWithIdentifier(const QString& identifier) const
{
    if (!granted(EntityType::Event) || identifier.isEmpty())
        return std::nullopt;
    return disk_->event(identifier);
}

EventItem EventStore::newEvent() const
{
    EventItem e;
    // Without braces the UUID text has 36 characters instead of 38.
    e.eventIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // With no access or no writable calendar, the event still comes back, with calendarIdentifier
    // left at its default.
    if (auto c = defaultCalendarForNewEvents())
        e.calendarIdentifier = c->calendarIdentifier;
    return e;
}

bool EventStore::saveEvent(EventItem& event, Span span, QString* error)
{
    // On refusal the event is left untouched; error may be null.
    if (!granted(EntityType::Event)) {
        if (error)
            *error = kNoAccess;
        return false;
    }
    return disk_->saveEvent(event, span, error);
}

bool EventStore::removeEvent(const EventItem& event, Span span, QString* error)
{
    if (!granted(EntityType::Event)) {
        if (error)
            *error = kNoAccess;
        return false;
    }
    return disk_->removeEvent(event, span, error);
}

// The predicate builders only fill in a value; access is checked when the predicate is used.
ReminderPredicate EventStore::predicateForReminders(const std::optional<QStringList>& lists)
{
    ReminderPredicate p;
    p.kind = ReminderPredicate::All;
    p.calendarIdentifiers = lists;
    return p;
}

ReminderPredicate EventStore::predicateForIncompleteReminders(double dueStart, double dueEnd,
                                                              const std::optional<QStringList>& lists)
{
    ReminderPredicate p;
    p.kind = ReminderPredicate::Incomplete;
    p.startDate = dueStart;
    p.endDate = dueEnd;
    p.calendarIdentifiers = lists;
    return p;
}

ReminderPredicate EventStore::predicateForCompletedReminders(double completedStart, double completedEnd,
                                                             const std::optional<QStringList>& lists)
{
    ReminderPredicate p;
    p.kind = ReminderPredicate::Completed;
    p.startDate = completedStart;
    p.endDate = completedEnd;
    p.calendarIdentifiers = lists;
    return p;
}

EventStore::FetchId EventStore::fetchRemindersMatchingPredicate(const ReminderPredicate& predicate,
                                                               FetchCompletion completion)
{
    const FetchId id = nextFetch_++;
    {
        QMutexLocker lock(&fetchMutex_);
        // Registered before the task is queued. Otherwise the worker could look first, miss the id
        // and take the fetch for cancelled.
        pending_.insert(id);
    }
    run([this, id, predicate, completion = std::move(completion)] {
        {
            QMutexLocker lock(&fetchMutex_);
            if (!pending_.contains(id))
                return;   // cancelled while queued
        }
        // Read without holding fetchMutex_, so starting or cancelling other fetches does not wait
        // for the disk. Without access the completion still runs, with an empty list.
        const QList<ReminderItem> found = granted(EntityType::Reminder) ? disk_->reminders(predicate)
                                                                        : QList<ReminderItem>();
        {
            QMutexLocker lock(&fetchMutex_);
            // Tests and clears the id in one step. The lock is gone before the completion runs,
            // which may therefore start or cancel fetches itself.
            if (!pending_.remove(id))
                return;   // cancelled while reading
        }
        if (completion)
            completion(found);
    });
    return id;
}

void EventStore::cancelFetchRequest(FetchId id)
{
    QMutexLocker lock(&fetchMutex_);
    // Does nothing for an unknown or finished id. A task still queued is not withdrawn: it runs,
    // finds its id gone and returns, and waitForIdle() counts it until then.
    pending_.remove(id);
}

std::optional<ReminderItem> EventStore::calendarItemWithIdentifier(const QString& identifier) const
{
    // No access, an empty identifier and an unknown one are not told apart by the caller.
    if (!granted(EntityType::Reminder) || identifier.isEmpty())
        return std::nullopt;
    return disk_->reminder(identifier);
}

ReminderItem EventStore::newReminder() const
{
    ReminderItem r;
    r.calendarItemIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // As in newEvent(), the list identifier stays at its default when no writable list is
    // available.
    if (auto c = defaultCalendarForNewReminders())
        r.calendarIdentifier = c->calendarIdentifier;
    return r;
}

bool EventStore::saveReminder(ReminderItem& reminder, bool commit, QString* error)
{
    Q_UNUSED(commit);
    if (!granted(EntityType::Reminder)) {
        if (error)
            *error = kNoReminderAccess;
        return false;
    }
    return disk_->saveReminder(reminder, error);
}

bool EventStore::removeReminder(const ReminderItem& reminder, bool commit, QString* error)
{
    Q_UNUSED(commit);
    // Needs reminder access; access to events alone does not help, as each kind has its own
    // status.
    if (!granted(EntityType::Reminder)) {
        if (error)
            *error = kNoReminderAccess;
        return false;
    }
    return disk_->removeReminder(reminder, error);
}

} // namespace CalendarStore
