// The screen kit's controls: grouped table, wheel picker, date picker, paged strip, switch.

#include "TempHome.h"
#include "WaitFor.h"
#include "platform/core/Clock.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/PagedStrip.h"
#include "toolkit/controls/ToggleSwitch.h"
#include "toolkit/controls/WheelPicker.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Sends one left-button event synchronously, so its effect is there on return. A move carries no
// button of its own, as Qt expects; held is the state after the event, which is why a release
// passes NoButton.
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, {});
    QCoreApplication::sendEvent(w, &e);
}

// The stop halfway makes the drag arrive in two moves, like a finger under way, instead of one
// jump from press to end.
void dragFromTo(QWidget* w, QPoint from, QPoint to)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Builds n rows whose title and tag both hold the starting index, so a later order can be read
// from the titles. One flag makes the rows both deletable and movable.
TableSection fruits(int n, bool editable)
{
    TableSection s;
    s.header = "Fruit";
    for (int i = 0; i < n; ++i) {
        TableRow r;
        r.title = QString("Row %1").arg(i);
        r.tag = i;
        r.deletable = editable;
        r.movable = editable;
        s.rows << r;
    }
    return s;
}

// Reads the titles in the order the table now holds, which is how the tests see a deletion or a
// move.
QStringList titles(const GroupedTable& t, int section)
{
    QStringList out;
    for (const TableRow& r : t.sections()[section].rows)
        out << r.title;
    return out;
}

// Seconds since the epoch for a wall-clock time in Seoul. The pickers are set to the same zone, so
// the results do not depend on the zone of the machine.
double seoul(int y, int mo, int d, int h, int mi)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("Asia/Seoul")).toSecsSinceEpoch());
}

} // namespace

// ---- grouped table -----------------------------------------------------------

TEST(GroupedTable, TapReportsTheRowAndTakesTheHighlightOffATenthOfASecondLater)
{
    GroupedTable table;
    table.resize(320, 400);
    table.setSections({fruits(3, false)});
    table.show();
    QSignalSpy tapped(&table, &GroupedTable::rowTapped);
    // With a header text, the first row starts right below the space kept for it.
    EXPECT_EQ(table.rowRect({0, 0}).top(), GroupedTable::kHeaderTextSpace);
    // The table scrolls its content, so clicks go to the viewport, and the row rectangles are used
    // in the viewport's coordinates.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.rowRect({0, 1}).center());
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped[0][0].value<TableIndex>(), (TableIndex{0, 1}));
    EXPECT_EQ(table.selectedIndex(), (TableIndex{0, 1}));
    // The highlight must outlast the tap for a moment: after 30 ms it is still there, and only
    // then does the test wait for it to go, with a generous limit for a busy machine.
    QTest::qWait(30);
    EXPECT_TRUE(table.selectedIndex().isValid());
    EXPECT_TRUE(waitFor([&] { return !table.selectedIndex().isValid(); }, 1000));
}

TEST(GroupedTable, SwitchAndButtonAccessoriesAnswerWithoutSelecting)
{
    GroupedTable table;
    table.resize(320, 300);
    TableSection s;
    TableRow sw;
    sw.title = "Sound";
    sw.accessory = TableRow::Accessory::Switch;
    TableRow bt;
    bt.title = "Account";
    bt.accessory = TableRow::Accessory::Button;
    bt.buttonTitle = "Sign in";
    s.rows << sw << bt;
    table.setSections({s});
    table.show();
    QSignalSpy toggled(&table, &GroupedTable::switchToggled);
    QSignalSpy button(&table, &GroupedTable::accessoryButtonTapped);
    QSignalSpy tapped(&table, &GroupedTable::rowTapped);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.switchRect({0, 0}).center());
    ASSERT_EQ(toggled.size(), 1);
    // The second argument of the signal is the new state. The table has also stored it in its own
    // row, as the next line checks.
    EXPECT_TRUE(toggled[0][1].toBool());
    EXPECT_TRUE(table.row({0, 0}).switchOn);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.accessoryButtonRect({0, 1}).center());
    EXPECT_EQ(button.size(), 1);
    // Neither accessory counts as a tap on its row, so no rowTapped and no highlight follow.
    EXPECT_EQ(tapped.size(), 0);
    EXPECT_FALSE(table.selectedIndex().isValid());
}

