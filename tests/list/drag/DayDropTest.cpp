/*
 * Checks what dropping a note on a calendar day does to its dates, for the different note kinds.
 * The clock is fixed at 12 December 2026, 10:00 in Seoul, so "past" and "now" are the same on each
 * run. Each test builds a note, passes it to DayDrop::moveNoteToDay with midnight of the target
 * day, and reads the changed note back. The last test also runs dropped anniversaries through
 * their options logic, which needs the global gFunction set up.
 */
#include "list/drag/DayDrop.h"

#include "calendar/options/AnniSettingLogic.h"
#include "platform/core/Clock.h"
#include "toolkit/Function.h"

#include <gtest/gtest.h>

namespace {

class DayDropTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setFixed(at(12, 10, 0)); }
    void TearDown() override { Clock::reset(); }
    // Takes a day of December 2026 in the fixture's time zone; the result is dereferenced
    // unchecked, so the day must exist.
    double at(int day, int hour, int minute) const { return *dates.getDateFromDay(2026, 12, day, hour, minute); }
    // The note starts with neither a due date nor the no-date flag set, which the drop treats as
    // undated.
    Data_Note item(int kind) const
    {
        Data_Note n;
        n.setIdx(3);
        n.setValueForName(QStringLiteral("notetype"), QString::number(kind));
        return n;
    }
    // A fixed zone and locale keep the results independent of the machine.
    FunctionDates dates{QStringLiteral("Asia/Seoul"), QStringLiteral("en_US")};
};

TEST_F(DayDropTest, DatedItemsKeepTheirTimeOfDay)
{
    for (int kind : {1, 3}) {
        Data_Note n = item(kind);
        n.setNodate(0);
        n.setDuedate(at(14, 15, 30));
        // The target is midnight of the 20th, and the note's own 15:30 is put on that day: the
        // 14th at 15:30 becomes the 20th at 15:30.
        ASSERT_EQ(DayDrop::moveNoteToDay(n, at(20, 0, 0), Clock::now(), dates), DayDrop::Outcome::Moved);
        EXPECT_EQ(*n.duedate(), at(20, 15, 30));
        EXPECT_EQ(*n.regdate(), Clock::now());
    }
}

TEST_F(DayDropTest, UndatedItemsTakeTheDayAndOtherKindsTheirCreationDate)
{
    Data_Note todo = item(1);
    DayDrop::moveNoteToDay(todo, at(20, 0, 0), Clock::now(), dates);
    EXPECT_EQ(todo.nodate(), 0);
    EXPECT_EQ(*todo.duedate(), at(20, 0, 0));

    Data_Note plain = item(0);
    // An odd due date, the 1st at 1:00, shows that a drop of this kind leaves it alone and moves
    // the creation date only.
    plain.setDuedate(at(1, 1, 0));
    DayDrop::moveNoteToDay(plain, at(20, 0, 0), Clock::now(), dates);
    EXPECT_EQ(*plain.createdate(), at(20, 0, 0));
    EXPECT_EQ(*plain.duedate(), at(1, 1, 0));
}

TEST_F(DayDropTest, DropsKeepTheMoodAndTheLunarFlag)
{
    // extraint2 is a diary entry's mood and an anniversary's lunar flag.
    Data_Note diary = item(4);
    diary.setExtraint2(3);
    ASSERT_EQ(DayDrop::moveNoteToDay(diary, at(20, 0, 0), Clock::now(), dates), DayDrop::Outcome::Moved);
    EXPECT_EQ(diary.extraint2(), 3);

    Data_Note lunar = item(3);
    lunar.setNodate(0);
    lunar.setDuedate(at(14, 0, 0));
    lunar.setExtraint2(1);
    ASSERT_EQ(DayDrop::moveNoteToDay(lunar, at(24, 0, 0), Clock::now(), dates), DayDrop::Outcome::Moved);
    EXPECT_EQ(lunar.extraint2(), 1);
}

TEST_F(DayDropTest, RepeatingItemsAreNotMovedIntoThePast)
{
    Data_Note n = item(1);
    n.setNodate(0);
    n.setDuedate(at(14, 15, 0));
    n.setRepeatmode(1);
    // The 11th lies before the fixed now, the 12th at 10:00. A refusal must leave the note as it
    // was: the due date stays and no modification date is set.
    EXPECT_EQ(DayDrop::moveNoteToDay(n, at(11, 0, 0), Clock::now(), dates), DayDrop::Outcome::RefusedPast);
    EXPECT_EQ(*n.duedate(), at(14, 15, 0));
    EXPECT_FALSE(n.regdate());
    // Later today is not the past.
    EXPECT_EQ(DayDrop::moveNoteToDay(n, at(12, 0, 0), Clock::now(), dates), DayDrop::Outcome::Moved);
}

