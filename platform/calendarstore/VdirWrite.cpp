// The writing half of VdirStore: saving and removing events and reminders.
// Every change is made on a copy of the file's component tree, written
// atomically, and read back, so that a failed write leaves memory and disk as
// they were.

#include "platform/calendarstore/VdirStore.h"

#include "platform/calendarstore/IcalItems.h"
#include "platform/calendarstore/IcalLibrary.h"
#include "platform/calendarstore/VdirFolder.h"
#include "platform/core/Clock.h"
#include "platform/core/WholeFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <functional>
#include <limits>
#include <vector>

namespace CalendarStore {

namespace {

qint64 key(double seconds)
{
    return Ical::finiteSeconds(seconds) ? qint64(std::floor(seconds)) : std::numeric_limits<qint64>::min();
}

// Makes a random UUID in upper case, 36 characters with the dashes and without braces. It serves
// as the UID of new items and, through fileNameForUid(), as the base of their file names.
QString newUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Builds an empty VCALENDAR with VERSION and PRODID, the two properties iCalendar requires of a
// calendar object. The caller adds its single event or to-do; the returned Tree owns the whole
// structure.
Ical::Tree newCalendar()
{
    Ical::Tree cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Velvet Quilo//Calendar store//EN"));
    return cal;
}

// Makes a deep copy. The savers edit this copy and not the tree held in the ItemFile, so returning
// early after a failure needs no undo in memory.
Ical::Tree cloneTree(icalcomponent* root)
{
    return Ical::Tree(icalcomponent_new_clone(root));
}

// Events and to-dos count as items; other components, such as VTIMEZONE, do not. Filtering and
// counting therefore leave time zone definitions in the file, where the remaining items may still
// refer to them.
bool isItem(icalcomponent* c)
{
    const icalcomponent_kind k = icalcomponent_isa(c);
    return k == ICAL_VEVENT_COMPONENT || k == ICAL_VTODO_COMPONENT;
}

// Compares the UID byte for byte, so case matters. A component without a UID matches nothing:
// filterItems() drops it when keeping one UID and leaves it alone when removing one.
bool hasUid(icalcomponent* c, const QByteArray& uid)
{
    const char* u = icalcomponent_get_uid(c);
    return u && uid == u;
}

// Removes the items of uid (keepUid false) or of every other UID (keepUid true).
void filterItems(icalcomponent* root, const QString& uid, bool keepUid)
{
    const QByteArray u = uid.toUtf8();
    // The matches are collected first and removed afterwards, because libical keeps its iteration
    // position inside the parent and removing a child during the walk would disturb it.
    std::vector<icalcomponent*> drop;
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
        if (isItem(c) && hasUid(c, u) != keepUid)
            drop.push_back(c);
    for (icalcomponent* c : drop) {
        // Removing only detaches the component from its parent; it then belongs to this function
        // and has to be freed here.
        icalcomponent_remove_component(root, c);
        icalcomponent_free(c);
    }
}

// Counts components, not UIDs: a recurring event with two changed occurrences counts as 3. Callers
// use this to tell whether a file can be deleted outright or holds something else that must stay.
int itemCount(icalcomponent* root)
{
    int n = 0;
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
        n += isItem(c) ? 1 : 0;
    return n;
}

// The component of uid: its master (rid NaN) or the occurrence changed on its own at rid.
icalcomponent* findItem(icalcomponent* root, icalcomponent_kind kind, const QString& uid, double rid)
{
    const QByteArray u = uid.toUtf8();
    for (icalcomponent* c = icalcomponent_get_first_component(root, kind); c;
         c = icalcomponent_get_next_component(root, kind)) {
        if (!hasUid(c, u))
            continue;
        // A component without RECURRENCE-ID is the master. An occurrence changed on its own
        // carries the start it had in the series, not its present start, so rid must be that
        // original time.
        const icaltimetype r = Ical::propertyTime(c, ICAL_RECURRENCEID_PROPERTY);
        if (!hasDate(rid) && icaltime_is_null_time(r))
            return c;
        // Compared in whole seconds, so a fraction in rid does not hide the match.
        if (hasDate(rid) && !icaltime_is_null_time(r) && key(Ical::toSeconds(r)) == key(rid))
            return c;
    }
    return nullptr;
}

// Removes the changed occurrences of uid at `from`, or at and after it when atOrAfter is set. With
// changed occurrences on the 8th, 15th and 22nd and `from` on the 15th, the first form drops one
// and the second drops two. The master has no RECURRENCE-ID and is passed over, so its rules or
// EXDATE must be adjusted separately.
void removeExceptions(icalcomponent* root, const QString& uid, double from, bool atOrAfter)
{
    const QByteArray u = uid.toUtf8();
    std::vector<icalcomponent*> drop;
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        if (!hasUid(c, u))
            continue;
        const icaltimetype r = Ical::propertyTime(c, ICAL_RECURRENCEID_PROPERTY);
        if (icaltime_is_null_time(r))
            continue;
        const qint64 k = key(Ical::toSeconds(r));
        if (atOrAfter ? k >= key(from) : k == key(from))
            drop.push_back(c);
    }
    for (icalcomponent* c : drop) {
        icalcomponent_remove_component(root, c);
        icalcomponent_free(c);
    }
}

// Ends every rule of master before the occurrence at `before`.
void endRulesBefore(icalcomponent* master, double before)
{
    const icaltimetype start = Ical::propertyTime(master, ICAL_DTSTART_PROPERTY);
    // The rules are copied out before the properties are removed, since the loop below rebuilds
    // each one from its copy.
    std::vector<icalrecurrencetype> rules;
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY))
        rules.push_back(icalproperty_get_rrule(p));
    Ical::removeAll(master, ICAL_RRULE_PROPERTY);
    for (icalrecurrencetype r : rules) {
        // A recurrence rule may have COUNT or UNTIL but not both, so the count is cleared before
        // the end date is set.
        r.count = 0;
        if (start.is_date) {
            // UNTIL includes its own day, so an all-day series has to end on the day before. For
            // an occurrence on 10 June this gives 9 June. Stepping back by calendar day, not by
            // 86400 seconds, stays right across a clock change.
            const QDate day = QDateTime::fromSecsSinceEpoch(key(before), Qt::LocalTime).date().addDays(-1);
            r.until = Ical::fromSeconds(double(QDateTime(day, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch()),
                                        true, start);
        } else {
            // UNTIL is inclusive here too, so one second is taken off: an occurrence at 10:00:00
            // UTC gives 09:59:59, which leaves that occurrence out and keeps the earlier ones.
            r.until = Ical::utcFromSeconds(before - 1);
        }
        icalcomponent_add_property(master, icalproperty_new_rrule(r));
    }
}