TEST(GroupedTable, DeleteAsksTheOwnerWhoRemovesTheRow)
{
    GroupedTable table;
    table.resize(320, 400);
    table.setSections({fruits(3, true)});
    table.setEditing(true);
    table.show();
    QSignalSpy asked(&table, &GroupedTable::deleteRequested);
    // The table only asks; the row goes because this connected slot, standing in for the owner,
    // removes it while the signal is being delivered.
    QObject::connect(&table, &GroupedTable::deleteRequested, &table,
                     [&](TableIndex i) { table.removeRow(i); });   // the owner agrees
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.deleteControlRect({0, 1}).center());
    EXPECT_EQ(table.deleteConfirmIndex(), (TableIndex{0, 1}));
    // The first tap on the delete control just opens the confirming button. Nothing is requested
    // until that button is tapped too.
    EXPECT_EQ(asked.size(), 0);
    // A tap elsewhere withdraws the Delete button.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.rowRect({0, 0}).center());
    EXPECT_FALSE(table.deleteConfirmIndex().isValid());
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.deleteControlRect({0, 1}).center());
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.deleteButtonRect({0, 1}).center());
    ASSERT_EQ(asked.size(), 1);
    // Exactly one row is gone. If the table removed a row as well as the owner, only one would be
    // left.
    EXPECT_EQ(titles(table, 0), (QStringList{"Row 0", "Row 2"}));
}

TEST(GroupedTable, TheDeleteButtonShowsOverRowsThatDrawThemselves)
{
    GroupedTable table;
    table.resize(320, 400);
    TableSection s = fruits(3, true);
    for (TableRow& row : s.rows)
        row.paintContent = [](QPainter& p, const QRect& content) { p.fillRect(content, Qt::blue); };
    table.setSections({s});
    table.setEditing(true);
    table.show();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.deleteControlRect({0, 1}).center());
    ASSERT_EQ(table.deleteConfirmIndex(), (TableIndex{0, 1}));
    const QRect button = table.deleteButtonRect({0, 1});
    // Row painters run when the viewport is painted, so grabbing it brings up the overlap of the
    // row's own drawing and the button.
    const QImage shown = table.viewport()->grab().toImage();
    // The sample lies 3 pixels inside the button's corner. Blue here would mean that the row's
    // content was painted over the button.
    EXPECT_EQ(shown.pixelColor(button.topLeft() + QPoint(3, 3)), QColor(255, 59, 48));
}

TEST(GroupedTable, TheDeleteButtonAnswersAllOverItAlsoWhereItCoversTheGrip)
{
    GroupedTable table;
    table.resize(320, 400);
    table.setSections({fruits(3, true)});   // movable rows: the grip lies under the Delete button
    table.setEditing(true);
    table.show();
    QSignalSpy asked(&table, &GroupedTable::deleteRequested);
    QSignalSpy moved(&table, &GroupedTable::rowMoved);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.deleteControlRect({0, 1}).center());
    ASSERT_EQ(table.deleteConfirmIndex(), (TableIndex{0, 1}));
    const QRect button = table.deleteButtonRect({0, 1});
    // A point 5 pixels inside the button's right edge, where the grip of the movable row lies
    // underneath.
    const QPoint overGrip(button.right() - 5, button.center().y());
    // Makes sure the two areas really overlap at this point; otherwise the click below would prove
    // nothing about which one wins.
    ASSERT_TRUE(table.moveGripRect({0, 1}).contains(overGrip));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, overGrip);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(moved.size(), 0);
}

