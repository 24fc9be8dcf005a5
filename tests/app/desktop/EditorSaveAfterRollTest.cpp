// A daily to-do with an alarm open in the editor while the app rolls it
// forward (at midnight with the window open, at the return to the app the
// next day). The editor then shows today's copy, the to-do that repeats, as
// the store holds it; what the user changes next (text, repeat, alarm, date)
// lands on that copy. Yesterday's row keeps its day (and what was typed
// before the roll) without the rule and the alarm; exactly the rule and the
// alarm the user picked repeat, once, and the alarms planned follow them.

#include "AppFixture.h"
#include "DailyTodo.h"
#include "DayRoll.h"
#include "Eventually.h"
#include "PinnedClock.h"

#include "app/assembly/AppAssembly.h"
#include "calendar/options/AlarmSetting.h"
#include "calendar/options/RepeatSetting.h"
#include "calendar/options/TodoSetting.h"
#include "editor/info/TodoInfo.h"
#include "editor/info/TodoInfoTexts.h"
#include "editor/screen/TextEditor.h"
#include "model/Data_Note.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/notifications/NotificationScheduler.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/ui/InterfaceWindow.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/UIRoundedButton.h"
#include "toolkit/controls/WheelPicker.h"
#include "toolkit/dates/DayChangeWatcher.h"

#include <QDateTime>
#include <QTest>

#include <array>

namespace {

const QDate kDay(2031, 3, 12);   // a Wednesday
const QString kTitle = QStringLiteral("water the plants");
const QString kText = QStringLiteral("water the plants\nthe front garden");
const QString kTyped = QStringLiteral(" today");

double at(const QDate& day, const QTime& time) { return double(QDateTime(day, time).toSecsSinceEpoch()); }
QString dayOf(const NoteDate& t)
{
    return t ? QDateTime::fromSecsSinceEpoch(qint64(*t)).date().toString(Qt::ISODate) : QStringLiteral("none");
}

enum class Roll { Midnight, ReturnToTheApp };
enum class Change { None, TypedAfter, TypedBefore, RepeatOff, Weekdays, EveryTwoDays, AlarmOff, AlarmTime, Date };

struct Case {
    const char* name;
    Roll roll;
    Change change;
};

// What the to-do that repeats holds once the user made the change.
struct Expected {
    QDate due;
    int repeatmode = 1, repeatunit = 0, repeatcount = 1;
    std::array<int, 7> weekdays{};
    bool alarm = true;
    int alarmMinute = kNineOClock;
    // The alarm planned for it.
    RepeatInterval interval = RepeatInterval::Day;
    int every = 1;
    quint8 weekdayMask = 0;
};

Expected expectedFor(Change change, const QDate& today)
{
    Expected e;
    e.due = today;
    switch (change) {
    case Change::RepeatOff:
        e.repeatmode = 0;
        e.interval = RepeatInterval::None;
        break;
    case Change::Weekdays:
        e.repeatmode = 2;
        e.weekdays = {1, 0, 0, 1, 0, 0, 0};
        e.interval = RepeatInterval::Week;
        e.weekdayMask = 0x1 | 0x8;
        break;
    case Change::EveryTwoDays:
        e.repeatcount = 2;
        e.every = 2;
        break;
    case Change::AlarmOff: e.alarm = false; break;
    case Change::AlarmTime: e.alarmMinute = kNineOClock + 60; break;
    case Change::Date: e.due = today.addDays(1); break;
    default: break;
    }
    return e;
}

class EditorSaveAfterRoll : public AppFixture, public ::testing::WithParamInterface<Case> {
protected:
    PinnedClock pinned{kDay};

    bool showsTodo(int idx) const { return editor() && editor()->memoData() && editor()->memoData()->idx() == idx; }
    TodoInfo* todoPanel() const { return editor() ? dynamic_cast<TodoInfo*>(editor()->infoPanel()) : nullptr; }
    // The to-do and the notes stored after it (the sample notes come first).
    static int notes(int first, bool (*which)(const Data_Note&))
    {
        int n = 0;
        for (int idx = first; idx < first + 50; ++idx)
            if (const std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(idx); note && which(*note))
                ++n;
        return n;
    }

