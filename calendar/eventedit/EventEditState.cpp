#include "calendar/eventedit/EventEditState.h"

#include "platform/core/Strings.h"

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
    original_ = event_;
    isNew_ = true;
    readOnly_ = false;
}

void EventEditState::open(const Event& event)
{
    hold(event);
    isNew_ = false;
    const auto cal = store_ ? store_->calendarWithIdentifier(event.calendarIdentifier) : std::nullopt;
    readOnly_ = !cal || !cal->allowsContentModifications;
}

void EventEditState::hold(const Event& e)
{
    event_ = e;
    original_ = e;
    // The days as the zone of the moment shows them; from here on they are dates.
    const QDate first = localDay(e.startDate);
    days_ = {first, qMax(first, localDay(qMax(e.startDate, e.endDate)))};
    originalDays_ = days_;
    occurrenceDay_ = e.isAllDay ? localDay(e.occurrenceDate) : QDate();
}

EventEditState::Event EventEditState::counted(Event e, const EventDays& days) const
{
    if (e.isAllDay && days.first.isValid()) {
        e.startDate = dayStartSeconds(days.first);
        e.endDate = dayStartSeconds(days.last.addDays(1)) - 1;
    }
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
    const Event was = counted(original_, originalDays_);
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
        setFirstDay(localDay(start));
        return;
    }
    const double length = qMax(0.0, event_.endDate - event_.startDate);
    event_.startDate = start;
    event_.endDate = start + length;
}

bool EventEditState::setEnd(double end)
{
    if (event_.isAllDay)
        return setDays(days_.first, localDay(end));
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
    if (!event_.isAllDay) {
        event_.startDate = dayStartSeconds(first);
        event_.endDate = dayStartSeconds(last.addDays(1)) - 1;
    }
    return true;
}

void EventEditState::setFirstDay(const QDate& first) { days_ = movedToFirstDay(days_, first); }

void EventEditState::setAllDay(bool on)
{
    if (on == event_.isAllDay)
        return;
    if (on) {
        const QDate first = localDay(event_.startDate);
        if (first.isValid())
            days_ = {first, qMax(first, localDay(qMax(event_.startDate, event_.endDate)))};
    } else if (days_.first.isValid()) {
        event_.startDate = dayStartSeconds(days_.first);
        event_.endDate = dayStartSeconds(days_.last.addDays(1)) - 1;
    }
    event_.isAllDay = on;
}

Repeat EventEditState::repeat() const
{
    if (event_.recurrenceRules.isEmpty())
        return Repeat::None;
    return Repeat(event_.recurrenceRules.first().frequency + 1);
}

void EventEditState::setRepeat(Repeat r)
{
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
    if (a.hasAbsoluteDate())
        return int(std::lround((event().startDate - a.absoluteDate) / 60));
    return int(std::lround(-a.relativeOffset / 60));
}

void EventEditState::setAlarmMinutes(std::optional<int> minutes)
{
    event_.alarms.clear();
    if (minutes) {
        Alarm a;
        a.relativeOffset = -60.0 * *minutes;
        event_.alarms.append(a);
    }
}

bool EventEditState::save(QString* error)
{
    if (readOnly_ || !store_) {
        if (error)
            *error = LocalizedString(QStringLiteral("108_13"));
        return false;
    }
    Event item = event();
    if (!store_->saveEvent(item, Span::ThisEvent, error))
        return false;
    hold(item);
    isNew_ = false;
    return true;
}

bool EventEditState::remove(QString* error)
{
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
    if (*minutes % 1440 == 0)
        return LocalizedCountString(QStringLiteral("EE_ALARM_DAYS"), int(*minutes / 1440)).arg(*minutes / 1440);
    if (*minutes % 60 == 0)
        return LocalizedCountString(QStringLiteral("EE_ALARM_HOURS"), int(*minutes / 60)).arg(*minutes / 60);
    return LocalizedCountString(QStringLiteral("EE_ALARM_MINUTES"), int(*minutes)).arg(*minutes);
}

} // namespace EventEdit