TEST(GroupedTable, AButtonThatStaysWhileEditingAnswersBesideTheGrip)
{
    GroupedTable table;
    table.resize(320, 300);
    TableSection s;
    TableRow stays;
    stays.title = "Work";
    stays.accessory = TableRow::Accessory::Button;
    stays.buttonTitle = "Options";
    stays.accessoryWhileEditing = true;
    stays.deletable = true;
    stays.movable = true;
    // Copied before paintContent is set, so the counter below belongs to the first row alone.
    TableRow hides = stays;
    hides.accessoryWhileEditing = false;
    int painted = 0;
    // Counts only paints that leave the content some width, so content squeezed to nothing by
    // button and grip would not pass.
    stays.paintContent = [&painted](QPainter&, const QRect& r) { painted += r.width() > 0 ? 1 : 0; };
    s.rows << stays << hides;
    table.setSections({s});
    table.setEditing(true);
    table.show();
    QSignalSpy button(&table, &GroupedTable::accessoryButtonTapped);
    // While editing, a button that does not stay has a null rectangle, and so has no area to tap.
    EXPECT_TRUE(table.accessoryButtonRect({0, 1}).isNull());
    const QRect b = table.accessoryButtonRect({0, 0});
    ASSERT_FALSE(b.isNull());
    // The button that stays is moved clear of the grip, so both can be reached.
    EXPECT_LT(b.right(), table.moveGripRect({0, 0}).left());
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, b.center());
    ASSERT_EQ(button.size(), 1);
    EXPECT_EQ(button[0][0].value<TableIndex>(), (TableIndex{0, 0}));
    // Forces a paint, which is what runs paintContent. The window may have painted on its own
    // before, hence at least one and not exactly one.
    table.grab();
    EXPECT_GE(painted, 1);
}

// A button given a width keeps it, whatever its title, and the row's content
// gets the room it leaves.
TEST(GroupedTable, AButtonOfAGivenWidthLeavesTheRestToTheContent)
{
    GroupedTable table;
    table.resize(320, 300);
    TableSection s;
    TableRow fitted;
    fitted.accessory = TableRow::Accessory::Button;
    fitted.buttonTitle = "Options";
    fitted.accessoryWhileEditing = true;
    fitted.deletable = true;
    fitted.movable = true;
    int fittedContent = 0;
    // Records the width the table hands to the content painter, which is the room left beside the
    // button.
    fitted.paintContent = [&fittedContent](QPainter&, const QRect& r) { fittedContent = r.width(); };
    TableRow given = fitted;
    given.buttonWidth = 56;
    int givenContent = 0;
    // The copy inherited the first row's painter, so it gets its own; otherwise both rows would
    // write to the same variable.
    given.paintContent = [&givenContent](QPainter&, const QRect& r) { givenContent = r.width(); };
    s.rows << fitted << given;
    table.setSections({s});
    table.setEditing(true);
    table.show();
    const QRect b = table.accessoryButtonRect({0, 1});
    EXPECT_EQ(b.width(), 56);
    // Both buttons end at the same right edge, so a narrower one gives up its room on the left, to
    // the content.
    EXPECT_EQ(b.right(), table.accessoryButtonRect({0, 0}).right());
    table.grab();
    // What the button gives up goes to the content pixel for pixel: if the fitted button were 90
    // wide, the other row's content would gain 90 - 56 = 34.
    EXPECT_EQ(givenContent - fittedContent, table.accessoryButtonRect({0, 0}).width() - 56);
    QSignalSpy button(&table, &GroupedTable::accessoryButtonTapped);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, b.center());
    ASSERT_EQ(button.size(), 1);
    EXPECT_EQ(button[0][0].value<TableIndex>(), (TableIndex{0, 1}));
}

