#include "ListEventsFixture.h"

#include "calendar/eventedit/EventEditor.h"
#include "list/events/CalendarReloadFlags.h"
#include "list/events/EventPopoverRules.h"
#include "platform/core/Clock.h"
#include "platform/popover/Popover.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include "platform/core/Strings.h"

namespace {

// Dereferences the result unchecked, so pass only dates that exist. The zone is that of the
// FunctionDates passed in, Berlin in this fixture.
double berlin(const FunctionDates& d, int y, int mo, int day, int h, int mi) { return *d.getDateFromDay(y, mo, day, h, mi); }

TEST_F(ListEventsTest, QuickEventAt1420RunsFrom15To16AndIsFlashed)
{
    Clock::setFixed(berlin(dates, 2026, 12, 12, 14, 20));
    // Without a start, the event takes the next full hour after the pinned clock: 14:20 gives
    // 15:00, and one hour's length gives 16:00.
    ASSERT_TRUE(events->addQuickEvent(std::nullopt, QStringLiteral("Dentist"), false));
    ASSERT_FALSE(list.latestId.isEmpty());
    EXPECT_EQ(list.latestIdx, -1);
    EXPECT_TRUE(list.changed);
    const auto e = backend.store->eventWithIdentifier(list.latestId);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->title, QStringLiteral("Dentist"));
    EXPECT_EQ(e->startDate, berlin(dates, 2026, 12, 12, 15, 0));
    EXPECT_EQ(e->endDate, berlin(dates, 2026, 12, 12, 16, 0));
    EXPECT_EQ(e->calendarIdentifier, backend.store->defaultCalendarForNewEvents()->calendarIdentifier);
    // Our own save: the next store notice reloads at once.
    EXPECT_TRUE(CalendarReloadFlags::reloadAtOnce());
    EXPECT_TRUE(CalendarReloadFlags::skipOne());
}

TEST_F(ListEventsTest, QuickEventWithShowFirstOpensItsEditorOverTheQuickEntryBar)
{
    Clock::setFixed(berlin(dates, 2026, 12, 12, 9, 0));
    // A start that is given is kept as it is, not moved to a full hour: 9:30 stays 9:30 and the
    // end becomes 10:30. The empty title does not stop the event from being added.
    ASSERT_TRUE(events->addQuickEvent(berlin(dates, 2026, 12, 12, 9, 30), QString(), true));
    EventEdit::EventEditor* editor = events->openEventEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->state().event().eventIdentifier, list.latestId);
    EXPECT_EQ(editor->state().event().startDate, berlin(dates, 2026, 12, 12, 9, 30));
    EXPECT_EQ(editor->state().event().endDate, berlin(dates, 2026, 12, 12, 10, 30));
    // Escape answers the editor's own Cancel, which closes it.
    ASSERT_TRUE(events->popover());
    QTest::keyClick(events->popover(), Qt::Key_Escape);
    EXPECT_FALSE(events->popover());
}

TEST_F(ListEventsTest, OwnSaveThenAForeignChangeTenSecondsLaterReloadsTheList)
{
    Clock::setFixed(berlin(dates, 2026, 12, 12, 10, 0));
    events->setObserving(true);
    ASSERT_TRUE(events->addQuickEvent(std::nullopt, QStringLiteral("Mine"), false));
    events->calendarChanged();              // the store's notice of our save
    EXPECT_EQ(events->reloadCount(), 1);    // at once
    EXPECT_FALSE(events->debounce().isPending());

    Clock::advance(10);
    // The mark left by our own save must no longer count here: this notice waits in the debounce
    // instead of reloading at once.
    events->calendarChanged();              // another program's change
    EXPECT_TRUE(events->debounce().isPending());
    // The pinned clock does not run by itself, so the wait is made by moving it on 4 seconds and
    // firing the timer by hand.
    Clock::advance(4);
    events->fireReloadTimer();
    EXPECT_EQ(events->reloadCount(), 2);
    // needScroll false, recount true. The log holds both reloads, so this does not tell which of
    // them wrote the entry.
    EXPECT_TRUE(list.log.contains(QStringLiteral("reload:01")));
}

