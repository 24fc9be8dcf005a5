/*
 * Checks the popup menu for its numbered menu types: size, title, rows, preselection and the
 * answer sent to the delegate. A menu is built from a type, a current value and a third number
 * whose meaning depends on the type: the chosen order segment for sort menus, enable bits for kind
 * menus. Clicks go through real button widgets, and Recorder keeps the resulting pairs of menu
 * type and row. Row numbers are not the stored values, so several tests pin the tables that map
 * one to the other.
 */
#include "platform/core/Strings.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"
#include "toolkit/controls/SegmentControl.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Keeps the answers in order of arrival, so a test can check both how many came and what they
// were. The delegate must be set before the click.
struct Recorder : PopupMenuCtrlDelegate {
    void Response_PopupMenuCtrl(int menuType, int buttonIdx) override { answers << qMakePair(menuType, buttonIdx); }
    QList<QPair<int, int>> answers;
};

// Returns a list instead of one index, so a menu that marks two rows by mistake fails too. Seven
// probes cover the longest row menu tested here, and the null check skips rows a shorter menu
// lacks.
QList<int> selectedRows(const PopupMenuCtrl& menu)
{
    QList<int> rows;
    for (int i = 0; i < 7; ++i)
        if (menu.button(i) && menu.button(i)->isSelected())
            rows << i;
    return rows;
}

TEST(PopupMenuCtrlTest, SortMenuMarksTheOrderAndAnswersTheRow)
{
    PopupMenuCtrl menu(0, 1, 0);
    Recorder rec;
    menu.setDelegate(&rec);
    menu.show();
    EXPECT_EQ(menu.contentSize(), QSize(280, 287));
    EXPECT_EQ(menu.title(), LocalizedString(QStringLiteral("23_15")));
    EXPECT_EQ(menu.buttonCount(), 5);
    EXPECT_EQ(menu.button(2)->text(), LocalizedString(QStringLiteral("23_03")));
    // Order 1 belongs to row 2, not row 1; see the table in the next test.
    EXPECT_EQ(selectedRows(menu), QList<int>{2});
    // Rows are 46 high and 47 apart, so row 4 starts at 4 * 47 = 188.
    EXPECT_EQ(menu.button(4)->geometry(), QRect(0, 188, 280, 46));
    QTest::mouseClick(menu.button(2), Qt::LeftButton);
    ASSERT_EQ(rec.answers.size(), 1);
    EXPECT_EQ(rec.answers[0], qMakePair(0, 2));
    EXPECT_EQ(menu.selectedIdx(), 2);
}

TEST(PopupMenuCtrlTest, SortPreselectionTables)
{
    // Orders 1 and 2 change places in types 0 and 4, while type 3 maps straight through. A row of
    // -1 means the value has no row and nothing is marked, as with order 5 in type 0.
    const struct {
        int type, order, row;
    } cases[] = {{0, 0, 0}, {0, 1, 2}, {0, 2, 1}, {0, 3, 3}, {0, 4, 4}, {0, 5, -1}, {5, 2, 1},
                 {3, 0, 0}, {3, 1, 1}, {3, 2, -1}, {4, 0, 0}, {4, 1, 2}, {4, 2, 1}, {4, -1, -1}};
    for (const auto& c : cases) {
        PopupMenuCtrl menu(c.type, c.order, 0);
        EXPECT_EQ(selectedRows(menu), c.row < 0 ? QList<int>{} : QList<int>{c.row}) << c.type << "/" << c.order;
    }
}

