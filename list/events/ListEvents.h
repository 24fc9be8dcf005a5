#pragma once
// The device's events and reminders as the note list handles them: adding
// (through the event editor or directly as a quick item), opening and editing
// them in the list's one popover, the read-only refusal, the recent-list
// bookkeeping, moving them to another day, and the debounced reload after the
// device's stores change.

#include "calendar/reminders/ReminderEditState.h"
#include "list/events/CalReloadDebounce.h"
#include "list/events/ListEventsHost.h"
#include "platform/popover/Popover.h"
#include "toolkit/dates/FunctionDates.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace EventEdit {
class EventEditor;
enum class Action;
}


class ListEvents : public QObject, public Reminders::ReminderEditHost {
    Q_OBJECT
public:
    // dates: the toolkit's calendar (kept, never owned).
    ListEvents(ListEventsHost* host, ListEventsBackend* backend, const FunctionDates* dates,
               QObject* parent = nullptr);
    ~ListEvents() override;

    // ---- Adding
    // The event editor on a new event from the next whole hour after date.
    void addEvent(std::optional<double> date, const QString& title);
    // Saved at once in the folder's calendar; flashed after the reload.
    bool addQuickEvent(std::optional<double> date, const QString& title, bool showFirst);
    void addReminder(std::optional<double> date, const QString& title);
    bool addQuickReminder(std::optional<double> date, const QString& title, bool showFirst);
    // Sets the flags (reload at once when needUpdate) and saves; an error shows an alert.
    bool saveReminder(CalendarStore::ReminderItem& reminder, bool needUpdate);

    // ---- Opening
    void showNoteOption(const Data_Note& item, const QRect& rect);
    bool editEvent(const QString& id, std::optional<double> start, std::optional<double> end, const QRect& rect);
    bool showEvent(const QString& id, std::optional<double> start, std::optional<double> end, const QRect& rect);
    void showReminder(const QString& id, const QRect& rect);
    // The event editor's answer (viewOnly: it was opened to show the event).
    void eventEditorDone(EventEdit::Action action, const CalendarStore::EventItem& event, bool viewOnly);
    Popover* popover() const { return popover_; }
    void dismissPopover();

    // ---- Read-only calendars: false (after an alert) when it cannot be changed.
    bool canModificationCalendar(bool allowsContentModifications);

    // ---- Store changes
    // Whether the list observes the stores for a folder (setCalNoti).
    static bool observesStores(int folderIdx, qint64 filter, int folderType, double platformVersion);
    void setObserving(bool on);
    bool isObserving() const { return observing_; }
    // A change notice (on the UI thread).
    void calendarChanged();
    CalReloadDebounce& debounce() { return debounce_; }
    int reloadCount() const { return reloads_; }
    // Runs the pending timer's firing now (tests on a fixed clock).
    void fireReloadTimer();

    // ---- Moving to a day (drops on the month calendar)
    // false when nothing changed (not found, read-only, a failed save).
    // start and end: the window of the item dragged, which names the
    // occurrence of a repeating event; only that occurrence moves.
    bool changeDateEvent(const QString& id, double day, std::optional<double> start = std::nullopt,
                         std::optional<double> end = std::nullopt);
    bool changeDateReminder(const QString& id, double day);
    // The alarm at date; the due date at date too, or `due` when given.
    bool setReminderDate(CalendarStore::ReminderItem reminder, std::optional<double> date,
                         std::optional<CalendarStore::DateComponents> due = std::nullopt);
    std::optional<CalendarStore::ReminderItem> findReminder(const QString& id) { return backend_->findReminder(id); }
    // Whether an event (kind 2) or reminder (kind 7) item may be changed:
    // false when it is found and its calendar is read-only.
    bool canChangeItem(const Data_Note& item);

    // ---- ReminderEditHost
    void responseReminderDlg(int code, const QString& extra) override;
    void setReloadFlags() override;
    void setListRefresh() override;
    bool recentListOnlyEdited() const override;
    void addRecentReminder(const QString& title, const QString& id, bool isEdited, bool onlyShowEditedList) override;
    void removeRecentReminder(const QString& id) override;
    void showError(const QString& text) override;

    EventEdit::EventEditor* openEventEditor() const;

private:
    void present(QWidget* screen, const QRect& rect, int arrow, std::function<bool()> veto);
    void openEditor(EventEdit::EventEditor* editor, const QRect& rect, bool viewOnly);
    void reloadNow();
    void alertReadOnly();

    ListEventsHost* host_;
    ListEventsBackend* backend_;
    const FunctionDates* dates_;
    QPointer<Popover> popover_;
    CalReloadDebounce debounce_;
    QTimer timer_;
    bool observing_ = false;
    int reloads_ = 0;
};
