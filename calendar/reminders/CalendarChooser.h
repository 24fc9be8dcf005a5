#pragma once
// The rules of the two default-calendar choosers (events and reminder lists):
// which device calendars are listed, in which order, with which detail text,
// which row starts checked, and what a visit hands back. The folder's binding
// changes only through a pick confirmed with Done.

#include "platform/calendarstore/CalendarTypes.h"

#include <QList>
#include <QString>

namespace Reminders {

struct DeviceCalendar {
    enum Kind { Local, CalDAV, Exchange, Subscribed, Birthday };

    QString identifier;
    QString title;
    QString color;          // "#RRGGBB"
    QString accountTitle;   // empty when it has none
    Kind kind = Local;
    bool allowsContentModifications = true;

    static DeviceCalendar fromCalendarInfo(const CalendarStore::CalendarInfo& info);
};

// 0 local, 1 CalDAV/Exchange of "iCloud", 2 subscribed of "iCloud", 3 other
// subscribed, 4 any other, 5 birthdays.
int chooserRank(const DeviceCalendar& c);
QString chooserDetail(const DeviceCalendar& c);

class CalendarChooserState {
public:
    enum class Mode { Calendar, ReminderList };

    // calendars: every device calendar (or reminder list) in the store's order;
    // folderDefault: the folder's bound identifier; deviceDefault: the
    // device's default calendar for new events (unused for reminder lists).
    CalendarChooserState(Mode mode, const QList<DeviceCalendar>& calendars, const QString& folderDefault,
                         const QString& deviceDefault = QString());

    Mode mode() const { return mode_; }
    QString titleKey() const;
    const QList<DeviceCalendar>& rows() const { return rows_; }
    const QStringList& details() const { return details_; }
    int selectedCalIdx() const { return selected_; }
    // The row of an identifier; -1 for an empty one or none found.
    int getDefaultCalIdx(const QString& identifier) const;

    void pick(int row);
    // Leaving: Cancel forgets this visit's pick, Done hands it over.
    void cancel();
    void done();

    bool isModified() const { return modified_; }
    void setIsModified(bool m) { modified_ = m; }
    QString defaultCal() const { return defaultCal_; }
    QString defaultCalTitle() const { return defaultCalTitle_; }

private:
    Mode mode_;
    QList<DeviceCalendar> rows_;
    QStringList details_;
    int selected_ = -1;
    int initialSelected_ = -1;
    bool picked_ = false;
    bool modified_ = false;
    QString defaultCal_;
    QString defaultCalTitle_;
};

} // namespace Reminders
