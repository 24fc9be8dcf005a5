/*
 * Keeps the repeat rule in the note and derives from it what the controls show. The edit methods
 * change the note and end in updateRepeat, which refreshes controls_ and reports code 1, so one
 * accepted tap gives one report.
 */
#include "calendar/options/RepeatSettingLogic.h"

#include "platform/core/Strings.h"

namespace {

void clearRepeat(Data_Note& note)
{
    note.setRepeatmode(0);
    for (int d = 0; d < 7; ++d)
        note.setRepeatdayofweek(d, false);
    note.setRepeatunit(0);
    note.setRepeatcount(0);
}

} // namespace

RepeatSettingLogic::RepeatSettingLogic(Data_Note& note, RepeatSettingDelegate* delegate)
    : note_(note)
    , delegate_(delegate)
    , preSetting_(note, NoteFieldCopy::Repeat | NoteFieldCopy::Alarm | NoteFieldCopy::Extras
                            | NoteFieldCopy::Status)
{
}

void RepeatSettingLogic::OnRepeatNone()
{
    clearRepeat(note_);
    updateRepeat();
}

void RepeatSettingLogic::segmentAction(int index)
{
    if (index < 0 || index > 3)
        return;
    // Clearing first drops weekday flags left from a weekly rule. The count restarts too: every 5
    // days becomes every 1 week when index 1 is chosen.
    clearRepeat(note_);
    note_.setRepeatmode(1);
    note_.setRepeatunit(index);
    note_.setRepeatcount(1);
    updateRepeat();
}

void RepeatSettingLogic::OnRepeatCountDown()
{
    note_.setRepeatmode(1);
    if (note_.repeatcount() > 1)
        note_.setRepeatcount(note_.repeatcount() - 1);
    else
        note_.setRepeatcount(1);  // from no repeat (count 0): every 1 unit
    updateRepeat();
}

void RepeatSettingLogic::OnRepeatCountUp()
{
    note_.setRepeatmode(1);
    // Count 0 goes to 1, 1 to 2, and 1000 stays; even at the limit the delegate gets its report.
    if (note_.repeatcount() < 1)
        note_.setRepeatcount(1);
    else if (note_.repeatcount() < kMaxCount)
        note_.setRepeatcount(note_.repeatcount() + 1);
    updateRepeat();
}

void RepeatSettingLogic::OnRepeatWeekday(int day)
{
    if (day < 0 || day > 6)
        return;
    // Decides by the state on show, not by the note's flag, so controls_ must be current. Turning
    // off the last day leaves mode 2 with no flags, which updateRepeat then clears.
    if (controls_.weekdayOn[day]) {
        note_.setRepeatdayofweek(day, false);
    } else {
        note_.setRepeatmode(2);
        note_.setRepeatunit(0);
        note_.setRepeatcount(0);
        note_.setRepeatdayofweek(day, true);
    }
    updateRepeat();
}

void RepeatSettingLogic::cancelSetting()
{
    preSetting_.restoreInto(note_);
    updateRepeat();
}

// Not just a reader: it may clear the note's rule and it calls the delegate.
const RepeatControls& RepeatSettingLogic::updateRepeat()
{
    static const char* const kSingle[4] = {"22_33", "22_34", "22_35", "22_36"};
    static const char* const kPlural[4] = {"22_37", "22_38", "22_39", "22_40"};
    RepeatControls& c = controls_;
    c.weekdayOn.fill(false);
    c.selectedSegment = -1;
    c.countTinted = false;
    const int count = note_.repeatcount();
    c.countText = OptionTexts::withNumber(QStringLiteral("22_37"), count);
    if (note_.repeatmode() == 2) {
        bool any = false;
        for (int d = 0; d < 7; ++d) {
            c.weekdayOn[d] = note_.repeatdayofweek(d);
            any = any || c.weekdayOn[d];
        }
        // No day left: the rule is gone, and the owner hears of it.
        if (!any) {
            clearRepeat(note_);
            c.countText = OptionTexts::withNumber(QStringLiteral("22_37"), 0);
        }
    } else if (note_.repeatmode() == 1) {
        const int unit = note_.repeatunit();
        if (unit >= 0 && unit <= 3) {
            // A segment stands for every 1 unit, so it lights up below count 2 only. Unit 1 with
            // count 3 takes the text "22_38" with 3, tinted, and no segment.
            if (count < 2) {
                c.countText = LocalizedString(QString::fromLatin1(kSingle[unit]));
                c.selectedSegment = unit;
            } else {
                c.countText = OptionTexts::withNumber(QString::fromLatin1(kPlural[unit]), count);
            }
            c.countTinted = count >= 1;
        }
    }
    // Reported last, when the note and controls_ agree.
    if (delegate_)
        delegate_->Response_RepeatSetting(1);
    return c;
}
