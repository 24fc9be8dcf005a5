// The device calendar and reminder stores beside the note store: the access
// flow, the mirror folders of calendars (-3) and reminder lists (-4), the
// per-folder hide list, the calendar or list new items go to, lookups and
// colours.

#include "store/DBAccess.h"

#include "platform/calendarstore/EventStore.h"
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "store/CalendarMirrorSupport.h"
#include "store/DBStatement.h"
#include "store/StoreError.h"
#include "toolkit/Function.h"

#include <QMutexLocker>
#include <cmath>

namespace {
// A store's destructor waits for its worker thread, so the last reference must
// never go on that worker (a store replaced or closed while its completion
// runs): stores are deleted on the main thread.
std::shared_ptr<CalendarStore::EventStore> makeEventStore()
{
    // The deleter runs on whichever thread drops the last reference. On the main thread it deletes
    // at once; elsewhere it queues the delete, so the store object lives on until the main thread
    // gets to it.
    return std::shared_ptr<CalendarStore::EventStore>(new CalendarStore::EventStore, [](CalendarStore::EventStore* s) {
        if (MainThread::isCurrent())
            delete s;
        else
            MainThread::post([s] { delete s; });
    });
}
} // namespace

using CalendarStore::CalendarInfo;
using CalendarStore::EntityType;
using CalendarStore::EventStore;
using namespace CalendarMirror;

namespace CalendarMirror {

const FunctionDates& dates() { return functionDates(); }

// Used for the titles that syncMirrors compares and writes. It works with or without the shared
// toolkit object, because a mirror pass runs on a store's worker thread and tests gFunction for
// itself.
QString cleanTitle(const QString& title)
{
    if (gFunction)
        return gFunction->cleanupStringForTitle(title);
    // Built on the first call that finds no gFunction and kept from then on. The language runs
    // this initialisation once even if two workers arrive together.
    static const FunctionText text;
    return text.cleanupStringForTitle(title);
}

// Keeps the order of the input, which matters to chooseDefault's kind of first-match choice. With
// calendars A, B, C and B hidden the result is A, C; a hidden identifier that matches no calendar
// changes nothing.
QList<CalendarInfo> withoutHidden(const QList<CalendarInfo>& all, const QStringList& hidden)
{
    QList<CalendarInfo> out;
    out.reserve(all.size());
    for (const CalendarInfo& c : all) {
        if (!hidden.contains(c.calendarIdentifier))
            out.append(c);
    }
    return out;
}

// An empty identifier means that no calendar is bound, so it is answered before the search and
// cannot match by accident. The result is a copy and stays valid after the list is gone.
std::optional<CalendarInfo> findCalendar(const QList<CalendarInfo>& all, const QString& identifier)
{
    if (identifier.isEmpty())
        return std::nullopt;
    for (const CalendarInfo& c : all) {
        if (c.calendarIdentifier == identifier)
            return c;
    }
    return std::nullopt;
}

// The item and count queries return early when their calendar list is empty, so they do not build
// a predicate from an empty identifier list.
QStringList identifiersOf(const QList<CalendarInfo>& calendars)
{
    QStringList ids;
    ids.reserve(calendars.size());
    for (const CalendarInfo& c : calendars)
        ids.append(c.calendarIdentifier);
    return ids;
}

} // namespace CalendarMirror

namespace {

// Holds what differs between calendar mirrors and reminder list mirrors, so that syncMirrors can
// serve both with one pass.
struct MirrorKind {
    // Selects the notefolder rows and also decides, through mirrorIdentifier, which of the two
    // identifier fields is read.
    int type;
    EntityType entity;
    // Icon and theme are used when a mirror is inserted; later passes change just the title, so a
    // folder's own look is kept.
    int icon;
    int theme;
};

const MirrorKind kCalendarMirror{kFolderTypeCalendarMirror, EntityType::Event, 61, 0};
const MirrorKind kReminderMirror{kFolderTypeReminderMirror, EntityType::Reminder, 25, 1};

// A mirror is inserted with its identifier in one of the two fields and the other left empty.
// Reading the wrong one would make the calendar look gone, and syncMirrors would delete the
// folder.
QString mirrorIdentifier(const Data_Folder& f, int type)
{
    return type == kFolderTypeCalendarMirror ? f.defaultCalendar() : f.defaultReminderList();
}

} // namespace