TEST(GroupedTable, DraggingTheGripMovesTheRowWithinItsSection)
{
    // In a case, to is the row's place after the move, counted with the row already taken out of
    // its old place.
    struct Case {
        int from;
        int rowsDown;   // how far the finger moves, in rows
        int to;
        QStringList order;
    };
    const QList<Case> cases = {
        {0, 2, 2, {"Row 1", "Row 2", "Row 0", "Row 3"}},
        {3, -3, 0, {"Row 3", "Row 0", "Row 1", "Row 2"}},
        {1, 9, 3, {"Row 0", "Row 2", "Row 3", "Row 1"}},   // past the end: the last place
        {2, 0, 2, {"Row 0", "Row 1", "Row 2", "Row 3"}},   // back where it was: no move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        GroupedTable table;
        table.resize(320, 400);
        table.setSections({fruits(4, true)});
        table.setEditing(true);
        table.show();
        QSignalSpy moved(&table, &GroupedTable::rowMoved);
        const QPoint grip = table.moveGripRect({0, c.from}).center();
        // One row is 44 high, so two rows down is a drag of 88 pixels and takes row 0 to place 2.
        // Nine rows are 396 pixels, far past the last of the four, and end at place 3.
        dragFromTo(table.viewport(), grip, grip + QPoint(0, c.rowsDown * 44));
        EXPECT_EQ(titles(table, 0), c.order);
        // A row put back where it was must not be reported, or the owner would store a move that
        // did not happen.
        if (c.from == c.to) {
            EXPECT_EQ(moved.size(), 0);
        } else {
            ASSERT_EQ(moved.size(), 1);
            EXPECT_EQ(moved[0][0].value<TableIndex>(), (TableIndex{0, c.from}));
            EXPECT_EQ(moved[0][1].value<TableIndex>(), (TableIndex{0, c.to}));
        }
    }
}

// ---- wheel picker -----------------------------------------------------------

TEST(WheelPicker, DependentColumnFollowsTheOthersAndKeepsItsRowWhereItCan)
{
    WheelPicker wheel;
    wheel.resize(320, 216);
    // Column 1 starts without rows because the function set below supplies them.
    wheel.setColumns({{70, {"a", "b", "c"}, Qt::AlignHCenter}, {220, {}, Qt::AlignLeft}});
    // Column 1 has (row of column 0 + 1) * 10 rows.
    wheel.setDependentRows(1, [](const QList<int>& sel) {
        // value(0) yields 0 when the list has no entry, so the function still returns 10 rows
        // then.
        QStringList rows;
        for (int i = 0; i < (sel.value(0) + 1) * 10; ++i)
            rows << QString::number(i);
        return rows;
    });
    wheel.show();
    // Row 0 of column 0 is selected at first, which gives (0 + 1) * 10 rows without a call to
    // selectRow.
    EXPECT_EQ(wheel.rowCount(1), 10);
    QSignalSpy selected(&wheel, &WheelPicker::rowSelected);
    wheel.selectRow(0, 2);   // programmatic: no signal, dependents follow
    EXPECT_EQ(wheel.rowCount(1), 30);
    EXPECT_EQ(selected.size(), 0);
    wheel.selectRow(1, 25);
    // The user turns column 0 back by one notch of the mouse wheel: 20 rows, row 25 becomes 19.
    const QPoint over = wheel.columnRect(0).center();
    // An angle delta of 120 is one notch of a common mouse wheel. It is positive, away from the
    // user, and so goes back one row, from 2 to 1.
    QWheelEvent notch(QPointF(over), wheel.mapToGlobal(QPointF(over)), QPoint(), QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&wheel, &notch);
    EXPECT_EQ(wheel.selectedRow(0), 1);
    EXPECT_EQ(wheel.rowCount(1), 20);
    // Row 25 no longer exists among 20 rows, so the selection falls to the last one, 19, and not
    // back to 0.
    EXPECT_EQ(wheel.selectedRow(1), 19);
    // Only the column the user turned is reported. The forced change in column 1 sends no signal
    // of its own, so a listener has to read the dependent columns itself.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 0);
    EXPECT_EQ(selected[0][1].toInt(), 1);
}

