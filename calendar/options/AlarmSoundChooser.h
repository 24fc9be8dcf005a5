#pragma once
// The logic of the alarm-sound chooser (AlarmSoundDlg): the list's mode, the
// chosen position and the one at creation, the preview of a tapped sound, and
// the answers of Done and Cancel. No widgets.

#include "calendar/options/AlarmSounds.h"
#include "toolkit/controls/services/SoundEffect.h"

#include <memory>

class AlarmSoundChooser {
public:
    AlarmSoundChooser(int mode, int sound);

    int alarmMode() const { return alarmMode_; }
    void setAlarmMode(int mode) { alarmMode_ = mode; }
    int alarmSound() const { return alarmSound_; }
    void setAlarmSound(int sound) { alarmSound_ = sound; }
    int preAlarmSound() const { return preAlarmSound_; }
    int rowCount() const { return AlarmSounds::count(alarmMode_); }

    // A tapped row: previews its sound and makes it the chosen one.
    void tapRow(int row);
    // Previews file number 0..7 through a new SoundEffect (the previous one is
    // released); silent outside 0..7, for a missing file and without an audio device.
    void playSound(int fileIndex);
    // The sound name last asked for (empty when none or out of range).
    QString lastPreview() const { return lastPreview_; }
    const SoundEffect* soundEffect() const { return soundEffect_.get(); }

    // Done: answers the delegate with 1, the mode and the chosen position.
    void done(AlarmSoundDlgDelegate* delegate) const;
    // Cancel: the position at creation becomes the chosen one again; no answer.
    void cancel() { alarmSound_ = preAlarmSound_; }

private:
    int alarmMode_;
    int alarmSound_;
    int preAlarmSound_;
    QString lastPreview_;
    std::unique_ptr<SoundEffect> soundEffect_;
};
