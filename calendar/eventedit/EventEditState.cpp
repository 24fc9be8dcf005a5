/*
 * Keeps two copies of an event, the one being edited and the one last read, and compares them to
 * tell what the user changed. Whole days are held as dates and turned into seconds whenever an
 * event is handed out, compared, saved or removed. startNew() or open() fills both copies, the
 * setters touch only the edited one, and save() makes the result the new baseline. When the store
 * refuses a save, the event is looked up again and, if another program changed it, the user's
 * changed fields are laid over that version.
 */
#include "calendar/eventedit/EventEditState.h"

#include "platform/core/Strings.h"

#include <cmath>

namespace EventEdit {

using namespace CalendarStore;

EventEditState::EventEditState(std::shared_ptr<Store> store)
    : store_(std::move(store))
{
}

void EventEditState::startNew(double start, double end, const QString& title, const QString& calendarId)
{
    Event e = store_ ? store_->newEvent() : Event{};
    e.startDate = start;
    e.endDate = qMax(start, end);
    e.title = title;
    hold(e);
    if (!calendarId.isEmpty())
        setCalendar(calendarId);
    // Taken again after the calendar is chosen, so a preselected calendar does not count as an
    // edit in isModified().
    original_ = event_;
    isNew_ = true;
    readOnly_ = false;
    showedTheirs_ = false;
}

void EventEditState::open(const Event& event)
{
    hold(event);
    isNew_ = false;
    showedTheirs_ = false;
    const auto cal = store_ ? store_->calendarWithIdentifier(event.calendarIdentifier) : std::nullopt;
    // An event whose calendar the store cannot find is read-only too, as is any event opened
    // without a store.
    readOnly_ = !cal || !cal->allowsContentModifications;
}

void EventEditState::hold(const Event& e)
{
    event_ = e;
    original_ = e;
    // The days as the zone of the moment shows them; from here on they are dates.
    const QDate first = localDay(e.startDate);
    // Worked out for timed events too, so days() has an answer before all-day is switched on. Both
    // qMax calls keep the last day from falling before the first when the end lies before the
    // start.
    days_ = {first, qMax(first, localDay(qMax(e.startDate, e.endDate)))};
    originalDays_ = days_;
    // Set only for an all-day event; a timed occurrence keeps its instant in event_. Later edits
    // leave it alone, since it names the occurrence opened and not where the user moved it.
    occurrenceDay_ = e.isAllDay ? localDay(e.occurrenceDate) : QDate();
}

// Works on its own copy, so the held event keeps its uncounted values and can be counted again in
// another zone.
EventEditState::Event EventEditState::counted(Event e, const EventDays& days) const
{
    if (e.isAllDay && days.first.isValid()) {
        e.startDate = dayStartSeconds(days.first);
        // One second before the midnight after the last day. A single day of 24 hours ends 86,399
        // seconds after its start, one of 23 hours 82,799 seconds after it.
        e.endDate = dayStartSeconds(days.last.addDays(1)) - 1;
    }
    // Does not ask whether the event is still all-day: after the user switches it to timed, the
    // opened occurrence must still be found by its day.
    if (occurrenceDay_.isValid())
        e.occurrenceDate = dayStartSeconds(occurrenceDay_);
    return e;
}

EventEditState::Event EventEditState::event() const { return counted(event_, days_); }

bool EventEditState::isModified() const
{
    if (readOnly_)
        return false;
    const Event now = event();
    // Both sides are counted in the same zone, so a zone change while the editor is open does not
    // look like an edit.
    const Event was = counted(original_, originalDays_);
    // NaN is not equal to itself, so without this an event lacking a date would count as modified
    // forever.
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    return now.title != was.title || now.location != was.location
        || now.notes != was.notes || now.calendarIdentifier != was.calendarIdentifier
        || !same(now.startDate, was.startDate) || !same(now.endDate, was.endDate)
        || now.isAllDay != was.isAllDay || now.recurrenceRules != was.recurrenceRules
        || now.alarms != was.alarms;
}

QList<CalendarInfo> EventEditState::writableCalendars() const
{
    QList<CalendarInfo> out;
    if (!store_)
        return out;
    for (const CalendarInfo& c : store_->calendarsForEntityType(EntityType::Event))
        if (c.allowsContentModifications)
            out.append(c);
    return out;
}

QString EventEditState::calendarTitle() const
{
    const auto cal = store_ ? store_->calendarWithIdentifier(event_.calendarIdentifier) : std::nullopt;
    // Falls back to the bare identifier when the calendar is not found, so the field still shows
    // something.
    return cal ? cal->title : event_.calendarIdentifier;
}

bool EventEditState::setCalendar(const QString& calendarId)
{
    if (readOnly_)
        return false;
    for (const CalendarInfo& c : writableCalendars()) {
        if (c.calendarIdentifier == calendarId) {
            event_.calendarIdentifier = calendarId;
            return true;
        }
    }
    return false;
}

void EventEditState::setStart(double start)
{
    if (event_.isAllDay) {
        // Only the day of the moment counts here; its time of day is dropped.
        setFirstDay(localDay(start));
        return;
    }
    // 10:00 to 11:30 moved to 14:00 ends at 15:30. An end before the start counts as length 0, so
    // the move also repairs the order.
    const double length = qMax(0.0, event_.endDate - event_.startDate);
    event_.startDate = start;
    event_.endDate = start + length;
}

bool EventEditState::setEnd(double end)
{
    if (event_.isAllDay)
        return setDays(days_.first, localDay(end));
    // An end equal to the start is accepted and gives an event of no length.
    if (end < event_.startDate)
        return false;
    event_.endDate = end;
    return true;
}

bool EventEditState::setDays(const QDate& first, const QDate& last)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return false;
    days_ = {first, last};
    // A timed event takes the days as instants at once but stays timed. An all-day one needs no
    // instants here, because event() counts them from days_.
    if (!event_.isAllDay) {
        event_.startDate = dayStartSeconds(first);
        event_.endDate = dayStartSeconds(last.addDays(1)) - 1;
    }
    return true;
}