TEST(WheelPicker, DragKeysAndTapsSelectWithoutAnimation)
{
    WheelPicker wheel;
    wheel.resize(320, 216);
    QStringList rows;
    for (int i = 0; i < 60; ++i)
        rows << QString::number(i);
    wheel.setColumns({{70, rows, Qt::AlignHCenter}, {70, {"x"}, Qt::AlignHCenter}});
    wheel.show();
    QSignalSpy selected(&wheel, &WheelPicker::rowSelected);
    const int x = wheel.columnRect(0).center().x();
    // Dragging up three rows (and a bit) settles on row 3.
    dragFromTo(&wheel, QPoint(x, 150), QPoint(x, 150 - 3 * 32 - 10));
    // The drag covers 3 * 32 + 10 = 106 pixels with rows of 32, about 3.3 rows, which settles on
    // the nearest, 3.
    EXPECT_EQ(wheel.selectedRow(0), 3);
    // Dragging far down stops at the first row.
    dragFromTo(&wheel, QPoint(x, 20), QPoint(x, 210));
    // 190 pixels are nearly six rows, but only three lie above row 3, so the wheel stops at 0.
    EXPECT_EQ(wheel.selectedRow(0), 0);
    QTest::keyClick(&wheel, Qt::Key_End);
    EXPECT_EQ(wheel.selectedRow(0), 59);
    QTest::keyClick(&wheel, Qt::Key_Up);
    EXPECT_EQ(wheel.selectedRow(0), 58);
    QTest::keyClick(&wheel, Qt::Key_Down);
    QTest::keyClick(&wheel, Qt::Key_Down);   // already last: nothing
    EXPECT_EQ(wheel.selectedRow(0), 59);
    // A tap two rows above the band.
    QTest::mouseClick(&wheel, Qt::LeftButton, {}, QPoint(x, 108 - 58));
    // The band is centred at 108 and spans 92 to 124. The tap at 50 falls between 28 and 60, two
    // rows higher, so 59 becomes 57.
    EXPECT_EQ(wheel.selectedRow(0), 57);
    // Two drags, End, Up, one Down and the tap make six. The second Down changed nothing and so
    // sent nothing.
    EXPECT_EQ(selected.size(), 6);
    QTest::keyClick(&wheel, Qt::Key_Right);
    // Right moves the keyboard to the next column.
    EXPECT_EQ(wheel.focusedColumn(), 1);
}

// ---- date picker -------------------------------------------------------------

TEST(DatePicker, TimeModeStepsByTheIntervalAndKeepsTheDay)
{
    DatePicker picker(DatePicker::Mode::Time);
    picker.setTimeZone(QTimeZone("Asia/Seoul"));
    picker.setMinuteInterval(5);
    picker.resize(210, 216);
    picker.show();
    picker.setDate(seoul(2024, 3, 18, 9, 32));
    EXPECT_EQ(picker.wheel()->selectedRow(0), 9);
    // An interval of 5 leaves 60 / 5 = 12 minute rows.
    EXPECT_EQ(picker.wheel()->rows(1).size(), 12);
    // 32 is not a multiple of 5, so the wheel shows the step below it, 30.
    EXPECT_EQ(picker.wheel()->rows(1)[picker.wheel()->selectedRow(1)], "30");
    QSignalSpy changed(&picker, &DatePicker::dateChanged);
    QTest::mouseClick(picker.wheel(), Qt::LeftButton);   // focus on the hours
    QTest::keyClick(picker.wheel(), Qt::Key_Right);
    QTest::keyClick(picker.wheel(), Qt::Key_Down);
    // The click that gave the focus landed on the selected row and reported nothing; the one
    // change comes from the Down key.
    ASSERT_EQ(changed.size(), 1);
    // The new minute is the next step after the shown 30, so 35 and not 37, while the day and the
    // hour stay.
    EXPECT_EQ(picker.date(), seoul(2024, 3, 18, 9, 35));
}