// A time like the master's start (date, zone or floating) at seconds, with its TZID.
std::pair<icaltimetype, QByteArray> likeStart(icalcomponent* master, double seconds)
{
    const icaltimetype start = Ical::propertyTime(master, ICAL_DTSTART_PROPERTY);
    return {Ical::fromSeconds(seconds, start.is_date, start), Ical::tzidOf(master, ICAL_DTSTART_PROPERTY)};
}

// Used when the item was read from another version of its file and the two cannot be merged,
// because the old version is no longer known or the occurrence is not in both versions.
QString changedElsewhere(EntityType type)
{
    return type == EntityType::Event
        ? QStringLiteral("Another program changed this event after it was read here, so the change was not saved. "
                         "The event now shows as the other program left it.")
        : QStringLiteral("Another program changed this reminder after it was read here, so the change was not saved. "
                         "The reminder now shows as the other program left it.");
}

// Used when the item carries a file version, so it was once read from disk, but its UID is no
// longer found. Without this check the save would take it for a new item and bring it back.
QString removedElsewhere(EntityType type)
{
    return type == EntityType::Event
        ? QStringLiteral("Another program removed this event, so the change was not saved.")
        : QStringLiteral("Another program removed this reminder, so the change was not saved.");
}

} // namespace

// Finds the folder a save goes to and refuses an empty or unknown identifier, a folder of the
// wrong kind and a read-only one. The pointer belongs to folders_, so the mutex must be held while
// it is used. A folder holding both kinds passes for either type. On null, error holds the
// sentence for the user unless the caller passed none.
VdirStore::Folder* VdirStore::writableFolderLocked(const QString& id, EntityType type, QString* error)
{
    if (!IcalLibrary::load(error))
        return nullptr;
    auto it = folders_.find(id);
    const int bit = type == EntityType::Event ? Folder::Events : Folder::Todos;
    const QString what = type == EntityType::Event ? QStringLiteral("calendar") : QStringLiteral("reminder list");
    if (id.isEmpty() || it == folders_.end() || !(it->second->kinds() & bit)) {
        if (error)
            *error = QStringLiteral("The %1 \"%2\" does not exist.").arg(what, id);
        return nullptr;
    }
    if (it->second->readOnly) {
        if (error)
            *error = QStringLiteral("The %1 \"%2\" is read-only.").arg(what, it->second->title);
        return nullptr;
    }
    return it->second.get();
}