    // The panel's options as the user opens them: a tap on the panel. Null
    // when they never came up.
    NavController* openOptions()
    {
        TodoInfo* panel = todoPanel();
        if (!panel)
            return nullptr;
        tap(panel);
        const auto shown = [this] {
            return todoPanel() && todoPanel()->popoverController() && todoPanel()->popoverController()->isVisible();
        };
        if (!QTest::qWaitFor(shown, kEventuallyMs))
            return nullptr;
        auto* nav = qobject_cast<NavController*>(todoPanel()->popoverController()->content());
        if (!nav || !QTest::qWaitFor([nav] { return !nav->isAnimating(); }, kEventuallyMs))
            return nullptr;
        return nav;
    }
    // A row of the to-do options (1 repeat, 2 alarm) pressed: its editor,
    // come in; null when none came.
    template <class Screen>
    Screen* openRow(NavController* nav, int row)
    {
        auto* options = qobject_cast<TodoSetting*>(nav->root());
        if (!options)
            return nullptr;
        GroupedTable* table = options->table();
        (void)table->viewport()->grab();   // laid out, as once drawn
        const QPoint place = table->viewport()->mapTo(top(), table->rowRect(TableIndex{0, row}).center());
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, place);
        QCoreApplication::processEvents();
        if (!QTest::qWaitFor([nav] { return nav->depth() == 2 && !nav->isAnimating(); }, kEventuallyMs))
            return nullptr;
        return qobject_cast<Screen*>(nav->top());
    }
    // Done on the pushed editor, then Done on the options.
    void doneAndDone(NavController* nav)
    {
        if (nav->depth() == 2) {
            tap(nav->rightButton());
            ASSERT_EVENTUALLY(nav->depth() == 1 && !nav->isAnimating());
        }
        tap(nav->rightButton());
    }

    void makeChange(Change change)
    {
        switch (change) {
        case Change::None:
        case Change::TypedBefore: return;
        case Change::TypedAfter: typeAtTheEndOfTheFirstLine(kTyped); return;
        default: break;
        }
        NavController* nav = openOptions();
        ASSERT_TRUE(nav);
        switch (change) {
        case Change::RepeatOff:
        case Change::Weekdays:
        case Change::EveryTwoDays: {
            auto* repeat = openRow<RepeatSetting>(nav, 1);
            ASSERT_TRUE(repeat);
            if (change == Change::RepeatOff) {
                tap(repeat->noneButton());
            } else if (change == Change::Weekdays) {
                tap(repeat->weekdayButton(0));
                tap(repeat->weekdayButton(3));
            } else {
                tap(repeat->countUpButton());
            }
            break;
        }
        case Change::AlarmOff:
        case Change::AlarmTime: {
            auto* alarm = openRow<AlarmSetting>(nav, 2);
            ASSERT_TRUE(alarm);
            if (change == Change::AlarmOff) {
                tap(alarm->noneButton());
            } else {
                // An hour later: the time wheel's hours turned one row.
                WheelPicker* time = alarm->timeWheel()->wheel();
                wheel(time, time->columnRect(0).center(), QPoint(0, -120));
                ASSERT_EVENTUALLY(editor()->memoData()->alarmvalcount() == kNineOClock + 60);
            }
            break;
        }
        case Change::Date: {
            auto* options = qobject_cast<TodoSetting*>(nav->root());
            ASSERT_TRUE(options);
            tap(options->tomorrowButton());
            break;
        }
        default: break;
        }
        ASSERT_NO_FATAL_FAILURE(doneAndDone(nav));
        ASSERT_EVENTUALLY(!todoPanel() || !todoPanel()->optionsShown());
    }
};

} // namespace

