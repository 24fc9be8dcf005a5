#pragma once
// The screens of the default-calendar choosers and the mirror-folder
// show/hide list: thin tables over CalendarChooserState and
// MirrorFolderListState.

#include "calendar/reminders/CalendarChooser.h"
#include "calendar/reminders/MirrorFolderList.h"
#include "platform/popover/NavScreen.h"

#include <functional>

class GroupedTable;
class QLabel;

namespace Reminders {

// Both choosers: SelectDefaultCalendarDlg and SelectDefaultReminderDlg are
// this screen in its two modes.
class SelectDefaultCalendarDlg : public NavScreen {
    Q_OBJECT
public:
    SelectDefaultCalendarDlg(CalendarChooserState::Mode mode, const QList<DeviceCalendar>& calendars,
                             const QString& folderDefault, const QString& deviceDefault = QString(),
                             QWidget* parent = nullptr);
    CalendarChooserState& state() { return state_; }
    GroupedTable* table() const { return table_; }
    // Called after Cancel or Done (the owner pops the screen and reads state()).
    std::function<void()> onLeave;

    void cancel();
    void done();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    CalendarChooserState state_;
    GroupedTable* table_;
};

using SelectDefaultReminderDlg = SelectDefaultCalendarDlg;

class EditEventFolderListDlg : public NavScreen {
    Q_OBJECT
public:
    explicit EditEventFolderListDlg(MirrorFolderSource* source, QWidget* parent = nullptr);
    MirrorFolderListState& state() { return state_; }
    GroupedTable* table() const { return table_; }
    // Response_EditEventFolderListDlg: 1 whenever the screen is left.
    std::function<void(int)> delegate;

    // Reads the folders again and shows them.
    void reload();
    // Cancel and Done: reports to the delegate, then pops the screen; while
    // switch changes are on their way to the store, once they came back.
    void leave();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showRows();

    MirrorFolderListState state_;
    GroupedTable* table_;
    QLabel* header_;
};

} // namespace Reminders
