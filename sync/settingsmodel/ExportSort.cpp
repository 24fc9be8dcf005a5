/*
 * Maps a row of the export's sort menu to a store order or direction and a text key, and a store
 * order to its button picture.
 */
#include "sync/settingsmodel/ExportSort.h"

ExportSortAnswer exportSortAnswer(int listOrder, int listOrder2, int row)
{
    // Rows and orders cross in the middle: row 1 gives order 2, row 2 gives order 1.
    static const int orders[] = {0, 2, 1, 3, 4};
    static const char* keys[] = {"23_01", "23_02", "23_03", "23_04", "23_05"};
    ExportSortAnswer a{listOrder, listOrder2, QString(), false};
    if (row >= 0 && row <= 4) {
        a.listOrder = orders[row];
        a.popupKey = QString::fromLatin1(keys[row]);
        a.withSortLabel = true;
    } else if (row == 5 || row == 6) {
        // Row 5 gives direction 0 and row 6 gives 1; the order stays as passed.
        a.listOrder2 = row - 5;
        a.popupKey = row == 5 ? QStringLiteral("37_01") : QStringLiteral("37_02");
    }
    return a;
}

QString exportSortButtonImage(int listOrder)
{
    switch (listOrder) {
    case 0: return QStringLiteral("icon_sort_date_e.png");
    case 1: return QStringLiteral("icon_sort_name.png");
    case 2: return QStringLiteral("icon_sort_date_c.png");
    case 3: return QStringLiteral("icon_sort_duedate.png");
    case 4: return QStringLiteral("icon_sort_priority.png");
    default: return {};
    }
}
