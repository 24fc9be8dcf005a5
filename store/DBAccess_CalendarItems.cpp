// Device events and reminders as in-memory list items (kinds 2 and 7), and the
// reminder counts of the Today tabs, the badge and the folder panel. Events
// are read at once; reminders are fetched on the reminder store's worker
// thread, whose completion hands the items on.

#include "store/DBAccess.h"
#include "store/AllNotesCount.h"
#include "model/settingsblock/WorkerSettings.h"

#include "platform/calendarstore/EventStore.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/CalendarMirrorSupport.h"
#include "toolkit/Function.h"

#include <QMutexLocker>
#include <cmath>

using CalendarStore::CalendarInfo;
using CalendarStore::EntityType;
using CalendarStore::EventItem;
using CalendarStore::EventStore;
using CalendarStore::ReminderItem;
using CalendarStore::ReminderPredicate;
using namespace CalendarMirror;

namespace {

// Applied both ways from now, for the calendar view and the calendar mirrors.
constexpr double kCalendarViewSpan = 31104000;   // 360 days
// Applied forwards only, for the other folders, whose window begins at the start of today.
constexpr double kListSpan = 15552000;           // 180 days
constexpr int kBirthdayCalendar = CalendarInfo::Birthday;

// Builds a list item that has no row in the note table. A given start or end replaces the event's
// own in duedate and createdate; createdate carries the end of the event here.
Data_Note eventItem(const EventItem& e, NoteDate start, NoteDate end, const QColor& color)
{
    Data_Note n;
    n.setNoteType(2);
    n.setIdx(-2);
    n.setFolderidx(-2);
    n.setTitle(e.title);
    n.setDuedate(start ? start : noteDate(e.startDate));
    n.setCreatedate(end ? end : noteDate(e.endDate));
    // Keeps the event's real start even when duedate was replaced, as it is for the item that
    // continues an event on the next day.
    n.setDuedate2(noteDate(e.startDate));
    n.setRegdate(noteDate(e.lastModifiedDate));
    n.setNodate(0);
    n.setExtraint1(e.isAllDay ? 1 : 0);
    // The identifier that getEvent takes, and so the way back from the item to the device's event.
    n.setExtratext3(e.eventIdentifier);
    if (!e.notes.isEmpty())
        n.setSummary(summaryOf(e.notes));
    n.setCalColor(color);
    n.setSettitle(0);
    return n;
}

// Reminder repeat codes of the reminder editor's rows.
int reminderRepeatCode(const ReminderItem& r)
{
    if (!r.hasRecurrenceRules())
        return 0;
    // Only the first rule counts, and intervals are mostly dropped: every two weeks has its own
    // code, but every three weeks reads as weekly and every three days as daily.
    const CalendarStore::RecurrenceRule& rule = r.recurrenceRules.first();
    switch (rule.frequency) {
    case CalendarStore::RecurrenceRule::Daily: return 1;
    case CalendarStore::RecurrenceRule::Weekly: return rule.interval == 2 ? 3 : 2;
    case CalendarStore::RecurrenceRule::Monthly: return 4;
    case CalendarStore::RecurrenceRule::Yearly: return 5;
    default: return 0;
    }
}

// Device priority (1 high, 5 medium, 9 low) on the notes' scale.
int notePriority(int devicePriority)
{
    // The two scales run in opposite directions. Only the three listed values are mapped; any
    // other, such as 3, becomes 0.
    switch (devicePriority) {
    case 1: return 5;
    case 5: return 3;
    case 9: return 1;
    default: return 0;
    }
}

// Builds a list item of kind 7 for the folder that asked, which need not be a mirror of the
// reminder's own list. It touches no shared state and so can run on the worker thread without the
// store lock.
Data_Note reminderItem(const ReminderItem& r, int folderIdx, const QColor& color, bool withSummary)
{
    Data_Note n;
    n.setNoteType(7);
    n.setFolderidx(folderIdx);
    n.setTitle(r.title);
    n.setCheck(r.completed);
    n.setCalColor(color);
    n.setRegdate(noteDate(r.lastModifiedDate));
    n.setCreatedate(noteDate(r.creationDate));
    n.setSettitle(1);
    if (withSummary && !r.notes.isEmpty())
        n.setSummary(summaryOf(r.notes));
    n.setPriority(notePriority(r.priority));
    n.setRepeatmode(reminderRepeatCode(r));
    // Stays empty for a reminder without a due date, and both duedate and nodate are set from it
    // below, so the two cannot disagree.
    std::optional<double> due;
    if (r.hasDueDate()) {
        const CalendarStore::DateComponents& c = r.dueDateComponents;
        DateParts parts;
        parts.year = c.year;
        parts.month = c.month;
        parts.day = c.day;
        // A due date without a time becomes midnight at the start of its day, as the hour and
        // minute are not to be read then.
        parts.hour = c.hasTime() ? c.hour : 0;
        parts.minute = c.hasTime() ? c.minute : 0;
        due = dates().getDateFromNSDateComponent(parts);
    }
    n.setDuedate(due);
    n.setNodate(due ? 0 : 1);
    if (!r.alarms.isEmpty()) {
        // Only the first alarm is looked at. One bound to a place sets the html mark, and the
        // alarm flag is set only by an absolute date.
        const CalendarStore::Alarm& a = r.alarms.first();
        if (a.hasLocation())
            n.setHtml(0x10);
        n.setAlarm(a.hasAbsoluteDate());
    }
    n.setExtratext3(r.calendarItemIdentifier);
    return n;
}

// Built-in folders have an idx of zero or below, so the test on idx keeps them from being taken
// for mirrors whatever their type says.
bool isCalendarMirror(const Data_Folder& f) { return f.idx() > 0 && f.type() == kFolderTypeCalendarMirror; }
bool isReminderMirror(const Data_Folder& f) { return f.idx() > 0 && f.type() == kFolderTypeReminderMirror; }

void post(const char* name, const QVariant& object = {})
{
    NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), object);
}

} // namespace

