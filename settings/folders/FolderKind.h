#pragma once
// The kinds of folder the settings dialog tells apart, and the device
// calendars and reminder lists its pages list (read once per dialog).

#include "calendar/reminders/CalendarChooser.h"

#include <QList>
#include <QString>

#include <functional>

class Data_Folder;

namespace FolderSettings {

enum class FolderKind {
    AllNotes,        // idx 0 or -1: the all-notes defaults
    Today,           // idx -2: the Today defaults
    OtherVirtual,    // any other idx below 1 of an edited folder: nothing is saved
    CalendarMirror,  // type -3
    ReminderMirror,  // type -4
    Stored,          // idx 1 or more
    New,             // idx -10, not yet stored
};

// isEdit: false for the dialog that creates a folder.
FolderKind kindOf(const Data_Folder& folder, bool isEdit);
inline bool isMirror(FolderKind k) { return k == FolderKind::CalendarMirror || k == FolderKind::ReminderMirror; }
inline bool isVirtual(FolderKind k)
{
    return k == FolderKind::AllNotes || k == FolderKind::Today || k == FolderKind::OtherVirtual;
}
// The index a folder being created has until Done stores it.
inline constexpr int kNewFolderIdx = -10;

struct DeviceCalendars {
    QList<Reminders::DeviceCalendar> calendars;       // event calendars, in the store's order
    QList<Reminders::DeviceCalendar> reminderLists;
    QString defaultCalendarId;        // the device's default for new events
    QString defaultReminderListId;    // ... and for new reminders
    bool calendarAccess = false;      // access granted
    bool reminderAccess = false;

    // Title of the calendar / list with the identifier; empty when none has it.
    QString calendarTitle(const QString& id) const;
    QString reminderListTitle(const QString& id) const;

    // What the device stores offer now (empty without a store or access).
    static DeviceCalendars fromStore();
    // Replaces fromStore() for the dialogs made from now on (tests); an empty
    // function restores the store.
    static void setProvider(std::function<DeviceCalendars()> provider);
    static DeviceCalendars current();
};

} // namespace FolderSettings
