// The table side of the list panel: taps on rows and tiles, the check box
// (stored off the UI thread) and its delayed reload, the edit-mode counters,
// and what the drawn rows need beyond their items (folder and calendar
// titles, reminder locations), gathered off the UI thread after each load.

#include "list/view/ListView.h"

#include "list/sections/ItemDates.h"
#include "list/view/DrawnRowPainter.h"
#include "list/view/ListHost.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "platform/calendarstore/EventStore.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreAlarmQueries.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DrawnButton.h"

#include <QPointer>
#include <QSet>

#include <cmath>

// Connects the table to the host and the store. A tap either toggles an item's selection, which
// drives selectNoteCount_ and the two buttons, or opens the item through the host. A check mark is
// stored on the worker while refreshList arranges one later reload through checkSchedule_ and
// checkTimer_. Drawn rows take their context from two sides: updateRowContext sets the panel's
// state at once, and loadRowExtras adds looked-up titles and locations when the worker is done.
// Each starts from the present context, so neither wipes out the other's fields.
QWidget* ListView::selectDeleteButton() const { return selectDeleteBtn_; }
QWidget* ListView::selectMoveButton() const { return selectMoveBtn_; }

// Handles rows only; in modes 0 and 5 the items are tiles and go through tileTapped. While
// editing, a tap selects and opens nothing.
void ListView::rowTapped(const IndexPath& path, const QRect& rowRect)
{
    const int mode = viewMode();
    if (mode == 0 || mode == 5)
        return;
    if (isEdit_)
        table_->deselectRow(250);
    const QList<const Data_Note*> row = table_->rowItems(path);
    if (row.isEmpty())
        return;
    // The flag is set on the listed item itself and not on a copy, because resetSelectButtons
    // later looks for selected items in noteArray_.
    Data_Note& item = const_cast<Data_Note&>(*row.first());
    if (isEdit_) {
        item.setIsSelected(!item.isSelected());
        table_->updateRow({path.section, path.row});
        // Called after the toggle, so it passes on the new state and the count moves the right
        // way.
        responseSelectMultipleNote(item.idx(), item.isSelected());
        return;
    }
    closeKeyboard();
    const QRect anchor = tableRectInList(rowRect);
    if (item.notetype() == ItemDates::Event)
        host_->openEvent(item, anchor);
    else if (item.notetype() == ItemDates::Reminder)
        host_->openReminder(item, anchor);
    else
        host_->listResponse(0, item.idx(), 0, 0);
}

// The same opening as for a row, but without an edit-mode branch. The tile's fractional rectangle
// is widened to whole points so that it still covers the tile.
void ListView::tileTapped(const Data_Note& item, const QRectF& at)
{
    closeKeyboard();
    const QRect anchor = tableRectInList(at.toAlignedRect());
    if (item.notetype() == ItemDates::Event)
        host_->openEvent(item, anchor);
    else if (item.notetype() == ItemDates::Reminder)
        host_->openReminder(item, anchor);
    else
        host_->listResponse(0, item.idx(), 0, 0);
}

QRect ListView::tableRectInList(const QRect& content) const
{
    // The table's rects are in its content: scrolled by its offset, then placed by its viewport.
    const QPoint inViewport = content.topLeft() - QPoint(0, table_->contentOffset());
    // With the table scrolled by 300, a row at content y 500 lies at 200 in the viewport; mapTo
    // then adds the viewport's own place in the panel. The size is unchanged.
    return QRect(table_->viewport()->mapTo(this, inViewport), content.size());
}