// Picks a name that is free both in the loaded files and on disk. The disk is asked as well
// because a file that could not be used is skipped at loading, and a new item must not overwrite
// it.
QString VdirStore::newFileNameLocked(const Folder& folder, const QString& uid) const
{
    const QString base = fileNameForUid(uid);
    QString name = base;
    // The last four characters are the ".ics" ending, so the number goes before it: "ABC.ics",
    // then "ABC-1.ics", then "ABC-2.ics".
    for (int n = 1; folder.files.count(name) || QFileInfo::exists(folder.path + QLatin1Char('/') + name); ++n)
        name = base.left(base.size() - 4) + QStringLiteral("-%1.ics").arg(n);
    return name;
}

// Writes the bytes, parses the file again and puts the result in the folder in place of the old
// version. Afterwards the previous ItemFile is no longer the current one and the index has been
// rebuilt, so callers must look up series and items again instead of using what they found before.
bool VdirStore::writeFileLocked(Folder& folder, const QString& fileName, const QByteArray& bytes, QString* error)
{
    const QString path = folder.path + QLatin1Char('/') + fileName;
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure in
    // any of these three steps leaves the old file in place. The byte count catches a short write.
    if (!out.open(WholeFile::kWriteMode) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = QStringLiteral("The calendar item could not be written: %1").arg(out.errorString());
        return false;
    }
    QString reason;
    // What memory holds afterwards comes from the file itself, not from the tree that was
    // serialised, so saved items show what a later load would show.
    std::shared_ptr<ItemFile> parsed = parseFile(folder.id, path, &reason);
    if (!parsed) {
        if (error)
            *error = QStringLiteral("The calendar item could not be read back: %1").arg(reason);
        folder.files.erase(fileName);
        rebuildIndexLocked();
        return false;
    }
    // Taken after the write, so that the next check for changes by others compares against our own
    // file and not the one it replaced.
    parsed->stamp = FileStamp::of(path);
    // The old version is kept because callers may still hold items read from it; saving one of
    // those later needs it for the merge.
    if (auto old = folder.files.find(fileName); old != folder.files.end())
        supersedeLocked(folder.id, old->second);
    folder.files[fileName] = parsed;
    folder.badFiles.remove(fileName);
    rebuildIndexLocked();
    return true;
}

// Deletes the file and its entry in memory. A file already gone from disk counts as removed, so
// only a failed deletion returns false, and then memory is untouched.
bool VdirStore::removeFileLocked(Folder& folder, const QString& fileName, QString* error)
{
    const QString path = folder.path + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        if (error)
            *error = QStringLiteral("The calendar item could not be removed: %1").arg(path);
        return false;
    }
    if (auto old = folder.files.find(fileName); old != folder.files.end())
        supersedeLocked(folder.id, old->second);
    folder.files.erase(fileName);
    rebuildIndexLocked();
    return true;
}

