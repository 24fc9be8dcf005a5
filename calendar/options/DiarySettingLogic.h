#pragma once
// The logic of the diary options (DiarySetting), without widgets: the entry's
// date (createdate), weather (extraint1, 0..8) and mood (extraint2, 0..9),
// each picked on a strip of one picture per 129-point page. Codes to the
// delegate: 0 Cancel (after the copy was written back), 1 Done, 2 date,
// 3 weather, 4 mood, 5 Remove confirmed.
//
// The note must outlive the logic.

#include "calendar/options/OptionTexts.h"
#include "model/Data_Note.h"

#include <QString>
#include <optional>

class DiarySettingDelegate {
public:
    virtual ~DiarySettingDelegate() = default;
    virtual void Response_DiarySetting(int code) = 0;
};

class DiarySettingLogic {
public:
    DiarySettingLogic(Data_Note& note, DiarySettingDelegate* delegate);

    static constexpr int kPageWidth = 129;
    static constexpr int kWeatherCount = 9;
    static constexpr int kMoodCount = 10;
    static QString weatherPicture(int value);  // "diary_w_sunny.png" ...; empty outside 0..8
    static QString moodPicture(int value);     // "diary_f_happy.png" ...; empty outside 0..9

    // A strip came to rest at a horizontal offset: value = offset / 129
    // (towards zero); written and reported even when unchanged.
    void settleWeather(int offsetX);
    void settleMood(int offsetX);
    // The arrows: one page on and settle; the strip's new offset, or nothing at the end.
    std::optional<int> OnLeft();
    std::optional<int> OnRight();
    std::optional<int> OnLeft2();
    std::optional<int> OnRight2();

    void changeCreateDate(double date);
    void confirmRemove();
    void cancelSetting();
    void doneSetting();

    int weatherOffset() const { return note_.extraint1() * kPageWidth; }
    int moodOffset() const { return note_.extraint2() * kPageWidth; }

private:
    void report(int code);

    Data_Note& note_;
    DiarySettingDelegate* delegate_;
    NoteFieldCopy preSetting_;
};
