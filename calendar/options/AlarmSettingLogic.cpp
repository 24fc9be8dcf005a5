/*
 * Turns each choice in the alarm editor into the note's alarm fields and derives the state the
 * widgets show. The setters write the note and end in updateAlarm(), which repairs negative
 * values, refills controls_ and tells the delegate. The same two fields, unit and count, mean
 * different things for timed and all-day notes, so isAllDay() decides how they are read.
 */
#include "calendar/options/AlarmSettingLogic.h"

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "toolkit/Function.h"

namespace {
// Seconds in a day.
constexpr int kDay = 86400;
}

// The copy for Cancel is taken here, before this object edits the note. Apart from the two flags,
// controls_ keeps its defaults until the first updateAlarm().
AlarmSettingLogic::AlarmSettingLogic(Data_Note& note, AlarmSettingDelegate* delegate)
    : note_(note)
    , delegate_(delegate)
    , preSetting_(note, NoteFieldCopy::Alarm | NoteFieldCopy::Sound | NoteFieldCopy::EveryDay)
{
    controls_.allDay = isAllDay();
    controls_.isTodo = isTodo();
}

int AlarmSettingLogic::amountRowCount(int unit)
{
    static constexpr int kRows[5] = {0, 1, 60, 24, 30};
    return unit >= 0 && unit < 5 ? kRows[unit] : 0;
}

QStringList AlarmSettingLogic::amountRowsForUnit(int unit)
{
    QStringList rows;
    // On time (unit 1) yields one blank row; from minutes on, row r reads r + 1, so minutes run
    // from 1 to 60.
    for (int r = 0; r < amountRowCount(unit); ++r)
        rows << (unit > 1 ? QString::number(r + 1) : QString());
    return rows;
}

QStringList AlarmSettingLogic::unitRows(int amount)
{
    QStringList rows;
    for (const char* key : {"22_23", "22_61"})
        rows << OptionTexts::padded(LocalizedString(QString::fromLatin1(key)));
    for (const char* key : {"22_58", "22_59", "22_60"})
        rows << OptionTexts::padded(amount == 1 ? LocalizedCountString(QString::fromLatin1(key), 1)
                                                : LocalizedString(QString::fromLatin1(key)));
    return rows;
}

QStringList AlarmSettingLogic::daysBeforeRows()
{
    QStringList rows{OptionTexts::padded(LocalizedString(QStringLiteral("38_38")))};
    for (int n = 1; n < 8; ++n)
        rows << OptionTexts::padded(OptionTexts::withNumber(QStringLiteral("38_39"), n));
    return rows;
}

void AlarmSettingLogic::OnAlarmNone()
{
    iCurrent_ = 0;
    note_.setAlarm(false);
    note_.setAlarmvalunit(0);
    // The count is the amount minus one, so 14 stands for 15 even while the alarm is off.
    note_.setAlarmvalcount(14);
    note_.setAlarmeveryday(0);
    updateAlarm();
}

void AlarmSettingLogic::OnAlarmSetOnTime()
{
    note_.setAlarm(true);
    note_.setAlarmvalunit(1);
    note_.setAlarmvalcount(0);
    updateAlarm();
}

void AlarmSettingLogic::OnAlarmSet15Min()
{
    note_.setAlarm(true);
    note_.setAlarmvalunit(2);
    note_.setAlarmvalcount(14);
    updateAlarm();
}

void AlarmSettingLogic::OnAlarmSet1Hour()
{
    note_.setAlarm(true);
    note_.setAlarmvalunit(3);
    // Unit 3 is hours and count 0 means one of them.
    note_.setAlarmvalcount(0);
    updateAlarm();
}

void AlarmSettingLogic::OnSwitchEveryAlarm(bool on)
{
    note_.setAlarmeveryday(on ? 1 : 0);
    updateAlarm();
}

void AlarmSettingLogic::selectUnitRow(int row)
{
    // Unit 0 switches the alarm off but keeps unit 0 and count 0 (unlike None).
    note_.setAlarmvalunit(row);
    note_.setAlarm(row != 0);
    note_.setAlarmvalcount(0);
    iCurrent_ = row;
    controls_.amountRows = amountRowsForUnit(iCurrent_);
    updateAlarm();
}

void AlarmSettingLogic::selectAmountRow(int row)
{
    note_.setAlarmvalcount(row);
    updateAlarm();
}

// For all-day notes the unit field holds the days before and the count the minute of the day: row
// 2 at 9:30 stores 2 and 570.
void AlarmSettingLogic::changeAlarmDate(int daysBeforeRow, double timeWheelDate)
{
    note_.setAlarm(true);
    note_.setAlarmvalunit(daysBeforeRow);
    note_.setAlarmvalcount(gFunction->getTimeMinute(timeWheelDate));
    updateAlarm();
}

void AlarmSettingLogic::Response_AlarmSoundDlg(int code, int, int soundidx)
{
    if (code != 1)
        return;
    note_.setExtraint3(soundidx);
    updateAlarm();
}

void AlarmSettingLogic::cancelSetting()
{
    preSetting_.restoreInto(note_);
    updateAlarm();
}

const AlarmControls& AlarmSettingLogic::updateAlarm()
{
    AlarmControls& c = controls_;
    c.allDay = isAllDay();
    c.isTodo = isTodo();
    // Negative values are repaired in the note itself, and only while the alarm is on.
    if (note_.alarm()) {
        if (note_.alarmvalcount() < 0)
            note_.setAlarmvalcount(0);
        if (note_.alarmvalunit() < 0)
            note_.setAlarmvalunit(0);
        if (c.allDay) {
            // A note without a due date is counted from the current time.
            const double due = note_.duedate().value_or(Clock::now());
            // With count 540 and unit 2 this is the start of the due day plus 32,400 seconds minus
            // 172,800, normally 9:00 two days earlier.
            c.timeOfDay = gFunction->getDayBegin(due) + note_.alarmvalcount() * 60.0
                          - note_.alarmvalunit() * double(kDay);
            c.daysBeforeRow = note_.alarmvalunit();
        } else {
            iCurrent_ = note_.alarmvalunit();
            c.unitRow = iCurrent_;
            c.amountRows = amountRowsForUnit(iCurrent_);
            // Limits only the shown row: a count of 75 minutes selects row 59 while the note keeps
            // 75. A unit without rows gives -1.
            c.amountRow = c.amountRows.isEmpty() ? -1 : qBound(0, note_.alarmvalcount(), int(c.amountRows.size()) - 1);
        }
    } else {
        iCurrent_ = 0;
        c.unitRow = 0;
        c.amountRows = amountRowsForUnit(0);
        c.amountRow = -1;
    }
    c.everyDay = c.isTodo && note_.alarmeveryday() != 0;
    c.soundTitle = AlarmSounds::title(soundMode(), note_.extraint3());
    // Told last, so the delegate finds the note and controls_ already updated.
    if (delegate_)
        delegate_->Response_AlarmSetting(1);
    return c;
}