// Saves a reminder in four steps: catch up with the disk, merge if the item is from an older
// version, write the destination, and, when the reminder changed lists, take it out of the old
// one. An empty identifier means a new reminder and gets a UID here.
bool VdirStore::saveReminder(ReminderItem& item, QString* error)
{
    // Declared before the lock and so destroyed after it, which puts its work outside the mutex on
    // every return path. It covers changes that catching up found, even when the save itself then
    // fails or writes nothing.
    NoticeAfterUnlock notice{[this] { scheduleChangeNotice(); }};
    QMutexLocker lock(&mutex_);
    followZoneLocked();
    // Catching up comes before any folder or file is looked up, because it may read the root again
    // and replace what such pointers refer to.
    notice.due = catchUpLocked(EntityType::Reminder, item.calendarItemIdentifier, true);
    Folder* dest = writableFolderLocked(item.calendarIdentifier, EntityType::Reminder, error);
    if (!dest)
        return false;
    if (item.calendarItemIdentifier.isEmpty())
        item.calendarItemIdentifier = newUid();
    const QString uid = item.calendarItemIdentifier;

    Folder* src = nullptr;
    ItemFile* srcFile = nullptr;
    std::optional<ReminderItem> previous;
    if (auto where = reminderIndex_.constFind(uid); where != reminderIndex_.constEnd()) {
        src = folders_.at(where->first).get();
        srcFile = src->files.at(where->second).get();
        for (const ReminderItem& r : srcFile->reminders)
            if (r.calendarItemIdentifier == uid)
                previous = r;
    }
    if (!previous && !item.fileVersion.isEmpty()) {
        if (error)
            *error = removedElsewhere(EntityType::Reminder);
        return false;
    }
    // An empty fileVersion skips both version checks: such an item has no earlier reading to
    // compare with and is written as given.
    if (previous && !item.fileVersion.isEmpty() && item.fileVersion != previous->fileVersion) {
        // Read from an older version of the file: the user's change goes on top of this one.
        std::optional<ReminderItem> read;
        if (const auto old = versionLocked(item.fileVersion))
            for (const ReminderItem& r : old->reminders)
                if (r.calendarItemIdentifier == uid)
                    read = r;
        if (!read) {
            if (error)
                *error = changedElsewhere(EntityType::Reminder);
            return false;
        }
        // A three-way merge of the version the user started from, the user's item and the version
        // now on disk. The result may name another list than before, so the destination is looked
        // up and checked again.
        item = Ical::mergedReminder(*read, item, *previous);
        dest = writableFolderLocked(item.calendarIdentifier, EntityType::Reminder, error);
        if (!dest)
            return false;
    }
    // Moving also has to delete from the old list. This is checked before anything is written, so
    // that a read-only source does not end with the reminder in both lists.
    if (src && src != dest && src->readOnly) {
        if (error)
            *error = QStringLiteral("The reminder list \"%1\" is read-only.").arg(src->title);
        return false;
    }
    if (src == dest && previous && Ical::sameReminderContent(*previous, item))
        return true;   // nothing to write: the file stays as it is

    const double now = Clock::now();
    // Starting from the existing tree keeps the file's other components, such as time zones. The
    // filter then leaves this reminder as the only item, which is the form needed for a file of
    // its own in another list.
    Ical::Tree tree = srcFile ? cloneTree(srcFile->tree.get()) : newCalendar();
    if (srcFile)
        filterItems(tree.get(), uid, true);
    icalcomponent* comp = findItem(tree.get(), ICAL_VTODO_COMPONENT, uid, kNoDate);
    if (!comp) {
        comp = icalcomponent_new(ICAL_VTODO_COMPONENT);
        icalcomponent_set_uid(comp, uid.toUtf8().constData());
        icalcomponent_add_component(tree.get(), comp);
    }
    Ical::writeReminder(comp, item, previous ? &*previous : nullptr, now);
    const QByteArray bytes = Ical::serialise(tree.get());

    const bool sameFile = src == dest;
    const QString fileName = sameFile ? srcFile->fileName : newFileNameLocked(*dest, uid);
    if (sameFile && itemCount(srcFile->tree.get()) > 1) {
        // Other items share the file: rewrite it with ours changed in place.
        Ical::Tree whole = cloneTree(srcFile->tree.get());
        // The old component is dropped and the edited one added as a clone, because comp still
        // belongs to `tree` and a component can have just one parent.
        filterItems(whole.get(), uid, false);
        icalcomponent_add_component(whole.get(), icalcomponent_new_clone(comp));
        if (!writeFileLocked(*dest, fileName, Ical::serialise(whole.get()), error))
            return false;
    } else if (!writeFileLocked(*dest, fileName, bytes, error)) {
        return false;
    }
    // The source is changed only after the destination is written, so a failure in between leaves
    // two copies and not none.
    if (src && !sameFile) {
        // Copied, because the call below replaces or erases the entry that srcFile came from.
        const QString srcName = srcFile->fileName;
        bool ok;
        if (itemCount(srcFile->tree.get()) > 1) {
            Ical::Tree rest = cloneTree(srcFile->tree.get());
            filterItems(rest.get(), uid, false);
            ok = writeFileLocked(*src, srcName, Ical::serialise(rest.get()), error);
        } else {
            ok = removeFileLocked(*src, srcName, error);
        }
        if (!ok) {
            // Undoes the copy in the destination. It passes no error pointer, so the message from
            // the step that failed is kept.
            removeFileLocked(*dest, fileName, nullptr);
            return false;
        }
    }
    // Read from the file just parsed, so the caller gets the new fileVersion and its next save is
    // not taken for an outdated one.
    for (const ReminderItem& r : dest->files.at(fileName)->reminders)
        if (r.calendarItemIdentifier == uid)
            item = r;
    lock.unlock();
    scheduleChangeNotice();
    return true;
}