// With the 12-hour clock the wheels read as the time texts do ("7:00 PM"):
// hours 12, 1 .. 11 and a day-half column; turning them gives the 24-hour time.
TEST(DatePicker, TwelveHourClockShowsTheDayHalfAndReadsBack)
{
    struct Case {
        DatePicker::Mode mode;
        int hourColumn;
    };
    // With a date, the day takes column 0 and moves the hours to column 1; in time mode the hours
    // come first.
    for (const Case& c : {Case{DatePicker::Mode::Time, 0}, Case{DatePicker::Mode::DateAndTime, 1}}) {
        SCOPED_TRACE(c.hourColumn);
        DatePicker picker(c.mode);
        picker.setTimeZone(QTimeZone("Asia/Seoul"));
        picker.setMinuteInterval(5);
        picker.setTwelveHourClock(true);
        picker.resize(320, 216);
        picker.show();
        picker.setDate(seoul(2024, 3, 18, 19, 0));
        WheelPicker* wheel = picker.wheel();
        // The minutes stand between the hours and the day half. That makes three columns in time
        // mode and four with a date.
        const int half = c.hourColumn + 2;
        ASSERT_EQ(wheel->columnCount(), c.hourColumn + 3);
        EXPECT_EQ(wheel->rows(c.hourColumn).size(), 12);
        EXPECT_EQ(wheel->rows(c.hourColumn)[wheel->selectedRow(c.hourColumn)], "7");
        // The expected texts come from the locale, so the test holds on a system in another
        // language.
        EXPECT_EQ(wheel->rows(half), (QStringList{QLocale().amText(), QLocale().pmText()}));
        EXPECT_EQ(wheel->selectedRow(half), 1);
        // Noon and midnight are 12 of their halves.
        picker.setDate(seoul(2024, 3, 18, 0, 10));
        // 0:10 reads as 12 in the first half; a plain remainder by 12 would show 0.
        EXPECT_EQ(wheel->rows(c.hourColumn)[wheel->selectedRow(c.hourColumn)], "12");
        EXPECT_EQ(wheel->selectedRow(half), 0);
        // The day half turned by the user: 0:10 becomes 12:10.
        QSignalSpy changed(&picker, &DatePicker::dateChanged);
        QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(4, wheel->height() / 2));   // focus on the first column
        // Each Right moves the focus one column on, so as many presses as the column's index lead
        // from column 0 to the day half.
        for (int i = 0; i < half; ++i)
            QTest::keyClick(wheel, Qt::Key_Right);
        QTest::keyClick(wheel, Qt::Key_Down);
        // Neither the click nor the moves of the focus changed the date, so just the turn of the
        // day half is reported.
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(picker.date(), seoul(2024, 3, 18, 12, 10));
    }
}

TEST(DatePicker, DateModeClampsTheDayAndHonoursTheEarliestDate)
{
    DatePicker picker(DatePicker::Mode::Date);
    picker.setTimeZone(QTimeZone("Asia/Seoul"));
    picker.resize(320, 162);
    picker.show();
    picker.setDate(seoul(2024, 2, 29, 21, 40));
    // 2024 is a leap year, so February has 29 rows in the day column.
    EXPECT_EQ(picker.wheel()->rowCount(2), 29);
    QSignalSpy changed(&picker, &DatePicker::dateChanged);
    // One year on: 2025 has no 29 February; the day column shrinks to 28.
    QTest::keyClick(picker.wheel(), Qt::Key_Down);
    EXPECT_EQ(picker.wheel()->rowCount(2), 28);
    // The time of day is kept at 21:40 although this mode has no column for it.
    EXPECT_EQ(picker.date(), seoul(2025, 2, 28, 21, 40));
    // Before the earliest date the wheels go back to it.
    picker.setMinimumDate(seoul(2025, 1, 10, 0, 0));
    QTest::keyClick(picker.wheel(), Qt::Key_Up);
    // One year back would be 28 February 2024, before the limit, so the picker takes the limit
    // itself, including its time of 0:00 instead of 21:40.
    EXPECT_EQ(picker.date(), seoul(2025, 1, 10, 0, 0));
    // Year rows count from kFirstYear, so a row is the year less that constant.
    EXPECT_EQ(picker.wheel()->selectedRow(0), 2025 - DatePicker::kFirstYear);
    // One signal for each key: setting the limit sent none, since 28 February 2025 lies after it,
    // and the second signal carries the corrected date and not the refused one.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][0].toDouble(), seoul(2025, 1, 10, 0, 0));
}

