/*
 * Applies the user's changes to the note and reports each one to the delegate by code. A lunar day
 * runs from text to wheel rows (selectionForText, showLunarText), is kept in range by
 * clampLunar(), and goes back into the note through saveDuedateAndChangeSolarDate(). sel_ holds
 * the rows, pickedMonth_ the month the user meant, and exact_ tells whether the rows stand for the
 * text. The conversions and default dates need gFunction to be set before an object is made.
 */
#include "calendar/options/AnniSettingLogic.h"

#include "platform/core/Clock.h"
#include "toolkit/Function.h"
#include "toolkit/dates/LunarCal.h"
#include "toolkit/dates/LunarText.h"
#include "model/Data_Note.h"

#include <algorithm>

namespace {

// No value means that LunarCal refused the date; the callers then leave the note alone or try the
// next year.
std::optional<double> solarDayOf(int year, int month, int day, bool leap)
{
    LunarCal cal;
    if (!cal.LunarToSolar(year, month, day, leap))
        return std::nullopt;
    return gFunction->getDateFromDay(cal.sunYear(), cal.sunMonth(), cal.sunDay(), 0, 0);
}

} // namespace

// preSetting_ copies the note before the body runs, so Cancel also undoes a due date moved here.
// delegate_ stays null until the end to keep that move silent.
AnniSettingLogic::AnniSettingLogic(Data_Note& note, AnniSettingDelegate* delegate)
    : note_(note)
    , delegate_(nullptr)
    , preSetting_(note, NoteFieldCopy::DueDate | NoteFieldCopy::Repeat | NoteFieldCopy::Alarm
                            | NoteFieldCopy::Extras | NoteFieldCopy::Status)
{
    const double due = note.duedate().value_or(0);
    // Without a usable due date only the picker gets a default; the note stays undated until
    // something is changed.
    pickerDate_ = (!note.duedate() || due == 0 || due == kSomeDay) ? gFunction->getHourDateAfterNow() : due;
    if (isLunar()) {
        showLunarText(note.extratext3());
        // A due date on its lunar text's own day (set by the options or by a
        // drop on a calendar day) stays: opening the options changes nothing.
        const bool agrees = note.nodate() != 1 && due != 0 && due != kSomeDay
                         && gFunction->changeSolarToLunar(due) == note.extratext3();
        // A text from 2050 shows as 2043; converting that row would overwrite the note with a year
        // nobody picked.
        if (exact_ && !agrees)
            saveDuedateAndChangeSolarDate();
    }
    delegate_ = delegate;
}

bool AnniSettingLogic::lunarOffered(const QString& countryCode, const QString& language, const Data_Note& note)
{
    return countryCode.compare(QLatin1String("KR"), Qt::CaseInsensitive) == 0
        || language.compare(QLatin1String("KO"), Qt::CaseInsensitive) == 0 || note.extraint2() != 0;
}

void AnniSettingLogic::report(int code)
{
    if (delegate_)
        delegate_->Response_AnniSetting(code);
}

// Year 2050, day 15 gives yearRow 143, dayRow 14 and exact false. A month without a row falls back
// to row 0. The day has no upper limit here, so showLunarText() calls clampLunar() afterwards.
// exact is not written when the text does not parse.
std::optional<LunarSelection> AnniSettingLogic::selectionForText(const QString& text, bool* exact)
{
    const std::optional<LunarDate> d = lunartext::parse(text);
    if (!d)
        return std::nullopt;
    const int year = std::clamp(d->year, LunarWheels::kFirstYear, LunarWheels::kLastYear);
    if (exact)
        *exact = year == d->year;
    LunarSelection s;
    s.yearRow = year - LunarWheels::kFirstYear;
    s.monthRow = std::max(0, LunarWheels::rowOfMonth(year, d->month, d->leap));
    s.dayRow = std::max(0, d->day - 1);
    return s;
}

void AnniSettingLogic::showLunarText(const QString& text)
{
    bool exact = true;
    if (const auto s = selectionForText(text, &exact)) {
        sel_ = *s;
        exact_ = exact;
        clampLunar();
        // Read after the clamp, so it names the month the wheel really shows.
        pickedMonth_ = LunarWheels::monthOfRow(LunarWheels::kFirstYear + sel_.yearRow, sel_.monthRow);
    } else {
        // Nothing to show: the wheels keep their rows and nothing is converted until one moves.
        exact_ = false;
    }
}

// The month is limited first, because the number of days depends on it: dayRow 29 in a month of 29
// days becomes 28.
void AnniSettingLogic::clampLunar()
{
    const int year = LunarWheels::kFirstYear + sel_.yearRow;
    const int months = int(wheels_.monthNames(year).size());
    sel_.monthRow = std::clamp(sel_.monthRow, 0, months - 1);
    const int days = int(LunarWheels::dayRows(year, sel_.monthRow).size());
    sel_.dayRow = std::clamp(sel_.dayRow, 0, days - 1);
}