// ---- Access flow --------------------------------------------------------------

void DBAccess::requestInitEventAndReminder()
{
    // Starts the event request alone. Its completion starts the reminder request, and that one's
    // completion posts NOTI_INITEVENTANDREMINDER, so the two run one after the other.
    initEvent();
}

// Stops the access flow for good: it raises the closing flag, waits for the event store, then for
// the reminder store, and lets go of both. The order follows the flow itself, in which events
// start reminders.
void DBAccess::drainCalendarStores()
{
    // Set before any waiting, so that a completion starting from now on returns at once and
    // initReminder makes no further store.
    closing_.store(true);
    std::shared_ptr<CalendarStore::EventStore> events, reminders;
    {
        // The pointer is copied and the mutex left before the wait. The completions call
        // getEventStore and getReminderStore, which take this mutex, so waiting with it held could
        // block forever.
        QMutexLocker guard(&calendarStoresMutex_);
        events = eventStore_;
    }
    if (events)
        events->waitForIdle();   // its completion may still start the reminder store
    {
        // Read only after the event store is idle; a copy taken earlier could miss a reminder
        // store that the event completion has just put in place.
        QMutexLocker guard(&calendarStoresMutex_);
        reminders = reminderStore_;
    }
    if (reminders)
        reminders->waitForIdle();
    // The local pointers still hold the stores while the members are cleared. This guard is
    // declared after them and so is released first, which lets the stores go without the mutex
    // held.
    QMutexLocker guard(&calendarStoresMutex_);
    eventStore_.reset();
    reminderStore_.reset();
}

// Begins a new pass with a new event store. Until the completions have run, both grants read 0,
// and everything that tests for 1 behaves as if access had not been given.
void DBAccess::initEvent()
{
    // A grant is 0 while unanswered, 1 when given and -1 when refused.
    calendarGrant_.store(0);
    reminderGrant_.store(0);
    auto store = makeEventStore();
    {
        QMutexLocker guard(&calendarStoresMutex_);
        eventStore_ = store;
    }
    // The toolkit's folder pictures colour bound folders by their calendar.
    if (gFunction) {
        // The lookup stays installed in the toolkit, so it asks for gDBAccess at each call instead
        // of capturing this, and gives grey while there is none.
        gFunction->calendarColorLookup = [](const QString& calId) {
            return gDBAccess ? gDBAccess->getCalColor(calId) : grayColor();
        };
    }
    // The store object outlives its event store (a member), so the completion
    // may use this; it runs on the store's worker thread.
    store->requestAccessToEntityType(EntityType::Event, [this](bool granted, const QString&) {
        if (closing_.load())
            return;
        if (granted) {
            // The store is reset before the grant becomes 1, so code that sees the grant finds the
            // store already reset. The refresh and the mirror pass below test the grant and must
            // come after it.
            if (auto s = getEventStore())
                s->reset();
            calendarGrant_.store(1);
            refreshEventSource();
            // The mirrors left as they were are tried again on the next pass.
            if (!addCalendarFolder())
                qCWarning(lcStore) << "calendar folders not brought in step:" << StoreErrorCheck::lastErrorText();
        } else {
            calendarGrant_.store(-1);
        }
        // Reached after a refusal too, since reminders have a grant of their own and the closing
        // notice comes from that second request.
        initReminder();
    });
}

void DBAccess::initReminder()
{
    if (closing_.load())
        return;
    // A store separate from the event store, with its own worker, so the reminder fetches and
    // their cancelling do not involve the event store.
    auto store = makeEventStore();
    {
        QMutexLocker guard(&calendarStoresMutex_);
        reminderStore_ = store;
    }
    store->requestAccessToEntityType(EntityType::Reminder, [this](bool granted, const QString&) {
        if (closing_.load())
            return;
        if (granted) {
            // The same order as for events: reset, grant, refresh, mirrors. Moving the grant below
            // the last two would turn both into calls without effect.
            if (auto s = getReminderStore())
                s->reset();
            reminderGrant_.store(1);
            refreshReminderSource();
            if (!addReminderFolder())
                qCWarning(lcStore) << "reminder folders not brought in step:" << StoreErrorCheck::lastErrorText();
        } else {
            reminderGrant_.store(-1);
        }
        // Posted after a grant and after a refusal alike, from the store's worker thread; the two
        // grants tell how it ended. Nothing is posted once closing has begun.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_INITEVENTANDREMINDER"));
    });
}

