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
    event_ = store_ ? store_->newEvent() : Event{};
    event_.startDate = start;
    event_.endDate = qMax(start, end);
    event_.title = title;
    if (!calendarId.isEmpty())
        setCalendar(calendarId);
    original_ = event_;
    isNew_ = true;
    readOnly_ = false;
}

void EventEditState::open(const Event& event)
{
    event_ = event;
    original_ = event;
    isNew_ = false;
    const auto cal = store_ ? store_->calendarWithIdentifier(event.calendarIdentifier) : std::nullopt;
    readOnly_ = !cal || !cal->allowsContentModifications;
}

bool EventEditState::isModified() const
{
    if (readOnly_)
        return false;
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    return event_.title != original_.title || event_.location != original_.location
        || event_.notes != original_.notes || event_.calendarIdentifier != original_.calendarIdentifier
        || !same(event_.startDate, original_.startDate) || !same(event_.endDate, original_.endDate)
        || event_.isAllDay != original_.isAllDay || event_.recurrenceRules != original_.recurrenceRules
        || event_.alarms != original_.alarms;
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
    const double length = qMax(0.0, event_.endDate - event_.startDate);
    event_.startDate = start;
    event_.endDate = start + length;
}

bool EventEditState::setEnd(double end)
{
    if (end < event_.startDate)
        return false;
    event_.endDate = end;
    return true;
}

bool EventEditState::setDays(const QDate& first, const QDate& last)
{
    if (!first.isValid() || !last.isValid() || last < first)
        return false;
    event_.startDate = double(first.startOfDay().toSecsSinceEpoch());
    event_.endDate = double(last.addDays(1).startOfDay().toSecsSinceEpoch()) - 1;
    return true;
}

void EventEditState::setAllDay(bool on) { event_.isAllDay = on; }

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
        return int(std::lround((event_.startDate - a.absoluteDate) / 60));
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
    if (!store_->saveEvent(event_, Span::ThisEvent, error))
        return false;
    original_ = event_;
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
    return store_->removeEvent(event_, Span::ThisEvent, error);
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