// Removes the reminder's file, or rewrites the file without it when other items share it. Only the
// identifier is used from the item; the list is the one the index finds, not the one the item
// names.
bool VdirStore::removeReminder(const ReminderItem& item, QString* error)
{
    NoticeAfterUnlock notice{[this] { scheduleChangeNotice(); }};
    QMutexLocker lock(&mutex_);
    followZoneLocked();
    notice.due = catchUpLocked(EntityType::Reminder, item.calendarItemIdentifier, true);
    const auto where = reminderIndex_.constFind(item.calendarItemIdentifier);
    if (where == reminderIndex_.constEnd()) {
        if (error)
            *error = QStringLiteral("The reminder no longer exists.");
        return false;
    }
    Folder& folder = *folders_.at(where->first);
    if (folder.readOnly) {
        if (error)
            *error = QStringLiteral("The reminder list \"%1\" is read-only.").arg(folder.title);
        return false;
    }
    ItemFile& file = *folder.files.at(where->second);
    // A copy, because the write or removal below takes this ItemFile out of the folder while the
    // name is still needed.
    const QString fileName = file.fileName;
    bool ok;
    if (itemCount(file.tree.get()) > 1) {
        Ical::Tree rest = cloneTree(file.tree.get());
        filterItems(rest.get(), item.calendarItemIdentifier, false);
        ok = writeFileLocked(folder, fileName, Ical::serialise(rest.get()), error);
    } else {
        ok = removeFileLocked(folder, fileName, error);
    }
    lock.unlock();
    if (ok)
        scheduleChangeNotice();
    return ok;
}