// Returns a counted reference, so the caller's store stays alive even if initEvent replaces the
// member meanwhile. The mutex is taken here while the store lock may already be held, as in
// addCalendarFolder; taking the store lock under this mutex would reverse that order and risk a
// deadlock.
std::shared_ptr<CalendarStore::EventStore> DBAccess::getEventStore() const
{
    QMutexLocker guard(&calendarStoresMutex_);
    return eventStore_;
}

std::shared_ptr<CalendarStore::EventStore> DBAccess::getReminderStore() const
{
    QMutexLocker guard(&calendarStoresMutex_);
    return reminderStore_;
}

void DBAccess::refreshEventSource()
{
    if (calendarGrant() != 1)
        return;
    if (auto s = getEventStore())
        s->refreshSourcesIfNecessary();
}

void DBAccess::refreshReminderSource()
{
    if (reminderGrant() != 1)
        return;
    if (auto s = getReminderStore())
        s->refreshSourcesIfNecessary();
}

// ---- Mirror folders -----------------------------------------------------------

namespace {

// Brings the mirrors of one kind in step with the device's calendars of that
// kind. Runs under the store lock. False when a mirror's write failed.
bool syncMirrors(DBAccess& db, const MirrorKind& kind, int grant, const std::shared_ptr<CalendarStore::EventStore>& store)
{
    const QList<DBAccess::FolderRef> mirrors = db.loadFolderListForCalManagement(kind.type);
    // Missing access is no failure and leaves the mirrors alone. Going on with an empty calendar
    // list would make the last loop below delete every mirror of this kind.
    if (grant != 1 || !store)
        return true;
    const QList<CalendarInfo> calendars = store->calendarsForEntityType(kind.entity);

    bool changed = false;
    bool ok = true;
    // With device calendars A and C and mirrors for A and B, this loop checks A's title and
    // inserts C; the next loop removes B. The folder list is then reloaded once.
    for (const CalendarInfo& cal : calendars) {
        DBAccess::FolderRef mirror;
        for (const DBAccess::FolderRef& m : mirrors) {
            // Matched by identifier and not by title, so a calendar renamed on the device keeps
            // its folder.
            if (mirrorIdentifier(*m, kind.type) == cal.calendarIdentifier) {
                mirror = m;
                break;
            }
        }
        if (mirror) {
            const QString title = cleanTitle(cal.title);
            // The cleaned title is what an update writes, so that is what gets compared. Against
            // the raw title, a name that cleaning alters would look changed on each pass.
            if (mirror->title() == title)
                continue;
            // The mirrors carry only the few columns that loadFolderListForCalManagement selects.
            // The update therefore works on a folder fetched by its idx, as writing the partial
            // one back could lose the other settings.
            DBAccess::FolderRef fresh = db.getFolderWithIdx(mirror->idx());
            if (!fresh)
                continue;
            fresh->setTitle(title);
            // A refused write is no change: the next pass tries again.
            if (db.updateFolderWithFolderData(*fresh)) {
                changed = true;
            } else {
                ok = false;
                qCWarning(lcStore) << "mirror folder" << fresh->idx() << "kept its old title";
            }
        } else {
            const bool isCalendar = kind.type == kFolderTypeCalendarMirror;
            // The identifier goes into the argument of its own kind and the other stays empty,
            // which is what mirrorIdentifier relies on. A negative result means that no folder was
            // added.
            const int added = db.insertFolderWithTitle(
                cal.title, isCalendar ? cal.calendarIdentifier : QString(),
                isCalendar ? QString() : cal.calendarIdentifier, kind.icon, kind.theme,
                /*lock*/ false, /*fontIdx*/ 0, /*fontSize*/ 14, /*bgIdx*/ 0,
                /*listViewMode*/ 2, /*listOrder*/ 0, /*listOrder2*/ 0, /*sync*/ false,
                kind.type, /*themetype*/ 0, /*filter: hidden*/ 0);
            if (added >= 0) {
                changed = true;
            } else {
                ok = false;
                qCWarning(lcStore) << "no mirror folder could be added for a device calendar";
            }
        }
    }
    // Walks the list read at the start, so folders inserted above are not looked at. A mirror with
    // an empty identifier matches no calendar and is removed as well.
    for (const DBAccess::FolderRef& m : mirrors) {
        if (!findCalendar(calendars, mirrorIdentifier(*m, kind.type))) {
            if (db.deleteCalendarFolder(m.get())) {
                changed = true;
            } else {
                ok = false;
                qCWarning(lcStore) << "a mirror folder whose calendar is gone could not be removed";
            }
        }
    }
    // One failed write does not undo the others, so the reload depends on changed alone and ok is
    // reported separately.
    if (changed)
        db.reloadFolderList();
    return ok;
}

} // namespace

