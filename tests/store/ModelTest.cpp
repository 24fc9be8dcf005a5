// The model objects: defaults, kinds, the check rule, colours, by-name setters.

#include "platform/core/Clock.h"
#include "model/settingsblock/SettingsBlock.h"
#include "model/Data_Folder.h"
#include "model/Data_Note.h"
#include "model/Data_Tag.h"
#include "model/ModelDates.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

// Settings, clock and colour source are shared by the whole process, so each test starts from
// known values and puts them back. The two alarm sounds differ (4 and 7) so that a test can tell
// which of them a kind took.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSettings.clear();
        gSettings.OPT_DEFALARMSOUND1 = 4;
        gSettings.OPT_DEFALARMSOUND2 = 7;
        // 9 June 2026 15:20 local time.
        Clock::setFixed(double(QDateTime(QDate(2026, 6, 9), QTime(15, 20)).toSecsSinceEpoch()));
    }
    void TearDown() override
    {
        Clock::reset();
        gSettings.clear();
        // ColoursByKind registers an object on its own stack; the pointer must be dropped before a
        // later test asks a note for a colour.
        NoteColorSource::set(nullptr);
    }
};

TEST_F(ModelTest, NewNoteDefaults)
{
    Data_Note n;
    EXPECT_EQ(n.idx(), -1);
    EXPECT_EQ(n.folderidx(), 0);
    EXPECT_EQ(n.fontsize(), 16);
    EXPECT_EQ(n.nodate(), 1);
    EXPECT_FALSE(n.alarm());
    EXPECT_EQ(n.alarmvalunit(), 0);
    EXPECT_EQ(n.alarmvalcount(), 14);
    EXPECT_FALSE(n.regdate().has_value());
    // The due date has no value yet, which is not the same as the NoteDate(0.0) that kinds 0 and 1
    // set.
    EXPECT_FALSE(n.duedate().has_value());
    EXPECT_TRUE(n.title().isNull());
    EXPECT_TRUE(n.extratext3().isNull());
}

TEST_F(ModelTest, ToDoWithAndWithoutAutomaticAlarm)
{
    Data_Note n;
    n.setNoteType(1);
    EXPECT_EQ(n.notetype(), 1);
    EXPECT_EQ(n.nodate(), 1);
    EXPECT_EQ(n.duedate(), NoteDate(0.0));
    EXPECT_TRUE(n.alarm());
    EXPECT_EQ(n.alarmvalunit(), 1);
    EXPECT_EQ(n.alarmvalcount(), 0);
    EXPECT_EQ(n.extraint3(), 4);

    // The setting is read when the kind is set, so a new note takes kind 1 here and keeps the
    // untouched alarm values, 0 and 14.
    gSettings.OPT_NOAUTOALARM = true;
    Data_Note m;
    m.setNoteType(1);
    EXPECT_FALSE(m.alarm());
    EXPECT_EQ(m.alarmvalunit(), 0);
    EXPECT_EQ(m.alarmvalcount(), 14);
}

