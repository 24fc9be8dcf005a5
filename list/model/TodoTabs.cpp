/*
 * Holds no state of its own: the current tab is read from and written to the settings block, and
 * the titles and badges are lists in tab order.
 */
#include "list/model/TodoTabs.h"

#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"

QStringList TodoTabs::titles()
{
    return {LocalizedString(QStringLiteral("05_02_1")), LocalizedString(QStringLiteral("22_08")),
            LocalizedString(QStringLiteral("22_09")), LocalizedString(QStringLiteral("23_09")),
            LocalizedString(QStringLiteral("22_01"))};
}

int TodoTabs::currentTab() { return gSettings.OPT_TODAYMODE; }

bool TodoTabs::select(int tab)
{
    if (tab == gSettings.OPT_TODAYMODE)
        return false;
    gSettings.OPT_TODAYMODE = tab;
    return true;
}

QVariantList TodoTabs::badges(int countToday, int countTomorrow)
{
    return {0, countToday, countTomorrow, 0, 0};
}

int TodoTabs::tabAt(double x, double y, double barHeight)
{
    const double yy = y - 10;
    if (yy <= 0 || yy >= barHeight || x <= 0 || x >= kCount * kColumnWidth)
        return -1;
    // x = 200 gives 200 / 86 = 2.3, so tab 2; the bounds above keep the result within 0..4.
    return int(x / kColumnWidth);
}
