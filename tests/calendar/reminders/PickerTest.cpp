/*
 * Tests the pickers that slide over the reminder editor, each built for a 320 by 460 view. They
 * share a bar with a close button above a wheel, and a background button that fills the space over
 * them. Tapping the background or the close button sends code 0 through the delegate, with the
 * current choice.
 */
#include "calendar/reminders/ReminderPickers.h"
#include "TempHome.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/WheelPicker.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Reminders;

namespace {

// The editor's whole view stand-in, with something behind the picker.
struct Host {
    QWidget view;
    Host()
    {
        view.resize(320, 460);
        view.setAutoFillBackground(true);
        QPalette p = view.palette();
        p.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xF4));
        view.setPalette(p);
        auto* l = new QLabel(QStringLiteral("  Reminder rows behind the picker"), &view);
        l->setGeometry(10, 20, 300, 44);
        l->setStyleSheet(QStringLiteral("background:white;border-radius:8px;"));
    }
    // Grabs the host view and not the picker, so the picture shows what lies behind the picker
    // too.
    void snap(const QString& name)
    {
        view.show();
        view.grab().save(testOutputDir(QStringLiteral("reminders")) + QLatin1Char('/') + name);
    }
};

// The bar starts at y = 460 - 253 = 207, so a tap at y = 60 is well above it and lands on the
// background.
void tapAbove(ReminderPickerView& v)
{
    QTest::mouseClick(v.backgroundButton(), Qt::LeftButton, {}, QPoint(160, 60));
}

} // namespace

TEST(ReminderPickers, LayoutAndTapAboveClosesWithRow)
{
    Host host;
    ReminderRepeatView repeat(QRect(0, 0, 320, 460), 3, &host.view);
    QList<std::pair<int, int>> got;
    repeat.delegate = [&](int code, int row) { got.append({code, row}); };
    // The parts must fill the view without a gap: the bar covers 207 to 244, and the wheel's 216
    // pixels end at 460. The close button is placed within the bar, where 275 + 45 reaches the
    // right edge at 320.
    EXPECT_EQ(repeat.bar()->geometry(), QRect(0, 460 - 253, 320, 37));
    EXPECT_EQ(repeat.closeButton()->geometry(), QRect(275, 0, 45, 37));
    EXPECT_EQ(repeat.wheel()->geometry(), QRect(0, 244, 320, 216));
    EXPECT_EQ(repeat.selectedRow(), 3);
    host.snap(QStringLiteral("picker_repeat.png"));
    tapAbove(repeat);
    EXPECT_EQ(got, (QList<std::pair<int, int>>{{0, 3}}));

    ReminderPriorityView priority(QRect(0, 0, 320, 460), 2, nullptr);
    got.clear();
    priority.delegate = [&](int code, int row) { got.append({code, row}); };
    priority.closeButton()->click();
    EXPECT_EQ(got, (QList<std::pair<int, int>>{{0, 2}}));
    // Setting a parent hides a Qt widget, hence the show() below. Pickers are declared after the
    // host so that they are destroyed first; otherwise the view would delete objects that live on
    // the stack.
    priority.setParent(&host.view);
    repeat.hide();
    priority.show();
    host.snap(QStringLiteral("picker_priority.png"));
}

TEST(ReminderPickers, NoEndAnswersTwoThenZero)
{
    Host host;
    // The third argument is the mode. Mode 2 picks the end of a repeat, offers the "no end" button
    // and comes back in every answer.
    ReminderDateView end(QRect(0, 0, 320, 460), 1796112000, 2, 1796112000, &host.view);
    QList<int> codes;
    end.delegate = [&](int code, double, int mode) { codes << code; EXPECT_EQ(mode, 2); };
    ASSERT_TRUE(end.noEndButton());
    EXPECT_EQ(end.noEndButton()->geometry(), QRect(6, 4, 130, 30));
    EXPECT_EQ(end.datePicker()->mode(), DatePicker::Mode::Date);
    host.snap(QStringLiteral("picker_date_end.png"));
    end.noEndButton()->click();
    // "No end" is an answer of its own, code 2, followed by the usual code 0 for closing.
    EXPECT_EQ(codes, (QList<int>{2, 0}));

    ReminderDateView alarm(QRect(0, 0, 320, 460), 1796112000, 0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(alarm.noEndButton());
    // Mode 0 picks the alarm: it has no "no end" button, and its minutes go in steps of 5.
    EXPECT_EQ(alarm.datePicker()->minuteInterval(), 5);
    codes.clear();
    alarm.delegate = [&](int code, double, int) { codes << code; };
    tapAbove(alarm);
    EXPECT_EQ(codes, QList<int>{0});
    end.hide();
    alarm.setParent(&host.view);
    alarm.show();
    host.snap(QStringLiteral("picker_date_alarm.png"));
}

TEST(ReminderPickers, MissingListOpensOnFirstRowAndAnswersNothing)
{
    Host host;
    const QList<ReminderListRow> lists{{"home", "Home"}, {"shop", "Shopping"}, {"work", "Work"}};
    EXPECT_EQ(ReminderGroupView::startRow(lists, QStringLiteral("shop")), 1);
    ReminderGroupView group(QRect(0, 0, 320, 460), lists, QStringLiteral("gone"), &host.view);
    QStringList got;
    group.delegate = [&](int code, const QString& id) { got << QStringLiteral("%1:%2").arg(code).arg(id); };
    // The wheel has to stand somewhere, so an unknown id opens on row 0. That row is not a choice:
    // closing answers with an empty id, and the reminder would not move to "Home" by accident.
    EXPECT_EQ(group.selectedRow(), 0);
    host.snap(QStringLiteral("picker_group.png"));
    EXPECT_TRUE(got.isEmpty());
    group.closeButton()->click();
    EXPECT_EQ(got, QStringList{"0:"});
    EXPECT_TRUE(group.selectedCal().isEmpty());

    ReminderGroupView empty(QRect(0, 0, 320, 460), {}, QStringLiteral("home"));
    // Without lists the wheel stays empty instead of getting a placeholder row.
    EXPECT_EQ(empty.wheel()->rowCount(0), 0);
}