void EventEditState::setFirstDay(const QDate& first) { days_ = movedToFirstDay(days_, first); }

void EventEditState::setAllDay(bool on)
{
    // Without this, switching off what is already off would stretch a timed event over its whole
    // days.
    if (on == event_.isAllDay)
        return;
    if (on) {
        const QDate first = localDay(event_.startDate);
        if (first.isValid())
            days_ = {first, qMax(first, localDay(qMax(event_.startDate, event_.endDate)))};
    } else if (days_.first.isValid()) {
        // The earlier times of day do not come back: 10:00 to 11:00 switched on and off again runs
        // from 00:00:00 to 23:59:59 of that day.
        event_.startDate = dayStartSeconds(days_.first);
        event_.endDate = dayStartSeconds(days_.last.addDays(1)) - 1;
    }
    event_.isAllDay = on;
}

Repeat EventEditState::repeat() const
{
    if (event_.recurrenceRules.isEmpty())
        return Repeat::None;
    // Frequencies start at 0 for daily, while Repeat has None at 0, hence the shift by one. Only
    // the first rule is looked at.
    return Repeat(event_.recurrenceRules.first().frequency + 1);
}

void EventEditState::setRepeat(Repeat r)
{
    // Choosing what is already shown leaves the event's rules as they are; going on would replace
    // them with one bare rule.
    if (r == repeat())
        return;
    event_.recurrenceRules.clear();
    if (r != Repeat::None) {
        RecurrenceRule rule;
        rule.frequency = int(r) - 1;
        event_.recurrenceRules.append(rule);
    }
}

std::optional<int> EventEditState::alarmMinutes() const
{
    if (event_.alarms.isEmpty())
        return std::nullopt;
    const Alarm& a = event_.alarms.first();
    // Uses event() because an all-day event's start has to be counted from its days first. A start
    // at 10:00 with an alarm fixed at 09:45 gives 15.
    if (a.hasAbsoluteDate())
        return int(std::lround((event().startDate - a.absoluteDate) / 60));
    return int(std::lround(-a.relativeOffset / 60));
}

