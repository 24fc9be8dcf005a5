#pragma once
// The frames of the list panel's parts for a panel height, in points.

#include <QRect>

struct ListLayoutInput {
    int height = 0;              // the panel's height H
    bool portrait = true;
    bool calendarOpen = false;
    bool isToday = false;
    int viewTitleWidth = 0;      // widths of the view and sort buttons' titles
    int sortTitleWidth = 0;
    int keyboardCY = 0;          // the keyboard's overlap with the panel, 0 hidden
    bool quickEntryEditing = false;
};

struct ListLayout {
    QRect bottomBar, backdrop, header, addButton, calendarButton;
    QRect calendar, calendarLine;     // empty when closed
    QRect table, trash, quickEntry, todayTabs;
    QRect deleteButton, moveButton, deleteCompletedButton, cancelButton;
    QRect viewButton, sortButton, settingsButton, editButton;
    QRect todayTitle, todayDate;
    QRect allNotesButton, noCategoryButton, topButton, titleLabel, subtitleLabel;
    bool quickEntryRaised = false;    // moved up over the keyboard: bring it to the front

    static int calendarHeight(bool portrait) { return portrait ? 416 : 280; }
    static ListLayout compute(const ListLayoutInput& in);
};