// The item arrives with its new check state already set; this stores it. Notes are written to the
// database, reminders to the device's store, and both end in the same delayed reload.
void ListView::responseClickNoteCheckBox(const Data_Note& item)
{
    closeKeyboard();
    // The worker runs after this method has returned, so it gets a copy and not the caller's
    // reference.
    const Data_Note changed = item;
    const double now = Clock::now();
    if (changed.notetype() != ItemDates::Reminder) {
        // Set by the worker and read by the step that follows it; the shared pointer keeps it
        // alive between the two.
        auto failed = std::make_shared<bool>(false);
        // Turns null if the panel is destroyed before the worker finishes, and the last step then
        // does nothing.
        QPointer<ListView> self(this);
        loader_->runOnWorker(
            [changed, now, failed] {
                if (!gDBAccess)
                    return;
                // The stored note is read again and only the fields the check touches are
                // replaced, so other changes stored since the list was loaded survive. A note that
                // is no longer there is not written back.
                std::optional<Data_Note> stored = gDBAccess->getNoteWithIdx(changed.idx());
                if (!stored)
                    return;
                // The time of the tap, not of the write, which may come later.
                stored->setRegdate(now);
                // A note the row turned into a to-do is stored as one.
                if (stored->notetype() != changed.notetype())
                    stored->setNoteType(1);
                // Everything the check changed: the flag and the status it clears.
                stored->setChecked(changed.checked());
                stored->setStatus(changed.status());
                // Its commit plans the alarm (a done to-do's goes), once.
                if (!gDBAccess->updateNoteWithNoteData(*stored, false))
                    *failed = true;
            },
            [self, failed] {
                if (!self || !*failed)
                    return;
                // The row shows what is stored again, and the user is told.
                showMessage(self, LocalizedString(QStringLiteral("list_edit_failed_title")),
                            LocalizedString(QStringLiteral("store_write_failed")),
                            LocalizedString(QStringLiteral("list_edit_ok")));
                self->onReloadList(false, false);
            });
    } else if (platformVersion >= 6.0) {
        // The reminder is found by the identifier in extratext3. Without the grant, the store or
        // the reminder, nothing is written.
        runOnStore([changed] {
            if (!gDBAccess || gDBAccess->reminderGrant() != 1)
                return;
            const auto store = gDBAccess->getReminderStore();
            std::optional<CalendarStore::ReminderItem> r = gDBAccess->getReminder(changed.extratext3());
            if (!store || !r)
                return;
            // The row shows the new state; the device store follows it.
            r->completed = changed.checked() != 0;
            store->saveReminder(*r, true);
        });
    }
    // Does not wait for the worker: the change is reported and the reload scheduled right away.
    host_->setNoteDataChanged(true);
    refreshList();
}

// Asks checkSchedule_ for a reload and starts the timer only when it says so. Times are seconds on
// a monotonic clock, so setting the device's clock does not disturb them. The wait is rounded up
// so as not to end early: 0.3456 seconds becomes 346 ms.
void ListView::refreshList()
{
    const double now = double(monotonic_.elapsed()) / 1000.0;
    if (checkSchedule_.request(now))
        checkTimer_.start(std::max(0, int(std::ceil((checkSchedule_.fireAt() - now) * 1000.0))));
}

void ListView::checkTimerExceeded()
{
    const double now = double(monotonic_.elapsed()) / 1000.0;
    // The extra millisecond accepts a timer that comes slightly early.
    if (!checkSchedule_.fire(now + 0.001)) {
        // Not due yet: wait for the rest, at least 1 ms, so the timer does not fire again at once
        // with no time passed.
        if (checkSchedule_.pending())
            checkTimer_.start(std::max(1, int(std::ceil((checkSchedule_.fireAt() - now) * 1000.0))));
        return;
    }
    ++checkReloads_;
    onReloadList(false, false);
    // The ticks since the last reload may lie in several folders.
    recountBadges(-1, 0);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT"));
}

// Brings both buttons in line with the selection. A count below 1 is set back to 0 and gives
// plain, disabled buttons; with 3 selected both titles end in "(3)".
void ListView::resetSelectButtons()
{
    const QString del = LocalizedString(QStringLiteral("21_15"));
    const QString move = LocalizedString(QStringLiteral("21_16"));
    if (selectNoteCount_ < 1) {
        selectNoteCount_ = 0;
        selectDeleteBtn_->setEnabled(false);
        selectMoveBtn_->setEnabled(false);
        selectDeleteBtn_->setText(del);
        selectMoveBtn_->setText(move);
        return;
    }
    // Events and reminders cannot be moved to a folder.
    bool calendarItem = false;
    // A single selected event or reminder is enough to block moving for the whole selection;
    // deleting stays possible.
    for (const Data_Note& n : noteArray_) {
        if (n.isSelected() && (n.notetype() == ItemDates::Event || n.notetype() == ItemDates::Reminder)) {
            calendarItem = true;
            break;
        }
    }
    selectDeleteBtn_->setEnabled(true);
    selectMoveBtn_->setEnabled(!calendarItem);
    selectDeleteBtn_->setText(QStringLiteral("%1 (%2)").arg(del).arg(selectNoteCount_));
    selectMoveBtn_->setText(QStringLiteral("%1 (%2)").arg(move).arg(selectNoteCount_));
}

// Counts steps and not items, so it must be called exactly once for each change of an item's flag,
// or the number drifts from what is selected.
void ListView::responseSelectMultipleNote(int, bool selected)
{
    selectNoteCount_ += selected ? 1 : -1;
    resetSelectButtons();
}

