/*
 * Tests the states behind the choosers without any widgets. CalendarChooserState filters and ranks
 * device calendars and holds a pick until done() or cancel(). MirrorFolderListState turns switches
 * and the "all" button into calls on a MirrorFolderSource, played here by an in-memory store. A
 * last test covers how a table cell picks its background and accessory.
 */
#include "calendar/reminders/CalendarChooser.h"
#include "calendar/reminders/MirrorFolderList.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace Reminders;

namespace {

// The title is the id in capitals, so a test can tell that a title came from the right calendar:
// "team" gives "TEAM".
DeviceCalendar cal(const QString& id, DeviceCalendar::Kind kind, const QString& account = {}, bool writable = true)
{
    DeviceCalendar c;
    c.identifier = id;
    c.title = id.toUpper();
    c.color = QStringLiteral("#3366CC");
    c.kind = kind;
    c.accountTitle = account;
    c.allowsContentModifications = writable;
    return c;
}

// Every kind the choosers rank, in a shuffled store order.
QList<DeviceCalendar> deviceCalendars()
{
    using K = DeviceCalendar;
    return {
        cal("birthdays", K::Birthday, {}, true),
        cal("work", K::Exchange, "Office"),
        cal("holidays", K::Subscribed, "iCloud"),
        cal("family", K::CalDAV, "iCloud"),
        cal("sports", K::Subscribed, "Other"),
        cal("home", K::Local),
        cal("team", K::CalDAV, {}),
        cal("readonly-local", K::Local, {}, false),
        cal("readonly-icloud", K::CalDAV, "iCloud", false),
    };
}

QStringList ids(const QList<DeviceCalendar>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r.identifier;
    return out;
}

} // namespace

TEST(CalendarChooser, RankOrderAndDetailsWithoutReadOnly)
{
    CalendarChooserState s(CalendarChooserState::Mode::Calendar, deviceCalendars(), QStringLiteral("family"));
    // Seven of the nine calendars remain, as the two read-only ones are dropped. The order is
    // local, iCloud, subscribed, Exchange, the CalDAV calendar without an account, and birthdays
    // last.
    EXPECT_EQ(ids(s.rows()), (QStringList{"home", "family", "holidays", "sports", "work", "team", "birthdays"}));
    EXPECT_EQ(s.details()[0], QStringLiteral("Local"));
    EXPECT_EQ(s.details()[1], QStringLiteral("iCloud"));
    // A subscribed calendar shows its account and a further text after the slash; the others show
    // one part, or nothing when there is no account, as with "team" in row 5.
    EXPECT_TRUE(s.details()[2].startsWith(QStringLiteral("iCloud / ")));
    EXPECT_TRUE(s.details()[3].startsWith(QStringLiteral("Other / ")));
    EXPECT_EQ(s.details()[4], QStringLiteral("Office"));
    EXPECT_EQ(s.details()[5], QString());
    // Indexes count the ranked rows: "family" is fourth in the store order but has index 1 here.
    EXPECT_EQ(s.selectedCalIdx(), 1);
    EXPECT_EQ(s.getDefaultCalIdx(QString()), -1);
    // A read-only calendar has no row, so its id is treated like an unknown or empty one and gives
    // -1.
    EXPECT_EQ(s.getDefaultCalIdx(QStringLiteral("readonly-local")), -1);
    EXPECT_EQ(s.titleKey(), QStringLiteral("103_14"));
}

TEST(CalendarChooser, DeletedBindingChecksDeviceDefaultButKeepsBinding)
{
    CalendarChooserState s(CalendarChooserState::Mode::Calendar, deviceCalendars(), QStringLiteral("gone"),
                           QStringLiteral("work"));
    // "gone" matches no row, so the check mark falls back to the device default "work" in row 4.
    // That is display only: until the user picks a row, the stored binding stays "gone", even
    // after done().
    EXPECT_EQ(s.selectedCalIdx(), 4);
    EXPECT_FALSE(s.isModified());
    EXPECT_EQ(s.defaultCal(), QStringLiteral("gone"));   // opening clears nothing
    s.done();
    EXPECT_FALSE(s.isModified());

    CalendarChooserState lists(CalendarChooserState::Mode::ReminderList, deviceCalendars(), QStringLiteral("gone"),
                               QStringLiteral("work"));
    // Reminder lists have no such fallback. With the same two ids no row is checked.
    EXPECT_EQ(lists.selectedCalIdx(), -1);
    EXPECT_EQ(lists.titleKey(), QStringLiteral("108_03"));
}

TEST(CalendarChooser, CancelDropsThisVisitsPickDoneHandsItOver)
{
    CalendarChooserState s(CalendarChooserState::Mode::ReminderList, deviceCalendars(), QStringLiteral("home"));
    s.pick(3);
    // Returns to the binding the visit started with, "home" in row 0. The state can be used again
    // afterwards, as the next picks show.
    s.cancel();
    EXPECT_FALSE(s.isModified());
    EXPECT_EQ(s.defaultCal(), QStringLiteral("home"));
    EXPECT_EQ(s.selectedCalIdx(), 0);

    s.pick(3);
    // The last pick before done() wins: row 5 is "team", and row 3 leaves no trace.
    s.pick(5);
    s.done();
    EXPECT_TRUE(s.isModified());
    EXPECT_EQ(s.defaultCal(), QStringLiteral("team"));
    EXPECT_EQ(s.defaultCalTitle(), QStringLiteral("TEAM"));
}