TEST_P(EditorSaveAfterRoll, TheEditorFollowsTheRepeatingTodoAndOneSeriesCarriesTheUsersRule)
{
    const Case c = GetParam();
    // A new home plans nothing yet; the process's scheduler still holds the
    // rows of the homes before it.
    gFunction->notificationScheduler().cancelAllLocalNotifications();
    const int idx = storeDailyTodo(typedItem(1, kTitle), kDay, kText);
    ASSERT_GT(idx, 0);
    const int copyIdx = idx + 1;
    const QDate next = kDay.addDays(1);
    const double pastMidnight = at(next, QTime(0, 0, 30));

    ASSERT_TRUE(openFromList(idx));
    if (c.change == Change::TypedBefore) {
        ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(kTyped));
    }
    ASSERT_NO_FATAL_FAILURE(rollDayTo(*app, pastMidnight, c.roll == Roll::Midnight, [this] { return !editor() || !editor()->isSaving(); }));
    ASSERT_EVENTUALLY(gDBAccess->getNoteWithIdx(copyIdx).has_value());

    // The editor shows today's copy as stored: its day, its repeat, its alarm.
    ASSERT_EVENTUALLY(showsTodo(copyIdx) && todoPanel());
    {
        const std::optional<Data_Note> copy = gDBAccess->getNoteWithIdx(copyIdx);
        ASSERT_TRUE(copy);
        const TodoTexts shown = todoPanel()->todoTexts();
        const TodoTexts stored = TodoInfoTexts::todo(*copy, false);
        EXPECT_EQ(shown.dateText.toStdString(), stored.dateText.toStdString());
        EXPECT_EQ(shown.repeat.toStdString(), stored.repeat.toStdString());
        EXPECT_EQ(shown.alarm.toStdString(), stored.alarm.toStdString());
        EXPECT_FALSE(shown.repeat.isEmpty());
        EXPECT_FALSE(shown.alarm.isEmpty());
        EXPECT_EQ(editor()->memoData()->repeatmode(), 1);
        EXPECT_TRUE(editor()->memoData()->alarm());
    }
    ASSERT_NO_FATAL_FAILURE(makeChange(c.change));
    shot(QStringLiteral("editor-save-after-roll-%1").arg(QString::fromLatin1(c.name)));

    // The user leaves the note.
    tap(editor()->backButton());
    ASSERT_EVENTUALLY(main()->editor() == nullptr || !main()->isShowTextView() || main()->isEditorHidden());
    ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());
    QTest::qWait(50);

    const Expected e = expectedFor(c.change, next);
    const std::optional<Data_Note> old = gDBAccess->getNoteWithIdx(idx);
    const std::optional<Data_Note> copy = gDBAccess->getNoteWithIdx(copyIdx);
    ASSERT_TRUE(old && copy);
    EXPECT_EQ(dayOf(old->duedate()).toStdString(), kDay.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(old->repeatmode(), 0);
    EXPECT_FALSE(old->alarm());
    EXPECT_EQ(dayOf(copy->duedate()).toStdString(), e.due.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(copy->repeatmode(), e.repeatmode);
    if (e.repeatmode == 1) {
        EXPECT_EQ(copy->repeatunit(), e.repeatunit);
        EXPECT_EQ(copy->repeatcount(), e.repeatcount);
    }
    if (e.repeatmode == 2) {
        for (int day = 0; day < 7; ++day)
            EXPECT_EQ(copy->repeatdayofweek(day) != 0, e.weekdays[size_t(day)] != 0) << "weekday " << day;
    }
    EXPECT_EQ(copy->alarm(), e.alarm);
    if (e.alarm) {
        EXPECT_EQ(copy->alarmvalcount(), e.alarmMinute);
    }
    EXPECT_EQ(notes(idx, [](const Data_Note&) { return true; }), 2);
    EXPECT_EQ(notes(idx, [](const Data_Note& n) { return n.repeatmode() != 0; }), e.repeatmode != 0 ? 1 : 0);
    EXPECT_EQ(notes(idx, [](const Data_Note& n) { return n.alarm(); }), e.alarm ? 1 : 0);

    // What was typed stays on the row it was typed on; the copy has the
    // text stored when it was made (a leaving of the app stores it first).
    const QString typed = kTitle + kTyped + QLatin1Char('\n');
    const QString oldText = gDBAccess->getNoteTextByIdx(idx);
    const QString copyText = gDBAccess->getNoteTextByIdx(copyIdx);
    const bool typedBefore = c.change == Change::TypedBefore;
    if (typedBefore)
        EXPECT_TRUE(oldText.startsWith(typed)) << oldText.toStdString();
    else
        EXPECT_EQ(oldText.toStdString(), kText.toStdString());
    if (c.change == Change::TypedAfter || (typedBefore && c.roll == Roll::ReturnToTheApp))
        EXPECT_TRUE(copyText.startsWith(typed)) << copyText.toStdString();
    else
        EXPECT_EQ(copyText.toStdString(), kText.toStdString());

    // The alarms planned: none for yesterday's row, the copy's as it is now.
    ASSERT_EVENTUALLY(alarmsOf(idx).isEmpty() && alarmsOf(copyIdx).size() == (e.alarm ? 1 : 0));
    if (e.alarm) {
        const LocalNotification a = alarmsOf(copyIdx).first();
        EXPECT_EQ(a.fireDay, e.due);
        EXPECT_EQ(a.fireTime, QTime(0, 0).addSecs(e.alarmMinute * 60));
        EXPECT_EQ(int(a.repeatInterval), int(e.interval));
        if (e.interval == RepeatInterval::Day) {
            EXPECT_EQ(a.repeatEvery, e.every);
        }
        if (e.interval == RepeatInterval::Week) {
            EXPECT_EQ(a.repeatWeekdays, e.weekdayMask);
        }
    }

    // The next midnight: the one series that repeats, and only it, goes on.
    Clock::setFixed(at(next.addDays(1), QTime(0, 0, 30)));
    app->dayChangeWatcher()->setLongestWait(20);
    if (e.repeatmode != 0 && e.due == next) {
        ASSERT_EVENTUALLY(gDBAccess->getNoteWithIdx(copyIdx + 1).has_value());
    }
    QTest::qWait(200);
    EXPECT_LE(notes(idx, [](const Data_Note& n) { return n.repeatmode() != 0; }), 1);
    EXPECT_EQ(notes(idx, [](const Data_Note& n) { return n.repeatmode() != 0; }), e.repeatmode != 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rolls, EditorSaveAfterRoll,
    ::testing::Values(Case{"Midnight_Untouched", Roll::Midnight, Change::None},
                      Case{"Midnight_TypedAfter", Roll::Midnight, Change::TypedAfter},
                      Case{"Midnight_TypedBefore", Roll::Midnight, Change::TypedBefore},
                      Case{"Midnight_RepeatOff", Roll::Midnight, Change::RepeatOff},
                      Case{"Midnight_Weekdays", Roll::Midnight, Change::Weekdays},
                      Case{"Midnight_EveryTwoDays", Roll::Midnight, Change::EveryTwoDays},
                      Case{"Midnight_AlarmOff", Roll::Midnight, Change::AlarmOff},
                      Case{"Midnight_AlarmTime", Roll::Midnight, Change::AlarmTime},
                      Case{"Midnight_Date", Roll::Midnight, Change::Date}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Returns, EditorSaveAfterRoll,
    ::testing::Values(Case{"ReturnToTheApp_Untouched", Roll::ReturnToTheApp, Change::None},
                      Case{"ReturnToTheApp_TypedAfter", Roll::ReturnToTheApp, Change::TypedAfter},
                      Case{"ReturnToTheApp_TypedBefore", Roll::ReturnToTheApp, Change::TypedBefore},
                      Case{"ReturnToTheApp_RepeatOff", Roll::ReturnToTheApp, Change::RepeatOff},
                      Case{"ReturnToTheApp_Weekdays", Roll::ReturnToTheApp, Change::Weekdays},
                      Case{"ReturnToTheApp_EveryTwoDays", Roll::ReturnToTheApp, Change::EveryTwoDays},
                      Case{"ReturnToTheApp_AlarmOff", Roll::ReturnToTheApp, Change::AlarmOff},
                      Case{"ReturnToTheApp_AlarmTime", Roll::ReturnToTheApp, Change::AlarmTime},
                      Case{"ReturnToTheApp_Date", Roll::ReturnToTheApp, Change::Date}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
