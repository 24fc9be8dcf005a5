// Month calendar pages: holidays, notes, events and reminders of a leap-year
// February, their order, the locked-folder rule, the views and the page
// bookkeeping.

#include "ListFixture.h"

#include "model/settingsblock/SettingsBlock.h"
#include "store/CalendarDataObj.h"
#include "store/holidays/Holidays.h"
#include "toolkit/Function.h"

#include <QMutexLocker>

using namespace ListTest;

namespace {

// The fixture stores one note for each rule a page must keep, and page() turns a finished page
// into a list of titles, so a test compares order and membership in one step. The page is 30
// January to 4 March 2028, Seoul time, and most notes sit on or next to its edges.
class MonthItemsTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // A fatal assertion in the base SetUp ends only that function, so the store must not be
        // used here until this has been checked.
        if (HasFatalFailure())
            return;
        // These filters have the bit of every kind used below switched on, so a title absent from
        // a multi-folder page is absent because of its date or folder, not its kind.
        gSettings.OPT_CALFILTER = 0x1111111;
        gSettings.OPT_TODAYCALFILTER = 0x1111111;
        // The region is fixed to US, so the holiday titles expected below do not depend on the
        // machine's own region.
        db().setHolidayLoader([](double b, double e) {
            return Holidays::loadHoliday(*gFunction, b, e, QStringLiteral("US"));
        });
        // The last argument is the folder's own calendar filter. Folder 1 takes the full set of
        // bits, while folder 3 takes 0x100000, the holiday bit alone.
        addFolder(1, QStringLiteral("Work"), false, 0, 0, 0, 0, 0x1111111);
        addFolder(2, QStringLiteral("Private"), /*lock*/ true);
        addFolder(3, QStringLiteral("Holidays only"), false, 0, 0, 0, 0, 0x100000);
        // This date lies before the page, so a note that has it for both registration and creation
        // can reach the page only through its due date.
        const double made = seoul(2027, 12, 1);
        addNote(row(QStringLiteral("leap-note"), 0, 1, made, seoul(2028, 2, 29, 10), 0.0));
        // The page ends on 4 March at 23:59:59. This to-do falls on that last second and is in;
        // the next one is due a second later and is out.
        addNote(row(QStringLiteral("todo-last-second"), 1, 1, made, made, seoul(2028, 3, 4, 23, 59, 59), 0));
        addNote(row(QStringLiteral("todo-after"), 1, 1, made, made, seoul(2028, 3, 5), 0));
        // Its creation date of 3 February is inside the page but its due value is far beyond it,
        // and it is not listed: a dated to-do is placed by its due date.
        addNote(row(QStringLiteral("todo-someday"), 1, 1, made, seoul(2028, 2, 3), 10000000000.0, 0));
        addNote(row(QStringLiteral("anniv-valentine"), 3, 1, made, made, seoul(2028, 2, 14), 0));
        // One second before the page begins, so it is out; the next diary starts exactly on the
        // first second and is in.
        addNote(row(QStringLiteral("diary-before"), 4, 1, made, seoul(2028, 1, 29, 23, 59, 59), 0.0));
        addNote(row(QStringLiteral("diary-first"), 4, 1, made, begin(), 0.0));
        // A to-do marked as undated is placed by its creation date instead, here 2 February.
        addNote(row(QStringLiteral("undated-todo"), 1, 1, made, seoul(2028, 2, 2, 9), 0.0, 1));
        addNote(row(QStringLiteral("secret"), 0, 2, made, seoul(2028, 2, 10), 0.0));
        addNote(row(QStringLiteral("loose"), 0, 0, made, seoul(2028, 2, 11), 0.0));
    }

    // The February 2028 page: five rows from Sunday 30 January.
    static double begin() { return seoul(2028, 1, 30); }
    // The end is inclusive: 35 days from 30 January is 5 March at 00:00, and one second less is
    // the last second of 4 March.
    static double end() { return begin() + 35 * 86400 - 1; }

    void grantWithDeviceItems()
    {
        // In iCalendar an all-day DTEND is exclusive, so this event covers 14 February alone.
        writeDeviceItem(QStringLiteral("cal"), QStringLiteral("dinner"),
                        QStringLiteral("BEGIN:VEVENT\r\nUID:dinner\r\nDTSTAMP:20270101T000000Z\r\n"
                                       "DTSTART;VALUE=DATE:20280214\r\nDTEND;VALUE=DATE:20280215\r\n"
                                       "SUMMARY:valentine-dinner\r\nEND:VEVENT\r\n"));
        writeDeviceItem(QStringLiteral("todo"), QStringLiteral("flowers"),
                        QStringLiteral("BEGIN:VTODO\r\nUID:flowers\r\nDTSTAMP:20270101T000000Z\r\n"
                                       "SUMMARY:rem-valentine\r\nDUE;TZID=Asia/Seoul:20280214T000000\r\n"
                                       "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"));
        // With neither a due date nor a start, this reminder has no day on the calendar, and no
        // page below lists it.
        writeDeviceItem(QStringLiteral("todo"), QStringLiteral("undated"),
                        QStringLiteral("BEGIN:VTODO\r\nUID:undated\r\nDTSTAMP:20270101T000000Z\r\n"
                                       "SUMMARY:rem-undated\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"));
        ASSERT_TRUE(grantDeviceAccess());
    }

    // Loads a page and answers the titles filed under its first day.
    QStringList page(int folder, int pageNumber = 5)
    {
        // The listener exists before the request, so a load that finishes at once is still seen.
        Notices notices({QStringLiteral("NOTI_LOADCALITEMS")});
        db().requestCalItems(folder, pageNumber, begin(), end());
        EXPECT_TRUE(notices.waitFor(QStringLiteral("NOTI_LOADCALITEMS")));
        // Letting the reminder worker run dry before the check means that a second announcement of
        // the same load would be caught by the next line.
        drainReminderWorker();
        EXPECT_EQ(notices.objects(QStringLiteral("NOTI_LOADCALITEMS")), QList<QVariant>{pageNumber});
        const DBAccess::CalPageRef p = db().getCalItemsByPageNumber(pageNumber);
        if (!p)
            return {QStringLiteral("(no page)")};
        // The whole page is filed under a single key, its first day, and an empty page has no key
        // at all.
        EXPECT_EQ(p->allKeys().size(), p->allKeys().isEmpty() ? 0 : 1);
        const QList<Data_Note>* items = p->objectForDate(begin());
        return items ? titlesOf(*items) : QStringList();
    }
};

} // namespace

