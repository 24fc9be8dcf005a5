#pragma once
// The rules of the folder settings' calendar page, without widgets: which
// kinds of item the folder shows (its filter bits), the holiday row of the
// locale, and which device calendars and reminder lists it hides.
//
// Nothing reaches the store from here: evaluation folds the filter into the
// dialog's folder copy, and the dialog writes hideList() at Done together
// with the folder (so Cancel drops a changed hide list).

#include "calendar/reminders/CalendarChooser.h"
#include "settings/folders/FolderKind.h"
#include "model/Data_Folder.h"

#include <QStringList>

#include <memory>

namespace FolderSettings {

struct KindRow {
    QString label;
    QString image;
    int bit = 0;
};

class FolderCalendarModel {
public:
    enum class Section { Kinds, Calendars, ReminderLists };

    // hidden: the folder's stored hide list; country: the locale's country
    // code ("US" and "KR" add a holiday row).
    FolderCalendarModel(std::shared_ptr<Data_Folder> folder, const DeviceCalendars& calendars,
                        const QStringList& hidden, const QString& country);

    static int localHolidayFor(const QString& country);   // 0 none, 1 US, 2 Korean
    int localHoliday() const { return localHoliday_; }
    QList<KindRow> kindRows() const;
    QList<Section> sections() const;
    QString headerKey(Section s) const;
    // The footer key under a section ("" none): the no-access notes.
    QString footerKey(Section s) const;

    // Calendars and lists in display order, with their detail texts.
    const QList<Reminders::DeviceCalendar>& calendars() const { return cals_; }
    const QList<Reminders::DeviceCalendar>& reminderLists() const { return lists_; }
    static QList<Reminders::DeviceCalendar> sorted(const QList<Reminders::DeviceCalendar>& list);

    int calFilter() const { return calFilter_; }
    bool kindChecked(int row) const;
    bool isShown(const QString& identifier) const { return !hide_.contains(identifier); }
    const QStringList& hideList() const { return hide_; }

    // Toggles a kind row's bit; true when the sections may change (event,
    // reminder and holiday rows: the table reloads 0.25 s later).
    bool toggleKind(int row);
    // Toggles a calendar or reminder-list row between shown and hidden.
    void toggleCalendar(const QString& identifier);

    // Folds the filter into the folder copy; true once anything was changed here.
    bool isModifiedSettings();
    bool isModified() const { return modified_; }
    void setIsModified(bool m) { modified_ = m; }

private:
    std::shared_ptr<Data_Folder> folder_;
    DeviceCalendars device_;
    QList<Reminders::DeviceCalendar> cals_;
    QList<Reminders::DeviceCalendar> lists_;
    QStringList hide_;
    int calFilter_;
    int localHoliday_;
    bool modified_ = false;
};

} // namespace FolderSettings