TEST(DatePicker, DateAndTimeModeNamesTodayAndMovesByDays)
{
    // The clock is fixed before the picker is built, so that the day named Today is 15 March
    // whenever the test runs.
    Clock::setFixed(seoul(2024, 3, 15, 10, 0));
    DatePicker picker(DatePicker::Mode::DateAndTime);
    picker.setTimeZone(QTimeZone("Asia/Seoul"));
    picker.setMinuteInterval(15);
    picker.resize(320, 216);
    picker.show();
    picker.setDate(seoul(2024, 3, 15, 18, 45));
    const int today = picker.wheel()->selectedRow(0);
    EXPECT_EQ(picker.wheel()->rows(0)[today], "Today");
    QTest::keyClick(picker.wheel(), Qt::Key_Down);
    // One row in the day column is one calendar day; the time of 18:45 stays.
    EXPECT_EQ(picker.date(), seoul(2024, 3, 16, 18, 45));
    // The fixed time is shared by the whole process and would leak into later tests. The checks
    // above are EXPECTs, which do not return early, so this line is still reached when they fail.
    Clock::reset();
}

// ---- paged strip and switch -------------------------------------------------------

TEST(PagedStrip, SettlesOnPagesAndReportsEveryRest)
{
    PagedStrip strip(129);
    strip.resize(129, 70);
    QList<QImage> pages;
    for (int i = 0; i < 5; ++i) {
        QImage img(50, 50, QImage::Format_ARGB32);
        img.fill(QColor::fromHsv(i * 60, 200, 230));
        pages << img;
    }
    strip.setPages(pages, QRect(42, 12, 50, 50));
    strip.show();
    QSignalSpy rest(&strip, &PagedStrip::didEndDecelerating);
    strip.setContentOffset(9999);
    // An offset past the end is held at the last page: five pages of 129 give 4 * 129 = 516.
    EXPECT_EQ(strip.contentOffset(), 4 * 129);
    // Setting the offset from code is not a rest after a drag, so it sends no signal.
    EXPECT_EQ(rest.size(), 0);
    struct Case {
        int start, dx, page;
    };
    for (const Case c : {Case{0, -40, 1}, Case{129, -20, 1}, Case{129, 40, 0}, Case{0, 60, 0}, Case{0, -200, 2},
                         Case{516, -90, 4}}) {
        strip.setContentOffset(c.start);
        // Dragging left raises the offset. From 0, 40 pixels are enough to turn to page 1, while
        // 20 from page 1 spring back; 200 pixels are about 1.55 pages and settle on page 2. Drags
        // past either end stay on the first or last page.
        dragFromTo(&strip, QPoint(100, 30), QPoint(100 + c.dx, 30));
        EXPECT_EQ(strip.contentOffset(), c.page * 129) << c.start << " " << c.dx;
    }
    // Each of the six drags reports once, also those that end on the page they began on.
    EXPECT_EQ(rest.size(), 6);
}

TEST(ToggleSwitch, ClickFlipsIt)
{
    ToggleSwitch sw;
    sw.resize(60, 31);
    sw.show();
    QSignalSpy clicked(&sw, &QAbstractButton::clicked);
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_TRUE(sw.isChecked());
    ASSERT_EQ(clicked.size(), 1);
    // The signal's argument is the state after the click.
    EXPECT_TRUE(clicked[0][0].toBool());
}