// Saves an event in one of four ways: a new file for an unknown UID, a change to the master, a
// change to a single occurrence, or a split into two series. Edits are made on a cloned tree, and
// item is filled again from what was read back. Moving to another calendar takes the whole series
// along, whatever the span.
bool VdirStore::saveEvent(EventItem& item, Span span, QString* error)
{
    NoticeAfterUnlock notice{[this] { scheduleChangeNotice(); }};
    QMutexLocker lock(&mutex_);
    followZoneLocked();
    notice.due = catchUpLocked(EntityType::Event, item.eventIdentifier, true);
    Folder* dest = writableFolderLocked(item.calendarIdentifier, EntityType::Event, error);
    if (!dest)
        return false;
    if (!hasDate(item.startDate)) {
        if (error)
            *error = QStringLiteral("The event has no start date.");
        return false;
    }
    // An event of zero length is allowed: only an end before the start, or no end, is refused.
    if (!hasDate(item.endDate) || item.endDate < item.startDate) {
        if (error)
            *error = QStringLiteral("The event ends before it starts.");
        return false;
    }
    if (item.eventIdentifier.isEmpty())
        item.eventIdentifier = newUid();
    const QString uid = item.eventIdentifier;
    const double now = Clock::now();

    Folder* src = nullptr;
    ItemFile* srcFile = nullptr;
    const EventSeries* series = seriesLocked(uid, &src, &srcFile);
    if (!series && !item.fileVersion.isEmpty()) {
        if (error)
            *error = removedElsewhere(EntityType::Event);
        return false;
    }
    if (series && !item.fileVersion.isEmpty() && item.fileVersion != srcFile->version) {
        // Read from an older version of the file: the user's change goes on
        // top of this one, to the occurrence the user had.
        const auto occurrenceIn = [&](const EventSeries& s) -> std::optional<EventItem> {
            if (!s.recurring)
                return s.base;
            return s.occurrenceAt(hasDate(item.occurrenceDate) ? item.occurrenceDate : s.base.startDate);
        };
        std::optional<EventItem> read;
        if (const auto old = versionLocked(item.fileVersion))
            for (const EventSeries& s : old->events)
                if (s.base.eventIdentifier == uid)
                    read = occurrenceIn(s);
        const std::optional<EventItem> current = occurrenceIn(*series);
        if (!read || !current) {
            if (error)
                *error = changedElsewhere(EntityType::Event);
            return false;
        }
        item = Ical::mergedEvent(*read, item, *current);
        dest = writableFolderLocked(item.calendarIdentifier, EntityType::Event, error);
        if (!dest)
            return false;
    }
    if (!series) {
        Ical::Tree tree = newCalendar();
        icalcomponent* comp = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_set_uid(comp, uid.toUtf8().constData());
        icalcomponent_add_component(tree.get(), comp);
        Ical::writeEvent(comp, item, nullptr, true, now);
        const QString fileName = newFileNameLocked(*dest, uid);
        if (!writeFileLocked(*dest, fileName, Ical::serialise(tree.get()), error))
            return false;
        item = dest->files.at(fileName)->events.value(0).base;
        lock.unlock();
        scheduleChangeNotice();
        return true;
    }
    if (src->readOnly) {
        if (error)
            *error = QStringLiteral("The calendar \"%1\" is read-only.").arg(src->title);
        return false;
    }

    const EventItem base = series->base;
    const bool moving = src != dest;
    // The occurrence is identified by its original time in the series, not by item.startDate,
    // which the user may have moved. An item without one means the first.
    const double occurrence = hasDate(item.occurrenceDate) ? item.occurrenceDate : base.startDate;
    const bool firstOccurrence = key(occurrence) == key(base.startDate);
    Ical::Tree tree = cloneTree(srcFile->tree.get());
    QString splitUid;
    Ical::Tree splitTree;

    if (!series->master) {
        if (error)
            *error = QStringLiteral("Only single occurrences of this event are known; it cannot be changed here.");
        return false;
    }
    // These cases change the master itself. For a weekly series from 1 June, FutureEvents at 1
    // June covers all of it and edits the master, while FutureEvents at 15 June goes on to the
    // split below. Removing the rules at the first occurrence also lands here, since it turns the
    // series into a single event. A move from a later occurrence edits the master as well, but
    // keeps the series' own times.
    if (!series->recurring || moving || (span == Span::FutureEvents && firstOccurrence)
        || (series->recurring && !item.hasRecurrenceRules() && firstOccurrence)) {
        EventItem edited = item;
        if (series->recurring && !firstOccurrence) {
            // The series keeps its own times; only the other fields change.
            edited.startDate = base.startDate;
            edited.endDate = base.endDate;
            edited.isAllDay = base.isAllDay;
        }
        // A move has to write even when no field differs, because the file itself changes folder.
        if (!moving && Ical::sameEventContent(base, edited))
            return true;
        icalcomponent* master = findItem(tree.get(), ICAL_VEVENT_COMPONENT, uid, kNoDate);
        Ical::writeEvent(master, edited, &base, true, now);
    } else if (span == Span::ThisEvent) {
        const std::optional<EventItem> previous = series->occurrenceAt(occurrence);
        if (!previous) {
            if (error)
                *error = QStringLiteral("The event has no occurrence at that time.");
            return false;
        }
        if (Ical::sameEventContent(*previous, item))
            return true;
        icalcomponent* comp = findItem(tree.get(), ICAL_VEVENT_COMPONENT, uid, occurrence);
        // First change to this occurrence: it starts as a copy of the master, so properties the
        // item does not carry are taken over. The rules, extra dates and exclusions are removed
        // because they describe the series; left in, the single occurrence would repeat by itself.
        // If a changed occurrence already exists, it is edited in place.
        if (!comp) {
            icalcomponent* master = findItem(tree.get(), ICAL_VEVENT_COMPONENT, uid, kNoDate);
            comp = icalcomponent_new_clone(master);
            Ical::removeAll(comp, ICAL_RRULE_PROPERTY);
            Ical::removeAll(comp, ICAL_RDATE_PROPERTY);
            Ical::removeAll(comp, ICAL_EXDATE_PROPERTY);
            // The RECURRENCE-ID holds the original time of the occurrence, so it still replaces
            // the right one if the user moved it to another hour or day.
            const auto [rid, tzid] = likeStart(master, occurrence);
            Ical::setTime(comp, ICAL_RECURRENCEID_PROPERTY, rid, tzid);
            icalcomponent_add_component(tree.get(), comp);
        }
        EventItem single = item;
        // The item may carry the rules of its series, which must not be written into a single
        // occurrence.
        single.recurrenceRules.clear();
        Ical::writeEvent(comp, single, &*previous, false, now);
    } else {
        // This and the following occurrences become an event of their own.
        icalcomponent* master = findItem(tree.get(), ICAL_VEVENT_COMPONENT, uid, kNoDate);
        // For a weekly series on 1, 8, 15 and 22 June split at the 15th, the old rules now end
        // before the 15th and keep the 1st and 8th. Changed occurrences from the 15th on are
        // dropped too, or they would stay behind in the old series without a rule producing them.
        endRulesBefore(master, occurrence);
        removeExceptions(tree.get(), uid, occurrence, true);
        // The second part needs a UID of its own, because a UID stands for one series and the
        // index serves a shared one from a single file.
        splitUid = newUid();
        splitTree = newCalendar();
        icalcomponent* fresh = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_set_uid(fresh, splitUid.toUtf8().constData());
        icalcomponent_add_component(splitTree.get(), fresh);
        EventItem rest = item;
        rest.eventIdentifier = splitUid;
        for (RecurrenceRule& r : rest.recurrenceRules)
            if (r.occurrenceCount > 0) {
                r.occurrenceCount = 0;   // the count belonged to the whole series
                r.icalText.clear();
            }
        Ical::writeEvent(fresh, rest, nullptr, true, now);
    }

    const QString srcName = srcFile->fileName;
    if (moving) {
        // `tree` already holds the edit together with any other items of the file. `mine` keeps
        // the master and changed occurrences of this UID for the new folder; the difference in
        // item count tells whether the old file has to stay for others.
        Ical::Tree mine = cloneTree(tree.get());
        filterItems(mine.get(), uid, true);
        const QString fileName = newFileNameLocked(*dest, uid);
        if (!writeFileLocked(*dest, fileName, Ical::serialise(mine.get()), error))
            return false;
        bool ok;
        if (itemCount(tree.get()) > itemCount(mine.get())) {
            filterItems(tree.get(), uid, false);
            ok = writeFileLocked(*src, srcName, Ical::serialise(tree.get()), error);
        } else {
            ok = removeFileLocked(*src, srcName, error);
        }
        if (!ok) {
            removeFileLocked(*dest, fileName, nullptr);
            return false;
        }
        // Looked up again after the source is gone, since the earlier pointer refers to the old
        // folder's version. When the edit left no occurrence at that time, the series' first one
        // is returned.
        const EventSeries* moved = seriesLocked(uid, nullptr, nullptr);
        const std::optional<EventItem> found = moved->occurrenceAt(occurrence);
        item = found ? *found : moved->base;
    } else {
        if (!writeFileLocked(*src, srcName, Ical::serialise(tree.get()), error))
            return false;
        if (splitTree) {
            const QString fileName = newFileNameLocked(*dest, splitUid);
            if (!writeFileLocked(*dest, fileName, Ical::serialise(splitTree.get()), error))
                return false;
            item = dest->files.at(fileName)->events.value(0).base;
        } else {
            const EventSeries* saved = seriesLocked(uid, nullptr, nullptr);
            // Editing the whole series may have moved its start, say from 10:00 to 11:00, so the
            // first occurrence is looked for at the new start. Otherwise the original time still
            // identifies the occurrence.
            const double at = span == Span::ThisEvent || !firstOccurrence ? occurrence : saved->base.startDate;
            const std::optional<EventItem> found = saved->occurrenceAt(at);
            item = found ? *found : saved->base;
        }
    }
    lock.unlock();
    scheduleChangeNotice();
    return true;
}

