/*
 * Computes the panel's frames in one pass from the input alone, mostly in a column 430 wide at x
 * 8. The order matters: the open calendar's height pushes the table down, and the quick-entry bar
 * and the title labels are then placed from the finished table frame.
 */
#include "list/model/ListLayout.h"

ListLayout ListLayout::compute(const ListLayoutInput& in)
{
    const int h = in.height;
    ListLayout l;
    l.bottomBar = QRect(8, h - 54, 430, 46);
    l.backdrop = QRect(8, 62, 430, h - 116);
    l.header = QRect(8, 8, 430, 54);
    l.addButton = QRect(372, 10, 66, 50);
    l.calendarButton = QRect(21, 14, 44, 44);

    const int calH = in.calendarOpen ? calendarHeight(in.portrait) : 0;
    // The line lies on the calendar's last pixel row: 62 + 416 - 1 = 477 in portrait, 62 + 280 - 1
    // = 341 otherwise. Changing calendarHeight means changing these too.
    if (in.calendarOpen) {
        l.calendar = QRect(8, 62, 430, calH);
        l.calendarLine = in.portrait ? QRect(8, 477, 430, 1) : QRect(8, 341, 430, 1);
    }
    // Both forms end at h - 54, where the bottom bar starts, and leave 44 above the table for
    // quick entry. Today's 156 is 62 + 50 for the tabs + 44. With h 700 and the portrait calendar
    // open, the table starts at 522 and is 124 high, ending at 646.
    if (in.isToday && !in.calendarOpen)
        l.table = QRect(8, 156, 430, h - 210);
    else
        l.table = QRect(8, calH + 62 + 44, 430, h - 100 - calH - 60);
    l.todayTabs = QRect(8, 62, 430, 50);
    l.trash = QRect(348, h - 96, 80, 80);
    l.deleteButton = QRect(18, h - 44, 90, 32);
    l.moveButton = QRect(108, h - 44, 90, 32);
    l.deleteCompletedButton = QRect(208, h - 44, 120, 32);
    l.cancelButton = QRect(338, h - 44, 80, 32);

    const int v = in.viewTitleWidth;
    const int s = in.sortTitleWidth;
    int c = 0;
    // Long titles get tighter buttons. Widths 60 and 60 make 200, so both buttons are 110 wide
    // with a gap of 10; sort 70 and view 80 make 230, giving widths 110 and 120 with a gap of 4. c
    // is a fifth of the room left over, rounded down, and spaces the settings and edit buttons.
    if (s + v + 80 > 215) {
        l.viewButton = QRect(438 - (s + 40) - (v + 40) - 14, h - 43, v + 40, 26);
        l.sortButton = QRect(438 - (s + 40) - 10, h - 43, s + 40, 26);
        c = (430 - (s + 40) - (v + 40) - 10) / 5;
    } else {
        l.viewButton = QRect(438 - (s + 60) - (v + 60) - 10, h - 43, v + 50, 26);
        l.sortButton = QRect(438 - (s + 60) - 10, h - 43, s + 50, 26);
        c = (430 - (s + 60) - (v + 60) - 10) / 5;
    }
    l.settingsButton = QRect(c + 8, h - 51, 40, 40);
    l.editButton = QRect(3 * c + 8, h - 51, 40, 40);

    l.quickEntry = QRect(l.table.x(), l.table.y() - 44, l.table.width(), 44);
    if (!in.portrait && in.quickEntryEditing) {
        // How far the bar's lower edge lies below the keyboard's top, counted from a fixed height
        // of 768. With the landscape calendar open the table starts at 386; a keyboardCY of 400
        // gives 386 - 368 = 18, so the bar rises by 18 while the table stays.
        const int over = l.table.y() - (768 - in.keyboardCY);
        if (in.keyboardCY > 0 && over > 0) {
            l.quickEntry.translate(0, -over);
            l.quickEntryRaised = true;
        }
    }

    const int tx = l.table.x();
    const int tw = l.table.width();
    l.todayTitle = QRect(0, 20, 438, 20);
    l.todayDate = QRect(0, 39, 438, 20);
    l.allNotesButton = QRect(tx + 75, 16, 140, 40);
    l.noCategoryButton = QRect(tx + 215, 16, 140, 40);
    l.topButton = QRect(tx + 70, 12, 290, 43);
    l.titleLabel = QRect(tx + 70, 20, tw - 140, 30);
    l.subtitleLabel = QRect(tx + 70, 40, tw - 140, 14);
    return l;
}
