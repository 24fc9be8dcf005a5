#include "list/events/StoreEventsBackend.h"

#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"

StoreEventsBackend::StoreEventsBackend(std::function<std::shared_ptr<Data_Folder>()> folder)
    : folder_(std::move(folder))
{
}

std::shared_ptr<CalendarStore::EventStore> StoreEventsBackend::eventStore()
{
    return gDBAccess ? gDBAccess->getEventStore() : nullptr;
}

std::shared_ptr<CalendarStore::EventStore> StoreEventsBackend::reminderStore()
{
    return gDBAccess ? gDBAccess->getReminderStore() : nullptr;
}

bool StoreEventsBackend::calendarGranted() { return gDBAccess && gDBAccess->calendarGrant() == 1; }
bool StoreEventsBackend::reminderGranted() { return gDBAccess && gDBAccess->reminderGrant() == 1; }

std::optional<CalendarStore::CalendarInfo> StoreEventsBackend::defaultCalendar()
{
    return gDBAccess ? gDBAccess->getDefaultCalendar(folder_()) : std::nullopt;
}

std::optional<CalendarStore::CalendarInfo> StoreEventsBackend::defaultReminderList()
{
    return gDBAccess ? gDBAccess->getDefaultReminderList(folder_()) : std::nullopt;
}

QString StoreEventsBackend::folderTitle()
{
    const auto f = folder_();
    return f ? f->title() : QString();
}

std::optional<CalendarStore::EventItem> StoreEventsBackend::findEvent(const QString& id, std::optional<double> start,
                                                                      std::optional<double> end)
{
    return gDBAccess ? gDBAccess->getEvent(id, start, end) : std::nullopt;
}

std::optional<CalendarStore::ReminderItem> StoreEventsBackend::findReminder(const QString& id)
{
    return gDBAccess ? gDBAccess->getReminder(id) : std::nullopt;
}

void StoreEventsBackend::addRecentEvent(const QString& title, const QString& id, bool edited)
{
    if (gDBAccess)
        gDBAccess->addRecentEvent(title, id, edited, gSettings.OPT_RECENTLISTMODE);
}

void StoreEventsBackend::addRecentReminder(const QString& title, const QString& id, bool edited)
{
    if (gDBAccess)
        gDBAccess->addRecentReminder(title, id, edited, gSettings.OPT_RECENTLISTMODE);
}

void StoreEventsBackend::removeRecent(const QString& id)
{
    if (gDBAccess)
        gDBAccess->removeRecentEventReminder(id);
}

bool StoreEventsBackend::recentOnlyEdited() { return gSettings.OPT_RECENTLISTMODE; }

void StoreEventsBackend::showCalendarInFolder(const QString& calendarId)
{
    const auto f = folder_();
    if (gDBAccess && f && gDBAccess->isExistHideCalendar(calendarId, f->idx()))
        gDBAccess->deleteCalHide(f->idx(), calendarId);
}
