/*
 * Runs one drag of a list item from the row's first report to the drop and its result.
 * responseDragCell feeds start, moved, and then lifted or cancelDrag; isDragging_ gates the later
 * phases, while dragedNote_ holds the item and can outlive the gesture, because the trash sheet
 * and the later menu act on it. A drop that empties dragedNote_ thereby tells lifted that a tab
 * has taken the item. Notes are changed through StoreWriter and the list is reloaded only after
 * the write succeeds; events and reminders are re-dated through env_.events.
 */
#include "list/drag/ListDrag.h"

#include "list/drag/DayDrop.h"
#include "list/drag/DragGeometry.h"
#include "list/drag/DragItem.h"
#include "list/drag/DragPopup.h"
#include "list/drag/NoteStatusChange.h"
#include "list/events/CalendarReloadFlags.h"
#include "list/events/ListEvents.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ViewAnimation.h"
#include "store/DBAccess.h"
#include "store/NoteDeletion.h"
#include "store/StoreWriter.h"
#include "store/StoreAlarmQueries.h"
#include "toolkit/Function.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>

namespace {

void okAlert(QWidget* over, const QString& messageKey)
{
    AlertQuestion q;
    q.message = LocalizedString(messageKey);
    q.buttons = {LocalizedString(QStringLiteral("31_05"))};
    q.cancelIndex = 0;
    showAlert(over, q);
}

} // namespace

// Only pointerInPanel, tabBarFrame, overedTab, setOverTab and openLaterMenu are tested for being
// set, and not at each use: with tabBarFrame set, tabCursor and overedTab must be there too. Other
// callbacks are called directly, and an empty std::function throws.
ListDrag::ListDrag(ListDragEnv env, QObject* parent)
    : QObject(parent)
    , env_(std::move(env))
{
}

// The image is a child of the window and the bubble a child of the panel, so neither goes with
// this object. The QPointers are null if a parent deleted them first, which keeps the deletes from
// running twice.
ListDrag::~ListDrag()
{
    qApp->removeEventFilter(this);
    delete dragItemView_.data();
    delete dragPopup_.data();
}

QPointF ListDrag::inWindow(const QPointF& panelPoint) const
{
    const QPointF origin = env_.panel->mapTo(env_.panel->window(), QPoint(0, 0));
    return panelPoint + origin;
}

// Without the callback, the content point is shifted by the scroll offset and the table's place:
// with the table at (0, 60) scrolled by 100, content point (10, 250) becomes (10, 210).
QPointF ListDrag::pointerInPanel(const QPointF& tablePos) const
{
    if (env_.pointerInPanel)
        return env_.pointerInPanel(tablePos);
    const QRect t = env_.tableFrame();
    return QPointF(tablePos.x() + t.x(), tablePos.y() - env_.contentOffset() + t.y());
}

// A phase 1 refused in edit mode leaves isDragging_ false, so the later reports of that press do
// nothing. A phase other than 0, 1 or 2 cancels.
void ListDrag::responseDragCell(int phase, const QPointF& pos, const Data_Note& note)
{
    const QPointF pointer = pointerInPanel(pos);
    switch (phase) {
    case 1:
        if (!env_.isEdit())
            start(pointer, note);
        break;
    case 2:
        if (isDragging_)
            moved(pointer);
        break;
    case 0:
        if (isDragging_)
            lifted(pointer);
        break;
    default:
        if (isDragging_)
            cancelDrag();
        break;
    }
}

void ListDrag::start(const QPointF& pointer, const Data_Note& note)
{
    isDragging_ = true;
    lockAllScroll(true);
    // Removes an image still held from an earlier drag. One that is fading out was already let go
    // by showDragItemView and finishes by itself.
    delete dragItemView_.data();
    dragedNote_ = note;
    // On the window, so that it follows the pointer over the folder panel too.
    auto* item = new DragItem(QRect(0, 0, int(DragGeometry::kItemWidth), int(DragGeometry::kItemHeight)), note,
                              env_.panel->window());
    dragItemView_ = item;
    dragTargetState_ = true;   // the image starts at full size
    item->moveDragItemView(inWindow(pointer));
    item->show();
    item->raise();
    showDragItemView(true);
    dragToTrash(1);
    env_.markRow(note, true);
    qApp->installEventFilter(this);
    // Tests the starting point as well, so a calendar day or folder under the pointer reacts
    // before the first move.
    testTargets(pointer);
}