// An anniversary dropped on a day shows that day and, when lunar, the lunar
// date of that day; opening its options and pressing Done without touching
// anything keeps it there. "Now" is 12 December 2026, 10:00.
TEST_F(DayDropTest, AnAnniversaryDroppedOnADayAgreesWithItselfAndItsOptionsKeepTheDay)
{
    // `hour` and `minute` are the starting time on the 16th and count only for dated cases;
    // `dropDay` is a day of the same month.
    struct Case {
        const char* name;
        bool lunar;
        bool dated;
        int hour, minute;
        bool repeats;
        int dropDay;
    };
    // The days gone by appear only without repeating, since a repeating note is refused there.
    const Case cases[] = {
        {"solar, all day, a later day", false, true, 0, 0, false, 18},
        {"solar, 15:30, a later day", false, true, 15, 30, false, 18},
        {"solar, repeating, a later day", false, true, 0, 0, true, 24},
        {"solar, a day gone by", false, true, 0, 0, false, 5},
        {"solar, undated", false, false, 0, 0, false, 20},
        {"lunar, a later day", true, true, 0, 0, false, 18},
        {"lunar, repeating, a later day", true, true, 0, 0, true, 24},
        {"lunar, into the next lunar month", true, true, 0, 0, false, 31},
        {"lunar, a day gone by", true, true, 0, 0, false, 5},
        {"lunar, undated", true, false, 0, 0, false, 20},
    };
    // Remembers whether the global was made here, so that one set up elsewhere is left in place at
    // the end.
    const bool ownFunction = !gFunction;
    if (ownFunction)
        gFunction = new Function;
    // The same zone as `dates`, so both agree on where a day begins. Today is reset last, with the
    // fixed clock and the zone already in place.
    gFunction->setDeviceTimeZoneId(QStringLiteral("Asia/Seoul"));
    gFunction->resetTimeZone();
    gFunction->resetToday();
    for (const Case& c : cases) {
        Data_Note n = item(3);
        n.setExtraint1(1);
        n.setNodate(c.dated ? 0 : 1);
        n.setDuedate(c.dated ? at(16, c.hour, c.minute) : 0);
        if (c.repeats) {
            n.setRepeatmode(1);
            n.setRepeatunit(3);
            n.setRepeatcount(1);
        }
        if (c.lunar) {
            n.setExtraint2(1);
            // Starts with the lunar date of the old day, or of now when undated, so the later
            // check proves that the drop rewrote it.
            n.setExtratext3(dates.changeSolarToLunar(c.dated ? *n.duedate() : Clock::now()));
        }
        ASSERT_EQ(DayDrop::moveNoteToDay(n, at(c.dropDay, 0, 0), Clock::now(), dates), DayDrop::Outcome::Moved)
            << c.name;
        // A dated case keeps its time, so 15:30 dropped on the 18th gives the 18th at 15:30; an
        // undated one gets midnight.
        const double dropped = at(c.dropDay, c.dated ? c.hour : 0, c.dated ? c.minute : 0);
        // The fallback of -1 turns a missing date into a failed comparison instead of a read of an
        // empty optional.
        EXPECT_EQ(n.duedate().value_or(-1), dropped) << c.name;
        EXPECT_EQ(n.extraint2(), c.lunar ? 1 : 0) << c.name;
        if (c.lunar)
            EXPECT_EQ(n.extratext3(), dates.changeSolarToLunar(dropped)) << c.name << ": the lunar date follows the day";
        else
            EXPECT_TRUE(n.extratext3().isEmpty()) << c.name;

        // Taken before the options get the note, to have the dropped state to compare with after
        // Done.
        const Data_Note afterDrop = n;
        AnniSettingLogic options(n, nullptr);
        options.doneSetting();
        EXPECT_EQ(n.duedate().value_or(-1), dropped) << c.name << ": an untouched Done keeps the day";
        EXPECT_EQ(n.extratext3(), afterDrop.extratext3()) << c.name;
        EXPECT_EQ(n.extraint2(), afterDrop.extraint2()) << c.name;
    }
    if (ownFunction) {
        delete gFunction;
        // Set back to null so that a later test sees that there is no instance and makes its own.
        gFunction = nullptr;
    }
}

} // namespace
