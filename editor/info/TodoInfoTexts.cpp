/*
 * Turns a note into ready-made strings, icon names and flags for the info panel, one function per
 * note type. Nothing is drawn or stored here, and the note passed in stays unchanged. Dates,
 * repeat and alarm wording come from gFunction, which must be set before any of the three
 * functions is called.
 */
#include "editor/info/TodoInfoTexts.h"

#include "calendar/options/TodoSettingLogic.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "toolkit/Function.h"
#include "model/Data_Note.h"

#include <QLocale>
#include <cstdlib>

namespace {

QString L(const char* key) { return LocalizedString(QString::fromLatin1(key)); }

// Fills the number into a translated text that marks its place with either %d or %1; a text with
// neither is returned as it is.
QString withNumber(const char* key, int n)
{
    QString t = L(key);
    if (t.contains(QLatin1String("%d")))
        return t.replace(QLatin1String("%d"), QString::number(n));
    return t.contains(QLatin1String("%1")) ? t.arg(n) : t;
}

constexpr double kSomeDay = TodoSettingLogic::kSomeDay;

} // namespace

TodoTexts TodoInfoTexts::todo(const Data_Note& note, bool editing)
{
    TodoTexts t;
    t.checked = note.checked() == 1;
    // An undated to-do is compact only outside edit mode, since the options need the repeat and
    // alarm rows in view.
    t.compact = note.nodate() != 0 && !editing;
    const double due = note.duedate().value_or(0);
    const bool dated = note.nodate() == 0;
    const bool onlyDate = note.extraint1() != 0;
    // Run only where a real date is shown, so the kSomeDay marker is not formatted as a date.
    auto dateText = [&] { return gFunction->getDateStrFromDate(due, onlyDate); };
    if (t.checked) {
        t.dueState = L("22_01");
        if (dated && due != kSomeDay) {
            t.dateText = dateText();
            t.dateIcon = QStringLiteral("check_alarm_complete.png");
        } else if (dated) {
            t.dateIcon = QStringLiteral("check_alarm_complete.png");
        }
    } else if (!dated) {
        t.dueState = L("22_02");
    } else if (due == kSomeDay) {
        t.dueState = L("22_03");
        t.dateIcon = QStringLiteral("check_alarm_someday.png");
    } else {
        t.dateText = dateText();
        // Bucket 0 is overdue, 1 today, 2 has a wording of its own, and other values show the
        // number of days left.
        int bucket = gFunction->getDayFromDate(due);
        // A timed to-do whose moment has passed today is already overdue.
        if (bucket == 1 && note.extraint1() == 0 && due < Clock::now())
            bucket = 0;
        switch (bucket) {
        case 0: {
            t.dueState = L("22_04");
            t.dateIcon = QStringLiteral("check_alarm_overdue.png");
            const int days = gFunction->getDayCountFromToday(due);
            // Three days late gives "D + 3"; from 1000 days on the spaces go, to keep the text
            // short for its small box. A to-do that passed its time earlier today has a count of 0
            // and gets no box.
            if (days < 0)
                t.dday = (-days >= 1000 ? QStringLiteral("D+%1") : QStringLiteral("D + %1")).arg(-days);
            break;
        }
        case 1: t.dueState = L("22_05"); t.dateIcon = QStringLiteral("check_alarm_set.png"); break;
        case 2: t.dueState = L("22_06"); t.dateIcon = QStringLiteral("check_alarm_set.png"); break;
        default:
            t.dueState = withNumber("22_07", gFunction->getDayCountFromToday(due));
            t.dateIcon = QStringLiteral("check_alarm_set.png");
        }
    }
    // Any other status leaves both fields empty, and the panel then draws no status pill.
    switch (note.status()) {
    case 5: t.status = L("37_10"); t.statusIcon = QStringLiteral("check_alarm_progress.png"); break;
    case -5: t.status = L("37_12"); t.statusIcon = QStringLiteral("check_alarm_waiting.png"); break;
    case -15: t.status = L("37_09"); t.statusIcon = QStringLiteral("check_alarm_hold.png"); break;
    case -20: t.status = L("37_11"); t.statusIcon = QStringLiteral("check_alarm_cancel.png"); break;
    default: break;
    }
    Data_Note r = note;   // the alarm text may tidy the fields of its copy
    t.repeat = gFunction->getRepeatInfo(r);
    t.alarm = gFunction->getAlarmInfo(r);
    return t;
}