bool DBAccess::addCalendarFolder()
{
    // Held over the whole pass, so that the mirrors read at its start still match the table when
    // they are written. The calls inside lock it again on the same thread, which the mutex has to
    // allow.
    QMutexLocker lock(&mutex_);
    return syncMirrors(*this, kCalendarMirror, calendarGrant(), getEventStore());
}

bool DBAccess::addReminderFolder()
{
    QMutexLocker lock(&mutex_);
    return syncMirrors(*this, kReminderMirror, reminderGrant(), getReminderStore());
}

// Reads the folders of one type, filling just the columns needed to match, list and colour them.
// Do not write such a folder back as a whole.
QList<DBAccess::FolderRef> DBAccess::loadFolderListForCalManagement(int type)
{
    QList<FolderRef> out;
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT idx,title,type,defaultcalendar,defaultreminderlist,itemcount,calfilter "
                                       "FROM notefolder WHERE type=?"));
    if (!st.isValid())
        return out;
    st.bindInt(1, type);
    while (st.next()) {
        auto f = std::make_shared<Data_Folder>();
        f->setIdx(st.intNamed("idx"));
        f->setTitle(st.textNamed("title"));
        f->setType(st.intNamed("type"));
        f->setDefaultCalendar(st.textNamed("defaultcalendar"));
        f->setDefaultReminderList(st.textNamed("defaultreminderlist"));
        f->setItemcount(st.intNamed("itemcount"));
        f->setFilter(st.intNamed("calfilter"));
        // The colour is looked up on the device at each load and not read from the table. Without
        // calendar access it comes out grey; for other folder types it is left unset.
        if (type == kFolderTypeCalendarMirror)
            f->setCalColor(getCalColor(f->defaultCalendar()));
        else if (type == kFolderTypeReminderMirror)
            f->setCalColor(getCalColor(f->defaultReminderList()));
        out.append(f);
    }
    return out;
}

// Grey stands for every case without an answer: no calendar access, an empty identifier, no store,
// or a calendar the store does not know.
QColor DBAccess::getCalColor(const QString& calId) const
{
    if (calendarGrant() != 1 || calId.isEmpty())
        return grayColor();
    // The event store answers for reminder lists too once reminders are granted.
    if (auto store = getEventStore()) {
        if (auto cal = store->calendarWithIdentifier(calId))
            return colorOf(*cal);
    }
    return grayColor();
}

// ---- Hide list ----------------------------------------------------------------

QStringList DBAccess::getCalHide(int folderIdx)
{
    QStringList out;
    // chooseDefault and the item queries call this with the store lock already held, so the lock
    // must stay one that its own thread can take again.
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("SELECT calid FROM calhidelist WHERE folderidx=?"));
    if (!st.isValid())
        return out;
    st.bindInt(1, folderIdx);
    while (st.next())
        out.append(st.columnText(0));
    return out;
}