TEST_F(ModelTest, AnniversaryIsYearlyFromStartOfToday)
{
    Data_Note n;
    // Filled first so that the last check shows setNoteType(3) wiping it.
    n.setExtratext3("lunar");
    n.setNoteType(3);
    const double midnight = double(QDateTime(QDate(2026, 6, 9), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(n.duedate(), NoteDate(midnight));
    EXPECT_EQ(n.nodate(), 0);
    EXPECT_EQ(n.extraint1(), 1);
    EXPECT_EQ(n.extraint3(), 7);
    EXPECT_EQ(n.repeatmode(), 1);
    EXPECT_EQ(n.repeatunit(), 3);
    EXPECT_EQ(n.repeatcount(), 1);
    EXPECT_TRUE(n.alarm());
    EXPECT_EQ(n.alarmvalunit(), 1);
    EXPECT_EQ(n.alarmvalcount(), 660);
    EXPECT_TRUE(n.extratext3().isNull());
}

// Kind 4 clears the check, status, due date and alarm, yet leaves the repeat mode and weekdays of
// the kind before. The detour through kind 0 wipes those, so a caller who wants none of them sets
// 0 first.
TEST_F(ModelTest, DiaryKeepsWeeklyRepeatUnlessResetFirst)
{
    Data_Note n;
    n.setNoteType(1);
    n.setRepeatmode(2);
    n.setRepeatdayofweek(0, true);
    n.setRepeatdayofweek(4, true);
    n.setChecked(1);
    n.setStatus(5);
    n.setNoteType(4);
    EXPECT_EQ(n.repeatmode(), 2);
    EXPECT_TRUE(n.repeatdayofweek(0));
    EXPECT_TRUE(n.repeatdayofweek(4));
    EXPECT_EQ(n.checked(), 0);
    EXPECT_EQ(n.status(), 0);
    EXPECT_FALSE(n.duedate().has_value());
    EXPECT_FALSE(n.alarm());

    n.setNoteType(0);
    n.setNoteType(4);
    EXPECT_EQ(n.repeatmode(), 0);
    for (int d = 0; d < 7; ++d)
        EXPECT_FALSE(n.repeatdayofweek(d));
}

TEST_F(ModelTest, PlainNoteResetIsComplete)
{
    Data_Note n;
    // Kind 3 turns on the repeat, the alarm and both extra numbers, so the zeros below are real
    // resets and not defaults.
    n.setNoteType(3);
    n.setAlarmeveryday(1);
    n.setNoteType(0);
    EXPECT_EQ(n.duedate(), NoteDate(0.0));
    EXPECT_EQ(n.nodate(), 1);
    EXPECT_EQ(n.repeatmode(), 0);
    EXPECT_EQ(n.repeatunit(), 0);
    EXPECT_EQ(n.repeatcount(), 0);
    EXPECT_EQ(n.extraint1(), 0);
    EXPECT_EQ(n.extraint3(), 0);
    EXPECT_FALSE(n.alarm());
    EXPECT_EQ(n.alarmvalcount(), 14);
    EXPECT_EQ(n.alarmeveryday(), 0);
}

TEST_F(ModelTest, CheckClearsStatusOnlyWhenSet)
{
    Data_Note n;
    // A status of -5 survives unchecking; checking sets it to 0.
    n.setStatus(-5);
    n.setCheck(false);
    EXPECT_EQ(n.status(), -5);
    EXPECT_EQ(n.checked(), 0);
    n.setCheck(true);
    EXPECT_EQ(n.status(), 0);
    EXPECT_EQ(n.checked(), 1);
}

namespace {
// Each look-up that takes an index puts it in a channel of its own, so a result shows which one
// was asked and with what: folder 5 gives (5, 100, 0).
class FakeColors : public NoteColorSource {
public:
    QColor themeColorOfFolder(int folderidx) const override { return QColor(folderidx, 100, 0); }
    QColor themeColor(int themeidx) const override { return QColor(0, themeidx, 200); }
    QColor darkGrey() const override { return QColor(60, 60, 60); }
};
}

TEST_F(ModelTest, ColoursByKind)
{
    FakeColors colors;
    NoteColorSource::set(&colors);
    struct Case { int kind; int folder; int extraint2; QColor cal; QColor expect; };
    const QColor cal(10, 20, 30);
    const Case cases[] = {
        {0, 3, 0, cal, QColor(3, 100, 0)},
        {1, 5, 0, cal, QColor(5, 100, 0)},
        {3, 5, 0, cal, QColor(5, 100, 0)},
        {4, 5, 0, cal, QColor(5, 100, 0)},
        {2, -2, 0, cal, cal},
        {7, 3, 0, cal, cal},                  // platform 7: the list's own colour
        {8, 0, 1, cal, QColor(Qt::red)},
        {8, 0, 0, cal, QColor(60, 60, 60)},
        {5, 1, 0, cal, QColor(60, 60, 60)},
        {6, 1, 0, cal, QColor(60, 60, 60)},
    };
    // Each row sets both a folder and a calendar colour, so the result shows which one the kind
    // chose: kind 7 in folder 3 gives (10, 20, 30), not (3, 100, 0).
    for (const Case& c : cases) {
        Data_Note n;
        n.setNoteType(0);
        n.setFolderidx(c.folder);
        n.setExtraint2(c.extraint2);
        n.setCalColor(c.cal);
        ASSERT_TRUE(n.setValueForName("notetype", QString::number(c.kind)));
        EXPECT_EQ(n.getColor(), c.expect) << "kind " << c.kind;
        QColor bg = n.getBGColor();
        // Kind 8 gets black at 5 percent whatever its own colour; the others get their colour at
        // 20 percent. rgb() leaves the alpha out, so it is checked apart, with room for rounding:
        // 13 of 255 steps is 0.051.
        if (c.kind == 8) {
            EXPECT_EQ(bg.rgb(), QColor(Qt::black).rgb());
            EXPECT_NEAR(bg.alphaF(), 0.05, 0.01);
        } else {
            EXPECT_EQ(bg.rgb(), c.expect.rgb()) << "kind " << c.kind;
            EXPECT_NEAR(bg.alphaF(), 0.2, 0.01);
        }
    }
}

TEST_F(ModelTest, SetByName)
{
    struct Case { const char* name; const char* text; bool ok; int fontsize; };
    // Number fields take the leading integer and ignore what follows, so "18abc" is 18; with no
    // digits the answer is still true and the field becomes 0. Too large a value stops at
    // 2147483647. A refused name returns false and leaves the default 16.
    const Case cases[] = {
        {"fontsize", "18abc", true, 18}, {"fontsize", "abc", true, 0}, {"fontsize", "  -7", true, -7},
        {"fontsize", "+12", true, 12}, {"fontsize", "99999999999", true, 2147483647},
        {"desc", "x", false, 16}, {"alarm", "1", false, 16}, {"regdate", "1", false, 16},
    };
    for (const Case& c : cases) {
        Data_Note n;
        EXPECT_EQ(n.setValueForName(c.name, c.text), c.ok) << c.name << "=" << c.text;
        EXPECT_EQ(n.fontsize(), c.fontsize) << c.name << "=" << c.text;
    }
    Data_Note n;
    ASSERT_TRUE(n.setValueForName("title", " 12 apples"));
    EXPECT_EQ(n.title(), " 12 apples");
    ASSERT_TRUE(n.setValueForName("extratext3", "(음) 2026년 01월 02일"));
    EXPECT_EQ(n.extratext3(), QString::fromUtf8("(음) 2026년 01월 02일"));

    Data_Folder f;
    EXPECT_TRUE(f.setValueForName("themeidx", "3"));
    EXPECT_EQ(f.themeidx(), 3);
    EXPECT_TRUE(f.setValueForName("title", "Work"));
    EXPECT_EQ(f.title(), "Work");
    EXPECT_FALSE(f.setValueForName("lock", "1"));
    EXPECT_FALSE(f.setValueForName("theme", "1"));
    EXPECT_FALSE(f.lock());
}

TEST_F(ModelTest, FolderAndTagDefaults)
{
    Data_Folder f;
    EXPECT_EQ(f.idx(), -1);
    EXPECT_TRUE(f.title().isEmpty());
    // Empty but not null, unlike a new note's title and a new tag's name.
    EXPECT_FALSE(f.title().isNull());
    EXPECT_TRUE(f.sync());
    EXPECT_FALSE(f.lock());
    EXPECT_FALSE(f.showcalendar());
    EXPECT_EQ(f.fontsize(), 16);
    EXPECT_EQ(f.filter(), 4369);
    EXPECT_EQ(f.type(), 0);
    EXPECT_EQ(f.itemcount(), 0);

    Data_Tag t;
    EXPECT_EQ(t.idx(), -1);
    EXPECT_TRUE(t.name().isNull());
    EXPECT_EQ(t.noteCount(), 0);
}

TEST_F(ModelTest, StartOfDayIsLocalMidnight)
{
    // On this date many European zones put the clock forward, so midnight to noon is 11 hours
    // there. Taking 12 hours off noon would land at 23:00 the day before.
    const QDateTime noon(QDate(2026, 3, 29), QTime(12, 0));
    EXPECT_EQ(ModelDates::startOfDay(double(noon.toSecsSinceEpoch())),
              double(QDateTime(QDate(2026, 3, 29), QTime(0, 0)).toSecsSinceEpoch()));
}