AnniTexts TodoInfoTexts::anniversary(const Data_Note& note)
{
    AnniTexts a;
    const double due = note.duedate().value_or(0);
    a.dateText = gFunction->getDateStrFromDate(due, note.extraint1() != 0);
    // Negative for a past day: -45 gives the figure 45, the "38_32" wording and a faded 0.3
    // opacity. Today and tomorrow are red.
    a.dayCount = gFunction->getDayCountFromToday(due);
    if (a.dayCount == 0) {
        a.bigFigure = L("22_08").toUpper();
        a.countLine = L("22_08");
        a.figureSize = 160;
    } else {
        a.bigFigure = QString::number(std::abs(a.dayCount));
        a.countLine = withNumber(a.dayCount < 0 ? "38_32" : "38_33", std::abs(a.dayCount));
    }
    a.red = a.dayCount == 0 || a.dayCount == 1;
    a.alpha = a.dayCount < 0 ? 0.3 : 1.0;
    Data_Note r = note;   // the alarm text may tidy the fields of its copy
    // Left empty without an alarm, which the panel uses to place the large figure 10 lower.
    if (note.alarm())
        a.alarm = gFunction->getAlarmInfo(r);
    a.repeat = gFunction->getRepeatInfo(r);
    if (note.extraint2() != 0)
        a.lunarText = note.extratext3();
    return a;
}

DiaryTexts TodoInfoTexts::diary(const Data_Note& note)
{
    static const char* kWeather[9][2] = {
        {"38_08", "diary_w_sunny.png"},   {"38_09", "diary_w_cloudly.png"}, {"38_10", "diary_w_pcloudly.png"},
        {"38_11", "diary_w_rainy.png"},   {"38_12", "diary_w_showers.png"}, {"38_13", "diary_w_snowy.png"},
        {"38_14", "diary_w_windy.png"},   {"38_15", "diary_w_foggy.png"},   {"38_16", "diary_w_thunder.png"}};
    static const char* kMood[10][2] = {
        {"38_18", "diary_f_happy.png"},    {"38_19", "diary_f_excited.png"}, {"38_20", "diary_f_calm.png"},
        {"38_21", "diary_f_confused.png"}, {"38_22", "diary_f_boring.png"},  {"38_23", "diary_f_surprised.png"},
        {"38_24", "diary_f_stressed.png"}, {"38_25", "diary_f_gloomy.png"},  {"38_26", "diary_f_sad.png"},
        {"38_27", "diary_f_angry.png"}};
    DiaryTexts d;
    const double created = note.createdate().value_or(0);
    const DateParts p = gFunction->getDateComponents(created);
    const QLocale locale(gFunction->localeId());
    // gFunction counts days from Sunday as 1, QLocale from Monday as 1 to Sunday as 7: so 1
    // becomes 7 and 2 becomes 1.
    d.weekday = locale.dayName(gFunction->getDayOfWeek(created) == 1 ? 7 : gFunction->getDayOfWeek(created) - 1);
    d.day = QString::number(p.day);
    const QString month = locale.monthName(p.month);
    // The year is added only when it is not the current one, as in "March (2020)".
    d.month = p.year == gFunction->thisYear() ? month : QStringLiteral("%1 (%2)").arg(month).arg(p.year);
    // Values outside the table fall back to the first row: a weather of 12 is shown like 0. Keep
    // both limits equal to the last index of their table when adding rows.
    const int w = note.extraint1() >= 1 && note.extraint1() <= 8 ? note.extraint1() : 0;
    const int m = note.extraint2() >= 1 && note.extraint2() <= 9 ? note.extraint2() : 0;
    d.weather = L(kWeather[w][0]);
    d.weatherImage = QString::fromLatin1(kWeather[w][1]);
    d.mood = L(kMood[m][0]);
    d.moodImage = QString::fromLatin1(kMood[m][1]);
    return d;
}
