/*
 * Checks the diary editor, which changes the creation date, weather and mood of a note. The
 * weather and mood are pages of two strips, each page 129 wide, and the value is the page number.
 * The logic tests feed offsets and arrow presses straight in and read back the note and the codes
 * sent to the owner: 2 for the date, 3 for weather, 4 for mood, 1 for done and 0 for cancel. The
 * screen test then drives the real widgets with mouse events and checks that strips, note and
 * owner stay in step.
 */
#include "OptionsTestSupport.h"

#include "calendar/options/DiarySetting.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PagedStrip.h"
#include "toolkit/controls/WheelPicker.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Weather is kept in extraint1 and mood in extraint2. The creation time of 21:40 lets the tests
// see that a change of date keeps the time of day.
Data_Note diary(int weather, int mood)
{
    Data_Note n;
    n.setNoteType(4);
    n.setCreatedate(seoul(2024, 3, 15, 21, 40));
    n.setExtraint1(weather);
    n.setExtraint2(mood);
    return n;
}

// Sends press, move and release straight to the widget, so the drag has been handled when this
// returns. The move carries the left button as held but names no button of its own, and the
// release has none held any more, which is how Qt describes a real drag. A toX below fromX pulls
// the content to the left, towards higher pages.
void drag(QWidget* w, int fromX, int toX)
{
    const QPointF a(fromX, 35), b(toX, 35);
    QMouseEvent press(QEvent::MouseButtonPress, a, w->mapToGlobal(a), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent move(QEvent::MouseMove, b, w->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, b, w->mapToGlobal(b), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &move);
    QCoreApplication::sendEvent(w, &release);
}

} // namespace

TEST(DiarySettingLogic, StripsSettleToThePageOfTheirOffset)
{
    struct Case {
        int offset, value;
    };
    // The offset is divided by 129 and rounded down: 128 is still page 0, 129 is page 1, 300 is
    // page 2 and 1032, which is 8 * 129, is page 8.
    for (const Case c : {Case{0, 0}, Case{128, 0}, Case{129, 1}, Case{300, 2}, Case{1032, 8}}) {
        Data_Note note = diary(4, 4);
        FakeOwner owner;
        DiarySettingLogic logic(note, &owner);
        logic.settleWeather(c.offset);
        logic.settleMood(c.offset);
        EXPECT_EQ(note.extraint1(), c.value) << c.offset;
        EXPECT_EQ(note.extraint2(), c.value) << c.offset;
        // Weather reports 3 and mood reports 4, in the order of the calls.
        EXPECT_EQ(owner.diary, (QList<int>{3, 4}));
    }
    // A settle reports also when nothing changed.
    Data_Note note = diary(0, 0);
    FakeOwner owner;
    DiarySettingLogic logic(note, &owner);
    logic.settleWeather(0);
    EXPECT_EQ(owner.diary, QList<int>{3});
}