TEST_F(MonthItemsTest, LeapFebruaryWithHolidaysNotesEventsAndReminders)
{
    grantWithDeviceItems();
    EXPECT_EQ(page(0), QStringList({"diary-first", "undated-todo", "secret", "loose", "Lincoln's Birthday",
                                    "Valentine's Day", "rem-valentine", "anniv-valentine", "valentine-dinner",
                                    "President's Day", "Washington's Birthday", "leap-note", "todo-last-second"}));
}

TEST_F(MonthItemsTest, ViewsAndMirrors)
{
    grantWithDeviceItems();
    // The calendar view shows every folder's items, as the all-notes view does.
    EXPECT_EQ(page(-3), page(0));
    // Notes without a folder; never device items.
    EXPECT_EQ(page(-1), QStringList({"loose", "Lincoln's Birthday", "Valentine's Day", "President's Day",
                                     "Washington's Birthday"}));
    // A folder without note bits: holidays only.
    EXPECT_EQ(page(3), QStringList({"Lincoln's Birthday", "Valentine's Day", "President's Day",
                                    "Washington's Birthday"}));
    // These rows are looked up by type because their idx is not fixed. A missing row would read as
    // 0, which would request the all-notes view, hence the checks that follow.
    const int calendar = TestDB::scalar(dbPath(), QStringLiteral("SELECT idx FROM notefolder WHERE type=-3")).toInt();
    const int list = TestDB::scalar(dbPath(), QStringLiteral("SELECT idx FROM notefolder WHERE type=-4")).toInt();
    ASSERT_GT(calendar, 0);
    ASSERT_GT(list, 0);
    // The value 1 leaves the holiday bit 0x100000 off, so the two pages below hold device items
    // without the February holidays.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE notefolder SET calfilter=1 WHERE idx IN (%1,%2)").arg(calendar).arg(list)));
    EXPECT_EQ(page(calendar), QStringList({"valentine-dinner"}));
    EXPECT_EQ(page(list), QStringList({"rem-valentine"}));   // incomplete and due in the window
}

