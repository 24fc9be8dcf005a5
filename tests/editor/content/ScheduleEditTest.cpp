// What the user changed in the options of a daily to-do and no save has
// stored yet, when the roll-forward hands its rule on to today's copy: the
// repeat, the alarm and the date leave the shown row (which keeps them as
// loaded, and any other change) and go onto the copy, where they replace
// just the fields the user changed.

#include "editor/content/NoteEditSession.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class Fields : public NoteEditFields {
public:
    NoteContent::Body body;
    QString title;
    NoteContent::Body bodyContent() const override { return body; }
    void setBodyContent(const NoteContent::Body& b) override { body = b; }
    bool bodyHasText() const override { return body.hasText(); }
    bool bodyIsModified() const override { return false; }
    QString titleFieldText() const override { return title; }
    void setTitleFieldText(const QString& t) override { title = t; }
};

constexpr double kDue = 1'900'000'000;
constexpr double kNextDue = kDue + 86'400;

Data_Note dailyTodo(int idx, double due)
{
    Data_Note n;
    n.setIdx(idx);
    n.setNoteType(1);
    n.setTitle(QStringLiteral("water the plants"));
    n.setDuedate(due);
    n.setExtraint1(1);
    n.setRepeatmode(1);
    n.setRepeatunit(0);
    n.setRepeatcount(1);
    n.setAlarm(true);
    n.setAlarmvalcount(540);
    return n;
}

struct Case {
    const char* name;
    std::function<void(Data_Note&)> change;   // made in the options, on the shown row
    bool schedule;                             // the change is to the repeat, the alarm or the date
    std::function<void(Data_Note&)> onCopy;   // what the copy then holds beyond its stored values
};

class ScheduleEdit : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(ScheduleEdit, GoesOntoTheCopyAndLeavesTheShownRow)
{
    const Case c = GetParam();
    Fields fields;
    NoteEditSession session(fields);
    const Data_Note loaded = dailyTodo(7, kDue);
    session.loadNoteData(loaded);
    session.isEditMode = true;
    c.change(*session.memoData());
    const Data_Note edited = *session.memoData();

    const std::optional<NoteEditSession::ScheduleEdit> edit = session.takeScheduleEdit();
    ASSERT_EQ(edit.has_value(), c.schedule);

    // The shown row keeps its loaded repeat, alarm and date, and any other change.
    Data_Note keep = edited;
    if (c.schedule) {
        keep = loaded;
        keep.setPriority(edited.priority());
    }
    EXPECT_TRUE(*session.memoData() == keep);
    if (!edit)
        return;

    // Today's copy, shown as stored, takes them.
    Data_Note copy = dailyTodo(8, kNextDue);
    copy.setChecked(0);
    session.loadNoteData(copy);
    session.applyScheduleEdit(*edit);
    Data_Note expected = copy;
    c.onCopy(expected);
    EXPECT_TRUE(*session.memoData() == expected);
    EXPECT_TRUE(session.modifiedNote);
}

INSTANTIATE_TEST_SUITE_P(
    OptionsOpenAcrossTheRoll, ScheduleEdit,
    ::testing::Values(
        Case{"RepeatOff", [](Data_Note& n) { n.setRepeatmode(0); }, true, [](Data_Note& n) { n.setRepeatmode(0); }},
        Case{"Weekdays",
             [](Data_Note& n) {
                 n.setRepeatmode(2);
                 n.setRepeatdayofweek(0, 1);
                 n.setRepeatdayofweek(3, 1);
             },
             true,
             [](Data_Note& n) {
                 n.setRepeatmode(2);
                 n.setRepeatdayofweek(0, 1);
                 n.setRepeatdayofweek(3, 1);
             }},
        Case{"EveryTwoDays", [](Data_Note& n) { n.setRepeatcount(2); }, true, [](Data_Note& n) { n.setRepeatcount(2); }},
        Case{"AlarmOff", [](Data_Note& n) { n.setAlarm(false); }, true, [](Data_Note& n) { n.setAlarm(false); }},
        Case{"AlarmTime", [](Data_Note& n) { n.setAlarmvalcount(600); }, true,
             [](Data_Note& n) { n.setAlarmvalcount(600); }},
        Case{"Date", [](Data_Note& n) { n.setDuedate(kDue + 3 * 86'400); }, true,
             [](Data_Note& n) { n.setDuedate(kDue + 3 * 86'400); }},
        Case{"PriorityAndAlarmOff",
             [](Data_Note& n) {
                 n.setPriority(2);
                 n.setAlarm(false);
             },
             true, [](Data_Note& n) { n.setAlarm(false); }},
        Case{"PriorityOnly", [](Data_Note& n) { n.setPriority(2); }, false, [](Data_Note&) {}},
        Case{"Nothing", [](Data_Note&) {}, false, [](Data_Note&) {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
