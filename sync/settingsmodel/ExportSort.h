#pragma once
// The sort menu (menu 5) of the note-service export, whose list follows the
// store's list orders: 0 edited, 1 title, 2 created, 3 due date, 4 priority,
// and the direction 0 or 1.
#include <QString>

struct ExportSortAnswer {
    int listOrder = 0;
    int listOrder2 = 0;
    QString popupKey;       // the row's text key
    bool withSortLabel = false;  // "%@ : %@" with "23_15" before the text
};

ExportSortAnswer exportSortAnswer(int listOrder, int listOrder2, int row);
// The sort button's picture for a store order; empty for an unknown order.
QString exportSortButtonImage(int listOrder);
