/*
 * Holds the working copy r_ of one reminder and the rules for editing it. reload() derives
 * setDate_, same_, repeatMode_ and priority_ from r_, and dateRows() turns them into the rows the
 * screen shows. Picker answers change r_ and bring the derived fields up to date, either directly
 * or through reload(). Nothing reaches the store before save() or performDelete(). The host hears
 * code 1 with the identifier after a save, and code 0 when the editor is finished.
 */
#include "calendar/reminders/ReminderEditState.h"

#include "platform/core/Strings.h"

namespace Reminders {

using namespace CalendarStore;

namespace {

// Seconds are left out: an alarm at 10:30:45 matches a due time of 10:30. A due date without a
// time never matches.
bool sameMinute(double alarm, const DateComponents& due)
{
    if (!due.hasTime())
        return false;
    const DateComponents a = DateComponents::fromSeconds(alarm, true);
    return a.year == due.year && a.month == due.month && a.day == due.day && a.hour == due.hour
        && a.minute == due.minute;
}

// Counterpart of repeatModeOf() for rows 1 to 5. Row 0 means no repeat and must not come here, as
// the default branch would make it yearly; repeatAnswer() keeps it out.
RecurrenceRule ruleForRow(int row)
{
    RecurrenceRule rule;
    switch (row) {
    case 1: rule.frequency = RecurrenceRule::Daily; break;
    case 2: rule.frequency = RecurrenceRule::Weekly; break;
    case 3: rule.frequency = RecurrenceRule::Weekly; rule.interval = 2; break;
    case 4: rule.frequency = RecurrenceRule::Monthly; break;
    default: rule.frequency = RecurrenceRule::Yearly; break;
    }
    return rule;
}

} // namespace

ReminderEditState::ReminderEditState(std::shared_ptr<Store> store, ReminderEditHost* host)
    : store_(std::move(store)), host_(host)
{
}

void ReminderEditState::initNew(const QString& listId, const QString& title, double date)
{
    Reminder r = store_ ? store_->newReminder() : Reminder{};
    if (!listId.isEmpty())
        r.calendarIdentifier = listId;
    // A null title keeps the one the store gave the new reminder; an empty but non-null title
    // replaces it.
    if (!title.isNull())
        r.title = title;
    if (hasDate(date)) {
        Alarm* a = nullptr;
        // A new reminder may already carry an alarm; that one is reused rather than a second one
        // added.
        const int i = alarmIndex(r);
        if (i >= 0)
            a = &r.alarms[i];
        if (a) {
            a->absoluteDate = date;
        } else {
            Alarm alarm;
            alarm.absoluteDate = date;
            r.alarms.append(alarm);
        }
        // The due date gets the same minute as the alarm, so same_ becomes true and no separate
        // due row appears.
        r.dueDateComponents = DateComponents::fromSeconds(date, true);
    }
    setReminder(r, true);
    modified_ = true;
}

bool ReminderEditState::initExisting(const QString& identifier)
{
    const auto r = store_ ? store_->calendarItemWithIdentifier(identifier) : std::nullopt;
    // An unknown identifier, or no store, returns before the current reminder is touched.
    if (!r)
        return false;
    setReminder(*r, false);
    return true;
}

void ReminderEditState::setReminder(const Reminder& reminder, bool isNew)
{
    r_ = reminder;
    isNew_ = isNew;
    // A new reminder counts as modified from the start, so done() saves it even if nothing was
    // edited.
    modified_ = isNew;
    savedRecent_ = false;
    reload();
}

void ReminderEditState::reload()
{
    setDate_ = false;
    repeatMode_ = 0;
    priority_ = r_.priority;
    same_ = compareDuedateWithAlarmDate(r_);
    repeatMode_ = repeatModeOf(r_);
    const int i = alarmIndex(r_);
    // An alarm with no absolute date, such as one with just a location, leaves the date switch
    // off.
    setDate_ = i >= 0 && r_.alarms[i].hasAbsoluteDate();
}

// Picks the alarm the editor works on: the one with the latest date, the first of equals, or -1 if
// there is none. An alarm without a date counts as 0, so for the dates none, 500, 300 the result
// is index 1.
int ReminderEditState::alarmIndex(const Reminder& r)
{
    int best = -1;
    double bestDate = 0;
    for (int i = 0; i < r.alarms.size(); ++i) {
        const double d = r.alarms[i].hasAbsoluteDate() ? r.alarms[i].absoluteDate : 0.0;
        if (best < 0 || d > bestDate) {
            best = i;
            bestDate = d;
        }
    }
    return best;
}

bool ReminderEditState::compareDuedateWithAlarmDate(const Reminder& r)
{
    if (!r.hasDueDate() && r.alarms.isEmpty())
        return true;
    const int i = alarmIndex(r);
    // One side is missing here. An alarm without a due date counts as the same, while a due date
    // without a dated alarm does not and so gets its own row.
    if (i < 0 || !r.alarms[i].hasAbsoluteDate() || !r.hasDueDate())
        return !r.hasDueDate();
    return sameMinute(r.alarms[i].absoluteDate, r.dueDateComponents);
}

// Looks at the first rule alone. Weekly with interval 2 is mode 3, weekly with any other interval
// mode 2. The mode is for display: the rule in r_ keeps its interval until a repeat row is picked.
int ReminderEditState::repeatModeOf(const Reminder& r)
{
    if (r.recurrenceRules.isEmpty())
        return 0;
    const RecurrenceRule& rule = r.recurrenceRules.first();
    switch (rule.frequency) {
    case RecurrenceRule::Daily: return 1;
    case RecurrenceRule::Weekly: return rule.interval == 2 ? 3 : 2;
    case RecurrenceRule::Monthly: return 4;
    case RecurrenceRule::Yearly: return 5;
    }
    return 0;
}

int ReminderEditState::priorityRow(int priority)
{
    switch (priority) {
    case 1: return 3;
    case 5: return 2;
    case 9: return 1;
    default: return 0;
    }
}

// Inverse of priorityRow(): row 1 gives 9, row 2 gives 5, row 3 gives 1. Row 0 and rows out of
// range give 0.
int ReminderEditState::priorityForRow(int row)
{
    static const int values[] = {0, 9, 5, 1};
    return row >= 0 && row < 4 ? values[row] : 0;
}

// The pointer leads into r_.alarms, so it must not be used after an alarm is appended or removed.
Alarm* ReminderEditState::editorAlarm()
{
    const int i = alarmIndex(r_);
    return i < 0 ? nullptr : &r_.alarms[i];
}

double ReminderEditState::alarmDate() const
{
    const int i = alarmIndex(r_);
    return i < 0 ? kNoDate : r_.alarms[i].absoluteDate;
}

double ReminderEditState::dueDate() const
{
    return r_.hasDueDate() ? r_.dueDateComponents.toSeconds() : kNoDate;
}

double ReminderEditState::repeatEndDate() const
{
    return r_.recurrenceRules.isEmpty() ? kNoDate : r_.recurrenceRules.first().endDate;
}

// Just the switch shows when there is neither an alarm date nor a separate due date. A dated alarm
// with the same due time and a weekly rule gives Switch, Alarm, Repeat, RepeatEnd; a due date
// alone gives Switch, Due, Repeat.
QList<DateRow> ReminderEditState::dateRows() const
{
    QList<DateRow> rows{DateRow::Switch};
    if (!setDate_ && same_)
        return rows;
    if (setDate_)
        rows << DateRow::Alarm;
    if (!same_)
        rows << DateRow::Due;
    rows << DateRow::Repeat;
    if (repeatMode_ != 0)
        rows << DateRow::RepeatEnd;
    return rows;
}

int ReminderEditState::dateRowHeight(int row) const
{
    const QList<DateRow> rows = dateRows();
    if (row < 0 || row >= rows.size())
        return 44;
    if (rows[row] == DateRow::Switch)
        return (!setDate_ && !same_) ? 51 : 48;
    if (rows[row] == DateRow::Repeat && setDate_ && !same_)
        return 44;
    // The last row is taller. A due date alone without a repeat gives 51, 44 and 49.
    return row == rows.size() - 1 ? 49 : 44;
}

QString ReminderEditState::priorityKey(int priority)
{
    switch (priority) {
    case 0: return {};
    case 1: return QStringLiteral("108_11");
    case 5: return QStringLiteral("108_10");
    case 9: return QStringLiteral("108_09");
    default: return QStringLiteral("108_08");
    }
}

QString ReminderEditState::repeatText() const
{
    return repeatRowText(repeatMode_);
}

QString ReminderEditState::repeatRowText(int mode)
{
    switch (mode) {
    case 1: return LocalizedString(QStringLiteral("22_33"));
    case 2: return LocalizedString(QStringLiteral("22_34"));
    // Mode 3 is every second week, so the number in the translated text is filled in with 2.
    case 3: return LocalizedString(QStringLiteral("22_38")).replace(QStringLiteral("%d"), QStringLiteral("2"));
    case 4: return LocalizedString(QStringLiteral("22_35"));
    case 5: return LocalizedString(QStringLiteral("22_36"));
    default: return LocalizedString(QStringLiteral("22_32"));
    }
}

void ReminderEditState::setCompleted(bool completed)
{
    r_.completed = completed;
    modified_ = true;
}

void ReminderEditState::switchDate(bool on)
{
    modified_ = true;
    if (on) {
        if (setDate_)
            return;
        setDate_ = true;
        const double when = defaultTime_ ? defaultTime_() : kNoDate;
        // An existing alarm without a date, for instance a location alarm, gets the time instead
        // of a second alarm being added.
        Alarm* a = editorAlarm();
        if (!a) {
            Alarm alarm;
            alarm.absoluteDate = when;
            r_.alarms.append(alarm);
            // Taken after append(), which may move the elements.
            a = &r_.alarms.last();
        } else if (!a->hasAbsoluteDate()) {
            a->absoluteDate = when;
        }
        if (a->hasAbsoluteDate())
            r_.dueDateComponents = DateComponents::fromSeconds(a->absoluteDate, true);
        same_ = true;
        return;
    }
    setDate_ = false;
    // Remembered before the alarms go. If the due date followed the alarm, it and the repeat are
    // removed as well; a separate due date stays together with its repeat.
    const bool wasSame = same_;
    if (wasSame) {
        r_.recurrenceRules.clear();
        repeatMode_ = 0;
    }
    // Runs backwards because removeAt() shifts the later elements. Location alarms stay and lose
    // just their time.
    for (int i = r_.alarms.size() - 1; i >= 0; --i) {
        if (r_.alarms[i].hasLocation())
            r_.alarms[i].absoluteDate = kNoDate;
        else
            r_.alarms.removeAt(i);
    }
    if (wasSame)
        r_.dueDateComponents = DateComponents{};
    same_ = compareDuedateWithAlarmDate(r_);
}

void ReminderEditState::dateAnswer(int code, double date, int mode)
{
    modified_ = true;
    if (code == 1 && hasDate(date)) {
        // A due date applies with or without an alarm (its row shows either
        // way), an end date whenever there is a rule to carry it.
        if (mode == 1) {
            r_.dueDateComponents = DateComponents::fromSeconds(date, true);
        } else if (mode == 0) {
            Alarm* a = editorAlarm();
            if (!a)
                return;
            a->absoluteDate = date;
            // While both were the same the due date moves along: 10:00 to 11:00 changes both. A
            // separate due date of 12:00 stays.
            if (same_)
                r_.dueDateComponents = DateComponents::fromSeconds(date, true);
        } else if (mode == 2 && !r_.recurrenceRules.isEmpty()) {
            r_.recurrenceRules.first().endDate = date;
            // A rule ends by date or by count, so the count is cleared for the date to apply.
            r_.recurrenceRules.first().occurrenceCount = 0;
        }
        // Rows may come or go here: a due date moved to the alarm's minute makes same_ true and
        // its row disappears.
        reload();
    } else if (code == 2 && !r_.recurrenceRules.isEmpty()) {
        // Code 2 clears both date and count, so the repeat has no end.
        r_.recurrenceRules.first().endDate = kNoDate;
        r_.recurrenceRules.first().occurrenceCount = 0;
        reload();
    }
}

void ReminderEditState::repeatAnswer(int code, int row)
{
    modified_ = true;
    if (code != 1 || row < 0 || row > 5)
        return;
    // The old rules are replaced whole, so an end date set earlier goes with them. Row 0 leaves
    // the list empty.
    r_.recurrenceRules.clear();
    if (row > 0)
        r_.recurrenceRules.append(ruleForRow(row));
    repeatMode_ = row;
}

void ReminderEditState::priorityAnswer(int code, int row)
{
    modified_ = true;
    if (code != 1)
        return;
    priority_ = priorityForRow(row);
    r_.priority = priority_;
}

void ReminderEditState::groupAnswer(int code, const QString& listId)
{
    modified_ = true;
    if (code != 1 || listId.isEmpty() || !store_)
        return;
    // An identifier is accepted just when the store lists it among the reminder lists; otherwise
    // the reminder keeps its list.
    for (const CalendarInfo& c : store_->calendarsForEntityType(EntityType::Reminder)) {
        if (c.calendarIdentifier == listId) {
            if (listId != r_.calendarIdentifier)
                r_.calendarIdentifier = listId;
            return;
        }
    }
}

bool ReminderEditState::save(const QString& title, const QString& notes)
{
    r_.title = title.isEmpty() ? QStringLiteral("No Title") : title;
    r_.notes = notes;
    host_->setReloadFlags();
    QString error;
    // On failure isNew_ stays as it was, so deleting a new reminder after a failed save still
    // needs no store access.
    if (!store_ || !store_->saveReminder(r_, true, &error)) {
        host_->showError(error.isEmpty() ? QStringLiteral("The reminder store is not available.") : error);
        return false;
    }
    // Only now is there a stored reminder for the owner to find by this identifier.
    isNew_ = false;
    host_->responseReminderDlg(1, r_.calendarItemIdentifier);
    host_->setListRefresh();
    // Keeps a later cancel() from adding the reminder to the recent list again as merely viewed.
    savedRecent_ = true;
    host_->addRecentReminder(r_.title, r_.calendarItemIdentifier, true, host_->recentListOnlyEdited());
    return true;
}

void ReminderEditState::cancel()
{
    if (!isNew_ && !savedRecent_ && !host_->recentListOnlyEdited())
        host_->addRecentReminder(r_.title, r_.calendarItemIdentifier, false, false);
    host_->responseReminderDlg(0, {});
}

void ReminderEditState::done(const QString& title, const QString& notes)
{
    if (!modified_) {
        cancel();
        return;
    }
    // After a failed save code 0 is not sent, so the user can try again or cancel.
    if (!save(title, notes))
        return;
    host_->responseReminderDlg(0, {});
}

void ReminderEditState::performDelete()
{
    // A new reminder has nothing stored to remove, so this just ends the editor.
    if (isNew_) {
        host_->responseReminderDlg(0, {});
        return;
    }
    // Read again, since it may have gone from the store meanwhile. The read-only check uses the
    // list it is stored in, because r_ may already name another list picked in the editor.
    const auto stored = store_ ? store_->calendarItemWithIdentifier(r_.calendarItemIdentifier) : std::nullopt;
    if (!stored) {
        host_->showError(QStringLiteral("The reminder is no longer in the reminder store."));
        return;
    }
    const auto list = store_->calendarWithIdentifier(stored->calendarIdentifier);
    if (list && !list->allowsContentModifications) {
        host_->showError(QStringLiteral("The reminder list \"%1\" is read-only; the reminder was not deleted.")
                             .arg(list->title));
        return;
    }
    host_->setReloadFlags();
    QString error;
    if (!store_->removeReminder(*stored, true, &error)) {
        host_->showError(error.isEmpty() ? QStringLiteral("The reminder could not be deleted.") : error);
        return;
    }
    // Reached after a successful removal; until then the recent list keeps its entry.
    host_->setListRefresh();
    host_->removeRecentReminder(r_.calendarItemIdentifier);
    host_->responseReminderDlg(0, {});
}

} // namespace Reminders
