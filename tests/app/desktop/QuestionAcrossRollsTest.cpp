// A daily to-do open in the editor with a question up about it (Delete
// Note's sheet, the folder chooser), then one, two or three roll-forwards
// while it stays up (at midnight with the window open, or at the return to
// the app a day later), then the question answered or cancelled. The answer
// is for the row it was asked about; once it closes the editor shows the
// copy that repeats now, however many rolls handed the rule on (the row
// deleted too), and never a copy a later roll already retired. Exactly one
// series repeats at the end. The clock leaps from midnight to midnight, so a
// 9:00 alarm of a day passed with the question up may ring at the next roll,
// as a missed alarm does (unless the alarms planned again first); the user
// dismisses those after.

#include "AppFixture.h"
#include "DailyTodo.h"
#include "DayRoll.h"
#include "Eventually.h"
#include "PinnedClock.h"
#include "WriterGate.h"

#include "editor/popovers/NoteSettingMenuCtrl.h"
#include "editor/screen/TextEditor.h"
#include "platform/core/Clock.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/dates/DayChangeWatcher.h"

#include <QDateTime>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const QDate kDay(2031, 3, 12);

enum class Question { DeleteNote, FolderChooser };
enum class Answer { Answered, Cancelled };
enum class Moment { Midnight, ReturnADayLater };

struct Rolls {
    const char* name;
    std::vector<Moment> moments;   // one roll each, a day apart
};

const Rolls kRolls[] = {
    {"OneMidnight", {Moment::Midnight}},
    {"OneReturn", {Moment::ReturnADayLater}},
    {"TwoMidnights", {Moment::Midnight, Moment::Midnight}},
    {"MidnightThenReturn", {Moment::Midnight, Moment::ReturnADayLater}},
    {"ThreeMidnights", {Moment::Midnight, Moment::Midnight, Moment::Midnight}},
    {"MidnightReturnMidnight", {Moment::Midnight, Moment::ReturnADayLater, Moment::Midnight}},
};

using Case = std::tuple<Question, Answer, Rolls>;

class QuestionAcrossRolls : public AppFixture, public ::testing::WithParamInterface<Case> {
protected:
    PinnedClock pinned{kDay};

    Question question() const { return std::get<0>(GetParam()); }
    Answer answer() const { return std::get<1>(GetParam()); }
    const Rolls& rolls() const { return std::get<2>(GetParam()); }

    int shownIdx() const { return editor() && editor()->memoData() ? editor()->memoData()->idx() : -1; }
    NavController* shownNav() const
    {
        Popover* pop = shownPopover();
        return pop ? qobject_cast<NavController*>(pop->content()) : nullptr;
    }
    // The notes that repeat.
    static QList<int> repeating()
    {
        QList<int> out;
        for (int idx = 1; idx < 200; ++idx)
            if (const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx); n && n->repeatmode() != 0)
                out << idx;
        return out;
    }

    void ask()
    {
        if (question() == Question::DeleteNote) {
            tap(editor()->button(QStringLiteral("settings")));
            Popover* pop = nullptr;
            ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr);
            NoteSettingMenuCtrl* menu = pop->findChild<NoteSettingMenuCtrl*>();
            ASSERT_NE(menu, nullptr);
            tap(menu->deleteButton());
            ASSERT_EVENTUALLY(alerts.count() == 1);
        } else {
            tap(editor()->folderButton());
            NavController* nav = nullptr;
            ASSERT_EVENTUALLY((nav = shownNav()) != nullptr && !nav->isAnimating());
        }
    }
    // The to-do's alarm as it rings: its title over its day, "Cancel" and "Open".
    static bool isAlarm(const AlertQuestion& q)
    {
        return q.style == AlertQuestion::Style::Alert && q.message.startsWith(QStringLiteral("water the plants\n\n"))
            && q.buttons.size() == 2;
    }
    void close()
    {
        if (question() == Question::DeleteNote) {
            // Asked before any roll, the sheet is the oldest question pending.
            ASSERT_FALSE(alerts.isEmpty() || isAlarm(alerts.first())) << "the sheet closed by itself";
            const AlertQuestion& sheet = alerts.first();
            ASSERT_GE(sheet.destructiveIndex, 0);
            alerts.answer(answer() == Answer::Answered ? sheet.destructiveIndex : sheet.cancelIndex);
            return;
        }
        NavController* nav = shownNav();
        ASSERT_NE(nav, nullptr) << "the folder chooser closed by itself";
        if (answer() == Answer::Answered)
            chooseInFolderChooser(nav, harbor_);
        else
            pressEscape();
        ASSERT_EVENTUALLY(shownPopover() == nullptr);
    }

    // One roll, `days` days after the to-do's own day: at midnight with the
    // window open, or at the return to the app that day.
    void roll(Moment moment, int days)
    {
        const double pastMidnight = double(QDateTime(kDay.addDays(days), QTime(0, 0, 30)).toSecsSinceEpoch());
        rollDayTo(*app, pastMidnight, moment == Moment::Midnight, [this] { return !editor() || !editor()->isSaving(); });
    }

    int harbor_ = 0;
    int todoFolder_ = 0;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(std::get<0>(info.param) == Question::DeleteNote ? "DeleteNote" : "FolderChooser")
        + (std::get<1>(info.param) == Answer::Answered ? "Answered" : "Cancelled") + "_" + std::get<2>(info.param).name;
}

} // namespace

