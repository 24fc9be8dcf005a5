// A daily to-do open in the editor while another path writes its row (the
// roll-forward at a new day, a sync bringing a newer copy, a drop on a
// calendar day, a tick in the list): the editor's save, built, written on
// another thread as the store's writer does and taken back, leaves each row
// holding exactly what the user did plus what the other path did. Where both
// changed the same thing, the user's change stands (the typed text over a
// sync's text, a picked date over a dropped one).

#include "EditorFields.h"
#include "StoreTestSupport.h"

#include "DatesTestSupport.h"
#include "calendar/todo/TodoManager.h"
#include "editor/content/NoteEditSession.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "store/StoreStartup.h"
#include "toolkit/dates/FunctionDates.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr const char* kZone = "Europe/Berlin";
const QString kTitle = QStringLiteral("water the plants");
const QString kText = QStringLiteral("water the plants\nthe front garden");
const QString kTyped = QStringLiteral("\nand the seedlings");

double at(int day, int h = 0, int mi = 0, int s = 0) { return localTime(kZone, 2026, 6, day, h, mi, s); }
QString wall(const NoteDate& t) { return t ? wallTime(kZone, *t) : QStringLiteral("none"); }

// What the user does in the open note before leaving it.
struct UserEdit {
    const char* name;
    bool types;          // a line typed at the end of the body
    int priority;        // picked in the info panel; -1 none
    int dueDay;          // a day picked in the info panel (all day); 0 none
};

// Another path's write of the open note's row.
struct OtherWriter {
    const char* name;
    bool roll;           // the roll-forward at the next day
    std::function<void(Data_Note&, QString& text)> change;   // else this change, written as its path does
    bool fromSync;
};

const UserEdit kEdits[] = {
    {"Untouched", false, -1, 0},
    {"TypedALine", true, -1, 0},
    {"PickedAPriority", false, 2, 0},
    {"TypedAndPickedADay", true, -1, 20},
};

const OtherWriter kWriters[] = {
    {"RollAtTheNewDay", true, {}, false},
    {"SyncNewerCopy",
     false,
     [](Data_Note& n, QString& text) {
         text = QStringLiteral("Water the plants!\nthe back garden too");
         n.setTitle(QStringLiteral("Water the plants!"));
         n.setPriority(3);
         n.setRegdate(Clock::now() + 60);
     },
     true},
    {"DropOnACalendarDay", false, [](Data_Note& n, QString&) { n.setDuedate(at(12)); }, false},
    {"TickInTheList", false, [](Data_Note& n, QString&) { n.setCheck(true); }, false},
};

struct Case {
    OtherWriter writer;
    UserEdit edit;
};

// The stored fields a save and the other paths write, and the text.
QString describe(const Data_Note& n, const QString& text)
{
    return QStringLiteral("title %1 (set %2) | text %3 | due %4 nodate %5 all-day %6 | done %7 | priority %8 | "
                          "repeat %9/%10/%11 | alarm %12 %13/%14 every day %15")
        .arg(n.title())
        .arg(n.settitle())
        .arg(text, wall(n.duedate()))
        .arg(n.nodate())
        .arg(n.extraint1())
        .arg(n.checked())
        .arg(n.priority())
        .arg(n.repeatmode())
        .arg(n.repeatunit())
        .arg(n.repeatcount())
        .arg(n.alarm() ? 1 : 0)
        .arg(n.alarmvalunit())
        .arg(n.alarmvalcount())
        .arg(n.alarmeveryday());
}

class SaveKeepsOtherWrites : public StoreTest, public ::testing::WithParamInterface<Case> {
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
        pin(at(9, 12));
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

    // A daily all-day to-do due today with an alarm, as stored.
    int addDailyTodo()
    {
        Data_Note n;
        n.setNoteType(1);
        n.setTitle(kTitle);
        n.setRegdate(at(8, 9));
        n.setCreatedate(at(8, 9));
        n.setDuedate(at(9));
        n.setNodate(0);
        n.setExtraint1(1);
        n.setRepeatmode(1);
        n.setRepeatunit(0);
        n.setRepeatcount(1);
        n.setAlarm(true);
        n.setAlarmvalunit(1);
        n.setAlarmvalcount(9);
        n.setAlarmeveryday(0);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, kText, kText);
        EXPECT_TRUE(stored.has_value());
        return stored ? stored->idx() : -1;
    }
    // The to-do and the notes stored after it (the store starts with its
    // sample notes): all, those with a repeat rule, those with an alarm.
    static int countIn(int first, const char* where);
    QString row(int idx) const
    {
        const std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
        return n ? describe(*n, gDBAccess->getNoteTextByIdx(idx)) : QStringLiteral("gone");
    }

    std::unique_ptr<FunctionDates> dates;
};