// ---- Events ---------------------------------------------------------------------

std::optional<Data_Note> DBAccess::createNewNoteByEvent(const EventItem* event, NoteDate start, NoteDate end) const
{
    // The colour comes from the event's calendar, or is grey if that is unknown. With start and
    // end left empty the item shows the event's own times.
    if (!event)
        return std::nullopt;
    QColor color = grayColor();
    if (auto store = getEventStore()) {
        if (auto cal = store->calendarWithIdentifier(event->calendarIdentifier))
            color = colorOf(*cal);
    }
    return eventItem(*event, start, end, color);
}

// An empty optional means there is no access or no store; an empty list means access was there but
// nothing matched. Callers can tell the two apart.
std::optional<QList<Data_Note>> DBAccess::getEventByFolder(const FolderRef& folder, NoteDate begin, NoteDate end,
                                                           int severalDaysMode, const QString& search)
{
    if (calendarGrant() != 1)
        return std::nullopt;
    auto store = getEventStore();
    if (!store)
        return std::nullopt;
    QMutexLocker lock(&mutex_);
    QList<Data_Note> result;
    if (!folder)
        return result;

    const double now = Clock::now();
    double from, to;
    // An explicit end wins, with begin falling back to the start of today. Without an end, begin
    // is ignored and the folder decides: 360 days each way, or today's start up to 180 days from
    // now.
    if (end) {
        from = begin ? *begin : dates().getDayBegin(now);
        to = *end;
    } else if (folder->idx() == kFolderCalendarView || isCalendarMirror(*folder)) {
        from = now - kCalendarViewSpan;
        to = now + kCalendarViewSpan;
    } else {
        from = dates().getDayBegin(now);
        to = now + kListSpan;
    }

    // Mirrors are created with a filter of 0, so they are let in by their type; testing the filter
    // bit alone would leave them empty.
    const bool wantsEvents = (folder->idx() != -1 && (folder->filter() & kFilterEvents)) || isCalendarMirror(*folder);
    if (!wantsEvents)
        return result;

    const QList<CalendarInfo> all = store->calendarsForEntityType(EntityType::Event);
    QList<CalendarInfo> calendars;
    if (isCalendarMirror(*folder)) {
        if (auto own = findCalendar(all, folder->defaultCalendar()))
            calendars.append(*own);
    } else {
        calendars = withoutHidden(all, getCalHide(folder->idx()));
    }
    if (calendars.isEmpty())
        return result;

    // The pointers lead into calendars, so that list must not be changed until the loop below is
    // done.
    QHash<QString, const CalendarInfo*> byId;
    for (const CalendarInfo& c : calendars)
        byId.insert(c.calendarIdentifier, &c);

    const QList<EventItem> events =
        store->eventsMatchingPredicate(EventStore::predicateForEvents(from, to, identifiersOf(calendars)));
    // Items for the next day are added only when the caller set no end and asked for that mode.
    const bool nextDayItems = !end && severalDaysMode == 1;
    // The last whole second of today. Adding 1 gives the first second of tomorrow, which the extra
    // item below uses as its date.
    const double lastSecondToday = std::floor(dates().getDayEnd(now));
    result.reserve(events.size());
    for (const EventItem& e : events) {
        // The search sees the device's title, before the birthday sign is put in front of it.
        if (!passesSearch(e.title, search))
            continue;
        const CalendarInfo* cal = byId.value(e.calendarIdentifier, nullptr);
        const QColor color = cal ? colorOf(*cal) : grayColor();
        // Finds events that have begun by the end of today and go on after it. If today ends at
        // second 86399, an event from 82800 to 90000 gets an extra item dated 86400 besides its
        // own at 82800. There is one extra item however many days the event lasts.
        if (nextDayItems && CalendarStore::hasDate(e.startDate) && CalendarStore::hasDate(e.endDate)
            && std::floor(e.startDate) <= lastSecondToday && std::floor(e.endDate) > lastSecondToday) {
            result.append(eventItem(e, lastSecondToday + 1, std::nullopt, color));
        }
        Data_Note item = eventItem(e, std::nullopt, std::nullopt, color);
        if (cal && cal->type == kBirthdayCalendar) {
            item.setTitle(QStringLiteral("🎁 %1").arg(e.title));
            // Overrides the 0 that eventItem sets, since this title was made here and is not the
            // event's own.
            item.setSettitle(1);
        }
        result.append(item);
    }
    return result;
}

