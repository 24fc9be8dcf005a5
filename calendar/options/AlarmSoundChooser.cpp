/*
 * Turns a tapped list row into a preview and a choice; the preview needs the file number, the
 * choice keeps the row itself.
 */
#include "calendar/options/AlarmSoundChooser.h"

AlarmSoundChooser::AlarmSoundChooser(int mode, int sound)
    : alarmMode_(mode)
    , alarmSound_(sound)
    , preAlarmSound_(sound)
{
}

void AlarmSoundChooser::tapRow(int row)
{
    // In mode 1 row 2 previews file 7, while alarmSound_ becomes 2.
    playSound(row + (alarmMode_ == 1 ? 5 : 0));
    alarmSound_ = row;
}

void AlarmSoundChooser::playSound(int fileIndex)
{
    soundEffect_.reset();
    lastPreview_ = AlarmSounds::fileName(fileIndex);
    if (lastPreview_.isEmpty())
        return;
    soundEffect_ = SoundEffect::create(SoundEffect::builtinSoundPath(lastPreview_));
    if (soundEffect_)
        soundEffect_->play();
}

void AlarmSoundChooser::done(AlarmSoundDlgDelegate* delegate) const
{
    if (delegate)
        delegate->Response_AlarmSoundDlg(1, alarmMode_, alarmSound_);
}
