#pragma once
// Shared pieces of the option editor tests: a fake owner that records every
// code each editor reports, a fixed toolkit environment, and PNG output.

#include "calendar/options/AlarmSettingLogic.h"
#include "calendar/options/DiarySettingLogic.h"
#include "calendar/options/RepeatSettingLogic.h"
#include "calendar/options/StatusSettingLogic.h"
#include "calendar/options/AlarmSounds.h"

#include <QList>
#include <QString>

class QWidget;

struct FakeOwner : AlarmSettingDelegate, AlarmSoundDlgDelegate, RepeatSettingDelegate, StatusSettingDelegate,
                   DiarySettingDelegate {
    QList<int> alarm, repeat, status, diary;
    struct SoundAnswer {
        int code, mode, index;
    };
    QList<SoundAnswer> sound;
    void Response_AlarmSetting(int code) override { alarm << code; }
    void Response_AlarmSoundDlg(int code, int mode, int idx) override { sound << SoundAnswer{code, mode, idx}; }
    void Response_RepeatSetting(int code) override { repeat << code; }
    void Response_StatusSetting(int code) override { status << code; }
    void Response_DiarySetting(int code) override { diary << code; }
};

// 2024-03-15 10:00 in Asia/Seoul (UTC+9), the tests' fixed "now".
inline constexpr double kNow = 1710464400.0;

// A dated to-do due at the given local date and time (Asia/Seoul).
double seoul(int y, int mo, int d, int h, int mi);

// Writes the widget (or a region of it) to $VQ_TEST_OUTPUT/options/<name>.png.
void saveShot(QWidget* widget, const QString& name, const QRect& region = QRect());

// A grey window background (palette, not a style sheet: those reach every child).
void paintBackdrop(QWidget* window);
