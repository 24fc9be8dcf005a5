/*
 * Puts a number into a localized text, pads wheel texts, and writes a note's copied fields back by
 * group.
 */
#include "calendar/options/OptionTexts.h"

#include "platform/core/Strings.h"

QString OptionTexts::withNumber(const QString& key, int n)
{
    QString t = LocalizedCountString(key, n);
    const QString num = QString::number(n);
    // The marks are tried in this order and just the first one found is replaced, once: "%d days"
    // with 3 becomes "3 days". A text without a mark comes back unchanged.
    for (const QLatin1String mark : {QLatin1String("%d"), QLatin1String("%1"), QLatin1String("%@")}) {
        const qsizetype at = t.indexOf(mark);
        if (at >= 0)
            return t.replace(at, mark.size(), num);
    }
    return t;
}

QString OptionTexts::padded(const QString& text)
{
    return QLatin1Char(' ') + text + QLatin1Char(' ');
}

void NoteFieldCopy::restoreInto(Data_Note& note) const
{
    // Fields outside the chosen groups keep their current values in the note. The copy itself is
    // not changed, so it can be restored more than once.
    const Data_Note& c = copy_;
    if (fields_ & DueDate) {
        note.setDuedate(c.duedate());
        note.setNodate(c.nodate());
    }
    if (fields_ & Repeat) {
        note.setRepeatmode(c.repeatmode());
        for (int d = 0; d < 7; ++d)
            note.setRepeatdayofweek(d, c.repeatdayofweek(d));
        note.setRepeatunit(c.repeatunit());
        note.setRepeatcount(c.repeatcount());
    }
    if (fields_ & Alarm) {
        note.setAlarm(c.alarm());
        note.setAlarmvalunit(c.alarmvalunit());
        note.setAlarmvalcount(c.alarmvalcount());
    }
    if (fields_ & EveryDay)
        note.setAlarmeveryday(c.alarmeveryday());
    if (fields_ & Extras) {
        note.setExtraint1(c.extraint1());
        note.setExtraint2(c.extraint2());
        note.setExtraint3(c.extraint3());
        note.setExtratext3(c.extratext3());
    }
    // Sound, Weather and Mood each cover one field that Extras also holds; setting both bits
    // writes the same value twice.
    if (fields_ & Sound)
        note.setExtraint3(c.extraint3());
    if (fields_ & Status)
        note.setStatus(c.status());
    if (fields_ & Checked)
        note.setChecked(c.checked());
    if (fields_ & CreateDate)
        note.setCreatedate(c.createdate());
    if (fields_ & Weather)
        note.setExtraint1(c.extraint1());
    if (fields_ & Mood)
        note.setExtraint2(c.extraint2());
}
