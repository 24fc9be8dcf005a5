#pragma once
// The to-do settings: what the badge counts, whether new to-dos get an alarm,
// and the default alarm sounds of to-dos and anniversaries. Each picker's
// choice is taken when this screen is shown again.

#include "calendar/options/AlarmSoundDlg.h"
#include "platform/popover/NavScreen.h"
#include "settings/options/OptionPickers.h"

#include <QPointer>

class GroupedTable;
struct TableIndex;

class TaskSetupDlg : public NavScreen {
    Q_OBJECT
public:
    explicit TaskSetupDlg(QWidget* parent = nullptr);

    GroupedTable* table() const { return table_; }
    void tapRow(int section, int row);
    void setAutoAlarm(bool on);
    // Takes the pickers' choices into the settings and rebuilds the rows.
    void viewWillAppear();
    Task_BadgeDlg* badgeDlg() const { return badgeDlg_; }
    AlarmSoundDlg* alarmDlg() const { return alarmDlg_; }
    AlarmSoundDlg* alarmDlg2() const { return alarmDlg2_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();
    void push(NavScreen* screen);

    GroupedTable* table_;
    QPointer<Task_BadgeDlg> badgeDlg_;
    QPointer<AlarmSoundDlg> alarmDlg_;
    QPointer<AlarmSoundDlg> alarmDlg2_;
};