void ListView::updateRowContext()
{
    // Starts from the present context so that the titles and locations found by loadRowExtras are
    // kept.
    DrawnRowPainter::Context c = drawnRows_->context();
    c.editing = isEdit_;
    c.folderIdx = folderIdx_;
    c.listorder = folderData_ ? folderData_->listorder() : 0;
    c.theDate = selectedCalendarDate_.value_or(Clock::now());
    // A picked day counts only while the calendar is open; theDate above uses it either way and
    // falls back to now.
    c.calendarDayChosen = isCalendarOpen() && selectedCalendarDate_.has_value();
    c.sectionTypes = sections_.types;
    c.sectionInts = sections_.keys;
    drawnRows_->setContext(std::move(c));
}

namespace {
// What the worker brings back. Folder titles are keyed by folder index, the other three by the
// item's extratext3.
struct RowExtras {
    QHash<int, QString> folderTitles;
    QHash<QString, QString> calendarTitles;
    QHash<QString, QString> locations;
    QHash<QString, int> proximity;
};
} // namespace

// Copies what has to be looked up from noteArray_ first, so the worker never touches the list
// itself. Only mode 2 needs it.
void ListView::loadRowExtras()
{
    if (viewMode() != 2)
        return;
    // Titles are looked up only in folders 0 and -2; elsewhere just the reminders' locations may
    // be needed.
    const bool titles = folderIdx_ == 0 || folderIdx_ == -2;
    QSet<int> folders;
    QList<Data_Note> calendarItems;
    for (const Data_Note& n : noteArray_) {
        if (n.notetype() == ItemDates::Event || n.notetype() == ItemDates::Reminder) {
            // Outside those two folders a reminder is looked up only if this one bit is set: 0x13
            // passes, 0x03 does not.
            if (titles || (n.notetype() == ItemDates::Reminder && (n.html() & 0x10)))
                calendarItems.append(n);
        } else if (titles && n.folderidx() != 0) {
            // A set, so a folder with many notes in the list is looked up once.
            folders.insert(n.folderidx());
        }
    }
    if (folders.isEmpty() && calendarItems.isEmpty())
        return;
    // Numbers this lookup. If number 8 starts while 7 is still running, the answer to 7 finds 8
    // here and is dropped, so older results cannot replace newer ones.
    const quint64 generation = ++extrasGeneration_;
    auto extras = std::make_shared<RowExtras>();
    loader_->runOnWorker(
        [extras, folders, calendarItems, titles] {
            if (!gDBAccess)
                return;
            for (int idx : folders)
                if (const auto f = gDBAccess->getFolderFromDic(idx); f && !f->title().isEmpty())
                    extras->folderTitles.insert(idx, f->title());
            const auto events = gDBAccess->getEventStore();
            const auto reminders = gDBAccess->getReminderStore();
            for (const Data_Note& n : calendarItems) {
                if (n.notetype() == ItemDates::Event) {
                    // Without the grant or the store the event is passed over and its row simply
                    // gets no calendar title.
                    if (gDBAccess->calendarGrant() != 1 || !events)
                        continue;
                    const auto e = gDBAccess->getEvent(n.extratext3(), n.duedate(), n.createdate());
                    if (!e)
                        continue;
                    if (const auto cal = events->calendarWithIdentifier(e->calendarIdentifier); cal && !cal->title.isEmpty())
                        extras->calendarTitles.insert(n.extratext3(), cal->title);
                    continue;
                }
                if (gDBAccess->reminderGrant() != 1 || !reminders)
                    continue;
                const auto r = gDBAccess->getReminder(n.extratext3());
                if (!r)
                    continue;
                if (titles)
                    if (const auto cal = reminders->calendarWithIdentifier(r->calendarIdentifier))
                        extras->calendarTitles.insert(n.extratext3(), cal->title);
                // Only the first alarm is looked at; its place and proximity are entered together
                // under the same key.
                if (!r->alarms.isEmpty() && r->alarms.first().hasLocation()) {
                    extras->locations.insert(n.extratext3(), r->alarms.first().locationTitle);
                    extras->proximity.insert(n.extratext3(), r->alarms.first().proximity);
                }
            }
        },
        [this, extras, generation] {
            if (generation != extrasGeneration_)
                return;
            // Fetched now and not when the lookup began, since updateRowContext may have changed
            // it in between.
            DrawnRowPainter::Context c = drawnRows_->context();
            // The four maps are replaced whole, so nothing from an earlier list remains in them.
            c.folderTitles = extras->folderTitles;
            c.calendarTitles = extras->calendarTitles;
            c.locations = extras->locations;
            c.locationProximity = extras->proximity;
            drawnRows_->setContext(std::move(c));
            // A repaint is enough to show the new texts; the table is not loaded again.
            table_->viewport()->update();
        });
}
