#pragma once
// The event editor screen: title, location, calendar (writable ones), start,
// end, all-day, repeat, alert and notes over EventEditState, with Cancel and
// Done in the bar and a delete button at the foot. A read-only calendar shows
// the event without editing (Done only). The answer goes to `finished`.
//
// The date fields show the state and every change the user makes in them
// goes to the state at once; Done never reads them back. An all-day event's
// fields hold dates (counted in UTC, where every day has a midnight), a timed
// one's the local wall time of its instants. A new day or zone
// ("NOTI_CHANGEDATE") draws them again.

#include "calendar/eventedit/EventEditState.h"
#include "platform/popover/NavScreen.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace EventEdit {

class EventEditor : public NavScreen {
    Q_OBJECT
public:
    explicit EventEditor(std::shared_ptr<CalendarStore::EventStore> store, QWidget* parent = nullptr);

    void startNew(double start, double end, const QString& title, const QString& calendarId);
    void open(const CalendarStore::EventItem& event);

    EventEditState& state() { return state_; }
    // Runs after the editor ended: the action and the event as saved (or as it was).
    std::function<void(Action, const CalendarStore::EventItem&)> finished;
    // A failed save or delete: the store's text, or what the editor now
    // holds after another program changed or removed the event.
    std::function<void(const QString&)> failed;

    void onCancel();
    void onDone();
    void onDelete();

    QLineEdit* titleEdit() const { return title_; }
    QLineEdit* locationEdit() const { return location_; }
    QComboBox* calendarBox() const { return calendar_; }
    QDateTimeEdit* startEdit() const { return start_; }
    QDateTimeEdit* endEdit() const { return end_; }
    QCheckBox* allDayBox() const { return allDay_; }
    QComboBox* repeatBox() const { return repeat_; }
    QComboBox* alarmBox() const { return alarm_; }
    QPlainTextEdit* notesEdit() const { return notes_; }
    QPushButton* deleteButton() const { return delete_; }

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 470;

private:
    void build();
    void fill();
    // Draws the all-day box and the date fields from the state.
    void fillDates();
    void take();
    void applyReadOnly();

    EventEditState state_;
    QLineEdit* title_ = nullptr;
    QLineEdit* location_ = nullptr;
    QComboBox* calendar_ = nullptr;
    QDateTimeEdit* start_ = nullptr;
    QDateTimeEdit* end_ = nullptr;
    QCheckBox* allDay_ = nullptr;
    QComboBox* repeat_ = nullptr;
    QComboBox* alarm_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* delete_ = nullptr;
    QLabel* readOnlyNote_ = nullptr;
    QList<QLabel*> captions_;
};

} // namespace EventEdit