void EventEditState::setAlarmMinutes(std::optional<int> minutes)
{
    event_.alarms.clear();
    if (minutes) {
        Alarm a;
        // Offsets are seconds from the start and negative before it: 15 minutes become -900.
        a.relativeOffset = -60.0 * *minutes;
        event_.alarms.append(a);
    }
}

SaveResult EventEditState::save()
{
    if (readOnly_ || !store_)
        return {SaveResult::Kind::Refused, LocalizedString(QStringLiteral("108_13"))};
    for (int attempt = 0;; ++attempt) {
        // Counted anew on each attempt, because takeForeignVersion() may have changed what is held
        // since the last one.
        Event item = event();
        QString error;
        if (store_->saveEvent(item, Span::ThisEvent, &error)) {
            // The saved event becomes the baseline, so isModified() is false until the next edit.
            hold(item);
            isNew_ = false;
            return {};
        }
        // A new event has no earlier version another program could have touched, so its refusal is
        // passed on with the store's reason.
        const std::optional<SaveResult> foreign = isNew_ ? std::nullopt : takeForeignVersion();
        if (!foreign)
            return {SaveResult::Kind::Refused, error};
        // The user has seen the other program's version and saves over it:
        // a program that keeps rewriting the file does not refuse it again.
        if (foreign->kind == SaveResult::Kind::ShowsTheirs && showedTheirs_ && attempt < 3)
            continue;
        showedTheirs_ = showedTheirs_ || foreign->kind == SaveResult::Kind::ShowsTheirs;
        return *foreign;
    }
}

std::optional<SaveResult> EventEditState::takeForeignVersion()
{
    const Event read = counted(original_, originalDays_);
    if (read.fileVersion.isEmpty())
        return std::nullopt;
    // Must be asked before hold() below replaces the original it compares with.
    const bool changed = isModified();
    const std::optional<Event> theirs = currentVersion(read);
    if (!theirs) {
        if (!changed)
            return SaveResult{SaveResult::Kind::RemovedUnchanged,
                              LocalizedString(QStringLiteral("EE_REMOVED_ELSEWHERE_UNCHANGED"))};
        // What the user typed stays, as an event of its own the next save makes.
        event_.eventIdentifier.clear();
        event_.fileVersion.clear();
        event_.occurrenceDate = kNoDate;
        // Left set, it would make counted() write the old occurrence date back into the new event.
        occurrenceDay_ = QDate();
        isNew_ = true;
        return SaveResult{SaveResult::Kind::KeptAsNew, LocalizedString(QStringLiteral("EE_REMOVED_ELSEWHERE"))};
    }
    if (theirs->fileVersion == read.fileVersion)
        return std::nullopt;   // the file is as it was read: refused for another reason

    // The other program's version, with every field the user changed from
    // what was read taken from the user: the next save writes just those.
    const Event mine = event();
    // The raw fields are kept beside the counted ones: the counted event serves for comparing, the
    // raw one is put back if the user's dates win.
    const Event mineHeld = event_;
    const EventDays mineDays = days_;
    // From here the baseline is the other program's version, file version included, so the next
    // save builds on that one.
    hold(*theirs);
    if (mine.title != read.title)
        event_.title = mine.title;
    if (mine.location != read.location)
        event_.location = mine.location;
    if (mine.notes != read.notes)
        event_.notes = mine.notes;
    if (mine.calendarIdentifier != read.calendarIdentifier)
        setCalendar(mine.calendarIdentifier);
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    // Start, end and all-day go together.
    if (!same(mine.startDate, read.startDate) || !same(mine.endDate, read.endDate) || mine.isAllDay != read.isAllDay) {
        // Mixing the two versions could pair the user's 14:00 start with the other program's 11:00
        // end.
        event_.startDate = mineHeld.startDate;
        event_.endDate = mineHeld.endDate;
        event_.isAllDay = mineHeld.isAllDay;
        days_ = mineDays;
    }
    if (mine.recurrenceRules != read.recurrenceRules)
        event_.recurrenceRules = mine.recurrenceRules;
    if (mine.alarms != read.alarms)
        event_.alarms = mine.alarms;
    if (!changed)
        return SaveResult{};   // nothing of the user's to write: the event stays as the other program left it
    return SaveResult{SaveResult::Kind::ShowsTheirs, LocalizedString(QStringLiteral("EE_CHANGED_ELSEWHERE"))};
}