TEST_P(QuestionAcrossRolls, TheEditorFollowsTheCopyThatRepeatsNow)
{
    gFunction->notificationScheduler().cancelAllLocalNotifications();
    harbor_ = gDBAccess->insertFolderWithTitle(QStringLiteral("Harbor"), {}, {}, 0, 0, false, 0, 16, 0, 1, 0, 0, true,
                                               0, 0, 0x1111);
    ASSERT_GT(harbor_, 0);
    folders()->refreshAllFoldeInfo();
    const int first = storeDailyTodo(typedItem(1, QStringLiteral("water the plants")), kDay,
                                     QStringLiteral("water the plants\nthe front garden"));
    ASSERT_GT(first, 0);
    todoFolder_ = gDBAccess->getNoteWithIdx(first)->folderidx();
    ASSERT_TRUE(openFromList(first));
    ASSERT_EVENTUALLY(shownIdx() == first && !editor()->isSaving());

    ASSERT_NO_FATAL_FAILURE(ask());

    // The series' rows, the first the one asked about, the last the one that repeats.
    QList<int> series{first};
    for (size_t i = 0; i < rolls().moments.size(); ++i) {
        ASSERT_NO_FATAL_FAILURE(roll(rolls().moments[i], int(i) + 1));
        const int before = series.last();
        ASSERT_EVENTUALLY(repeating().size() == 1 && repeating().first() != before);
        series << repeating().first();
        // The alarms follow the roll before the clock moves on.
        ASSERT_EVENTUALLY(alarmsOf(series.last()).size() == 1 && alarmsOf(before).isEmpty());
    }
    const int current = series.last();

    // The question still up: the editor stays on the row it asks about.
    QTest::qWait(300);
    EXPECT_EQ(shownIdx(), first) << "the editor left the row its open question asks about";
    shot(QStringLiteral("question-across-%1-rolls").arg(rolls().moments.size()));

    ASSERT_NO_FATAL_FAILURE(close());
    const bool deleted = question() == Question::DeleteNote && answer() == Answer::Answered;
    SCOPED_TRACE(QStringLiteral("the series' rows %1, %2").arg(series.first()).arg(current).toStdString());
    ASSERT_EVENTUALLY_EQ(shownIdx(), current);
    ASSERT_EVENTUALLY(!editor()->isSaving());
    // Never a copy a later roll retired: typing there would start a second series.
    QTest::qWait(300);
    for (int retired : series.mid(0, series.size() - 1))
        EXPECT_NE(shownIdx(), retired) << "the editor shows a retired row of the series";
    // At most one missed alarm per day the question spanned, each dismissed.
    const qsizetype rang = std::count_if(alerts.history().cbegin(), alerts.history().cend(), isAlarm);
    EXPECT_LT(rang, qsizetype(rolls().moments.size())) << "the alarms of the days passed";
    while (!alerts.isEmpty() && isAlarm(alerts.first()))
        alerts.answer(alerts.first().cancelIndex);
    if (editor() && editor()->memoData()) {
        tap(editor()->backButton());
        ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
        ASSERT_EVENTUALLY(!editor() || !editor()->isSaving());
    }
    writesSettled();

    const std::optional<Data_Note> asked = gDBAccess->getNoteWithIdx(first);
    if (deleted) {
        EXPECT_FALSE(asked.has_value()) << "the row asked about was kept";
    } else {
        ASSERT_TRUE(asked.has_value());
        const bool moved = question() == Question::FolderChooser && answer() == Answer::Answered;
        EXPECT_EQ(asked->folderidx(), moved ? harbor_ : todoFolder_) << "the row asked about";
        EXPECT_EQ(asked->repeatmode(), 0);
    }
    for (int idx : series.mid(1)) {
        const std::optional<Data_Note> row = gDBAccess->getNoteWithIdx(idx);
        ASSERT_TRUE(row.has_value()) << "a copy of the series is gone: " << idx;
        EXPECT_EQ(row->folderidx(), todoFolder_) << "a copy took the answer: " << idx;
        EXPECT_EQ(row->repeatmode() != 0, idx == current) << idx;
    }
    EXPECT_EQ(repeating(), QList<int>{current});
    const std::optional<Data_Note> now = gDBAccess->getNoteWithIdx(current);
    ASSERT_TRUE(now);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(now->duedate().value_or(0))).date(),
              kDay.addDays(qint64(rolls().moments.size())));
    ASSERT_EVENTUALLY(alarmsOf(current).size() == 1);
    EXPECT_TRUE(alerts.isEmpty());
    // Nothing but the question and the alarms was asked.
    const qsizetype sheets = question() == Question::DeleteNote ? 1 : 0;
    EXPECT_EQ(alerts.history().size(), sheets + rang);
}

INSTANTIATE_TEST_SUITE_P(EachQuestion, QuestionAcrossRolls,
                         ::testing::Combine(::testing::Values(Question::DeleteNote, Question::FolderChooser),
                                            ::testing::Values(Answer::Answered, Answer::Cancelled),
                                            ::testing::ValuesIn(kRolls)),
                         caseName);
