// A daily to-do open in the editor while the app rolls it forward (at
// midnight with the window open, at the return to the app the next day): when
// the user leaves the note, typed in or not, yesterday's row keeps its day
// without the rule and the alarm, today's copy alone carries them, and what
// the user typed is stored.

#include "AppFixture.h"
#include "Eventually.h"
#include "PinnedClock.h"

#include "app/assembly/AppAssembly.h"
#include "editor/screen/TextEditor.h"
#include "model/Data_Note.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Clock.h"
#include "platform/ui/InterfaceWindow.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/dates/DayChangeWatcher.h"

#include <QDateTime>
#include <QTest>

namespace {

const QDate kDay(2031, 3, 12);
const QString kTitle = QStringLiteral("water the plants");
const QString kText = QStringLiteral("water the plants\nthe front garden");
const QString kTyped = QStringLiteral(" today");

double at(const QDate& day, const QTime& time) { return double(QDateTime(day, time).toSecsSinceEpoch()); }
QString dayOf(const NoteDate& t)
{
    return t ? QDateTime::fromSecsSinceEpoch(qint64(*t)).date().toString(Qt::ISODate) : QStringLiteral("none");
}

enum class Roll { Midnight, ReturnToTheApp };
enum class Typing { None, AfterTheRoll, BeforeTheRoll };

struct Case {
    const char* name;
    Roll roll;
    Typing typing;
};

class EditorSaveAfterRoll : public AppFixture, public ::testing::WithParamInterface<Case> {
protected:
    PinnedClock pinned{kDay};

    int addDailyTodo()
    {
        Data_Note todo = typedItem(1, kTitle);
        todo.setNodate(0);
        todo.setDuedate(at(kDay, QTime(0, 0)));
        todo.setExtraint1(1);
        todo.setRepeatmode(1);
        todo.setRepeatunit(0);
        todo.setRepeatcount(1);
        todo.setAlarm(true);
        todo.setAlarmvalunit(1);
        todo.setAlarmvalcount(9);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(todo, kText, kText);
        return stored ? stored->idx() : -1;
    }
    bool showsTodo(int idx) const { return editor() && editor()->memoData() && editor()->memoData()->idx() == idx; }
    // The to-do and the notes stored after it (the sample notes come first).
    static int notes(int first, bool (*which)(const Data_Note&))
    {
        int n = 0;
        for (int idx = first; idx < first + 50; ++idx)
            if (const std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(idx); note && which(*note))
                ++n;
        return n;
    }
};

} // namespace

TEST_P(EditorSaveAfterRoll, YesterdaysRowStaysAndTodaysCopyAloneRepeats)
{
    const Case c = GetParam();
    const int idx = addDailyTodo();
    ASSERT_GT(idx, 0);
    const int copyIdx = idx + 1;
    const QDate next = kDay.addDays(1);
    const double pastMidnight = at(next, QTime(0, 0, 30));

    ASSERT_TRUE(openFromList(idx));
    if (c.typing == Typing::BeforeTheRoll) {
        ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(kTyped));
    }
    if (c.roll == Roll::Midnight) {
        Clock::setFixed(pastMidnight);
        app->dayChangeWatcher()->setLongestWait(20);
    } else {
        // Away overnight, then back.
        app->applicationWillResignActive();
        app->applicationDidEnterBackground();
        Clock::setFixed(pastMidnight);
        app->applicationWillEnterForeground();
        app->applicationDidBecomeActive();
    }
    ASSERT_EVENTUALLY(gDBAccess->getNoteWithIdx(copyIdx).has_value());
    QTest::qWait(50);
    ASSERT_TRUE(showsTodo(idx)) << "the to-do is still open in the editor";
    if (c.typing == Typing::AfterTheRoll) {
        ASSERT_NO_FATAL_FAILURE(typeAtTheEndOfTheFirstLine(kTyped));
    }

    // The user leaves the note.
    tap(editor()->backButton());
    ASSERT_EVENTUALLY(main()->editor() == nullptr || !main()->isShowTextView() || main()->isEditorHidden());
    ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());
    QTest::qWait(50);

    const std::optional<Data_Note> old = gDBAccess->getNoteWithIdx(idx);
    const std::optional<Data_Note> copy = gDBAccess->getNoteWithIdx(copyIdx);
    ASSERT_TRUE(old && copy);
    EXPECT_EQ(dayOf(old->duedate()).toStdString(), kDay.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(old->repeatmode(), 0);
    EXPECT_FALSE(old->alarm());
    EXPECT_EQ(dayOf(copy->duedate()).toStdString(), next.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(copy->repeatmode(), 1);
    EXPECT_TRUE(copy->alarm());
    EXPECT_EQ(notes(idx, [](const Data_Note&) { return true; }), 2);
    EXPECT_EQ(notes(idx, [](const Data_Note& n) { return n.repeatmode() != 0; }), 1);
    EXPECT_EQ(notes(idx, [](const Data_Note& n) { return n.alarm(); }), 1);
    const QString text = gDBAccess->getNoteTextByIdx(idx);
    if (c.typing == Typing::None)
        EXPECT_EQ(text, kText);
    else
        EXPECT_TRUE(text.startsWith(kTitle + kTyped + QLatin1Char('\n'))) << text.toStdString();
    shot(QStringLiteral("editor-save-after-roll-%1").arg(QString::fromLatin1(c.name)));

    // The next midnight makes one more copy, not two.
    Clock::setFixed(at(next.addDays(1), QTime(0, 0, 30)));
    app->dayChangeWatcher()->setLongestWait(20);
    ASSERT_EVENTUALLY(gDBAccess->getNoteWithIdx(copyIdx + 1).has_value());
    QTest::qWait(100);
    EXPECT_EQ(notes(idx, [](const Data_Note&) { return true; }), 3);
    EXPECT_EQ(notes(idx, [](const Data_Note& n) { return n.repeatmode() != 0; }), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rolls, EditorSaveAfterRoll,
    ::testing::Values(Case{"Midnight_Untouched", Roll::Midnight, Typing::None},
                      Case{"Midnight_TypedAfter", Roll::Midnight, Typing::AfterTheRoll},
                      Case{"Midnight_TypedBefore", Roll::Midnight, Typing::BeforeTheRoll},
                      Case{"ReturnToTheApp_Untouched", Roll::ReturnToTheApp, Typing::None},
                      Case{"ReturnToTheApp_TypedAfter", Roll::ReturnToTheApp, Typing::AfterTheRoll},
                      Case{"ReturnToTheApp_TypedBefore", Roll::ReturnToTheApp, Typing::BeforeTheRoll}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
