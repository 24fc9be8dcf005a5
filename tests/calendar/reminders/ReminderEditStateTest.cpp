/*
 * Tests the logic behind the reminder editor, ReminderEditState, without its dialog. The first
 * group checks static readings of a ReminderItem and the rows of the date section. The fixture
 * tests then open reminders from a real store, feed in picker answers and finish with done(),
 * cancel() or performDelete(). A fake list logs what it is told, so the order of flags, answers
 * and refreshes can be checked.
 */
#include "ReminderFixture.h"

#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

using namespace CalendarStore;
using Reminders::DateRow;
using Reminders::ReminderEditState;

namespace {

// Adds the seconds after the conversion, because the components are filled to the minute here.
double local(int y, int mo, int d, int h, int mi, int s = 0)
{
    DateComponents c{y, mo, d, h, mi};
    return c.toSeconds() + s;
}

ReminderItem dated(double alarm, double due)
{
    ReminderItem r;
    r.calendarItemIdentifier = QStringLiteral("mem@test");
    Alarm a;
    a.absoluteDate = alarm;
    r.alarms << a;
    r.dueDateComponents = DateComponents::fromSeconds(due, true);
    return r;
}

} // namespace

TEST(ReminderReading, AlarmAgainstDueDateToTheMinute)
{
    const double due = local(2026, 12, 5, 10, 0);
    // Seconds do not count: 10:00:30 equals 10:00, while 10:01 and the same time on the next day
    // do not.
    struct Case { double alarm; bool same; } cases[] = {
        {local(2026, 12, 5, 10, 0, 30), true},
        {local(2026, 12, 5, 10, 0), true},
        {local(2026, 12, 5, 10, 1), false},
        {local(2026, 12, 6, 10, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReminderEditState::compareDuedateWithAlarmDate(dated(c.alarm, due)), c.same);

    ReminderItem none;
    // Nothing to compare counts as the same, so an empty reminder gives true. A due date without
    // an alarm gives false. An alarm without an absolute date counts as no alarm date, so without
    // a due date it gives true again.
    EXPECT_TRUE(ReminderEditState::compareDuedateWithAlarmDate(none));
    ReminderItem dueOnly;
    dueOnly.dueDateComponents = DateComponents::fromSeconds(due, true);
    EXPECT_FALSE(ReminderEditState::compareDuedateWithAlarmDate(dueOnly));
    ReminderItem relativeAlarmOnly;
    relativeAlarmOnly.alarms << Alarm{};
    EXPECT_TRUE(ReminderEditState::compareDuedateWithAlarmDate(relativeAlarmOnly));
}

TEST(ReminderReading, LatestAlarmEarlierWinsTies)
{
    ReminderItem r;
    auto add = [&](double d) { Alarm a; a.absoluteDate = d; r.alarms << a; };
    EXPECT_EQ(ReminderEditState::alarmIndex(r), -1);
    r.alarms << Alarm{};   // no absolute date counts as 1970
    EXPECT_EQ(ReminderEditState::alarmIndex(r), 0);
    add(100);
    add(300);
    add(300);
    add(200);
    // The dates are now none, 100, 300, 300, 200. Both 300s are the latest, and the first of them,
    // index 2, wins.
    EXPECT_EQ(ReminderEditState::alarmIndex(r), 2);
}

TEST(ReminderReading, RepeatModeFromFirstRule)
{
    // The interval matters for weekly rules alone, and there just the value 2, which has its own
    // mode 3. Weekly with 3 falls back to plain weekly, mode 2, and monthly with 3 is still mode
    // 4.
    struct Case { int freq; int interval; int mode; } cases[] = {
        {RecurrenceRule::Daily, 3, 1}, {RecurrenceRule::Weekly, 1, 2}, {RecurrenceRule::Weekly, 2, 3},
        {RecurrenceRule::Weekly, 3, 2}, {RecurrenceRule::Monthly, 3, 4}, {RecurrenceRule::Yearly, 1, 5},
    };
    for (const Case& c : cases) {
        ReminderItem r;
        RecurrenceRule rule;
        rule.frequency = c.freq;
        rule.interval = c.interval;
        // The second, default rule must have no influence on the mode.
        r.recurrenceRules << rule << RecurrenceRule{};
        EXPECT_EQ(ReminderEditState::repeatModeOf(r), c.mode);
    }
}

TEST(ReminderReading, PriorityRowsAndTexts)
{
    // The row numbers rise with the priority, while the stored values fall from 9 to 1 and 0 means
    // none. Both directions are checked, as saving and opening use one each.
    const int stored[] = {0, 9, 5, 1};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(ReminderEditState::priorityForRow(row), stored[row]);
        EXPECT_EQ(ReminderEditState::priorityRow(stored[row]), row);
    }
    // A stored value between the known ones has no row, so the picker starts on row 0.
    EXPECT_EQ(ReminderEditState::priorityRow(3), 0);
    EXPECT_EQ(ReminderEditState::priorityKey(3), QStringLiteral("108_08"));
    EXPECT_TRUE(ReminderEditState::priorityKey(0).isEmpty());
}

TEST(ReminderTable, DateRowsAndHeightsByState)
{
    FakeNoteList list;
    // No store is needed, since setReminder() gets the item directly.
    ReminderEditState s(nullptr, &list);
    const double t = local(2026, 12, 5, 10, 0);
    using R = DateRow;
    struct Case {
        ReminderItem item;
        QList<DateRow> rows;
        QList<int> heights;
    };
    ReminderItem apart = dated(local(2026, 12, 5, 8, 0), t);
    ReminderItem apartRepeat = apart;
    apartRepeat.recurrenceRules << RecurrenceRule{};
    ReminderItem sameRepeat = dated(t, t);
    sameRepeat.recurrenceRules << RecurrenceRule{};
    ReminderItem dueOnly;
    dueOnly.dueDateComponents = DateComponents::fromSeconds(t, true);
    // The due row appears when the due date differs from the alarm, the repeat end when there is a
    // rule. The last row is 49 high, but in the case with its own due date and no rule it stays at
    // 44. The switch row is 48, or 51 when there is a due date without an alarm.
    const Case cases[] = {
        {dated(t, t), {R::Switch, R::Alarm, R::Repeat}, {48, 44, 49}},
        {sameRepeat, {R::Switch, R::Alarm, R::Repeat, R::RepeatEnd}, {48, 44, 44, 49}},
        {apart, {R::Switch, R::Alarm, R::Due, R::Repeat}, {48, 44, 44, 44}},
        {apartRepeat, {R::Switch, R::Alarm, R::Due, R::Repeat, R::RepeatEnd}, {48, 44, 44, 44, 49}},
        {ReminderItem{}, {R::Switch}, {48}},
        {dueOnly, {R::Switch, R::Due, R::Repeat}, {51, 44, 49}},
    };
    for (const Case& c : cases) {
        // One state serves all the cases, so it must keep nothing from the item before.
        s.setReminder(c.item, false);
        EXPECT_EQ(s.dateRows(), c.rows);
        for (int i = 0; i < c.heights.size(); ++i)
            EXPECT_EQ(s.dateRowHeight(i), c.heights[i]) << "row " << i;
    }
}

TEST_F(ReminderStoreTest, TwoAlarmsEditTheLaterOne)
{
    auto s = open(QStringLiteral("two-alarms@test"));
    EXPECT_TRUE(s->setDate());
    EXPECT_TRUE(s->isSameAlarmWithDuedate());
    EXPECT_EQ(s->priority(), 3);
    const double picked = s->alarmDate() + 3600;
    // The arguments are code, date and target. Code 1 takes the date; target 0 is the alarm, 1 the
    // due date and 2 the repeat end.
    s->dateAnswer(1, picked, 0);
    ASSERT_EQ(s->reminder().alarms.size(), 2);
    // The edit goes to the later alarm, index 1. Its date was equal to the due date, so the due
    // date moves along by the same hour.
    EXPECT_EQ(s->reminder().alarms[1].absoluteDate, picked);
    EXPECT_EQ(s->dueDate(), picked);   // followed the alarm
    EXPECT_TRUE(s->isModified());
}

TEST_F(ReminderStoreTest, MonthlyTextKeepsItsRule)
{
    auto s = open(QStringLiteral("quarterly@test"));
    // The editor can show no more than "monthly" for this rule, which repeats every 3 months.
    // Saving another change must therefore leave the rule alone, or the interval would shrink to
    // 1.
    EXPECT_EQ(s->repeatMode(), 4);
    s->priorityAnswer(1, 2);
    s->done(QStringLiteral("Pay the tax"), QString());
    const auto back = store->calendarItemWithIdentifier(QStringLiteral("quarterly@test"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->recurrenceRules.size(), 1);
    EXPECT_EQ(back->recurrenceRules[0].interval, 3);
    EXPECT_EQ(back->recurrenceRules[0].frequency, RecurrenceRule::Monthly);
    // Row 2 of the priority picker is stored as 5.
    EXPECT_EQ(back->priority, 5);
}

TEST_F(ReminderStoreTest, DueDateWithoutAlarmTakesPickedDueAndEnd)
{
    auto s = open(QStringLiteral("due-only@test"));
    // setDate() goes by the alarm, so it is false here although the reminder has a due date.
    EXPECT_FALSE(s->setDate());
    EXPECT_FALSE(s->isSameAlarmWithDuedate());
    EXPECT_EQ(s->dateRows(), (QList<DateRow>{DateRow::Switch, DateRow::Due, DateRow::Repeat, DateRow::RepeatEnd}));
    const double due = local(2026, 12, 20, 9, 0);
    s->dateAnswer(1, due, 1);
    EXPECT_EQ(s->dueDate(), due);
    const double end = local(2027, 3, 1, 0, 0);
    s->dateAnswer(1, end, 2);
    EXPECT_EQ(s->repeatEndDate(), end);
    // Code 2 is the picker's "no end" and clears the date, so the value passed with it does not
    // matter.
    s->dateAnswer(2, kNoDate, 2);
    EXPECT_FALSE(hasDate(s->repeatEndDate()));
    // An answer for the alarm must not create one.
    s->dateAnswer(1, due + 60, 0);   // no alarm to move
    EXPECT_TRUE(s->reminder().alarms.isEmpty());
}

TEST_F(ReminderStoreTest, DateOffAndOnGivesDefaultTimeWithoutRepeat)
{
    auto s = open(QStringLiteral("quarterly@test"));
    const double nine = local(2026, 12, 13, 9, 0);
    // Fixes the default time, which otherwise could depend on when the test runs. Set it before
    // the date is switched on.
    s->setDefaultTimeProvider([=] { return nine; });
    // Switching off removes the due date and the rules for good; switching on starts from the
    // default time and does not bring the old repeat back.
    s->switchDate(false);
    EXPECT_EQ(s->dateRows(), QList<DateRow>{DateRow::Switch});
    EXPECT_FALSE(s->reminder().hasRecurrenceRules());
    EXPECT_FALSE(s->reminder().hasDueDate());
    s->switchDate(true);
    EXPECT_TRUE(s->setDate());
    EXPECT_EQ(s->repeatMode(), 0);
    EXPECT_EQ(s->alarmDate(), nine);
    EXPECT_EQ(s->dueDate(), nine);
    EXPECT_EQ(s->dateRows(), (QList<DateRow>{DateRow::Switch, DateRow::Alarm, DateRow::Repeat}));
}

TEST_F(ReminderStoreTest, SwitchOffKeepsLocationAlarmWithoutDate)
{
    FakeNoteList l;
    ReminderEditState s(nullptr, &l);
    ReminderItem r = dated(100000, 100000);
    Alarm place;
    place.locationTitle = QStringLiteral("Office");
    place.absoluteDate = 50;
    // Placed first, with an early date, so the timed alarm is the one being edited. Switching off
    // removes that alarm but keeps this one for its location, just without its date.
    r.alarms.prepend(place);
    s.setReminder(r, false);
    s.switchDate(false);
    ASSERT_EQ(s.reminder().alarms.size(), 1);
    EXPECT_FALSE(s.reminder().alarms[0].hasAbsoluteDate());
}

TEST_F(ReminderStoreTest, RepeatRowsWriteRules)
{
    auto s = open(QStringLiteral("quarterly@test"));
    // Sets an end on the old rule, so that its loss further down can be seen.
    s->dateAnswer(1, local(2027, 6, 1, 0, 0), 2);
    // Row 3 is every two weeks and is written as weekly with interval 2.
    s->repeatAnswer(1, 3);
    ASSERT_EQ(s->reminder().recurrenceRules.size(), 1);
    EXPECT_EQ(s->reminder().recurrenceRules[0].frequency, RecurrenceRule::Weekly);
    EXPECT_EQ(s->reminder().recurrenceRules[0].interval, 2);
    EXPECT_FALSE(hasDate(s->repeatEndDate()));   // a new rule drops the end
    // Row 0 means no repeat and removes the rules altogether.
    s->repeatAnswer(1, 0);
    EXPECT_FALSE(s->reminder().hasRecurrenceRules());
    EXPECT_EQ(s->repeatMode(), 0);
}

TEST_F(ReminderStoreTest, EmptyTitleSavesNoTitleAndReportsAfterWrite)
{
    Reminders::ReminderEditState s(store, &list);
    s.initNew(QStringLiteral("shop"), QString(), local(2026, 12, 14, 9, 0));
    // A new reminder counts as changed from the start, so that done() saves it even when nothing
    // was typed.
    EXPECT_TRUE(s.isModified());
    s.done(QString(), QStringLiteral("two stamps"));
    // The reload flags come first, then answer 1 with the new id, then the refresh. Answer 0
    // closes the editor and must be last.
    EXPECT_EQ(list.log, (QStringList{"flags", "answer1", "refresh", "answer0"}));
    ASSERT_EQ(list.answers.size(), 2);
    const QString id = list.answers[0].extra;
    const auto back = store->calendarItemWithIdentifier(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, QStringLiteral("No Title"));
    EXPECT_EQ(back->calendarIdentifier, QStringLiteral("shop"));
    EXPECT_EQ(list.recent, QStringList{"edited:" + id});
}

TEST_F(ReminderStoreTest, SaveIntoReadOnlyListKeepsEditorOpen)
{
    auto s = open(QStringLiteral("team@test"));
    s->setCompleted(true);
    s->done(QStringLiteral("Team lunch"), QString());
    // The store refuses the write, and its text reaches the list once. The editor keeps the edits,
    // completed mark included, and stays modified, so the user can choose another list and try
    // again.
    EXPECT_EQ(list.errors.size(), 1);
    EXPECT_FALSE(list.errors.value(0).isEmpty());
    EXPECT_TRUE(list.answers.isEmpty());   // no code 1, no close
    EXPECT_TRUE(s->reminder().completed);
    EXPECT_TRUE(s->isModified());
}

TEST_F(ReminderStoreTest, ListPickerMovesToExistingListOnly)
{
    auto s = open(QStringLiteral("two-alarms@test"));
    // An id the store does not know is ignored and the reminder keeps its list.
    s->groupAnswer(1, QStringLiteral("nowhere"));
    EXPECT_EQ(s->reminder().calendarIdentifier, QStringLiteral("home"));
    s->groupAnswer(1, QStringLiteral("shop"));
    EXPECT_EQ(s->reminder().calendarIdentifier, QStringLiteral("shop"));
}

TEST_F(ReminderStoreTest, DoneWithoutChangeRecordsAView)
{
    auto s = open(QStringLiteral("two-alarms@test"));
    // Passes the stored title again, so there is nothing to write: no flags are set, the visit is
    // recorded as "viewed", and just the closing answer 0 is sent.
    s->done(QStringLiteral("Call the bank"), QString());
    EXPECT_EQ(list.reloadFlagsSet, 0);
    EXPECT_EQ(list.recent, QStringList{"viewed:two-alarms@test"});
    ASSERT_EQ(list.answers.size(), 1);
    EXPECT_EQ(list.answers[0].code, 0);

    FakeNoteList edited;
    // With this set, the list wants edited reminders alone in its recent items, so a visit without
    // changes leaves no entry.
    edited.onlyEdited = true;
    ReminderEditState s2(store, &edited);
    ASSERT_TRUE(s2.initExisting(QStringLiteral("two-alarms@test")));
    s2.cancel();
    EXPECT_TRUE(edited.recent.isEmpty());
}

TEST_F(ReminderStoreTest, DeletingNewReminderOnlyCloses)
{
    Reminders::ReminderEditState s(store, &list);
    // The draft has not been saved, so there is nothing to remove from the store: no flags and no
    // refresh, just the close.
    s.initNew(QString(), QStringLiteral("draft"), kNoDate);
    s.performDelete();
    EXPECT_EQ(list.log, QStringList{"answer0"});
}

TEST_F(ReminderStoreTest, DeleteRefusedInReadOnlyListSaysWhy)
{
    auto s = open(QStringLiteral("team@test"));
    s->performDelete();
    // The refusal comes before any flag is set, and without answer 0 the editor stays open.
    EXPECT_EQ(list.log, QStringList{"error"});
    EXPECT_TRUE(store->calendarItemWithIdentifier(QStringLiteral("team@test")).has_value());
}

TEST_F(ReminderStoreTest, DeleteSetsFlagsBeforeStoreAndNoticeReachesList)
{
    // The fake list reads the flags when the store's change notice arrives.
    QObject context;
    // -1 means that no notice has come yet. The observer fills this once, so later notices cannot
    // overwrite what the first one saw, and it is registered before the delete so that none is
    // missed.
    int flagsAtNotice = -1;
    NotificationCenter::defaultCenter().addObserver(
        &context, QString::fromLatin1(EventStore::kChangedNotification),
        [&](const Notification&) { if (flagsAtNotice < 0) flagsAtNotice = list.reloadFlagsSet; });
    auto s = open(QStringLiteral("due-only@test"));
    s->performDelete();
    EXPECT_EQ(list.log, (QStringList{"flags", "refresh", "answer0"}));
    EXPECT_EQ(list.removedRecent, QStringList{"due-only@test"});
    EXPECT_FALSE(store->calendarItemWithIdentifier(QStringLiteral("due-only@test")).has_value());
    QElapsedTimer t;
    t.start();
    // The notice may arrive after performDelete() has returned, so events are processed until it
    // does, for at most ten seconds. If it stays away, the value is still -1 and the check below
    // fails instead of hanging.
    while (flagsAtNotice < 0 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(flagsAtNotice, 1);
}