TEST_F(ListEventsTest, NoticesInEditModeAreIgnored)
{
    Clock::setFixed(berlin(dates, 2026, 12, 12, 10, 0));
    // Set before the notice comes: it must be neither carried out nor left pending for later.
    list.editMode = true;
    events->calendarChanged();
    EXPECT_FALSE(events->debounce().isPending());
    EXPECT_EQ(events->reloadCount(), 0);
}

TEST_F(ListEventsTest, ADroppedEventChangesItsFileOnDisk)
{
    Clock::setFixed(berlin(dates, 2026, 3, 20, 8, 0));
    ASSERT_TRUE(events->addQuickEvent(berlin(dates, 2026, 3, 27, 10, 0), QStringLiteral("Review"), false));
    const QString id = list.latestId;
    const QString file = icsFileOf(id);
    ASSERT_FALSE(file.isEmpty());
    const auto before = icsTimes(file);
    EXPECT_EQ(before.first, berlin(dates, 2026, 3, 27, 10, 0));

    // Dropped on Monday 30 March, after the change to summer time.
    ASSERT_TRUE(events->changeDateEvent(id, berlin(dates, 2026, 3, 30, 0, 0)));
    // The path found before the drop is read again, so the change must land in the event's own
    // file and not in a new one.
    const auto after = icsTimes(file);
    // Clocks go forward on 29 March 2026, so 10:00 is 09:00 UTC on the 27th but 08:00 UTC on the
    // 30th. Adding three days of 86400 seconds would end at 11:00; the move has to be counted in
    // wall time.
    EXPECT_EQ(after.first, berlin(dates, 2026, 3, 30, 10, 0));
    EXPECT_EQ(after.second - after.first, 3600.0);
}

TEST_F(ListEventsTest, ReadOnlyCalendarsRefuseAndExplain)
{
    Clock::setFixed(berlin(dates, 2026, 12, 12, 10, 0));
    ASSERT_TRUE(events->addQuickEvent(std::nullopt, QStringLiteral("Fixed"), false));
    const QString id = list.latestId;
    const auto e = backend.store->eventWithIdentifier(id);
    // An empty file named "readonly" in the calendar's folder is enough to make the calendar
    // refuse changes.
    QFile ro(QDir(root).filePath(e->calendarIdentifier + QStringLiteral("/readonly")));
    ASSERT_TRUE(ro.open(QIODevice::WriteOnly));
    ro.close();
    // The store was in use before the marker file existed, so it is reset to take notice of it.
    backend.store->reset();

    EXPECT_FALSE(events->changeDateEvent(id, berlin(dates, 2026, 12, 20, 0, 0)));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, LocalizedString(QStringLiteral("108_13")));
    // e is a copy taken before the refused drop, so it still holds the old start to compare with.
    EXPECT_EQ(backend.store->eventWithIdentifier(id)->startDate, e->startDate);

    // The argument decides: false refuses with an alert that names the folder title, "Work" from
    // FakeBackend, and true lets the change through.
    EXPECT_FALSE(events->canModificationCalendar(false));
    EXPECT_TRUE(alerts.last().title.contains(QStringLiteral("Work")));
    EXPECT_TRUE(events->canModificationCalendar(true));
}