namespace {

// Mirrors how the store orders its panel: a folder that is shown gets an order behind all others,
// while hiding leaves its order alone.
struct FakeMirrorStore : MirrorFolderSource {
    struct Row { MirrorFolder f; int type; int order; };
    QList<Row> rows;
    QList<MirrorFolder> loadMirrorFolders(int type) override
    {
        QList<MirrorFolder> out;
        for (const Row& r : rows)
            if (r.type == type)
                out << r.f;
        return out;
    }
    // Answers at once, each folder as the store does it.
    void setShown(QObject*, const QList<int>& idxs, bool shown, std::function<void(bool)> done) override
    {
        for (int idx : idxs) {
            // Worked out again for each folder, so several folders shown in one call keep their
            // sequence: with 6 as the highest order, two folders get 7 and 8.
            int maxOrder = 0;
            for (const Row& r : rows)
                maxOrder = std::max(maxOrder, r.order);
            for (Row& r : rows) {
                if (r.f.idx == idx) {
                    r.f.filter = shown ? 1 : 0;
                    if (shown)
                        r.order = maxOrder + 1;
                }
            }
        }
        done(true);
    }
    // Gives -1 for an unknown folder, which no row in these tests uses as its order.
    int order(int idx) const
    {
        for (const Row& r : rows)
            if (r.f.idx == idx)
                return r.order;
        return -1;
    }
};

FakeMirrorStore threeMirrors()
{
    FakeMirrorStore s;
    // Type -3 marks calendars and -4 reminder lists. The highest order is 6, so the first folder
    // shown again gets 7.
    s.rows = {{{11, "Work", "#CC3333", 1}, -3, 4},
              {{12, "Home", "#33CC33", 1}, -3, 5},
              {{21, "Shopping", "#3333CC", 1}, -4, 6}};
    return s;
}

} // namespace

TEST(MirrorFolderList, SwitchesAndAllButtonTexts)
{
    FakeMirrorStore store = threeMirrors();
    MirrorFolderListState s(&store);
    EXPECT_EQ(s.sectionCount(), 3);
    // With everything shown, the button offers to hide all; a single hidden folder is enough to
    // turn it into "show all".
    EXPECT_FALSE(s.isBtnStateAllShow());
    EXPECT_EQ(s.allButtonKey(), QStringLiteral("108_31"));

    // Section 2 holds the reminder lists, so this tag means folder 21; section 1 holds the
    // calendars.
    EXPECT_TRUE(s.switchChanged(MirrorFolderListState::switchTag(2, 0), false));
    // Reads the folders from the store again before the button state is checked.
    s.reload();
    EXPECT_TRUE(s.isBtnStateAllShow());
    EXPECT_EQ(s.allButtonKey(), QStringLiteral("108_30"));
    // No switch has this tag, so the call reports false.
    EXPECT_FALSE(s.switchChanged(2105, true));

    // Showing moves the folder to the end of the panel's order.
    EXPECT_TRUE(s.switchChanged(MirrorFolderListState::switchTag(1, 0), false));
    EXPECT_TRUE(s.switchChanged(MirrorFolderListState::switchTag(1, 0), true));
    // Folder 11 had order 4. Hidden and shown again, it moves behind the highest order: 6 + 1 = 7.
    EXPECT_EQ(store.order(11), 7);

    EXPECT_TRUE(s.allButtonTapped());   // shows the hidden reminder list
    EXPECT_FALSE(s.isBtnStateAllShow());
    // Showing all touches the hidden folder alone: 21 goes behind folder 11's 7 and gets 8.
    EXPECT_EQ(store.order(21), 8);
    EXPECT_TRUE(s.allButtonTapped());   // hides all
    for (const auto& r : store.rows)
        EXPECT_FALSE(r.f.shown());
    EXPECT_EQ(MirrorFolderListState::leaveAnswer(), 1);
}

TEST(MirrorFolderList, NoReminderSectionWithoutLists)
{
    FakeMirrorStore store = threeMirrors();
    // The last row is the one reminder list, and without any the section disappears.
    store.rows.removeLast();
    MirrorFolderListState s(&store);
    EXPECT_EQ(s.sectionCount(), 2);
}

#include "calendar/reminders/ReminderViewCell.h"

TEST(ReminderViewCell, BackgroundsByRowAndAccessories)
{
    ReminderViewCell cell;
    // A row that is both first and last has a background of its own, so the count matters as well
    // as the position.
    cell.setCellWithRow(0, 1);
    EXPECT_EQ(cell.bgType, ReminderViewCell::Single);
    const int expected[] = {ReminderViewCell::Top, ReminderViewCell::Middle, ReminderViewCell::Bottom};
    for (int row = 0; row < 3; ++row) {
        cell.setCellWithRow(row, 3);
        EXPECT_EQ(cell.bgType, expected[row]);
        EXPECT_EQ(cell.isLastInSection, row == 2);
    }
    cell.setAccessoryType(1);
    EXPECT_EQ(cell.accessory, ReminderViewCell::More);
    cell.setAccessoryType(3);
    EXPECT_EQ(cell.accessory, ReminderViewCell::Check);
    // Set after the check mark, so this also shows that type 2 clears an earlier accessory.
    cell.setAccessoryType(2);
    EXPECT_EQ(cell.accessory, ReminderViewCell::None);
}
