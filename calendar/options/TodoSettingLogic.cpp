/*
 * Applies each choice of the to-do options to the caller's note at once and tells the delegate by
 * a code. The date methods end in setDueDate, which keeps the due date, nodate and the repeat base
 * in step; the all-day switch does the same by itself. The answers of the status, repeat and alarm
 * editors arrive here and are translated into the owner's codes. Since the note is changed
 * directly, the copy taken at construction is what Cancel relies on.
 */
#include "calendar/options/TodoSettingLogic.h"

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "toolkit/Function.h"
#include "model/Data_Note.h"

TodoSettingLogic::TodoSettingLogic(Data_Note& note, TodoSettingDelegate* delegate)
    : note_(note)
    , delegate_(delegate)
    , preSetting_(note, NoteFieldCopy::DueDate | NoteFieldCopy::Repeat | NoteFieldCopy::Alarm
                            | NoteFieldCopy::EveryDay | NoteFieldCopy::Extras | NoteFieldCopy::Status
                            | NoteFieldCopy::Checked)
{
    // A missing due date counts as 0. The picker needs a real moment to show, so 0 and some day
    // are replaced there, while repeatBase_ keeps the note's own value.
    const double due = note.duedate().value_or(0);
    pickerDate_ = (due == 0 || due == kSomeDay) ? gFunction->getHourDateAfterNow() : due;
    repeatBase_ = due;
}

// A due date of 0 with nodate 0 is not undated by this test, which is why Response_RepeatSetting
// checks its base for 0 as well.
bool TodoSettingLogic::isUndated() const
{
    return note_.nodate() == 1 || note_.duedate().value_or(0) == kSomeDay;
}

void TodoSettingLogic::report(int code)
{
    if (delegate_)
        delegate_->Response_TodoSetting(code);
}

// Reports last, so the delegate finds the note complete. OnNoDate and OnSomeday clear repeat and
// alarm before calling this for the same reason.
void TodoSettingLogic::setDueDate(double date, int nodate)
{
    note_.setDuedate(date);
    note_.setNodate(nodate);
    repeatBase_ = date;
    report(2);
}

void TodoSettingLogic::OnNoDate()
{
    Function::clearRepeat(note_);
    Function::clearAlarm(note_);
    setDueDate(0, 1);
}

void TodoSettingLogic::OnSomeday()
{
    Function::clearRepeat(note_);
    Function::clearAlarm(note_);
    setDueDate(kSomeDay, 0);
}

void TodoSettingLogic::OnToday()
{
    // An all-day to-do stays at 00:00 of its day; a timed one takes the next whole hour.
    pickerDate_ = allDay() ? gFunction->getDayBegin(Clock::now()) : gFunction->getHourDateAfterNow();
    setDueDate(pickerDate_, 0);
}

void TodoSettingLogic::OnTomorrow()
{
    // The day is moved first and the hour set after: on the 14th at 16:40 a timed to-do becomes
    // due on the 15th at 9:00, an all-day one on the 15th at 00:00.
    const double tomorrow = gFunction->getDateFromOffsetDay(Clock::now(), 1);
    pickerDate_ = allDay() ? gFunction->getDayBegin(tomorrow) : gFunction->getSpecificHourDateOfDate(tomorrow, 9);
    setDueDate(pickerDate_, 0);
}

// nodate 0 means that turning the picker also gives a date to a to-do that had none.
void TodoSettingLogic::changeDate(double date)
{
    pickerDate_ = date;
    setDueDate(date, 0);
}

void TodoSettingLogic::OnSwitchDueTime(bool on)
{
    // Without a real date the day's start would be taken from 0 or from the some-day value, so the
    // to-do is made due now first. This holds for switching off too.
    if (isUndated())
        note_.setDuedate(Clock::now());
    note_.setNodate(0);
    if (on) {
        note_.setExtraint1(1);
        note_.setDuedate(gFunction->getDayBegin(note_.duedate().value_or(Clock::now())));
    } else {
        // Only the flag goes; the due date stays where it is, which is 00:00 if the to-do was
        // all-day before.
        note_.setExtraint1(0);
    }
    repeatBase_ = note_.duedate().value_or(0);
    report(2);
}

// A status needs no date, so row 0 leaves the note alone. For the other two OnToday also reports
// code 2.
void TodoSettingLogic::prepareRow(int row)
{
    if ((row == int(Row::Repeat) || row == int(Row::Alarm)) && isUndated())
        OnToday();
}

QString TodoSettingLogic::rowTitleKey(int row)
{
    switch (row) {
    case 0: return QStringLiteral("37_08");
    case 1: return QStringLiteral("22_20");
    case 2: return QStringLiteral("22_57");
    default: return {};
    }
}

QString TodoSettingLogic::statusKey(int status)
{
    switch (status) {
    case 5: return QStringLiteral("37_10");
    case -5: return QStringLiteral("37_12");
    case -15: return QStringLiteral("37_09");
    case -20: return QStringLiteral("37_11");
    default: return QStringLiteral("22_23");
    }
}

QString TodoSettingLogic::rowDetail(int row) const
{
    Data_Note r = note_;   // the alarm text may tidy the fields of its copy
    switch (row) {
    case 0: return LocalizedString(statusKey(note_.status()));
    case 1: return gFunction->getRepeatInfo(r);
    case 2: return gFunction->getAlarmInfo(r);
    default: return {};
    }
}

void TodoSettingLogic::confirmDelete() { report(5); }

void TodoSettingLogic::cancelSetting()
{
    // The base must follow the restored date, and the report comes last so that the owner reads
    // the old values.
    preSetting_.restoreInto(note_);
    repeatBase_ = note_.duedate().value_or(0);
    report(0);
}

void TodoSettingLogic::doneSetting() { report(1); }

void TodoSettingLogic::Response_StatusSetting(int code)
{
    if (code == 1)
        report(6);
}

void TodoSettingLogic::Response_RepeatSetting(int code)
{
    if (code != 1)
        return;
    // Each answer starts again from the base, which is not changed here. Say it is Tuesday and the
    // to-do was due on Monday: choosing Friday rolls it to Friday. If Wednesday is then added,
    // rolling on from Friday would stay there, while starting from Monday gives Wednesday.
    if (!isUndated() && repeatBase_ != 0 && repeatBase_ != kSomeDay) {
        note_.setDuedate(repeatBase_);
        gFunction->resetDuedateForRepeat(note_);
    }
    report(3);
}

void TodoSettingLogic::Response_AlarmSetting(int code)
{
    if (code == 1)
        report(4);
}