TEST(PopupMenuCtrlTest, OrderControlAnswersFiveAndSix)
{
    PopupMenuCtrl menu(0, 0, 0);
    Recorder rec;
    menu.setDelegate(&rec);
    menu.show();
    SegmentControl* order = menu.orderControl();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->property("tag").toInt(), 1000);
    EXPECT_EQ(order->geometry(), QRect(12, 242, 260, 34));
    EXPECT_EQ(order->selectedSegmentIndex(), 0);
    EXPECT_EQ(order->titles().at(0), LocalizedString(QStringLiteral("37_01")));
    QTest::mouseClick(order->segmentButton(1), Qt::LeftButton);
    ASSERT_EQ(rec.answers.size(), 1);
    // The segments continue the numbering after rows 0 to 4: segment 0 answers 5 and segment 1
    // answers 6.
    EXPECT_EQ(rec.answers[0], qMakePair(0, 6));
    EXPECT_EQ(selectedRows(menu), QList<int>{0});  // the rows stay as they are
    QTest::mouseClick(order->segmentButton(0), Qt::LeftButton);
    EXPECT_EQ(rec.answers.last(), qMakePair(0, 5));
    // The third constructor argument chooses the segment, here 1 instead of 0.
    EXPECT_EQ(PopupMenuCtrl(5, 0, 1).orderControl()->selectedSegmentIndex(), 1);
}

TEST(PopupMenuCtrlTest, KindMenuEnablesByBitsAndKeepsADisabledPreselection)
{
    // The third argument carries one hex digit per tile: 0x1111 enables tiles 0 to 3 and leaves 4
    // and 5 disabled. Kind 7 maps to tile 4, which stays marked although it can't be tapped.
    PopupMenuCtrl menu(17, 7, 0x1111);
    EXPECT_EQ(menu.contentSize(), QSize(330, 220));
    EXPECT_EQ(menu.title(), LocalizedString(QStringLiteral("38_40")));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(menu.button(i)->isEnabled()) << i;
    EXPECT_FALSE(menu.button(4)->isEnabled());
    EXPECT_FALSE(menu.button(5)->isEnabled());
    EXPECT_EQ(selectedRows(menu), QList<int>{4});
    EXPECT_EQ(menu.button(4)->titleColor(DrawnButton::Disabled), gFunction->lightGrayColor);
    // Tiles are 110 square, three to a line, so tile 4 is the second one on the second line.
    EXPECT_EQ(menu.button(4)->geometry(), QRect(110, 110, 110, 110));
}

TEST(PopupMenuCtrlTest, KindPreselections)
{
    // Kinds are not in tile order: kind 4 is tile 1 and kind 2 is tile 5. Values without a tile,
    // such as -1 and 8, mark nothing. The four menu types share this table.
    const struct {
        int kind, row;
    } cases[] = {{0, 0}, {4, 1}, {3, 2}, {1, 3}, {7, 4}, {2, 5}, {-1, -1}, {8, -1}};
    for (int type : {11, 15, 16, 18}) {
        for (const auto& c : cases) {
            PopupMenuCtrl menu(type, c.kind, 0x111111);
            EXPECT_EQ(selectedRows(menu), c.row < 0 ? QList<int>{} : QList<int>{c.row}) << type << "/" << c.kind;
        }
    }
    EXPECT_EQ(PopupMenuCtrl(11, 0, 0).title(), LocalizedString(QStringLiteral("05_03")));
}

TEST(PopupMenuCtrlTest, KindTileAnswersItsRow)
{
    PopupMenuCtrl menu(11, -1, 0x111111);
    Recorder rec;
    menu.setDelegate(&rec);
    menu.show();
    QTest::mouseClick(menu.button(5), Qt::LeftButton);
    EXPECT_EQ(rec.answers, (QList<QPair<int, int>>{{11, 5}}));
    // A disabled tile takes no tap.
    PopupMenuCtrl limited(17, 0, 0x1111);
    Recorder rec2;
    limited.setDelegate(&rec2);
    limited.show();
    QTest::mouseClick(limited.button(4), Qt::LeftButton);
    EXPECT_TRUE(rec2.answers.isEmpty());
}

TEST(PopupMenuCtrlTest, ViewModeMenu)
{
    PopupMenuCtrl menu(1, 3, 0);
    EXPECT_EQ(menu.contentSize(), QSize(321, 188));
    EXPECT_EQ(selectedRows(menu), QList<int>{3});
    // Columns are 105 wide with a gap of 3, so the third starts at 2 * 108 = 216 and ends at the
    // full width, 321.
    EXPECT_EQ(menu.button(5)->geometry(), QRect(216, 96, 105, 93));
    EXPECT_TRUE(selectedRows(PopupMenuCtrl(1, 6, 0)).isEmpty());
    EXPECT_TRUE(selectedRows(PopupMenuCtrl(1, -1, 0)).isEmpty());
}

