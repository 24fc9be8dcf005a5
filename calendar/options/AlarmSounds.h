#pragma once
// The alarm sounds: five for to-dos (mode 0) and three for anniversaries
// (mode 1). A note stores the position in its list (extraint3); the eight
// files are numbered to-do sounds first, so an anniversary sound's file is
// 5 + its position.

#include <QString>

namespace AlarmSounds {

int count(int mode);                 // 5 or 3; 0 for another mode
// The list's title of a position; empty outside the list.
QString title(int mode, int index);
// The file number (0..7) of a position; -1 outside the list.
int fileIndex(int mode, int index);
// The sound name of a file number ("alert_43"); empty outside 0..7.
QString fileName(int fileIndex);

} // namespace AlarmSounds

class AlarmSoundDlgDelegate {
public:
    virtual ~AlarmSoundDlgDelegate() = default;
    // code 1 (Done), the list's mode, the chosen position.
    virtual void Response_AlarmSoundDlg(int code, int mode, int soundidx) = 0;
};