std::optional<EventEditState::Event> EventEditState::currentVersion(const Event& opened) const
{
    const std::optional<Event> base = store_->eventWithIdentifier(opened.eventIdentifier);
    if (!base || !base->hasRecurrenceRules())
        return base;
    // The occurrence date comes first because the start of a single occurrence may have been moved
    // away from it.
    const double at = hasDate(opened.occurrenceDate) ? opened.occurrenceDate : opened.startDate;
    const QDate day = localDay(at);
    if (!day.isValid())
        return base;
    std::optional<Event> sameDay;
    const auto predicate = Store::predicateForEvents(dayStartSeconds(day), dayStartSeconds(day.addDays(1)),
                                                     QStringList{base->calendarIdentifier});
    for (const Event& e : store_->eventsMatchingPredicate(predicate)) {
        if (e.eventIdentifier != opened.eventIdentifier)
            continue;
        // Compared in whole seconds, so fractions do not hide a match: 1000.2 and 1000.9 are the
        // same moment here.
        if (std::floor(e.occurrenceDate) == std::floor(at))
            return e;
        // Only remembered, not returned, since a later event in the list may still match the exact
        // moment.
        if (!sameDay && localDay(e.startDate) == day)
            sameDay = e;
    }
    return sameDay ? sameDay : base;
}

bool EventEditState::remove(QString* error)
{
    // A new event was never stored, so removing it succeeds without asking the store.
    if (readOnly_ || !store_ || isNew_) {
        if (error && readOnly_)
            *error = LocalizedString(QStringLiteral("108_13"));
        return isNew_ && !readOnly_;
    }
    // The occurrence opened, on the day it was shown, whatever was edited since.
    return store_->removeEvent(counted(original_, originalDays_), Span::ThisEvent, error);
}

QList<int> EventEditState::alarmChoices() { return {-1, 0, 5, 15, 30, 60, 120, 1440, 2880}; }

QString EventEditState::repeatKey(Repeat r)
{
    // Indexed by the enum's value, so the order must follow Repeat.
    static const char* keys[] = {"EE_REPEAT_NONE", "EE_REPEAT_DAILY", "EE_REPEAT_WEEKLY", "EE_REPEAT_MONTHLY",
                                 "EE_REPEAT_YEARLY"};
    return QString::fromLatin1(keys[int(r)]);
}

QString EventEditState::alarmText(std::optional<int> minutes)
{
    if (!minutes || *minutes < 0)
        return LocalizedString(QStringLiteral("EE_ALARM_NONE"));
    if (*minutes == 0)
        return LocalizedString(QStringLiteral("EE_ALARM_AT_START"));
    // The largest unit that divides evenly is used: 2880 reads as 2 days, 1500 as 25 hours and 90
    // as 90 minutes.
    if (*minutes % 1440 == 0)
        return LocalizedCountString(QStringLiteral("EE_ALARM_DAYS"), int(*minutes / 1440)).arg(*minutes / 1440);
    if (*minutes % 60 == 0)
        return LocalizedCountString(QStringLiteral("EE_ALARM_HOURS"), int(*minutes / 60)).arg(*minutes / 60);
    return LocalizedCountString(QStringLiteral("EE_ALARM_MINUTES"), int(*minutes)).arg(*minutes);
}

} // namespace EventEdit
