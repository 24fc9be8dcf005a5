/*
 * Drives the calendar chooser and the show/hide list as real widgets, with mouse clicks on table
 * rows and calls to the bar items' actions. The tests check that the table follows the state
 * behind it and that leaving a screen reaches its callback. On the way they save pictures of the
 * screens.
 */
#include "calendar/reminders/ChooserScreens.h"
#include "TempHome.h"
#include "platform/core/Strings.h"
#include "toolkit/controls/GroupedTable.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Reminders;

namespace {

// The entries are out of display order, and the last one is read-only, which the chooser must
// leave out.
QList<DeviceCalendar> calendars()
{
    auto c = [](const char* id, const char* title, DeviceCalendar::Kind k, const char* account, const char* color,
                bool writable = true) {
        DeviceCalendar d;
        d.identifier = id;
        d.title = title;
        d.kind = k;
        d.accountTitle = account;
        d.color = color;
        d.allowsContentModifications = writable;
        return d;
    };
    using K = DeviceCalendar;
    return {c("bd", "Birthdays", K::Birthday, "", "#8E8E93"), c("work", "Work", K::Exchange, "Office", "#FF9500"),
            c("hol", "Holidays", K::Subscribed, "iCloud", "#34C759"), c("fam", "Family", K::CalDAV, "iCloud", "#007AFF"),
            c("home", "Home", K::Local, "", "#AF52DE"), c("ro", "Read only", K::Local, "", "#000000", false)};
}

// Also prepares the clicks: the fixed size and show() give the table the layout from which
// rowRect() takes its positions, so call this before clicking.
void snap(QWidget& w, const QString& name)
{
    w.resize(320, 460);
    w.show();
    w.grab().save(testOutputDir(QStringLiteral("reminders")) + QLatin1Char('/') + name);
}

// Holds the folders in memory. Type -3 gives the calendars and any other type the reminder lists.
// setShown() calls done before it returns, so the tests need no waiting, and shownOrder records
// the folders that were switched on.
struct FakeSource : MirrorFolderSource {
    QList<MirrorFolder> cals{{1, "Work", "#FF9500", 1}, {2, "Family", "#007AFF", 0}};
    QList<MirrorFolder> lists{{3, "Groceries", "#34C759", 1}};
    QList<int> shownOrder;
    QList<MirrorFolder> loadMirrorFolders(int type) override { return type == -3 ? cals : lists; }
    void setShown(QObject*, const QList<int>& idxs, bool shown, std::function<void(bool)> done) override
    {
        for (int idx : idxs) {
            for (auto* l : {&cals, &lists})
                for (auto& f : *l)
                    if (f.idx == idx)
                        f.filter = shown ? 1 : 0;
            if (shown)
                shownOrder << idx;
        }
        done(true);
    }
};

} // namespace

TEST(ChooserScreens, CalendarChooserPickAndCancel)
{
    SelectDefaultCalendarDlg dlg(CalendarChooserState::Mode::Calendar, calendars(), QStringLiteral("fam"));
    int left = 0;
    dlg.onLeave = [&] { ++left; };
    snap(dlg, QStringLiteral("chooser_calendar.png"));
    // Six calendars less the read-only one.
    ASSERT_EQ(dlg.table()->rowCount(0), 5);
    // Rows are ranked, not in input order: "fam" is fourth in the input but stands in row 1, after
    // the local "home".
    EXPECT_EQ(dlg.table()->row({0, 1}).accessory, TableRow::Accessory::Check);
    QTest::mouseClick(dlg.table()->viewport(), Qt::LeftButton, {}, dlg.table()->rowRect({0, 3}).center());
    EXPECT_EQ(dlg.table()->row({0, 3}).accessory, TableRow::Accessory::Check);
    // The left item cancels: it drops the pick of row 3, moves the check mark back to row 1 and
    // calls onLeave once.
    dlg.leftItem().action();
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(dlg.state().isModified());
    EXPECT_EQ(dlg.table()->row({0, 1}).accessory, TableRow::Accessory::Check);

    SelectDefaultReminderDlg lists(CalendarChooserState::Mode::ReminderList, calendars(), QStringLiteral("home"));
    snap(lists, QStringLiteral("chooser_reminder_list.png"));
}

TEST(ChooserScreens, ShowHideListAllButtonAndLeaving)
{
    FakeSource source;
    EditEventFolderListDlg dlg(&source);
    QList<int> answers;
    dlg.delegate = [&](int code) { answers << code; };
    snap(dlg, QStringLiteral("chooser_show_hide.png"));
    ASSERT_EQ(dlg.table()->sectionCount(), 3);
    EXPECT_EQ(dlg.table()->row({0, 0}).title, LocalizedString(QStringLiteral("108_30")));
    QTest::mouseClick(dlg.table()->viewport(), Qt::LeftButton, {}, dlg.table()->rowRect({0, 0}).center());
    // Just folder 2 was hidden, so it alone is sent to the source; 1 and 3 were shown already. The
    // button then changes its text from "show all" to "hide all".
    EXPECT_EQ(source.shownOrder, QList<int>{2});
    EXPECT_EQ(dlg.table()->row({0, 0}).title, LocalizedString(QStringLiteral("108_31")));
    dlg.rightItem().action();
    EXPECT_EQ(answers, QList<int>{1});
}