TEST_F(MonthItemsTest, LockedFoldersLeftOutOfEveryMultiFolderViewWhileAPasscodeIsSet)
{
    // Only a passcode of four characters counts here: "123" and the empty text leave the locked
    // folder listed. Asking for folder 2 itself shows its note even with the passcode set.
    const struct { const char* passcode; int folder; bool listed; } cases[] = {
        {"1234", 0, false}, {"1234", -2, false}, {"1234", -3, false}, {"1234", 2, true},
        {"123", 0, true},   {"", -3, true},
    };
    for (const auto& c : cases) {
        gSettings.OPT_PASSCODELOCK = QString::fromUtf8(c.passcode);
        EXPECT_EQ(page(c.folder).contains(QStringLiteral("secret")), c.listed)
            << "passcode '" << c.passcode << "' folder " << c.folder;
    }
}

TEST_F(MonthItemsTest, PagesAreKeptUntilTakenAndReplacedByANewerLoad)
{
    EXPECT_EQ(db().getCalItemsByPageNumber(7), nullptr);
    page(1, 7);
    // This reference is held across the second load, so the replaced page can still be compared
    // with the new one.
    const DBAccess::CalPageRef first = db().getCalItemsByPageNumber(7);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dateBegin(), begin());
    EXPECT_EQ(first->dateEnd(), end());
    EXPECT_FALSE(first->isRequestForList());
    page(1, 7);
    const DBAccess::CalPageRef second = db().getCalItemsByPageNumber(7);
    // The references differ, so a newer load builds a new page and leaves one that a caller still
    // holds untouched.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->objectForDate(begin())->size(), second->objectForDate(begin())->size());
    db().removeCalItemsByPageNumber(7);
    EXPECT_EQ(db().getCalItemsByPageNumber(7), nullptr);
    // A folder that does not exist finishes empty.
    EXPECT_EQ(page(99, 8), QStringList());
}

TEST_F(MonthItemsTest, ASecondLoadWhileTheFirstWaitsForRemindersFinishesOnceWithItsOwn)
{
    grantWithDeviceItems();
    Notices notices({QStringLiteral("NOTI_LOADCALITEMS")});
    {
        // Both requests are made under one hold of the store lock, so another thread that needs
        // this lock cannot complete the first load between them.
        QMutexLocker hold(&db().lock());
        db().requestCalItems(1, 9, begin(), end());
        db().requestCalItems(1, 9, begin(), end());
    }
    ASSERT_TRUE(notices.waitFor(QStringLiteral("NOTI_LOADCALITEMS")));
    // The count is taken after the worker has run dry, so a late second announcement would show up
    // in it.
    drainReminderWorker();
    EXPECT_EQ(notices.count(QStringLiteral("NOTI_LOADCALITEMS")), 1);
    const QList<Data_Note>* items = db().getCalItemsByPageNumber(9)->objectForDate(begin());
    ASSERT_TRUE(items);
    // Exactly one: 0 would mean the reminders were lost with the first load, 2 that both loads had
    // merged them into the same page.
    EXPECT_EQ(titlesOf(*items).count(QStringLiteral("rem-valentine")), 1);
    // A late completion with no page being filled keeps the finished page.
    const DBAccess::CalPageRef kept = db().getCalItemsByPageNumber(9);
    db().completeRequestCalItems(std::nullopt, 9);
    EXPECT_EQ(db().getCalItemsByPageNumber(9), kept);
}