int SaveKeepsOtherWrites::countIn(int first, const char* where)
{
    int n = 0;
    for (int idx = first; idx < first + 50; ++idx)
        if (const std::optional<Data_Note> note = gDBAccess->getNoteWithIdx(idx)) {
            const QString w = QString::fromLatin1(where);
            if (w == QLatin1String("all") || (w == QLatin1String("rule") && note->repeatmode() != 0)
                || (w == QLatin1String("alarm") && note->alarm()))
                ++n;
        }
    return n;
}

} // namespace

TEST_P(SaveKeepsOtherWrites, TheRowHoldsTheUsersChangesAndTheOtherPaths)
{
    const Case c = GetParam();
    const int idx = addDailyTodo();
    ASSERT_GT(idx, 0);

    // The to-do opened in the editor, its info panel shown.
    EditorFields fields;
    NoteEditSession session(fields);
    session.setServices({[](Data_Note&) {}, [this](Data_Note& n) { dates->resetDuedateForRepeat(n); }});
    ASSERT_NO_FATAL_FAILURE(openStored(session, idx));
    ASSERT_EQ(fields.body.text, kText);

    // The other path writes the row while the note is open.
    if (c.writer.roll) {
        pin(at(10, 0, 0, 30));
        const TodoManager::Report report = TodoManager(*gDBAccess, *dates).checkRepeatTodo();
        ASSERT_EQ(report.notesRolled, 1);
    } else {
        std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(idx);
        ASSERT_TRUE(n);
        QString text = gDBAccess->getNoteTextByIdx(idx);
        const QString before = text;
        c.writer.change(*n, text);
        ASSERT_TRUE(text == before ? gDBAccess->updateNoteWithNoteData(*n, c.writer.fromSync)
                                   : gDBAccess->updateNoteWithNoteDataAndText(*n, text, text, c.writer.fromSync));
    }
    const int copyIdx = idx + 1;
    const QString copyBefore = row(copyIdx);
    std::optional<Data_Note> expected = gDBAccess->getNoteWithIdx(idx);
    ASSERT_TRUE(expected);
    QString expectedText = gDBAccess->getNoteTextByIdx(idx);

    // The user's changes, made on the copy the editor loaded.
    if (c.edit.types) {
        fields.body.text += kTyped;
        fields.edited = true;
        expectedText = kText + kTyped;
        expected->setTitle(kTitle);   // the title follows the typed body
        expected->setSettitle(0);
    }
    if (c.edit.priority >= 0) {
        session.memoData()->setPriority(c.edit.priority);
        session.modifiedNote = true;
        expected->setPriority(c.edit.priority);
    }
    if (c.edit.dueDay > 0) {
        session.memoData()->setDuedate(at(c.edit.dueDay));
        session.modifiedNote = true;
        expected->setDuedate(at(c.edit.dueDay));
    }

    // The user leaves: the save is built, written on the writer's thread and
    // taken back.
    std::optional<NoteEditSession::PreparedSave> save = session.prepareSave(true);
    const bool anyEdit = c.edit.types || c.edit.priority >= 0 || c.edit.dueDay > 0;
    ASSERT_EQ(save.has_value(), anyEdit);
    if (save) {
        bool written = false;
        std::thread writer([&] { written = NoteEditSession::writeSave(*gDBAccess, *save); });
        writer.join();
        ASSERT_TRUE(written);
        EXPECT_EQ(session.finishSave(*save, true), NoteEditSession::SaveResult::Saved);
        // The editor holds the row as stored.
        EXPECT_EQ(describe(*session.memoData(), expectedText).toStdString(), row(idx).toStdString());
    }

    EXPECT_EQ(row(idx).toStdString(), describe(*expected, expectedText).toStdString());
    // One row carries the rule and one alarm rings: the roll's copy of the
    // new day, or the note itself.
    EXPECT_EQ(countIn(idx, "all"), c.writer.roll ? 2 : 1);
    EXPECT_EQ(countIn(idx, "rule"), 1);
    EXPECT_EQ(countIn(idx, "alarm"), 1);
    EXPECT_EQ(row(copyIdx).toStdString(), copyBefore.toStdString());
    if (c.writer.roll) {
        const std::optional<Data_Note> copy = gDBAccess->getNoteWithIdx(copyIdx);
        ASSERT_TRUE(copy);
        EXPECT_EQ(wall(copy->duedate()).toStdString(), wallTime(kZone, at(10)).toStdString());
        EXPECT_NE(copy->repeatmode(), 0);
        EXPECT_TRUE(copy->alarm());
    }
}

namespace {

std::vector<Case> allCases()
{
    std::vector<Case> out;
    for (const OtherWriter& w : kWriters)
        for (const UserEdit& e : kEdits)
            out.push_back({w, e});
    return out;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(OpenNote, SaveKeepsOtherWrites, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.writer.name) + "_" + info.param.edit.name;
                         });