TEST_F(ListEventsTest, QuickReminderCarriesAnAbsoluteAlarmAndItsDueDate)
{
    const double when = berlin(dates, 2026, 12, 14, 8, 30);
    Clock::setFixed(berlin(dates, 2026, 12, 12, 10, 0));
    ASSERT_TRUE(events->addQuickReminder(when, QStringLiteral("Call"), false));
    const auto r = backend.store->calendarItemWithIdentifier(list.latestId);
    ASSERT_TRUE(r);
    // Has to stop the test on failure, since first() below must not be called on an empty list.
    ASSERT_EQ(r->alarms.size(), 1);
    EXPECT_EQ(r->alarms.first().absoluteDate, when);
    EXPECT_EQ(r->dueDateComponents.toSeconds(), when);

    // Dropped on another day: the alarm moves with the due date, not done any more.
    ASSERT_TRUE(events->changeDateReminder(list.latestId, berlin(dates, 2026, 12, 20, 0, 0)));
    const auto moved = backend.store->calendarItemWithIdentifier(list.latestId);
    // The drop passes midnight of the 20th, of which only the day counts; the 8:30 comes from the
    // reminder's old time on the 14th.
    EXPECT_EQ(moved->alarms.first().absoluteDate, berlin(dates, 2026, 12, 20, 8, 30));
    EXPECT_EQ(moved->dueDateComponents.toSeconds(), berlin(dates, 2026, 12, 20, 8, 30));
}

TEST_F(ListEventsTest, EditorAnswersKeepTheRecentList)
{
    Clock::setFixed(berlin(dates, 2026, 12, 12, 10, 0));
    ASSERT_TRUE(events->addQuickEvent(std::nullopt, QStringLiteral("Seen"), false));
    const QString id = list.latestId;
    const auto e = *backend.store->eventWithIdentifier(id);
    events->eventEditorDone(EventEdit::Action::Cancelled, e, true);
    events->eventEditorDone(EventEdit::Action::Saved, e, false);
    events->eventEditorDone(EventEdit::Action::Deleted, e, false);
    // Compares the whole list, so order and number count too: one entry per answer, with Cancelled
    // recorded as viewed, Saved as edited and Deleted as removed.
    EXPECT_EQ(backend.recent, (QStringList{QStringLiteral("viewed:") + id, QStringLiteral("edited:") + id,
                                           QStringLiteral("removed:") + id}));
    // The three answers together may show the calendar in the folder just once.
    EXPECT_EQ(backend.shown, QStringList{e.calendarIdentifier});
}

TEST(EventPopoverRulesTest, ReminderPopoverDismissal)
{
    using EventPopoverRules::Dismiss;
    EXPECT_EQ(EventPopoverRules::reminderPopover(true, false, false), Dismiss::Keep);
    // The first flag wins even when both others are set. Without it, either of the others closes
    // the popover, and only with none set is the item also recorded as viewed.
    EXPECT_EQ(EventPopoverRules::reminderPopover(true, true, true), Dismiss::Keep);
    EXPECT_EQ(EventPopoverRules::reminderPopover(false, true, false), Dismiss::Close);
    EXPECT_EQ(EventPopoverRules::reminderPopover(false, false, true), Dismiss::Close);
    EXPECT_EQ(EventPopoverRules::reminderPopover(false, false, false), Dismiss::CloseAndRecordViewed);
}

TEST(ListEventsStaticTest, WhichFoldersObserveTheStores)
{
    // A first argument of -1 refuses although the other values are the ones that pass with 3 on
    // the next line.
    EXPECT_FALSE(ListEvents::observesStores(-1, 0x10000, 0, 7.0));
    EXPECT_TRUE(ListEvents::observesStores(3, 0x10000, 0, 7.0));
    EXPECT_TRUE(ListEvents::observesStores(3, 0, -3, 7.0));
    EXPECT_TRUE(ListEvents::observesStores(3, 0x1000000, 0, 7.0));
    // Differs from the line above only in the last argument: with 0x1000000, 7.0 observes and 5.0
    // does not.
    EXPECT_FALSE(ListEvents::observesStores(3, 0x1000000, 0, 5.0));
    EXPECT_FALSE(ListEvents::observesStores(3, 0x11, 1, 7.0));
}

} // namespace
