/*
 * Checks how a note or reminder is given a new date or status by a numeric code, against a clock
 * stopped at 12 December 2026, 10:00 in Seoul. The fixture builds a to-do, a test passes it with a
 * code to applyToNote, and the assertions read both the returned Outcome and the fields changed in
 * place on the note. The same FunctionDates object computes the expected dates and is handed to
 * the code under test, so both sides agree on the zone. Reminders go through reminderDate, which
 * returns an optional date and has no note to change.
 */
#include "list/drag/NoteStatusChange.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

namespace {

using NoteStatusChange::Outcome;

class NoteStatusChangeTest : public ::testing::Test {
protected:
    // Expected values such as "next full hour" hold only for this fixed moment, and TearDown
    // resets the clock so that it doesn't leak into other tests.
    void SetUp() override { Clock::setFixed(at(12, 10, 0)); }
    void TearDown() override { Clock::reset(); }
    double at(int day, int hour, int minute) const { return *dates.getDateFromDay(2026, 12, day, hour, minute); }
    // Without a due date the note gets nodate 1, and extraint1 of 1 marks a date without a time.
    // Either one leads to the day-only results, so a test that wants the timed path must keep both
    // at 0.
    Data_Note todo(std::optional<double> due, int extraint1 = 0) const
    {
        Data_Note n;
        n.setIdx(5);
        n.setValueForName(QStringLiteral("notetype"), QStringLiteral("1"));
        n.setNodate(due ? 0 : 1);
        n.setDuedate(due);
        n.setExtraint1(extraint1);
        return n;
    }

    FunctionDates dates{QStringLiteral("Asia/Seoul"), QStringLiteral("en_US")};
};

struct TimedCase {
    const char* name;
    // 0 asks for today; 3, 4, 5 and 6 ask for 1, 2, 3 and 7 days after today, counted from the
    // clock and not from the old due date.
    int code;
    int dueDay, dueHour, dueMinute;   // dueDay 0: no due date (nodate 0)
    int wantDay, wantHour, wantMinute;   // wantDay 0: unchanged
};

// The old due date supplies only the time of day: due on the 14th at 08:15 with code 3 gives the
// 13th at 08:15. Where there is no time to take over, 10:00 sharp counts as already begun, so the
// next full hour is 11:00.
TEST_F(NoteStatusChangeTest, TimedToDosFollowTheTableOfCodes)
{
    const TimedCase cases[] = {
        {"today: due tomorrow keeps its time", 0, 13, 15, 30, 12, 15, 30},
        {"today: due later today changes nothing", 0, 12, 18, 0, 0, 0, 0},
        {"today: overdue goes to the next full hour", 0, 11, 8, 0, 12, 11, 0},
        {"today: no date goes to the next full hour", 0, 0, 0, 0, 12, 11, 0},
        {"+1 day at the due time", 3, 14, 8, 15, 13, 8, 15},
        {"+2 days", 4, 14, 8, 15, 14, 8, 15},
        {"+3 days", 5, 14, 8, 15, 15, 8, 15},
        {"+1 week", 6, 14, 8, 15, 19, 8, 15},
        {"+1 day without a date: next full hour tomorrow", 3, 0, 0, 0, 13, 11, 0},
        {"+1 week without a date", 6, 0, 0, 0, 19, 11, 0},
    };
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Data_Note n = todo(c.dueDay ? std::optional<double>(at(c.dueDay, c.dueHour, c.dueMinute)) : std::nullopt);
        n.setNodate(0);
        // A checked note shows the difference between the outcomes: a change unchecks it, while
        // Unchanged must leave the mark alone.
        n.setChecked(1);
        const Outcome o = NoteStatusChange::applyToNote(n, c.code, Clock::now(), dates);
        if (!c.wantDay) {
            EXPECT_EQ(o, Outcome::Unchanged);
            EXPECT_EQ(n.checked(), 1);
            continue;
        }
        EXPECT_EQ(o, Outcome::Changed);
        ASSERT_TRUE(n.duedate());
        EXPECT_EQ(*n.duedate(), at(c.wantDay, c.wantHour, c.wantMinute));
        EXPECT_EQ(n.checked(), 0);
        EXPECT_EQ(n.nodate(), 0);
        EXPECT_EQ(n.extraint1(), 0);
    }
}

