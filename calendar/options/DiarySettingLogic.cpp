/*
 * Writes weather, mood and date picks straight into the caller's note and reports a code for each.
 * Arrow taps become strip offsets and pass through the same settle methods as a scrolled strip. A
 * copy taken at construction lets Cancel undo the edits, so build the object before the first
 * edit.
 */
#include "calendar/options/DiarySettingLogic.h"

namespace {
// The index is the value kept in the note and the word is part of a picture's file name, so order
// and spelling must both stay.
constexpr const char* kWeather[9] = {"sunny", "cloudly", "pcloudly", "rainy", "showers",
                                     "snowy", "windy", "foggy", "thunder"};
constexpr const char* kMood[10] = {"happy", "excited", "calm", "confused", "boring",
                                   "surprised", "stressed", "gloomy", "sad", "angry"};
}

DiarySettingLogic::DiarySettingLogic(Data_Note& note, DiarySettingDelegate* delegate)
    : note_(note)
    , delegate_(delegate)
    , preSetting_(note, NoteFieldCopy::CreateDate | NoteFieldCopy::Weather | NoteFieldCopy::Mood)
{
}

QString DiarySettingLogic::weatherPicture(int value)
{
    return value >= 0 && value < kWeatherCount ? QStringLiteral("diary_w_%1.png").arg(QLatin1String(kWeather[value]))
                                               : QString();
}

QString DiarySettingLogic::moodPicture(int value)
{
    return value >= 0 && value < kMoodCount ? QStringLiteral("diary_f_%1.png").arg(QLatin1String(kMood[value]))
                                            : QString();
}

void DiarySettingLogic::report(int code)
{
    if (delegate_)
        delegate_->Response_DiarySetting(code);
}

void DiarySettingLogic::settleWeather(int offsetX)
{
    // Whole pages only: 258 / 129 gives 2, and so does 300. Nothing is clamped, so the offset must
    // lie on the strip, 0 to 1032 here.
    note_.setExtraint1(offsetX / kPageWidth);
    report(3);
}

void DiarySettingLogic::settleMood(int offsetX)
{
    note_.setExtraint2(offsetX / kPageWidth);
    report(4);
}

std::optional<int> DiarySettingLogic::OnLeft()
{
    if (note_.extraint1() < 1)
        return std::nullopt;
    const int offset = (note_.extraint1() - 1) * kPageWidth;
    settleWeather(offset);
    return offset;
}

std::optional<int> DiarySettingLogic::OnRight()
{
    // Value 7 may still step to 8, the last page; 8 stays and reports nothing.
    if (note_.extraint1() > kWeatherCount - 2)
        return std::nullopt;
    const int offset = (note_.extraint1() + 1) * kPageWidth;
    settleWeather(offset);
    return offset;
}

std::optional<int> DiarySettingLogic::OnLeft2()
{
    if (note_.extraint2() < 1)
        return std::nullopt;
    const int offset = (note_.extraint2() - 1) * kPageWidth;
    settleMood(offset);
    return offset;
}

std::optional<int> DiarySettingLogic::OnRight2()
{
    if (note_.extraint2() > kMoodCount - 2)
        return std::nullopt;
    const int offset = (note_.extraint2() + 1) * kPageWidth;
    settleMood(offset);
    return offset;
}

void DiarySettingLogic::changeCreateDate(double date)
{
    note_.setCreatedate(date);
    report(2);
}

void DiarySettingLogic::confirmRemove()
{
    report(5);
}

void DiarySettingLogic::cancelSetting()
{
    // Restored before the report, so the delegate finds the old values when code 0 arrives.
    preSetting_.restoreInto(note_);
    report(0);
}

void DiarySettingLogic::doneSetting()
{
    report(1);
}