bool DBAccess::addCalHide(int folderIdx, const QString& calId)
{
    if (calId.isEmpty())
        return false;
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("INSERT INTO calhidelist (folderidx, calid) VALUES (?,?)"));
    if (!st.isValid())
        return false;
    st.bindInt(1, folderIdx).bindText(2, calId);
    return st.run();
}

// Deletes by the pair and not by row, so a pair that was stored twice is shown again after one
// call.
bool DBAccess::deleteCalHide(int folderIdx, const QString& calId)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("DELETE FROM calhidelist WHERE folderidx=? AND calid=?"));
    if (!st.isValid())
        return false;
    st.bindInt(1, folderIdx).bindText(2, calId);
    return st.run();
}

bool DBAccess::deleteCalAllHide(int folderIdx)
{
    QMutexLocker lock(&mutex_);
    DBStatement st(db_, QStringLiteral("DELETE FROM calhidelist WHERE folderidx=?"));
    if (!st.isValid())
        return false;
    st.bindInt(1, folderIdx);
    return st.run();
}

// Takes the calendar first and the folder second, the reverse of addCalHide and deleteCalHide. A
// list that cannot be read counts as nothing hidden.
bool DBAccess::isExistHideCalendar(const QString& calId, int folderIdx)
{
    return getCalHide(folderIdx).contains(calId);
}

// ---- Defaults for new items -----------------------------------------------------

namespace {

// Describes one kind of default by pointers to members, so that chooseDefault holds the rules once
// for both calendars and reminder lists.
struct DefaultRule {
    EntityType entity;
    int ownMirrorType;     // the mirror whose own calendar answers
    int otherMirrorType;   // the mirror that answers nothing
    // The bit in a folder's filter that says it shows this kind of item.
    int filterBit;
    // The getter and setter must name the same field; otherwise the saved choice would not be the
    // one read back next time.
    QString (Data_Folder::*identifier)() const;
    void (Data_Folder::*setIdentifier)(const QString&);
    std::optional<CalendarInfo> (EventStore::*storeDefault)() const;
};

const DefaultRule kEventRule{EntityType::Event, kFolderTypeCalendarMirror, kFolderTypeReminderMirror, kFilterEvents,
                             &Data_Folder::defaultCalendar, &Data_Folder::setDefaultCalendar,
                             &EventStore::defaultCalendarForNewEvents};
const DefaultRule kReminderRule{EntityType::Reminder, kFolderTypeReminderMirror, kFolderTypeCalendarMirror, kFilterReminders,
                                &Data_Folder::defaultReminderList, &Data_Folder::setDefaultReminderList,
                                &EventStore::defaultCalendarForNewReminders};

// Runs under the store lock.
std::optional<CalendarInfo> chooseDefault(DBAccess& db, const DefaultRule& rule, EventStore& store,
                                          Data_Folder& folder)
{
    const QList<CalendarInfo> calendars = store.calendarsForEntityType(rule.entity);
    // A mirror stands for one calendar, so there is no fallback and no write: if its calendar is
    // gone the answer is nothing.
    if (folder.type() == rule.ownMirrorType)
        return findCalendar(calendars, (folder.*rule.identifier)());
    if (folder.type() == rule.otherMirrorType)
        return std::nullopt;

    QStringList hidden = db.getCalHide(folder.idx());
    const QString wanted = (folder.*rule.identifier)();
    std::optional<CalendarInfo> result;
    if (!wanted.isEmpty()) {
        // A folder's own default wins over its hide list. The entry is deleted and also taken out
        // of the local copy; if the delete fails, the calendar is still used for this call.
        if (hidden.contains(wanted)) {
            if (!db.deleteCalHide(folder.idx(), wanted))
                qCWarning(lcStore) << "a default calendar stays hidden in folder" << folder.idx();
            hidden.removeAll(wanted);
        }
        result = findCalendar(calendars, wanted);
    }
    // Reached when no default was stored or the stored one is gone. Say the store's default is B
    // but hidden, and the calendars are A (read-only), B and C (writable): B is dropped, A is
    // passed over and C is chosen.
    if (!result) {
        result = (store.*rule.storeDefault)();
        if (result && hidden.contains(result->calendarIdentifier))
            result.reset();
        if (!result) {
            for (const CalendarInfo& c : calendars) {
                if (c.allowsContentModifications && !hidden.contains(c.calendarIdentifier)) {
                    result = c;
                    break;
                }
            }
        }
    }

    // A folder that already shows this kind gets the choice saved, as an empty identifier if
    // nothing could be chosen. The comparison avoids a write when the choice is the stored one.
    if (folder.filter() & rule.filterBit) {
        const QString chosen = result ? result->calendarIdentifier : QString();
        if ((folder.*rule.identifier)() != chosen) {
            (folder.*rule.setIdentifier)(chosen);
            if (!db.updateFolderWithFolderData(folder))
                qCWarning(lcStore) << "folder" << folder.idx() << "kept its old default calendar";
        }
    } else {
        // The folder starts to show this kind, and only that is saved. The chosen identifier is
        // stored by a later call, which finds the bit set and takes the branch above.
        folder.setFilter(folder.filter() | rule.filterBit);
        // The choice still holds for now; the next request chooses again.
        if (!db.updateFolderWithFolderData(folder))
            qCWarning(lcStore) << "folder" << folder.idx() << "kept its old calendar filter";
    }
    return result;
}

} // namespace

