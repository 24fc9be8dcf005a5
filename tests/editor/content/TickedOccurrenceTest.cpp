// A repeating to-do ticked done, overdue or not: the tick completes the
// occurrence that was due, whether it is made in the list (its row's write)
// or in the editor (the done box of its to-do panel, then the save). The row
// keeps its day, checked; the roll at the next midnight makes the next
// occurrence, open, carrying the rule and the alarm, and that alarm is the
// one that rings.

#include "EditorFields.h"
#include "StoreTestSupport.h"

#include "DatesTestSupport.h"
#include "calendar/todo/TodoManager.h"
#include "editor/content/NoteEditSession.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "store/StoreStartup.h"
#include "toolkit/alarms/AlarmPlan.h"
#include "toolkit/dates/FunctionDates.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr const char* kZone = "Europe/Berlin";
const QString kText = QStringLiteral("water the plants\nthe front garden");

// June 2026; the ticks are made on Wednesday the 10th at noon.
double at(int month, int day, int h = 0, int mi = 0, int s = 0, int year = 2026)
{
    return localTime(kZone, year, month, day, h, mi, s);
}
QString wall(const NoteDate& t) { return t ? wallTime(kZone, *t) : QStringLiteral("none"); }

struct Repeat {
    const char* name;
    int unit;   // days, weeks, months, years
};
struct Due {
    const char* name;
    int day;
    int hour;
};
enum class Tick { List, Editor };
struct TickPlace {
    const char* name;
    Tick tick;
};

const Repeat kRepeats[] = {{"Daily", 0}, {"Weekly", 1}, {"Monthly", 2}, {"Yearly", 3}};
const Due kDues[] = {{"EarlierToday", 10, 9}, {"Yesterday", 9, 9}, {"LastWeek", 3, 9}, {"LaterToday", 10, 18}};
const TickPlace kTicks[] = {{"InTheList", Tick::List}, {"InTheEditor", Tick::Editor}};

struct Case {
    Repeat repeat;
    Due due;
    TickPlace place;
};

// The first occurrence at or after the roll (the 11th just past midnight).
double nextOccurrence(const Repeat& r, const Due& d)
{
    switch (r.unit) {
    case 0: return at(6, 11, d.hour);
    case 1: return at(6, d.day + 7 < 11 ? d.day + 14 : d.day + 7, d.hour);
    case 2: return at(7, d.day, d.hour);
    default: return at(6, d.day, d.hour, 0, 0, 2027);
    }
}

class TickedOccurrence : public StoreTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Strings::loadDefault();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
        gDBAccess->setNoteAlarmCanceller([](int) {});
        dates = std::make_unique<FunctionDates>(QString::fromLatin1(kZone), QStringLiteral("en_US"));
        pin(at(6, 10, 12));
    }
    void TearDown() override
    {
        dates.reset();
        StoreTest::TearDown();
    }
    void pin(double t)
    {
        Clock::setFixed(t);
        dates->resetToday();
        dates->resetYearTimeCount();
    }

    // A timed repeating to-do with its alarm at the due time, as stored.
    int addTodo(const Repeat& r, const Due& d)
    {
        Data_Note n;
        n.setNoteType(1);
        n.setTitle(QStringLiteral("water the plants"));
        n.setRegdate(at(6, 1, 9));
        n.setCreatedate(at(6, 1, 9));
        n.setDuedate(at(6, d.day, d.hour));
        n.setNodate(0);
        n.setExtraint1(0);
        n.setRepeatmode(1);
        n.setRepeatunit(r.unit);
        n.setRepeatcount(1);
        n.setAlarm(true);
        n.setAlarmvalunit(1);
        n.setAlarmvalcount(0);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, kText, kText);
        EXPECT_TRUE(stored.has_value());
        return stored ? stored->idx() : -1;
    }

    // The list's tick: its row's write of the done mark.
    static void tickInTheList(int idx)
    {
        std::optional<Data_Note> stored = gDBAccess->getNoteWithIdx(idx);
        ASSERT_TRUE(stored);
        stored->setRegdate(Clock::now());
        stored->setChecked(1);
        ASSERT_TRUE(gDBAccess->updateNoteWithNoteData(*stored, false));
    }

    // The editor's tick: the note open with its to-do panel, the done box
    // pressed, then the save built, written on the writer's thread, taken back.
    void tickInTheEditor(int idx)
    {
        EditorFields fields;
        NoteEditSession session(fields);
        session.setServices({[](Data_Note&) {}, [this](Data_Note& n) { dates->resetDuedateForRepeat(n); }});
        ASSERT_NO_FATAL_FAILURE(openStored(session, idx));
        session.memoData()->setChecked(1);
        session.modifiedNote = true;
        std::optional<NoteEditSession::PreparedSave> save = session.prepareSave(true);
        ASSERT_TRUE(save);
        bool written = false;
        std::thread writer([&] { written = NoteEditSession::writeSave(*gDBAccess, *save); });
        writer.join();
        ASSERT_TRUE(written);
        EXPECT_EQ(session.finishSave(*save, true), NoteEditSession::SaveResult::Saved);
        // What the editor then shows is what was stored.
        EXPECT_EQ(wall(session.memoData()->duedate()).toStdString(),
                  wall(gDBAccess->getNoteWithIdx(idx)->duedate()).toStdString());
    }

    // When the note's alarm rings, as planned now; "none" when it does not.
    QString rings(const Data_Note& n) const
    {
        const std::optional<LocalNotification> a =
            AlarmPlan::notificationForNote(*dates, n, Clock::now(), QStringLiteral("View"));
        return a ? wallTime(kZone, a->fireDate()) : QStringLiteral("none");
    }

    std::unique_ptr<FunctionDates> dates;
};

} // namespace

