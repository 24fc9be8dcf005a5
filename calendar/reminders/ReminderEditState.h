#pragma once
// The state of the reminder editor, apart from its widgets: reads a reminder
// of the device store (date switch, alarm against due date, repeat mode),
// applies the pickers' answers to the reminder in memory, and saves, cancels
// or deletes through the store. Everything the note list owns (reload flags,
// recent list, closing the popover, alerts) goes through ReminderEditHost.

#include "platform/calendarstore/EventStore.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace Reminders {

class ReminderEditHost {
public:
    virtual ~ReminderEditHost() = default;
    // Code 0 closes the editor; code 1 carries the saved reminder's identifier.
    virtual void responseReminderDlg(int code, const QString& extra) = 0;
    // The note list's immediate-reload and skip-one-reload flags.
    virtual void setReloadFlags() = 0;
    virtual void setListRefresh() = 0;
    virtual bool recentListOnlyEdited() const = 0;
    virtual void addRecentReminder(const QString& title, const QString& id, bool isEdited,
                                   bool onlyShowEditedList) = 0;
    virtual void removeRecentReminder(const QString& id) = 0;
    // An alert titled "Error" with this text.
    virtual void showError(const QString& text) = 0;
};

enum class DateRow { Switch, Alarm, Due, Repeat, RepeatEnd };

class ReminderEditState {
public:
    using Store = CalendarStore::EventStore;
    using Reminder = CalendarStore::ReminderItem;

    ReminderEditState(std::shared_ptr<Store> store, ReminderEditHost* host);

    // A new reminder, in memory until saved. date: NaN for none.
    void initNew(const QString& listId, const QString& title, double date);
    // False when the store has no such reminder.
    bool initExisting(const QString& identifier);
    // Only for tests and callers that already hold the item.
    void setReminder(const Reminder& reminder, bool isNew);

    // Default time of a dated reminder switched on (09:00, 12:00, 17:00 or the next hour).
    void setDefaultTimeProvider(std::function<double()> f) { defaultTime_ = std::move(f); }

    // ---- Reading ------------------------------------------------------------
    void reload();
    static int alarmIndex(const Reminder& r);   // -1 without alarms
    static bool compareDuedateWithAlarmDate(const Reminder& r);
    static int repeatModeOf(const Reminder& r);
    static int priorityRow(int priority);       // 1->3, 5->2, 9->1, else 0
    static int priorityForRow(int row);         // 0, 9, 5, 1

    const Reminder& reminder() const { return r_; }
    bool isNew() const { return isNew_; }
    bool setDate() const { return setDate_; }
    bool isSameAlarmWithDuedate() const { return same_; }
    int repeatMode() const { return repeatMode_; }
    int priority() const { return priority_; }
    bool isModified() const { return modified_; }
    void setIsModified(bool m) { modified_ = m; }
    bool isSaveRecentNote() const { return savedRecent_; }
    void setIsSaveRecentNote(bool s) { savedRecent_ = s; }
    double alarmDate() const;   // NaN without one
    double dueDate() const;     // NaN without one
    double repeatEndDate() const;

    // ---- Table --------------------------------------------------------------
    QList<DateRow> dateRows() const;
    int dateRowHeight(int row) const;
    // Row keys of the value texts.
    static QString priorityKey(int priority);   // empty for none
    QString repeatText() const;                 // localized
    static QString repeatRowText(int mode);

    // ---- Editing -----------------------------------------------------------
    void setCompleted(bool completed);
    void textEdited() { modified_ = true; }
    void switchDate(bool on);
    void dateAnswer(int code, double date, int mode);
    void repeatAnswer(int code, int row);
    void priorityAnswer(int code, int row);
    void groupAnswer(int code, const QString& listId);
    void pickerOpened(int dateMode) { if (dateMode == 0) modified_ = true; }

    // ---- Leaving -------------------------------------------------------------
    // True when the store wrote the reminder.
    bool save(const QString& title, const QString& notes);
    void cancel();
    // Closes unless a save failed.
    void done(const QString& title, const QString& notes);
    void performDelete();

private:
    CalendarStore::Alarm* editorAlarm();

    std::shared_ptr<Store> store_;
    ReminderEditHost* host_;
    std::function<double()> defaultTime_;
    Reminder r_;
    bool isNew_ = false;
    bool setDate_ = false;
    bool same_ = true;
    int repeatMode_ = 0;
    int priority_ = 0;
    bool modified_ = false;
    bool savedRecent_ = false;
};

} // namespace Reminders
