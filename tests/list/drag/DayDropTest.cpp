#include "list/drag/DayDrop.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

namespace {

class DayDropTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setFixed(at(12, 10, 0)); }
    void TearDown() override { Clock::reset(); }
    double at(int day, int hour, int minute) const { return *dates.getDateFromDay(2026, 12, day, hour, minute); }
    Data_Note item(int kind) const
    {
        Data_Note n;
        n.setIdx(3);
        n.setValueForName(QStringLiteral("notetype"), QString::number(kind));
        return n;
    }
    FunctionDates dates{QStringLiteral("Asia/Seoul"), QStringLiteral("en_US")};
};

TEST_F(DayDropTest, DatedItemsKeepTheirTimeOfDay)
{
    for (int kind : {1, 3}) {
        Data_Note n = item(kind);
        n.setNodate(0);
        n.setDuedate(at(14, 15, 30));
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
    EXPECT_EQ(DayDrop::moveNoteToDay(n, at(11, 0, 0), Clock::now(), dates), DayDrop::Outcome::RefusedPast);
    EXPECT_EQ(*n.duedate(), at(14, 15, 0));
    EXPECT_FALSE(n.regdate());
    // Later today is not the past.
    EXPECT_EQ(DayDrop::moveNoteToDay(n, at(12, 0, 0), Clock::now(), dates), DayDrop::Outcome::Moved);
}

} // namespace
