#pragma once
// The reminder editor screen: a grouped table over ReminderEditState, the
// title and notes boxes laid over their rows, and the slide-up pickers.

#include "calendar/reminders/ReminderEditState.h"
#include "platform/popover/NavScreen.h"

#include <QPointer>

class GroupedTable;
class QPlainTextEdit;
class QToolButton;
struct TableIndex;

namespace Reminders {

class ReminderPickerView;

class ReminderDlg : public NavScreen, private ReminderEditHost {
    Q_OBJECT
public:
    // owner: the note list (answers, reload flags, recent list).
    ReminderDlg(std::shared_ptr<CalendarStore::EventStore> store, ReminderEditHost* owner,
                QWidget* parent = nullptr);
    void initWithNewReminder(const QString& listId, const QString& title, double date);
    bool initWithReminderID(const QString& identifier, bool initMode);
    void setDefaultTimeProvider(std::function<double()> f) { state_.setDefaultTimeProvider(std::move(f)); }

    ReminderEditState& state() { return state_; }
    GroupedTable* table() const { return table_; }
    QPlainTextEdit* titleBox() const { return titleBox_; }
    QPlainTextEdit* memoBox() const { return memoBox_; }
    ReminderPickerView* openPicker() const { return picker_; }

    void onCancel();
    void onBack();
    void onDelete();
    void showDateSetting();
    // Opens the picker of a selectable row.
    void openRow(const TableIndex& index);
    // Rebuilds the rows from the state (after a change made from outside).
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // ReminderEditHost: everything but errors goes to the owner.
    void responseReminderDlg(int code, const QString& extra) override { owner_->responseReminderDlg(code, extra); }
    void setReloadFlags() override { owner_->setReloadFlags(); }
    void setListRefresh() override { owner_->setListRefresh(); }
    bool recentListOnlyEdited() const override { return owner_->recentListOnlyEdited(); }
    void addRecentReminder(const QString& t, const QString& id, bool e, bool o) override
    {
        owner_->addRecentReminder(t, id, e, o);
    }
    void removeRecentReminder(const QString& id) override { owner_->removeRecentReminder(id); }
    void showError(const QString& text) override;

    void placeBoxes();
    void showPicker(ReminderPickerView* picker);
    void closePicker();
    QString listTitle() const;

    std::shared_ptr<CalendarStore::EventStore> store_;
    ReminderEditHost* owner_;
    ReminderEditState state_;
    GroupedTable* table_;
    QPlainTextEdit* titleBox_;
    QPlainTextEdit* memoBox_;
    QToolButton* check_;
    QPointer<ReminderPickerView> picker_;
    bool showDateSettingWhenInit_ = false;
};

} // namespace Reminders