void AnniSettingLogic::selectLunar(int column, int row)
{
    switch (column) {
    case 0: {
        sel_.yearRow = std::clamp(row, 0, LunarWheels::kYearRows - 1);
        const int year = LunarWheels::kFirstYear + sel_.yearRow;
        // A year without the picked leap month shows its regular month.
        const bool leap = pickedMonth_.leap && LunarCal::isYoondal(year, pickedMonth_.month);
        // The row is looked up anew for the year: counted from 0, month 5 is row 5 after a leap
        // month 4, but row 4 in a year without one.
        sel_.monthRow = LunarWheels::rowOfMonth(year, pickedMonth_.month, leap);
        break;
    }
    case 1:
        sel_.monthRow = row;
        // The row is limited here as well, since clampLunar() has not run yet.
        pickedMonth_ = LunarWheels::monthOfRow(LunarWheels::kFirstYear + sel_.yearRow,
                                               std::clamp(row, 0, int(wheels_.monthNames(LunarWheels::kFirstYear + sel_.yearRow).size()) - 1));
        break;
    case 2: sel_.dayRow = row; break;
    default: return;
    }
    // A moved wheel is a real choice, so the rows may be converted from now on, even if the text
    // had no row of its own.
    exact_ = true;
    clampLunar();
    saveDuedateAndChangeSolarDate();
    report(2);
}

// Keeps the picked day as text and looks for its next occurrence. If lunar 1 January 2000 is
// picked in June 2024, the text stays in 2000, the search passes 2024 (10 February, already over)
// and the due date becomes 29 January 2025. A date that cannot be converted changes nothing.
void AnniSettingLogic::saveDuedateAndChangeSolarDate()
{
    const int Y = LunarWheels::kFirstYear + sel_.yearRow;
    const int D = sel_.dayRow + 1;
    const LunarMonth m = LunarWheels::monthOfRow(Y, sel_.monthRow);
    const std::optional<double> picked = solarDayOf(Y, m.month, D, m.leap);
    if (!picked)
        return;
    note_.setExtratext3(gFunction->changeSolarToLunar(*picked));
    const double today = gFunction->getDayBegin(Clock::now());
    if (*picked >= today) {
        note_.setDuedate(*picked);
        return;
    }
    // The yearly search keeps its bound of 2042; the wheels reach one year further.
    constexpr int kLastSearchYear = 2042;
    for (int year = Y; year <= kLastSearchYear; ++year) {
        // A leap month recurs only in years that have it; its regular month does not stand in for
        // it.
        if (m.leap && !LunarCal::isYoondal(year, m.month))
            continue;
        // A year in which this day does not convert is passed over too.
        const std::optional<double> d = solarDayOf(year, m.month, D, m.leap);
        if (d && *d >= today) {
            note_.setDuedate(*d);
            return;
        }
    }
    // No later occurrence was found within the bound, so the due date is the picked day, although
    // it is past.
    note_.setDuedate(*picked);
}

void AnniSettingLogic::OnSwitchDueTime(bool on)
{
    if (on) {
        note_.setExtraint2(1);
        // A note without a day starts from the present moment.
        const double base = note_.duedate() && *note_.duedate() != 0 && note_.nodate() == 0
                                ? *note_.duedate() : Clock::now();
        note_.setExtratext3(gFunction->changeSolarToLunar(base));
        showLunarText(note_.extratext3());
        if (exact_)
            saveDuedateAndChangeSolarDate();
    } else {
        note_.setExtraint2(0);
        // An unreadable lunar text keeps the day the note had rather than leaving it undated.
        if (const std::optional<double> d = gFunction->getDuedateFromLunarDuedateStr(note_.extratext3()))
            note_.setDuedate(*d);
        // Cleared last, because the conversion above still reads it.
        note_.setExtratext3(QString());
    }
    report(2);
}

void AnniSettingLogic::OnSwitchRepeat(bool on)
{
    // Everything is cleared first, so weekdays or counts of an earlier repeat do not survive; mode
    // 1, unit 3, count 1 is the yearly repeat.
    note_.setRepeatmode(0);
    for (int d = 0; d < 7; ++d)
        note_.setRepeatdayofweek(d, false);
    note_.setRepeatunit(0);
    note_.setRepeatcount(0);
    if (on) {
        note_.setRepeatmode(1);
        note_.setRepeatunit(3);
        note_.setRepeatcount(1);
    }
    report(4);
}

void AnniSettingLogic::changeDate(double date)
{
    pickerDate_ = date;
    note_.setNodate(0);
    note_.setDuedate(date);
    report(2);
}

void AnniSettingLogic::OnToday()
{
    note_.setNodate(0);
    pickerDate_ = note_.extraint1() != 0 ? gFunction->getDayBegin(Clock::now()) : gFunction->getHourDateAfterNow();
    note_.setDuedate(pickerDate_);
    report(2);
}

void AnniSettingLogic::prepareAlarmRow()
{
    // OnToday() reports 2, so the owner hears of the new date before the alarm editor opens.
    if (note_.nodate() == 1 || note_.duedate().value_or(0) == kSomeDay)
        OnToday();
}

QString AnniSettingLogic::alarmDetail() const
{
    Data_Note r = note_;   // the alarm text may tidy the fields of its copy
    return gFunction->getAlarmInfo(r);
}

void AnniSettingLogic::cancelSetting()
{
    // Restored before the report, so the owner finds the old values when it handles 0. Only the
    // field groups named in the constructor come back.
    preSetting_.restoreInto(note_);
    report(0);
}

void AnniSettingLogic::Response_AlarmSetting(int code)
{
    if (code == 1)
        report(4);
}