TEST(PopupMenuCtrlTest, AttachMenus)
{
    PopupMenuCtrl plain(2, 0, 0);
    EXPECT_EQ(plain.buttonCount(), 3);
    EXPECT_EQ(plain.contentSize(), QSize(320, 103));
    EXPECT_EQ(plain.button(1)->text(), LocalizedString(QStringLiteral("32_06")));
    EXPECT_TRUE(selectedRows(plain).isEmpty());
    // Type 7 has one button more than type 2, and its button 1 carries another text.
    PopupMenuCtrl camera(7, 0, 0);
    EXPECT_EQ(camera.buttonCount(), 4);
    EXPECT_EQ(camera.contentSize(), QSize(427, 103));
    EXPECT_EQ(camera.button(1)->text(), LocalizedString(QStringLiteral("32_19")));
    EXPECT_EQ(camera.button(3)->geometry(), QRect(324, 0, 107, 103));
}

TEST(PopupMenuCtrlTest, TodoMenuTexts)
{
    PopupMenuCtrl menu(12, 0, 0);
    EXPECT_EQ(menu.buttonCount(), 7);
    EXPECT_EQ(menu.contentSize(), QSize(280, 329));
    // Rows 1 and 2 share one text with a %d placeholder, filled with 2 and 3, the row number plus
    // one.
    EXPECT_EQ(menu.button(1)->text(), LocalizedString(QStringLiteral("37_21")).replace(QLatin1String("%d"), QLatin1String("2")));
    EXPECT_EQ(menu.button(2)->text(), LocalizedString(QStringLiteral("37_21")).replace(QLatin1String("%d"), QLatin1String("3")));
    EXPECT_EQ(menu.button(6)->text(), LocalizedString(QStringLiteral("37_23")));
    EXPECT_TRUE(selectedRows(menu).isEmpty());
}

TEST(PopupMenuCtrlTest, ShapeMenuAnswersTagMinusOne)
{
    PopupMenuCtrl menu(14, 0, 0);
    Recorder rec;
    menu.setDelegate(&rec);
    menu.show();
    EXPECT_EQ(menu.contentSize(), QSize(724, 211));
    EXPECT_TRUE(menu.title().isEmpty());
    ASSERT_TRUE(menu.shapeButton(8));
    // Shape tags start at 1 and run seven to a line: tag 7 ends the first line at x = 610, and tag
    // 8 opens the second at x = 10. The answer is counted from 0, so tag 8 answers 7.
    EXPECT_EQ(menu.shapeButton(8)->geometry(), QRect(10, 100, 100, 100));
    EXPECT_EQ(menu.shapeButton(7)->geometry(), QRect(610, 0, 100, 100));
    QTest::mouseClick(menu.shapeButton(8), Qt::LeftButton);
    EXPECT_EQ(rec.answers, (QList<QPair<int, int>>{{14, 7}}));
}

TEST(PopupMenuCtrlTest, TypesWithoutAMenuAreEmpty)
{
    // Takes in gaps between valid types as well as numbers below and above the range; these must
    // give an empty menu with no order control.
    for (int type : {6, 8, 9, 10, -1, 19, 100}) {
        PopupMenuCtrl menu(type, 0, 0);
        EXPECT_EQ(menu.buttonCount(), 0) << type;
        EXPECT_EQ(menu.orderControl(), nullptr);
    }
}

TEST(PopupMenuCtrlTest, ATapOnSomethingElseAnswersMinusOne)
{
    PopupMenuCtrl menu(0, 0, 0);
    Recorder rec;
    menu.setDelegate(&rec);
    QObject stranger;
    // A sender that is none of the menu's buttons still reaches the delegate, with row -1, so
    // receivers have to handle that value.
    menu.OnMenuClick(&stranger);
    EXPECT_EQ(rec.answers, (QList<QPair<int, int>>{{0, -1}}));
    EXPECT_EQ(menu.selectedIdx(), -1);
}

} // namespace
