/*
 * Sorts a folder into the kind the dialog works with, and takes a snapshot of the device's
 * calendars and reminder lists. current() is the way to the snapshot: it runs the function left by
 * setProvider(), or fromStore() when there is none. The result is a plain value, so later changes
 * in the stores do not reach it.
 */
#include "settings/folders/FolderKind.h"

#include "platform/calendarstore/EventStore.h"
#include "store/DBAccess.h"
#include "model/Data_Folder.h"

namespace FolderSettings {

namespace {

std::function<DeviceCalendars()>& provider()
{
    // Built at the first call, so a provider can be set even while other globals are still being
    // constructed.
    static std::function<DeviceCalendars()> p;
    return p;
}

QString titleIn(const QList<Reminders::DeviceCalendar>& list, const QString& id)
{
    if (id.isEmpty())
        return QString();
    for (const Reminders::DeviceCalendar& c : list)
        if (c.identifier == id)
            return c.title;
    return QString();
}

} // namespace

FolderKind kindOf(const Data_Folder& folder, bool isEdit)
{
    // The type is tested before isEdit and idx, so a mirror is recognised whatever its index. For
    // other edited folders the index decides: 5 is Stored, -1 AllNotes, -7 OtherVirtual.
    if (folder.type() == -3)
        return FolderKind::CalendarMirror;
    if (folder.type() == -4)
        return FolderKind::ReminderMirror;
    if (!isEdit)
        return FolderKind::New;
    if (folder.idx() >= 1)
        return FolderKind::Stored;
    if (folder.idx() == 0 || folder.idx() == -1)
        return FolderKind::AllNotes;
    if (folder.idx() == -2)
        return FolderKind::Today;
    return FolderKind::OtherVirtual;
}

QString DeviceCalendars::calendarTitle(const QString& id) const { return titleIn(calendars, id); }
QString DeviceCalendars::reminderListTitle(const QString& id) const { return titleIn(reminderLists, id); }

DeviceCalendars DeviceCalendars::fromStore()
{
    DeviceCalendars out;
    if (!gDBAccess)
        return out;
    out.calendarAccess = gDBAccess->calendarGrant() == 1;
    out.reminderAccess = gDBAccess->reminderGrant() == 1;
    // The two stores are read independently: without calendar access the reminder lists can still
    // be filled.
    if (auto events = gDBAccess->getEventStore(); events && out.calendarAccess) {
        for (const CalendarStore::CalendarInfo& c : events->calendarsForEntityType(CalendarStore::EntityType::Event))
            out.calendars << Reminders::DeviceCalendar::fromCalendarInfo(c);
        if (auto d = events->defaultCalendarForNewEvents())
            out.defaultCalendarId = d->calendarIdentifier;
    }
    if (auto reminders = gDBAccess->getReminderStore(); reminders && out.reminderAccess) {
        for (const CalendarStore::CalendarInfo& c :
             reminders->calendarsForEntityType(CalendarStore::EntityType::Reminder))
            out.reminderLists << Reminders::DeviceCalendar::fromCalendarInfo(c);
        if (auto d = reminders->defaultCalendarForNewReminders())
            out.defaultReminderListId = d->calendarIdentifier;
    }
    return out;
}

void DeviceCalendars::setProvider(std::function<DeviceCalendars()> p) { provider() = std::move(p); }

DeviceCalendars DeviceCalendars::current() { return provider() ? provider()() : fromStore(); }

} // namespace FolderSettings