// ---- Reminder items ---------------------------------------------------------------

namespace {

// Hands a fetch's items to their receiver. Empty means "no item".
void deliverReminderItems(DBAccess& db, int handler, const QList<Data_Note>& items, int calendarViewIdx)
{
    // The receivers are called even with nothing to hand over, because they also end the request;
    // the empty optional tells them so.
    std::optional<QList<Data_Note>> delivered;
    if (!items.isEmpty())
        delivered = items;
    switch (handler) {
    case 1:
        db.completeRequestCalItems(std::move(delivered), calendarViewIdx);
        break;
    case 2:
        db.completeRequestBadgeNoteList(std::move(delivered));
        break;
    // The note list comes here when there is no list to fetch from. Its finished fetches go
    // through completeNoteListReminderFetch, which first checks their identifier.
    default:
        db.completeRequestNoteList(std::move(delivered), true);
        break;
    }
}

} // namespace

// An identifier of 0 means that no fetch is being tracked. It is cleared even when the store is
// gone, so that the next call has nothing left to cancel.
void DBAccess::cancelNoteListReminderFetch()
{
    QMutexLocker lock(&mutex_);
    if (lastFetchIdentifier_ == 0)
        return;
    if (auto store = getReminderStore())
        store->cancelFetchRequest(lastFetchIdentifier_);
    lastFetchIdentifier_ = 0;
}