TEST_P(TickedOccurrence, CompletesTheOccurrenceThatWasDueAndTheNextStaysOpenAndRings)
{
    const Case c = GetParam();
    const int idx = addTodo(c.repeat, c.due);
    ASSERT_GT(idx, 0);
    const double due = at(6, c.due.day, c.due.hour);

    if (c.place.tick == Tick::List)
        ASSERT_NO_FATAL_FAILURE(tickInTheList(idx));
    else
        ASSERT_NO_FATAL_FAILURE(tickInTheEditor(idx));

    // Right after the tick: the row that was due is done, on its own day;
    // nothing rings for it.
    {
        const std::optional<Data_Note> ticked = gDBAccess->getNoteWithIdx(idx);
        ASSERT_TRUE(ticked);
        EXPECT_EQ(ticked->checked(), 1);
        EXPECT_EQ(wall(ticked->duedate()).toStdString(), wall(due).toStdString());
        EXPECT_EQ(rings(*ticked).toStdString(), "none");
    }

    // The next midnight's roll.
    pin(at(6, 11, 0, 0, 30));
    TodoManager(*gDBAccess, *dates).checkRepeatTodo();

    const std::optional<Data_Note> ticked = gDBAccess->getNoteWithIdx(idx);
    ASSERT_TRUE(ticked);
    EXPECT_EQ(ticked->checked(), 1);
    EXPECT_EQ(wall(ticked->duedate()).toStdString(), wall(due).toStdString());
    EXPECT_EQ(ticked->repeatmode(), 0);
    EXPECT_FALSE(ticked->alarm());

    // Exactly one row repeats: the next occurrence, open, with the alarm.
    std::optional<Data_Note> next;
    int repeating = 0;
    for (int i = idx + 1; i < idx + 60; ++i)
        if (const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(i); n && n->repeatmode() != 0) {
            ++repeating;
            next = n;
        }
    ASSERT_EQ(repeating, 1);
    ASSERT_TRUE(next);
    const QString expected = wall(nextOccurrence(c.repeat, c.due));
    EXPECT_EQ(wall(next->duedate()).toStdString(), expected.toStdString());
    EXPECT_EQ(next->checked(), 0);
    EXPECT_TRUE(next->alarm());
    EXPECT_EQ(rings(*next).toStdString(), expected.toStdString());
    EXPECT_EQ(rings(*ticked).toStdString(), "none");
}

namespace {

std::vector<Case> allCases()
{
    std::vector<Case> out;
    for (const Repeat& r : kRepeats)
        for (const Due& d : kDues)
            for (const TickPlace& t : kTicks)
                out.push_back({r, d, t});
    return out;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EveryTick, TickedOccurrence, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.repeat.name) + "_" + info.param.due.name + "_"
                                 + info.param.place.name;
                         });
