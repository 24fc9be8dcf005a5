// The started application's store gives month pages the holidays of the
// user's country (the country comes from the system locale, so in a locale
// without a holiday table the page simply has none).

#include "Eventually.h"
#include "app/QuiloHDAppDelegate.h"
#include "app/assembly/AppAssembly.h"
#include "shell/main/MainChildren.h"
#include "platform/core/NotificationCenter.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/CalendarDataObj.h"
#include "store/DBAccess.h"
#include "store/holidays/Holidays.h"
#include "toolkit/Function.h"
#include "TempHome.h"

#include <QDateTime>
#include <QTest>
#include <gtest/gtest.h>

TEST(AppStart, MonthPagesCarryTheHolidaysOfTheUsersCountry)
{
    TempHome home;
    gSettings.clear();
    QuiloHDAppDelegate delegate({}, assembleMainChildren());
    delegate.setQuiet(true);
    delegate.setQuitAction([] {});
    ASSERT_TRUE(delegate.initApp()) << delegate.startError().toStdString();
    // A new data home: the store comes up behind the overlay, on the next turn;
    // waiting for the whole chain also lets the calendar stores answer first.
    ASSERT_EVENTUALLY(delegate.steps().contains("showMainView"));
    ASSERT_NE(gDBAccess, nullptr);
    ASSERT_TRUE(gSettings.OPT_CALFILTER & 0x100000);   // holidays on by default

    // December 2026: a holiday month in both tables (25 December).
    const double begin = double(QDateTime(QDate(2026, 11, 29), QTime(0, 0)).toSecsSinceEpoch());
    const double end = begin + 35 * 86400 - 1;
    int notices = 0;
    NotificationCenter::defaultCenter().addObserver(&notices, QStringLiteral("NOTI_LOADCALITEMS"),
                                                    [&notices](const Notification&) { ++notices; });
    gDBAccess->requestCalItems(0, 3, begin, end);
    NotificationCenter::defaultCenter().removeObserver(&notices);
    EXPECT_EQ(notices, 1);
    const DBAccess::CalPageRef page = gDBAccess->getCalItemsByPageNumber(3);
    ASSERT_TRUE(page);
    QStringList shown;
    if (const QList<Data_Note>* items = page->objectForDate(gFunction->getDateBegin(begin))) {
        for (const Data_Note& n : *items) {
            if (n.notetype() == 8)
                shown << n.title();
        }
    }
    QStringList expected;
    for (const Data_Note& n : Holidays::loadHoliday(*gFunction, begin, end))
        expected << n.title();
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown, expected) << "country '" << Holidays::currentCountry().toStdString() << "'";
    const QString country = Holidays::currentCountry();
    // The extra ctest runs set the locale; there the country must follow it.
    const QString lang = qEnvironmentVariable("LC_ALL");
    if (lang.startsWith(QLatin1String("ko_KR"))) {
        EXPECT_EQ(country, QStringLiteral("KR"));
    }
    if (lang.startsWith(QLatin1String("en_US"))) {
        EXPECT_EQ(country, QStringLiteral("US"));
    }
    if (country == QLatin1String("KR") || country == QLatin1String("US")) {
        EXPECT_FALSE(shown.isEmpty());
    }
    delegate.prepareTerminate();
}