// The image sits on the pointer, so the targets are tested at the pointer:
// the trash by the image's place, a Today tab, a calendar day and (through
// the main screen) a folder are each the one under the pointer.
void ListDrag::moved(const QPointF& pointer)
{
    if (dragItemView_)
        dragItemView_->moveDragItemView(inWindow(pointer));
    // The first target hit ends the search: trash, then Today tab (only with the calendar closed),
    // then testTargets with the calendar day before the folder.
    if (DragGeometry::overTrash(pointer.x(), pointer.y(), env_.portrait())) {
        dragToTrash(2);
        setDragView(false);
        return;
    }
    if (!env_.calendarOpen() && env_.folderIdx() == -2 && env_.tabBarFrame) {
        const QPointF inBar = DragGeometry::tabCursor(pointer, env_.tabBarFrame());
        if (env_.tabCursor(inBar.x(), inBar.y())) {
            setDragView(false);
            showDragPopup(true, env_.overedTab());
            return;
        }
    }
    // Runs on each move that is over neither the trash nor a tab; the state machine drops the
    // repeats.
    dragToTrash(1);
    testTargets(pointer);
}

void ListDrag::testTargets(const QPointF& pointer)
{
    const int idx = dragedNote_ ? dragedNote_->idx() : -1;
    const int folder = dragedNote_ ? dragedNote_->folderidx() : -1;
    const QPointF report = DragGeometry::panelReport(inWindow(pointer));
    if (env_.calendarOpen()) {
        const QPointF day = DragGeometry::calendarPoint(pointer, env_.calendarFrame());
        if (env_.calendarHover(day.x(), day.y())) {
            setDragView(false);
            env_.dragInfo(idx, folder, 2, report.x(), report.y());
            return;
        }
    }
    showDragPopup(false, -1);
    // The result says whether a folder is under the pointer; the image shrinks while one is and
    // grows back otherwise.
    const bool overFolder = env_.dragInfo(idx, folder, 0, report.x(), report.y());
    setDragView(!overFolder);
}

void ListDrag::lifted(const QPointF& pointer)
{
    const QPointF report = DragGeometry::panelReport(inWindow(pointer));
    lockAllScroll(false);
    showDragItemView(false);
    // dropOnToday can reach changeNoteStatus, which empties dragedNote_. The copy lets the test
    // below see that a note was held and has been taken, and still names the row to unmark.
    const std::optional<Data_Note> held = dragedNote_;
    dropOnToday();
    showDragPopup(false, -1);
    qApp->removeEventFilter(this);
    if (held && !dragedNote_) {
        // A Today tab took the note: the trash and the row's mark shown for
        // the drag go too.
        dragToTrash(0);
        env_.markRow(*held, false);
        isDragging_ = false;
        return;
    }
    if (dragedNote_) {
        // State 3 opens the delete sheet if the last state was over the trash, and otherwise just
        // clears the trash and the row's mark. The note stays held for the sheet's answer.
        dragToTrash(3);
        if (env_.dragInfo(dragedNote_->idx(), dragedNote_->folderidx(), 1, report.x(), report.y())) {
            env_.refreshCalendar();
            isDragging_ = false;   // the reload after the move releases the note
            return;
        }
    }
    isDragging_ = false;
    if (env_.calendarOpen() && dragedNote_) {
        if (const std::optional<double> day = env_.calendarDropDay())
            dropOnDay(*day);
    }
}

void ListDrag::cancelDrag()
{
    // Must come before dragedNote_ is emptied: refreshDrag needs the note to report the end to the
    // folder panel and to unmark the row. With no note held, both steps are skipped.
    refreshDrag();
    if (env_.setOverTab && env_.folderIdx() == -2)
        env_.setOverTab(-1);
    dragedNote_.reset();
    isDragging_ = false;
    qApp->removeEventFilter(this);
    if (env_.calendarOpen())
        env_.calendarDropCancel();
}

void ListDrag::refreshDrag()
{
    lockAllScroll(false);
    showDragItemView(false);
    showDragPopup(false, -1);
    if (dragedNote_)
        env_.dragInfo(dragedNote_->idx(), dragedNote_->folderidx(), 2, 0, 0);
    dragToTrash(4);
}