TEST_F(NoteStatusChangeTest, DaysWithoutATimeGoToNineTodayOrMidnightLater)
{
    struct C { int code; int extraint1; bool nodate; int day, hour; };
    const C cases[] = {
        {0, 0, true, 12, 9}, {0, 1, false, 12, 9}, {3, 1, false, 13, 0}, {3, 0, true, 13, 0},
        {4, 1, false, 14, 0}, {5, 1, false, 15, 0}, {6, 1, false, 19, 0},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " extraint1 " << c.extraint1);
        // The 14:00 of the old due date must not survive when extraint1 is 1: code 3 gives the
        // 13th at 00:00, not at 14:00.
        Data_Note n = todo(c.nodate ? std::nullopt : std::optional<double>(at(20, 14, 0)), c.extraint1);
        ASSERT_EQ(NoteStatusChange::applyToNote(n, c.code, Clock::now(), dates), Outcome::Changed);
        EXPECT_EQ(*n.duedate(), at(c.day, c.hour, 0));
        // The result is marked as a date without a time even for the rows that began with
        // extraint1 0 and no date.
        EXPECT_EQ(n.extraint1(), 1);
        EXPECT_EQ(n.nodate(), 0);
    }
}

TEST_F(NoteStatusChangeTest, SomeDayWaitingAndOptions)
{
    Data_Note someDay = todo(at(14, 8, 0));
    // A status other than 0 shows that code 7 resets it along with setting the kSomeDay date.
    someDay.setStatus(3);
    EXPECT_EQ(NoteStatusChange::applyToNote(someDay, 7, Clock::now(), dates), Outcome::Changed);
    EXPECT_EQ(*someDay.duedate(), NoteStatusChange::kSomeDay);
    EXPECT_EQ(someDay.status(), 0);

    Data_Note waiting = todo(at(14, 8, 0));
    waiting.setChecked(1);
    EXPECT_EQ(NoteStatusChange::applyToNote(waiting, 8, Clock::now(), dates), Outcome::Changed);
    EXPECT_EQ(waiting.status(), -5);
    EXPECT_EQ(waiting.checked(), 0);
    EXPECT_EQ(*waiting.duedate(), at(14, 8, 0));

    // No notetype is set here; even the Options outcome turns the note into a to-do and stamps its
    // regdate with the current time.
    Data_Note plain;
    plain.setIdx(9);
    EXPECT_EQ(NoteStatusChange::applyToNote(plain, 9, Clock::now(), dates), Outcome::Options);
    EXPECT_EQ(plain.notetype(), 1);
    EXPECT_EQ(*plain.regdate(), Clock::now());
}

TEST_F(NoteStatusChangeTest, InProgressAndWaitingKeepTheirStatus)
{
    for (int status : {5, -5}) {
        Data_Note n = todo(at(14, 8, 0));
        n.setStatus(status);
        NoteStatusChange::applyToNote(n, 3, Clock::now(), dates);
        EXPECT_EQ(n.status(), status);
    }
}

TEST_F(NoteStatusChangeTest, EveryKindByEveryCode)
{
    // 0 note, 1 to-do change; 2 event, 3 anniversary, 4 diary keep their dates.
    for (int kind : {0, 1, 2, 3, 4}) {
        for (int code : {0, 3, 4, 5, 6, 7, 8, 9}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " code " << code);
            Data_Note n;
            n.setValueForName(QStringLiteral("notetype"), QString::number(kind));
            n.setDuedate(at(20, 14, 0));
            n.setNodate(0);
            const Outcome o = NoteStatusChange::applyToNote(n, code, Clock::now(), dates);
            // Refused kinds must come back with type and date untouched, so a caller can pass in
            // any of them without checking first.
            if (kind >= 2) {
                EXPECT_EQ(o, Outcome::NotAllowed);
                EXPECT_EQ(n.notetype(), kind);
                EXPECT_EQ(*n.duedate(), at(20, 14, 0));
            } else {
                EXPECT_EQ(o, code == 9 ? Outcome::Options : Outcome::Changed);
                EXPECT_EQ(n.notetype(), 1);
            }
        }
    }
}

TEST_F(NoteStatusChangeTest, ReminderDates)
{
    const double now = Clock::now();
    EXPECT_FALSE(NoteStatusChange::reminderDate(0, at(12, 18, 0), now, dates));
    EXPECT_EQ(*NoteStatusChange::reminderDate(0, at(13, 15, 30), now, dates), at(12, 15, 30));
    EXPECT_EQ(*NoteStatusChange::reminderDate(0, std::nullopt, now, dates), at(12, 11, 0));
    // The due day, the 1st, is long past, yet only its 07:45 counts: tomorrow is the 13th.
    EXPECT_EQ(*NoteStatusChange::reminderDate(3, at(1, 7, 45), now, dates), at(13, 7, 45));
    EXPECT_EQ(*NoteStatusChange::reminderDate(6, std::nullopt, now, dates), at(19, 11, 0));
    // Code 7 gives a note the kSomeDay date, but a reminder gets no date from it, nor from 8, 9 or
    // the codes 1 and 2.
    for (int code : {7, 8, 9, 1, 2})
        EXPECT_FALSE(NoteStatusChange::reminderDate(code, at(13, 9, 0), now, dates)) << code;
}

} // namespace