// May change the folder it is given, both in memory and in the table: its default, its filter and
// its hide list. It is therefore more than a query, and the memory change stays even if the write
// is refused.
std::optional<CalendarInfo> DBAccess::getDefaultCalendar(const FolderRef& folder)
{
    if (!folder || calendarGrant() != 1)
        return std::nullopt;
    auto store = getEventStore();
    if (!store)
        return std::nullopt;
    QMutexLocker lock(&mutex_);
    return chooseDefault(*this, kEventRule, *store, *folder);
}

std::optional<CalendarInfo> DBAccess::getDefaultReminderList(const FolderRef& folder)
{
    if (!folder || reminderGrant() != 1)
        return std::nullopt;
    auto store = getReminderStore();
    if (!store)
        return std::nullopt;
    QMutexLocker lock(&mutex_);
    return chooseDefault(*this, kReminderRule, *store, *folder);
}

// ---- Lookups --------------------------------------------------------------------

std::optional<CalendarStore::EventItem> DBAccess::getEvent(const QString& eventId, NoteDate start,
                                                          NoteDate end) const
{
    auto store = getEventStore();
    if (!store || eventId.isEmpty())
        return std::nullopt;
    // Times within the same second would give a window of almost no length. For 1000.2 and 1000.9
    // the end becomes 1001.9, so an event of no duration can still be found.
    if (start && end && std::floor(*start) == std::floor(*end))
        end = *end + 1;
    std::optional<CalendarStore::EventItem> event = store->eventWithIdentifier(eventId);
    // A single event is fully named by its identifier. A repeating one shares it among its
    // occurrences, so the window below has to pick the right one; without both dates the stored
    // event is returned as it is.
    if (!event || !event->hasRecurrenceRules())
        return event;
    if (!start || !end)
        return event;
    const auto predicate = EventStore::predicateForEvents(*start, *end, QStringList{event->calendarIdentifier});
    // An occurrence moved next to another may overlap it too: the one that
    // starts where the window does is meant.
    std::optional<CalendarStore::EventItem> overlapping;
    for (const CalendarStore::EventItem& e : store->eventsMatchingPredicate(predicate)) {
        if (e.eventIdentifier != event->eventIdentifier)
            continue;
        // Compared in whole seconds, so fractions lost or gained on the way do not matter: 1000.2
        // matches 1000.9.
        if (std::floor(e.startDate) == std::floor(*start))
            return e;
        if (!overlapping)
            overlapping = e;
    }
    // Empty when no occurrence touches the window, so a caller does not get a different date of
    // the series by mistake.
    return overlapping;
}

std::optional<CalendarStore::ReminderItem> DBAccess::getReminder(const QString& reminderId) const
{
    auto store = getReminderStore();
    if (!store)
        return std::nullopt;
    return store->calendarItemWithIdentifier(reminderId);
}
