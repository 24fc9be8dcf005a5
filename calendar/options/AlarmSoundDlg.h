#pragma once
// The alarm-sound chooser: a grouped list of the to-do (mode 0) or anniversary
// (mode 1) sounds with a check mark on the chosen one; a tap previews the
// sound and moves the mark. Done answers the delegate and pops the chooser on
// the next turn of the event loop; Cancel puts the first choice back and pops
// without an answer. Owners that read alarmSound() after it returns get the
// chosen position (or the first one after Cancel).

#include "calendar/options/AlarmSoundChooser.h"
#include "platform/popover/NavScreen.h"

class GroupedTable;

class AlarmSoundDlg : public NavScreen {
    Q_OBJECT
public:
    // viewMode is not used.
    AlarmSoundDlg(int mode, int alarmSound, int viewMode, QWidget* parent = nullptr);

    void setDelegate(AlarmSoundDlgDelegate* delegate) { delegate_ = delegate; }
    AlarmSoundDlgDelegate* delegate() const { return delegate_; }
    int alarmMode() const { return chooser_.alarmMode(); }
    void setAlarmMode(int mode);
    int alarmSound() const { return chooser_.alarmSound(); }
    void setAlarmSound(int sound);
    void playSound(int fileIndex) { chooser_.playSound(fileIndex); }

    AlarmSoundChooser& chooser() { return chooser_; }
    GroupedTable* table() const { return table_; }
    void cancelSetting();
    void doneSetting();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();

    AlarmSoundChooser chooser_;
    AlarmSoundDlgDelegate* delegate_ = nullptr;
    GroupedTable* table_;
};