// Without access, a store, a folder or the reminder filter this returns without calling a
// receiver, so no notice follows. A caller that needs one must test these first, as
// requestUpdateBadgeCount does.
void DBAccess::requestReminderByFolder(const FolderRef& folder, NoteDate begin, NoteDate end, int severalDaysMode,
                                       const QString& search, bool onlyHasDuedate, int onlyCompleted,
                                       int eventHandler, int calendarViewIdx)
{
    WorkerSettings::publish();   // for the store's workers that finish this request
    Q_UNUSED(severalDaysMode);
    if (reminderGrant() != 1)
        return;
    auto store = getReminderStore();
    if (!store)
        return;
    QMutexLocker lock(&mutex_);
    if (!folder)
        return;
    // The same rule as for events: mirrors are served by their type, other folders by their
    // filter, and idx -1 not at all.
    const bool served =
        (folder->idx() != -1 && (folder->filter() & kFilterReminders)) || isReminderMirror(*folder);
    if (!served)
        return;

    const QList<CalendarInfo> all = store->calendarsForEntityType(EntityType::Reminder);
    QList<CalendarInfo> lists;
    if (isReminderMirror(*folder)) {
        if (auto own = findCalendar(all, folder->defaultReminderList()))
            lists.append(*own);
    } else {
        lists = withoutHidden(all, getCalHide(folder->idx()));
    }

    // Only note list fetches are tracked and cancelled. Calendar and badge fetches run beside them
    // and do not replace one another.
    const bool forNoteList = eventHandler != 1 && eventHandler != 2;
    if (forNoteList && lastFetchIdentifier_ != 0) {
        // A newer note list supersedes the older request's reminders.
        store->cancelFetchRequest(lastFetchIdentifier_);
        // Cleared here because the way out for an empty list, just below, sets no new identifier.
        lastFetchIdentifier_ = 0;
    }
    if (lists.isEmpty()) {
        deliverReminderItems(*this, eventHandler, {}, calendarViewIdx);
        return;
    }

    // Worked out now and copied into the completion, as the lists are gone by the time it runs on
    // the worker.
    QHash<QString, QColor> colors;
    for (const CalendarInfo& c : lists)
        colors.insert(c.calendarIdentifier, colorOf(c));
    const QStringList ids = identifiersOf(lists);
    ReminderPredicate predicate;
    // Completed reminders are limited by both dates. Otherwise an end asks for the incomplete ones
    // up to it, and without an end no dates are passed at all, so begin has no effect.
    if (onlyCompleted != 0)
        predicate = EventStore::predicateForCompletedReminders(storeDate(begin), storeDate(end), ids);
    else if (end)
        predicate = EventStore::predicateForIncompleteReminders(storeDate(begin), *end, ids);
    else
        predicate = EventStore::predicateForReminders(ids);

    // The completion checks, under the store lock, that its fetch is still the
    // note list's newest; the identifier is set below before the lock is left.
    auto fetchId = std::make_shared<EventStore::FetchId>(0);
    // Copied so that the completion need not read the folder on the worker thread while other code
    // may be changing it.
    const int folderIdx = folder->idx();
    FolderRef held = folder;
    const EventStore::FetchId id = store->fetchRemindersMatchingPredicate(
        predicate, [this, held, folderIdx, colors, search, onlyHasDuedate, eventHandler, calendarViewIdx,
                    forNoteList, fetchId](const QList<ReminderItem>& reminders) {
            QList<Data_Note> items;
            for (const ReminderItem& r : reminders) {
                if (!passesSearch(r.title, search))
                    continue;
                // The badge asks for this, since a reminder without a date cannot change the
                // number on any coming day.
                if (onlyHasDuedate && !r.hasDueDate())
                    continue;
                items.append(reminderItem(r, folderIdx, colors.value(r.calendarIdentifier, grayColor()),
                                          forNoteList));
            }
            if (forNoteList) {
                // Merged only while still the note list's newest fetch (a
                // cancelled or replaced one is never delivered); the notice
                // follows outside the store lock.
                EventStore::FetchId id = 0;
                {
                    // A quick fetch can finish before its identifier is stored. Taking the lock
                    // waits until requestReminderByFolder has left it; without that, 0 could be
                    // read here.
                    QMutexLocker again(&mutex_);
                    id = *fetchId;
                }
                completeNoteListReminderFetch(id, items.isEmpty() ? std::nullopt
                                                                  : std::optional<QList<Data_Note>>(items));
                return;
            }
            deliverReminderItems(*this, eventHandler, items, calendarViewIdx);
        });
    *fetchId = id;
    if (forNoteList)
        lastFetchIdentifier_ = id;
}

// ---- Counts ---------------------------------------------------------------------------

namespace {

// Announces a count: the badge total is final (kind 4), or a Today tab count
// (kinds 1 and 2) is the stored notes' count plus the reminders.
void finishReminderCount(DBAccess& db, int kind, int reminders)
{
    switch (kind) {
    case 4:
        // The stored notes were counted by requestOverdueCountIncludeToday beforehand: 3 notes and
        // 2 reminders make 5. The sum must be in place before the notice goes out, as the notice
        // carries only the kind.
        db.addBadgeOverdueCount(reminders);
        post("NOTI_LOADBADGEOVERDUENOTELIST", 4);
        break;
    case 1:
    case 2:
        // The notes are counted when the reminders arrive and not when they were asked for, so
        // both halves are of about the same moment: 4 notes and 2 reminders give 6.
        db.setTodayCount(kind, db.getNoteCountWithStatus(kind) + reminders);
        post("NOTI_CHANGE_TODAYCOUNT", kind);
        break;
    default:
        break;
    }
}

} // namespace