// ---- gallery ---------------------------------------------------------------

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST(KitGallery, DISABLED_PNG_ControlsToLookAt)
{
    // The page lives on the stack and the controls are its children, so they are deleted with it
    // and need no delete of their own.
    QWidget page;
    page.resize(1000, 480);
    QPalette pal = page.palette();
    pal.setColor(QPalette::Window, QColor(250, 250, 250));
    page.setPalette(pal);
    page.setAutoFillBackground(true);

    auto* table = new GroupedTable(&page);
    table->setGeometry(10, 10, 320, 460);
    TableSection a;
    a.header = "Accessories";
    a.footer = "Footer text under a section wraps onto more lines when it is long enough to need them.";
    TableRow r;
    r.title = "Disclosure";
    r.detail = "Detail";
    r.accessory = TableRow::Accessory::Disclosure;
    a.rows << r;
    // Starting from a fresh row drops the detail and the accessory of the previous one, which
    // would otherwise carry over.
    r = TableRow{};
    r.title = "Check";
    r.accessory = TableRow::Accessory::Check;
    a.rows << r;
    r = TableRow{};
    r.title = "Switch";
    r.accessory = TableRow::Accessory::Switch;
    r.switchOn = true;
    a.rows << r;
    r = TableRow{};
    r.title = "Button";
    r.accessory = TableRow::Accessory::Button;
    r.buttonTitle = "Sign in";
    a.rows << r;
    r = TableRow{};
    r.style = TableRow::Style::Subtitle;
    r.height = 60;
    r.title = "Subtitle row";
    r.detail = "A detail under the title, on up to two lines when the owner allows them.";
    r.detailLines = 2;
    r.picture = QImage(29, 29, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is filled before use.
    r.picture.fill(QColor(255, 170, 0));
    a.rows << r;
    TableSection b;
    r = TableRow{};
    r.title = "Centred red button row";
    r.titleAlignment = Qt::AlignHCenter;
    r.titleColor = QColor(218, 55, 55);
    b.rows << r;
    table->setSections({a, b});

    auto* editing = new GroupedTable(&page);
    editing->setGeometry(340, 10, 320, 230);
    editing->setSections({fruits(3, true)});
    editing->setEditing(true);
    editing->show();

    auto* wheel = new WheelPicker(&page);
    wheel->setGeometry(340, 250, 320, 216);
    QStringList amounts;
    for (int i = 1; i <= 60; ++i)
        amounts << QString::number(i);
    wheel->setColumns({{70, amounts, Qt::AlignHCenter},
                       {220, {" None ", " At due time ", " minutes before ", " hours before "}, Qt::AlignLeft}});
    // The amounts start at 1, so row 14 shows 15; with row 2 of the other column the wheel reads
    // as 15 minutes before.
    wheel->selectRow(0, 14);
    wheel->selectRow(1, 2);

    auto* date = new DatePicker(DatePicker::Mode::Date, &page);
    date->setTimeZone(QTimeZone("Asia/Seoul"));
    date->setGeometry(670, 10, 320, 162);
    date->setDate(seoul(2024, 3, 15, 9, 0));
    auto* time = new DatePicker(DatePicker::Mode::Time, &page);
    time->setTimeZone(QTimeZone("Asia/Seoul"));
    time->setMinuteInterval(5);
    time->setGeometry(670, 180, 150, 162);
    time->setDate(seoul(2024, 3, 15, 9, 30));
    auto* on = new ToggleSwitch(&page);
    on->setGeometry(850, 200, 60, 31);
    on->setChecked(true);
    auto* off = new ToggleSwitch(&page);
    off->setGeometry(920, 200, 60, 31);
    page.show();
    // Lets the pending show and layout events run, so that the click below finds its target in
    // place.
    QCoreApplication::processEvents();
    // The confirming Delete button on the middle row.
    QTest::mouseClick(editing->viewport(), Qt::LeftButton, {}, editing->deleteControlRect({0, 1}).center());
    const QString path = testOutputDir("kit") + "/controls.png";
    EXPECT_TRUE(page.grab().save(path));
}

TEST(GroupedTable, ADimmedSwitchIgnoresTaps)
{
    GroupedTable table;
    table.resize(320, 300);
    TableSection s;
    TableRow sw;
    sw.title = "Only over Wi-Fi";
    sw.accessory = TableRow::Accessory::Switch;
    sw.accessoryEnabled = false;
    s.rows << sw;
    table.setSections({s});
    table.show();
    QSignalSpy toggled(&table, &GroupedTable::switchToggled);
    // A dimmed switch still has its rectangle, so the tap really lands on it and has to be refused
    // there.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.switchRect({0, 0}).center());
    EXPECT_EQ(toggled.size(), 0);
    // The stored state must stay as well; checking the signal alone would miss a switch that flips
    // silently.
    EXPECT_FALSE(table.row({0, 0}).switchOn);
}
