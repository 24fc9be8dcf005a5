#pragma once
// The Today tab bar's rules: five tabs (all, today, tomorrow, later, done)
// whose index is the status of the list query, the current tab kept in the
// "OPT_TODAYMODE" setting (so it survives folder changes and restarts), the
// badges of the today and tomorrow tabs, and the drop-target columns.

#include <QStringList>
#include <QVariantList>

class TodoTabs {
public:
    static constexpr int kCount = 5;
    static constexpr int kColumnWidth = 86;

    // The tab titles, in order.
    static QStringList titles();

    // The current tab (the setting variable).
    static int currentTab();
    // Makes tab the current one; false, changing nothing, when it already is.
    static bool select(int tab);

    // The badge values for the five tabs.
    static QVariantList badges(int countToday, int countTomorrow);

    // The tab under a point in bar coordinates while a note is dragged, -1
    // for none: y - 10 must lie inside (0, barHeight), x inside (0, 430).
    static int tabAt(double x, double y, double barHeight);
};