// Installed on the application for the length of a drag, so it sees events meant for other objects
// too. Escape is consumed, so the focused widget does not act on it as well. Mouse events are
// passed on, and the check for a stray drag is queued so that the row can handle its own release
// first.
bool ListDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (!isDragging_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelDrag();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // The row reports the release it sees; once that is delivered, a
        // drag still running lost its release somewhere else.
        if (watched->isWidgetType())
            QMetaObject::invokeMethod(this, &ListDrag::endStrayDrag, Qt::QueuedConnection);
        break;
    case QEvent::MouseMove:
        // A move with no button down means the release happened where no widget here received it.
        if (watched->isWidgetType() && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            QMetaObject::invokeMethod(this, &ListDrag::endStrayDrag, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// By the time this queued call runs, lifted has usually ended the drag and there is nothing to do.
// Several calls may be queued for one drag; the first cancels it and the others find isDragging_
// false.
void ListDrag::endStrayDrag()
{
    if (isDragging_)
        cancelDrag();
}

// ---- Feedback ----------------------------------------------------------------------------

void ListDrag::lockAllScroll(bool lock)
{
    env_.lockTable(lock);
    env_.lockButtons(lock);
    env_.send(9, lock ? 1 : 0, 0);
}

void ListDrag::showDragItemView(bool show)
{
    DragItem* item = dragItemView_;
    if (!item)
        return;
    if (show) {
        ViewAnimation::animateAlpha(item, 1, 300, {}, QEasingCurve::OutQuad);
        return;
    }
    // Let go before the fade, so that a new drag within the 300 ms gets its own image and start
    // does not delete this one. The guard covers the window deleting the image before the fade
    // ends.
    dragItemView_ = nullptr;
    QPointer<DragItem> guard(item);
    ViewAnimation::animateAlpha(item, 0, 300, [guard] {
        if (guard)
            guard->deleteLater();
    }, QEasingCurve::InQuad);
}

void ListDrag::setDragView(bool full)
{
    // Called on nearly each pointer move, so an unchanged state returns before it can restart the
    // 200 ms animation.
    if (full == dragTargetState_)
        return;
    dragTargetState_ = full;
    if (!dragItemView_)
        return;
    // Resizes around the present centre, which keeps the image on the pointer.
    const QRectF f = DragGeometry::itemFrame(QRectF(dragItemView_->geometry()).center(), full);
    ViewAnimation::animateGeometry(dragItemView_, f.toAlignedRect(), 200, {},
                                   full ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
    ViewAnimation::animateAlpha(dragItemView_, full ? 1.0 : 0.7, 200, {},
                                full ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
}

void ListDrag::dragToTrash(int state)
{
    const TrashStates::Step s = trash_.apply(state);
    if (s.ignored)
        return;
    // Not set when state 3 comes over the trash: the open trash stays visible behind the delete
    // sheet until trashAnswer hides it.
    if (s.setsAlpha) {
        ViewAnimation::setAlpha(env_.trash, s.closedAlpha);
        ViewAnimation::setAlpha(env_.trashOpen, s.openAlpha);
        env_.trash->setVisible(s.closedAlpha > 0);
        env_.trashOpen->setVisible(s.openAlpha > 0);
        // Over the table while a drag runs; the image stays on top.
        env_.trash->raise();
        env_.trashOpen->raise();
        if (dragItemView_)
            dragItemView_->raise();
    }
    switch (s.extra) {
    case TrashStates::Extra::AskDelete:
        onDeleteDroppedNote();
        break;
    case TrashStates::Extra::HideAndUnmark:
        if (dragedNote_)
            env_.markRow(*dragedNote_, false);
        break;
    case TrashStates::Extra::Unmark:
        if (dragedNote_)
            env_.markRow(*dragedNote_, false);
        break;
    case TrashStates::Extra::None:
        break;
    }
}

void ListDrag::showDragPopup(bool show, int tab)
{
    if (!show) {
        if (dragPopup_)
            dragPopup_->hidePopup();
        return;
    }
    // Made on first use and then kept; hiding does not delete it. It stands at a fixed place in
    // the panel and does not follow the pointer.
    if (!dragPopup_)
        dragPopup_ = new DragPopup(env_.panel);
    if (dragedNote_)
        dragPopup_->showPopup(QPointF(230, 260), *dragedNote_, tab);
}

// ---- Drops ----------------------------------------------------------------------------------

void ListDrag::dropOnToday()
{
    if (!dragedNote_ || env_.folderIdx() != -2 || !env_.overedTab)
        return;
    const int kind = dragedNote_->notetype();
    const int hovered = env_.overedTab();
    const int current = env_.currentTab();
    // The hovered tab is read above, before this clears it. Kinds 2, 3 and 4 are turned away only
    // afterwards, so their hover is cleared as well, and the note stays held.
    env_.setOverTab(-1);
    if (kind == 2 || kind == 3 || kind == 4)
        return;
    switch (hovered) {
    case 1:
        changeNoteStatus(0);
        break;
    case 2:
        // A note dropped on tab 2 while that tab is the current one is left alone.
        if (current != 2)
            changeNoteStatus(3);
        break;
    case 3:
        // The note stays held here, since the menu's answer comes through changeTodoStatus and
        // needs it.
        if (env_.openLaterMenu)
            env_.openLaterMenu(kind == 7);
        break;
    default:
        break;
    }
}

void ListDrag::changeTodoStatus(int menu, int row)
{
    // Rows 0 to 6 become codes 3 to 9: row 3 gives code 6, one week, and row 6 gives code 9, the
    // options. Any other answer changes nothing.
    if (menu == 1 && row >= 0 && row <= 6)
        changeNoteStatus(row + 3);
}

void ListDrag::changeNoteStatus(int code)
{
    if (!dragedNote_)
        return;
    // Emptied before any work, so the drop counts as taken for lifted even if the item is missing
    // or its date stays as it is.
    const Data_Note note = *dragedNote_;
    dragedNote_.reset();
    const double now = Clock::now();
    if (note.notetype() == 7) {
        if (!env_.events)
            return;
        std::optional<CalendarStore::ReminderItem> r = env_.events->findReminder(note.extratext3());
        if (!r)
            return;
        env_.setNoteDataChanged();
        if (code == 9) {
            env_.showNoteOption(note);
            return;
        }
        std::optional<double> due;
        if (r->hasDueDate())
            due = r->dueDateComponents.toSeconds();
        // Codes without a new date for a reminder, such as 7 and 8, give nullopt and leave it
        // untouched.
        if (const auto d = NoteStatusChange::reminderDate(code, due, now, *env_.dates))
            env_.events->setReminderDate(*r, *d);
        return;
    }
    if (!gDBAccess)
        return;
    std::optional<Data_Note> stored = gDBAccess->getNoteWithIdx(note.idx());
    if (!stored)
        return;
    // Read before applyToNote, which turns a plain note into a to-do for code 9. A kind going from
    // 0 to 1 has to be stored before the options open; a kind that stays 1 needs no write.
    const int oldKind = stored->notetype();
    switch (NoteStatusChange::applyToNote(*stored, code, now, *env_.dates)) {
    case NoteStatusChange::Outcome::Options: {
        if (oldKind == stored->notetype()) {
            env_.showNoteOption(*stored);
            return;
        }
        // The kind changes before the options open on it; a refused change
        // opens nothing (the row still shows the stored kind).
        rewriteStored(
            stored->idx(),
            [now](Data_Note& fresh) {
                if (fresh.notetype() == 1)
                    return Rewrite::Keep;   // a to-do already: nothing to write
                // The kind is tested again on the note as the writer reads it, since it may differ
                // from the copy read above. Refusing ends in the alert of rewriteStored.
                if (fresh.notetype() != 0)
                    return Rewrite::Refuse;
                fresh.setValueForName(QStringLiteral("notetype"), QStringLiteral("1"));
                fresh.setRegdate(now);
                return Rewrite::Write;
            },
            [this](const Data_Note& changed) { env_.showNoteOption(changed); });
        return;
    }
    case NoteStatusChange::Outcome::Changed: {
        // Set before the copy is taken, because carryOver takes the edit time from that copy.
        stored->setRegdate(now);
        const Data_Note changed = *stored;
        rewriteStored(
            changed.idx(),
            [changed](Data_Note& fresh) {
                NoteStatusChange::carryOver(changed, fresh);
                return Rewrite::Write;
            },
            [this](const Data_Note& written) {
                env_.reload(true, false);
                env_.dragInfo(written.idx(), written.folderidx(), 3, 0, 0);
                env_.setNoteDataChanged();
                NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT"));
            });
        return;
    }
    case NoteStatusChange::Outcome::Unchanged:
    case NoteStatusChange::Outcome::NotAllowed:
        return;
    }
}

void ListDrag::rewriteStored(int noteIdx, std::function<Rewrite(Data_Note&)> change,
                             std::function<void(const Data_Note&)> stored)
{
    // An empty result stands for each way to fail: the note is gone, change refused it, or the
    // write failed. Keep succeeds without writing, so the callback still gets the note just read.
    StoreWriter::shared().submit<std::optional<Data_Note>>(
        this,
        [noteIdx, change = std::move(change)](DBAccess& db) -> std::optional<Data_Note> {
            std::optional<Data_Note> fresh;
            const bool ok = StoreWriter::inTransaction(db, [&] {
                fresh = db.getNoteWithIdx(noteIdx);
                if (!fresh)
                    return false;
                switch (change(*fresh)) {
                case Rewrite::Refuse: return false;
                case Rewrite::Keep: return true;
                case Rewrite::Write: return db.updateNoteWithNoteData(*fresh, false);
                }
                return false;
            });
            return ok ? fresh : std::nullopt;
        },
        [this, stored = std::move(stored)](std::optional<Data_Note> written) {
            if (!written) {
                okAlert(env_.panel, QStringLiteral("store_write_failed"));
                return;
            }
            stored(*written);
        });
}

void ListDrag::dropOnDay(double day)
{
    // Needs a held note; lifted checks that before calling.
    const Data_Note note = *dragedNote_;
    if (note.notetype() == 2 || note.notetype() == 7) {
        if (env_.events) {
            if (note.notetype() == 2)
                env_.events->changeDateEvent(note.extratext3(), day, note.duedate(), note.createdate());
            else
                env_.events->changeDateReminder(note.extratext3(), day);
        }
        // Names no particular note (-1, -1), unlike the report for a stored note below.
        env_.dragInfo(-1, -1, 3, 0, 0);
        env_.reload(false, false);
        return;
    }
    if (!gDBAccess)
        return;
    std::optional<Data_Note> stored = gDBAccess->getNoteWithIdx(note.idx());
    if (!stored)
        return;
    // Only the local copy has been touched at this point, so a refusal leaves the store as it was.
    if (DayDrop::moveNoteToDay(*stored, day, Clock::now(), *env_.dates) == DayDrop::Outcome::RefusedPast) {
        okAlert(env_.panel, QStringLiteral("37_24"));
        return;
    }
    Data_Note moved = *stored;
    StoreWriter::shared().submit<bool>(
        this, [moved](DBAccess& db) mutable { return db.updateNoteWithNoteData(moved, false); },
        [this, moved](bool ok) {
            if (!ok) {
                okAlert(env_.panel, QStringLiteral("store_write_failed"));
                return;
            }
            env_.dragInfo(moved.idx(), moved.folderidx(), 3, 0, 0);
            env_.reload(false, false);
            env_.refreshCalendar();
        });
}

void ListDrag::onDeleteDroppedNote()
{
    AlertQuestion q;
    q.style = AlertQuestion::Style::ActionSheet;
    q.title = LocalizedString(QStringLiteral("23_06"));
    q.buttons = {LocalizedString(QStringLiteral("23_14")), LocalizedString(QStringLiteral("31_06"))};
    q.destructiveIndex = 0;
    q.cancelIndex = 1;
    q.anchor = QRect(env_.trashOpen->mapTo(env_.trashOpen->window(), QPoint(0, 0)), env_.trashOpen->size());
    // The sheet can be answered after this object is gone; the answer is then ignored.
    QPointer<ListDrag> self(this);
    showAlert(env_.panel, q, [self](int index, const QStringList&) {
        if (self)
            self->trashAnswer(index);
    });
}

void ListDrag::trashAnswer(int button)
{
    // Both answers hide the trash here, because state 3 left it showing for the sheet.
    ViewAnimation::setAlpha(env_.trash, 0);
    ViewAnimation::setAlpha(env_.trashOpen, 0);
    env_.trash->hide();
    env_.trashOpen->hide();
    // Copied first, as deleteDroppedNote empties dragedNote_ and the row must be unmarked
    // whichever button was chosen. If a cancel emptied it while the sheet was open, nothing is
    // deleted or unmarked.
    std::optional<Data_Note> marked = dragedNote_;
    if (button == 0)
        deleteDroppedNote();
    if (marked)
        env_.markRow(*marked, false);
    trash_.reset();
}

void ListDrag::deleteDroppedNote()
{
    if (!dragedNote_ || !gDBAccess)
        return;
    const Data_Note note = *dragedNote_;
    const int kind = note.notetype();
    // An event or reminder that may not be changed stops here, before the reload flags are set and
    // with the note still held.
    if ((kind == 2 || kind == 7) && env_.events && !env_.events->canChangeItem(note)) {
        okAlert(env_.panel, QStringLiteral("108_13"));
        return;
    }
    if (kind == 2 || kind == 7)
        CalendarReloadFlags::setBoth();
    dragedNote_.reset();
    // The store deletes on its writer; the list changes only once it did.
    StoreWriter::shared().submit<DeleteOutcome>(
        this, [note](DBAccess& db) { return NoteDeletion::deleteItems(db, {note}); },
        [this, note](DeleteOutcome o) {
            if (!o.ok) {
                showMessage(env_.panel, QString(), o.error, LocalizedString(QStringLiteral("list_edit_ok")));
                return;
            }
            env_.send(5, note.folderidx(), double(note.idx()));
            env_.reload(false, false);
            env_.refreshCalendar();
            env_.dragInfo(note.idx(), note.folderidx(), 3, 0, 0);
        });
}