// Removes the whole event, one occurrence, or an occurrence and all that follow. Which folder and
// file are affected comes from the index by UID, not from the calendar the item names.
bool VdirStore::removeEvent(const EventItem& item, Span span, QString* error)
{
    NoticeAfterUnlock notice{[this] { scheduleChangeNotice(); }};
    QMutexLocker lock(&mutex_);
    followZoneLocked();
    notice.due = catchUpLocked(EntityType::Event, item.eventIdentifier, true);
    Folder* folder = nullptr;
    ItemFile* file = nullptr;
    const EventSeries* series = seriesLocked(item.eventIdentifier, &folder, &file);
    if (!series) {
        if (error)
            *error = QStringLiteral("The event no longer exists.");
        return false;
    }
    if (folder->readOnly) {
        if (error)
            *error = QStringLiteral("The calendar \"%1\" is read-only.").arg(folder->title);
        return false;
    }
    const QString uid = item.eventIdentifier;
    const QString fileName = file->fileName;
    const double occurrence = item.occurrenceDate;
    // The whole event goes when nothing finer is possible: it does not recur, it has no master to
    // hold an exclusion, or the item names no occurrence. Removing from the first occurrence
    // onwards would leave nothing either.
    const bool whole = !series->recurring || !series->master || !hasDate(occurrence)
        || (span == Span::FutureEvents && key(occurrence) <= key(series->base.startDate));

    bool ok;
    if (whole) {
        // Compares the items in the file with those of this series. A master with two changed
        // occurrences makes 3: a count of 3 means the file can be deleted, while 4 means another
        // item lives there and the file is rewritten without this series.
        if (itemCount(file->tree.get()) > int(series->exceptions.size()) + (series->master ? 1 : 0)) {
            Ical::Tree rest = cloneTree(file->tree.get());
            filterItems(rest.get(), uid, false);
            ok = writeFileLocked(*folder, fileName, Ical::serialise(rest.get()), error);
        } else {
            ok = removeFileLocked(*folder, fileName, error);
        }
    } else {
        Ical::Tree tree = cloneTree(file->tree.get());
        icalcomponent* master = findItem(tree.get(), ICAL_VEVENT_COMPONENT, uid, kNoDate);
        if (span == Span::ThisEvent) {
            // Both steps are needed: a changed occurrence is a component of its own and has to be
            // dropped, and the EXDATE then stops the rule from producing the original at that
            // time.
            removeExceptions(tree.get(), uid, occurrence, false);
            const auto [t, tzid] = likeStart(master, occurrence);
            icalproperty* ex = icalproperty_new_exdate(t);
            // With a named zone the time is written as wall-clock time plus a TZID parameter. The
            // zone is cleared from the value so that the parameter alone gives it. Plain dates
            // carry no TZID and keep the property as first made.
            if (!tzid.isEmpty() && !t.is_date) {
                icaltimetype wall = t;
                wall.zone = nullptr;
                icalproperty_set_exdate(ex, wall);
                icalproperty_add_parameter(ex, icalparameter_new_tzid(tzid.constData()));
            }
            icalcomponent_add_property(master, ex);
        } else {
            // Same shortening as in a split, but without a new event for the later part.
            endRulesBefore(master, occurrence);
            removeExceptions(tree.get(), uid, occurrence, true);
        }
        const double now = Clock::now();
        // The master was changed, so its modification stamps are renewed; other programs sharing
        // the folder can use them to tell which copy is newer.
        Ical::setTime(master, ICAL_LASTMODIFIED_PROPERTY, Ical::utcFromSeconds(now), {});
        Ical::setTime(master, ICAL_DTSTAMP_PROPERTY, Ical::utcFromSeconds(now), {});
        ok = writeFileLocked(*folder, fileName, Ical::serialise(tree.get()), error);
    }
    lock.unlock();
    if (ok)
        scheduleChangeNotice();
    return ok;
}

} // namespace CalendarStore