TEST(DiarySettingLogic, ArrowsMoveOnePageAndStopAtTheEnds)
{
    struct Case {
        const char* name;
        int weather, mood;
        // A pointer to the member function lets one table cover all four arrows. The offset it
        // returns is where the strip has to scroll, and nullopt means that the value is at its
        // end: nothing moves and nothing is reported.
        std::optional<int> (DiarySettingLogic::*arrow)();
        std::optional<int> offset;
        int wantWeather, wantMood;
        QList<int> codes;
    };
    // Weather runs from 0 to 8 and mood from 0 to 9, so the right ends differ. From weather 3,
    // left gives value 2 and offset 258.
    const QList<Case> cases = {
        {"weather left at 0", 0, 0, &DiarySettingLogic::OnLeft, std::nullopt, 0, 0, {}},
        {"weather left at 3", 3, 0, &DiarySettingLogic::OnLeft, 2 * 129, 2, 0, {3}},
        {"weather right at 7", 7, 0, &DiarySettingLogic::OnRight, 8 * 129, 8, 0, {3}},
        {"weather right at 8 (thunder)", 8, 0, &DiarySettingLogic::OnRight, std::nullopt, 8, 0, {}},
        {"mood left at 0", 0, 0, &DiarySettingLogic::OnLeft2, std::nullopt, 0, 0, {}},
        {"mood right at 8", 0, 8, &DiarySettingLogic::OnRight2, 9 * 129, 0, 9, {4}},
        {"mood right at 9 (angry)", 0, 9, &DiarySettingLogic::OnRight2, std::nullopt, 0, 9, {}},
        {"mood left at 9", 0, 9, &DiarySettingLogic::OnLeft2, 8 * 129, 0, 8, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data_Note note = diary(c.weather, c.mood);
        FakeOwner owner;
        DiarySettingLogic logic(note, &owner);
        EXPECT_EQ((logic.*c.arrow)(), c.offset);
        EXPECT_EQ(note.extraint1(), c.wantWeather);
        EXPECT_EQ(note.extraint2(), c.wantMood);
        EXPECT_EQ(owner.diary, c.codes);
    }
}

TEST(DiarySettingLogic, CancelRestoresAllThreeFieldsAndReportsZero)
{
    Data_Note note = diary(2, 6);
    FakeOwner owner;
    DiarySettingLogic logic(note, &owner);
    // Each of the three fields is changed once, so the codes read 2, 3, 4 before cancel adds its
    // 0.
    logic.changeCreateDate(seoul(2023, 1, 1, 8, 0));
    logic.OnRight();
    logic.OnLeft2();
    logic.cancelSetting();
    EXPECT_EQ(note.createdate(), seoul(2024, 3, 15, 21, 40));
    EXPECT_EQ(note.extraint1(), 2);
    EXPECT_EQ(note.extraint2(), 6);
    EXPECT_EQ(owner.diary, (QList<int>{2, 3, 4, 0}));
    // Done still reports 1 after a cancel.
    logic.doneSetting();
    EXPECT_EQ(owner.diary.last(), 1);
}

TEST(DiarySettingLogic, PicturesOfTheValues)
{
    EXPECT_EQ(DiarySettingLogic::weatherPicture(0), "diary_w_sunny.png");
    EXPECT_EQ(DiarySettingLogic::weatherPicture(8), "diary_w_thunder.png");
    EXPECT_EQ(DiarySettingLogic::moodPicture(9), "diary_f_angry.png");
    // 9 is the last mood, and a value past it gives an empty name.
    EXPECT_TRUE(DiarySettingLogic::moodPicture(10).isEmpty());
}

TEST(DiarySettingScreen, StripsArrowsDateAndTheRemoveSheet)
{
    // Has to exist before the remove button is pressed, since it records the question and gives
    // the answer in place of a person.
    ScriptedAlerts alerts;
    QWidget window;
    window.resize(1024, 768);
    paintBackdrop(&window);
    window.show();
    Data_Note note = diary(3, 1);
    FakeOwner owner;
    auto* screen = new DiarySetting(note, &owner);
    auto* nav = new NavController(screen);
    Popover* popover = presentInPopover(nav, &window, QRect(600, 80, 40, 40));
    EXPECT_EQ(nav->barTitle(), QString("%1 / %2 / %3").arg(LocalizedString("38_31"), LocalizedString("38_07"),
                                                            LocalizedString("38_17")));
    EXPECT_EQ(screen->weatherStrip()->contentOffset(), 3 * 129);
    EXPECT_EQ(screen->moodStrip()->contentOffset(), 129);
    // Nine weather pages of 129 make 1161, and ten mood pages make 1290.
    EXPECT_EQ(screen->weatherStrip()->contentWidth(), 1161);
    EXPECT_EQ(screen->moodStrip()->contentWidth(), 1290);
    EXPECT_EQ(screen->datePicker()->geometry(), QRect(0, 105, 320, 162));
    saveShot(&window, "diary", popover->panelRect().adjusted(-4, -16, 4, 8));

    // Modal: a tap outside keeps the popover.
    QTest::mouseClick(popover, Qt::LeftButton, {}, QPoint(20, 700));
    EXPECT_TRUE(popover->isVisible());

    // Dragging the mood strip a third of a page to the left settles on the next page.
    drag(screen->moodStrip(), 100, 55);
    EXPECT_EQ(note.extraint2(), 2);
    EXPECT_EQ(screen->moodStrip()->contentOffset(), 2 * 129);
    // A short drag settles back and still reports.
    owner.diary.clear();
    // Pulling 10 to the right takes the offset from 387 to 377, and the strip has to return to
    // page 3 and not drop to page 2.
    drag(screen->weatherStrip(), 60, 70);
    EXPECT_EQ(note.extraint1(), 3);
    EXPECT_EQ(owner.diary, QList<int>{3});

    QTest::mouseClick(screen->weatherRight(), Qt::LeftButton);
    EXPECT_EQ(note.extraint1(), 4);
    EXPECT_EQ(screen->weatherStrip()->contentOffset(), 4 * 129);

    // The year wheel one row down: the same day a year later.
    WheelPicker* wheel = screen->datePicker()->wheel();
    // 81 is half the picker's height of 162, the middle row, and 32 more reaches the row below it.
    QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(wheel->columnRect(0).center().x(), 81 + 32));
    EXPECT_EQ(note.createdate(), seoul(2025, 3, 15, 21, 40));
    EXPECT_EQ(owner.diary.last(), 2);
    saveShot(&window, "diary_changed", popover->panelRect().adjusted(-4, -16, 4, 8));

    // Remove asks; Cancel answers nothing, the destructive button reports 5.
    owner.diary.clear();
    QTest::mouseClick(screen->removeButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().style, AlertQuestion::Style::ActionSheet);
    EXPECT_EQ(alerts.last().buttons, (QStringList{LocalizedString("21_25"), LocalizedString("31_06")}));
    EXPECT_EQ(alerts.last().destructiveIndex, 0);
    // Button 1 is the cancel button of the sheet. The destructive button at index 0 is pressed
    // further down by its text.
    alerts.answer(1);
    EXPECT_TRUE(owner.diary.isEmpty());
    QTest::mouseClick(screen->removeButton(), Qt::LeftButton);
    alerts.answer(LocalizedString("21_25"));
    EXPECT_EQ(owner.diary, QList<int>{5});
}