// Each way out ends in finishReminderCount, directly or from the fetch, so a count without
// reminders is still announced. Kinds 1 and 2 rely on this, as their stored notes are added only
// there.
void DBAccess::requestReminderCount(int kind, NoteDate begin, NoteDate end, bool onlyCompleted)
{
    WorkerSettings::publish();   // for the store's workers that finish this request
    std::shared_ptr<EventStore> store;
    // The settings are read from the published worker copy. If Today does not show reminders, the
    // store stays empty and the count ends with 0 reminders.
    if (reminderGrant() == 1 && (WorkerSettings::current().todayCalFilter & kFilterReminders))
        store = getReminderStore();
    if (!store) {
        finishReminderCount(*this, kind, 0);
        return;
    }
    QMutexLocker lock(&mutex_);
    // Today's hide list applies to all kinds, so the badge and both tabs leave out the same
    // reminder lists.
    const QList<CalendarInfo> lists =
        withoutHidden(store->calendarsForEntityType(EntityType::Reminder), getCalHide(kFolderToday));
    if (lists.isEmpty()) {
        // Released first, so that the notice is not posted with the store lock held.
        lock.unlock();
        finishReminderCount(*this, kind, 0);
        return;
    }
    const QStringList ids = identifiersOf(lists);
    const ReminderPredicate predicate =
        onlyCompleted ? EventStore::predicateForCompletedReminders(storeDate(begin), storeDate(end), ids)
                      : EventStore::predicateForIncompleteReminders(storeDate(begin), storeDate(end), ids);
    store->fetchRemindersMatchingPredicate(predicate, [this, kind](const QList<ReminderItem>& found) {
        finishReminderCount(*this, kind, int(found.size()));
    });
}

// True means that a notice follows or has just been posted; false means that none will come and
// the shown count stays as it is.
bool DBAccess::requestReminderNoteCount(const FolderRef& folder)
{
    WorkerSettings::publish();   // for the store's workers that finish this request
    if (reminderGrant() != 1 || !folder)
        return false;
    auto store = getReminderStore();
    if (!store)
        return false;
    QMutexLocker lock(&mutex_);
    // Folder 0 is counted over all lists that are not hidden; any other folder counts the one
    // reminder list bound to it, completed or not.
    if (folder->idx() != 0) {
        const QString listId = folder->defaultReminderList();
        if (listId.isEmpty())
            return false;
        FolderRef held = folder;
        store->fetchRemindersMatchingPredicate(
            EventStore::predicateForReminders(QStringList{listId}), [this, held](const QList<ReminderItem>& found) {
                {
                    // This runs on the worker, so the shared folder is written under the store
                    // lock. The inner block ends before the notice is posted.
                    QMutexLocker again(&mutex_);
                    held->setItemcount(int(found.size()));
                }
                post("NOTI_FOLDERCOUNTCHANGE", held->idx());
            });
        return true;
    }
    if (!(folder->filter() & kFilterReminders))
        return false;
    const QList<CalendarInfo> lists =
        withoutHidden(store->calendarsForEntityType(EntityType::Reminder), getCalHide(0));
    // With no list left to ask, the count of the stored notes is the whole answer and is announced
    // at once on the caller's thread.
    if (lists.isEmpty()) {
        gSettings.allNoteCount = AllNotesCount::shown(*this);
        post("NOTI_FOLDERCOUNTCHANGEALLNOTE");
        return true;
    }
    store->fetchRemindersMatchingPredicate(
        EventStore::predicateForReminders(identifiersOf(lists)), [this](const QList<ReminderItem>& found) {
            // The stored notes are counted on arrival, so notes added during the fetch are
            // included: 12 notes and 3 reminders show 15.
            gSettings.allNoteCount = AllNotesCount::shown(*this) + int(found.size());
            post("NOTI_FOLDERCOUNTCHANGEALLNOTE");
        });
    return true;
}
