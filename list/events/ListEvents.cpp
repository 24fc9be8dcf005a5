/*
 * Links the note list to the device's event and reminder stores, which it reaches through
 * backend_, while host_ stands for the list itself. Items are saved directly or through an editor
 * that present() puts in the one popover; event editors answer to eventEditorDone(), reminder
 * dialogs to the ReminderEditHost methods. Direct saves raise the CalendarReloadFlags before
 * writing, because the store's change notice returns through calendarChanged(), where debounce_
 * reads them to choose an immediate, delayed or skipped reload. debounce_ holds the decision and
 * the fire time; timer_ only carries them out.
 */
#include "list/events/ListEvents.h"

#include "calendar/eventedit/EventEditor.h"
#include "calendar/reminders/ReminderDlg.h"
#include "calendar/reminders/ReminderPickers.h"
#include "list/events/CalendarReloadFlags.h"
#include "list/events/EventDates.h"
#include "list/events/EventPopoverRules.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "model/settingsblock/SettingsBlock.h"

#include <QWidget>

using namespace CalendarStore;

namespace {

void errorAlert(QWidget* over, const QString& text)
{
    AlertQuestion q;
    q.title = QStringLiteral("Error");
    q.message = text;
    q.buttons = {LocalizedString(QStringLiteral("31_05"))};
    q.cancelIndex = 0;
    showAlert(over, q);
}

// The popover is placed in the window's coordinates, while callers give rectangles in the panel's.
// With the panel at (0, 64) in its window, a rectangle at (10, 20) moves to (10, 84) and keeps its
// size.
QRect toWindow(QWidget* panel, const QRect& r)
{
    return QRect(panel->mapTo(panel->window(), r.topLeft()), r.size());
}

} // namespace

ListEvents::ListEvents(ListEventsHost* host, ListEventsBackend* backend, const FunctionDates* dates, QObject* parent)
    : QObject(parent)
    , host_(host)
    , backend_(backend)
    , dates_(dates)
{
    // Single-shot, because each change notice starts the timer anew with the time left until the
    // debounce's fire time.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ListEvents::fireReloadTimer);
}

// The popover was presented over the panel's window and its callbacks capture this object, so it
// must not outlive it for long. The QPointer is null when the popover is already gone.
ListEvents::~ListEvents()
{
    if (popover_)
        popover_->deleteLater();
}

// ---- Adding -------------------------------------------------------------------------

void ListEvents::addEvent(std::optional<double> date, const QString& title)
{
    // An open popover may hold an edit in progress, and present() would close it without asking,
    // so the request is dropped instead.
    if (popover_ && popover_->isOpen())
        return;
    auto store = backend_->eventStore();
    if (!store)
        return;
    CalendarReloadFlags::setBoth();
    const EventDates::Span span = EventDates::newEventSpan(date, Clock::now(), *dates_);
    const auto cal = backend_->defaultCalendar();
    auto* editor = new EventEdit::EventEditor(store);
    // Without a default calendar the editor starts with an empty calendar identifier;
    // addQuickEvent, which has no editor to choose one in, gives up in that case.
    editor->startNew(span.start, span.end, title, cal ? cal->calendarIdentifier : QString());
    openEditor(editor, host_->addButtonRect(), false);
}

bool ListEvents::addQuickEvent(std::optional<double> date, const QString& title, bool showFirst)
{
    auto store = backend_->eventStore();
    const auto cal = backend_->defaultCalendar();
    if (!store || !cal)
        return false;
    const EventDates::Span span = EventDates::quickEventSpan(date, Clock::now(), *dates_);
    EventItem e = store->newEvent();
    e.calendarIdentifier = cal->calendarIdentifier;
    e.startDate = span.start;
    e.endDate = span.end;
    if (!title.isEmpty())
        e.title = title;
    // The flags go on before the save so that they are already set when the store's notice
    // arrives: that notice then reloads at once instead of after the delay.
    CalendarReloadFlags::setBoth();
    QString error;
    // Span here is the store's enum that limits a save to one occurrence, not the EventDates::Span
    // that holds the times.
    if (!store->saveEvent(e, Span::ThisEvent, &error)) {
        errorAlert(host_->eventsPanel(), error);
        return false;
    }
    host_->setLatestAdded(-1, e.eventIdentifier);
    host_->setNoteDataChanged();
    if (showFirst) {
        // A stand-alone list item for an event that has no note row, hence the index -1. The start
        // travels as the due date, the end as the creation date and the identifier as extratext3;
        // showNoteOption reads the same three fields back to find the event.
        Data_Note item;
        item.setValueForName(QStringLiteral("notetype"), QStringLiteral("2"));
        item.setDuedate(e.startDate);
        item.setCreatedate(e.endDate);
        item.setExtratext3(e.eventIdentifier);
        item.setIdx(-1);
        showNoteOption(item, host_->quickEntryFrame());
    }
    return true;
}

void ListEvents::addReminder(std::optional<double> date, const QString& title)
{
    auto store = backend_->reminderStore();
    if (!store)
        return;
    const auto list = backend_->defaultReminderList();
    auto* dlg = new Reminders::ReminderDlg(store, this);
    dlg->initWithNewReminder(list ? list->calendarIdentifier : QString(), title, date.value_or(kNoDate));
    // No veto is passed, so the navigation controller's allowsDismiss() decides whether a tap
    // outside closes the dialog.
    present(dlg, host_->addButtonRect(), int(Popover::Arrow::Up), nullptr);
}

bool ListEvents::addQuickReminder(std::optional<double> date, const QString& title, bool showFirst)
{
    auto store = backend_->reminderStore();
    if (platformVersion < 6.0 || !backend_->reminderGranted() || !store)
        return false;
    ReminderItem r = store->newReminder();
    if (const auto list = backend_->defaultReminderList())
        r.calendarIdentifier = list->calendarIdentifier;
    // The alarm and the due date get the same instant. Without a date the reminder is saved with
    // neither.
    if (date) {
        Alarm a;
        a.absoluteDate = *date;
        r.alarms.append(a);
        r.dueDateComponents = DateComponents::fromSeconds(*date, true);
    }
    if (!title.isEmpty())
        r.title = title;
    if (!saveReminder(r, true))
        return false;
    host_->setLatestAdded(-1, r.calendarItemIdentifier);
    host_->setNoteDataChanged();
    if (showFirst) {
        Data_Note item;
        item.setValueForName(QStringLiteral("notetype"), QStringLiteral("7"));
        // The due date may be left out of the item, since a reminder is opened by its identifier
        // alone.
        if (r.hasDueDate())
            item.setDuedate(r.dueDateComponents.toSeconds());
        item.setExtratext3(r.calendarItemIdentifier);
        item.setIdx(-1);
        showNoteOption(item, host_->quickEntryFrame());
    }
    return true;
}

// With needUpdate the next notice reloads at once, and that reload clears both flags. Without it
// only skip-one is set: the notice starts the usual delay, and when the timer fires the flag is
// cleared and nothing reloads, so the list stays as it is after a save it already shows.
bool ListEvents::saveReminder(ReminderItem& reminder, bool needUpdate)
{
    if (needUpdate)
        CalendarReloadFlags::setReloadAtOnce(true);
    CalendarReloadFlags::setSkipOne(true);
    auto store = backend_->reminderStore();
    QString error;
    if (!store || !store->saveReminder(reminder, true, &error)) {
        errorAlert(host_->eventsPanel(), error);
        return false;
    }
    return true;
}

// ---- Opening ------------------------------------------------------------------------

void ListEvents::showNoteOption(const Data_Note& item, const QRect& rect)
{
    // The quick entry ends before anything opens, whichever kind of item follows.
    host_->endQuickEntry();
    if (item.notetype() == 2)
        editEvent(item.extratext3(), item.duedate(), item.createdate(), rect);
    else if (item.notetype() == 7)
        showReminder(item.extratext3(), rect);
    else
        host_->openNoteOptions(item);
}

// The start and end pick the occurrence of a repeating event. Returns false, with no alert, when
// the store or the event is missing; the popover already open then stays, because present() is not
// reached.
bool ListEvents::editEvent(const QString& id, std::optional<double> start, std::optional<double> end,
                           const QRect& rect)
{
    auto store = backend_->eventStore();
    const auto event = backend_->findEvent(id, start, end);
    if (!store || !event)
        return false;
    auto* editor = new EventEdit::EventEditor(store);
    editor->open(*event);
    openEditor(editor, rect, false);
    return true;
}

bool ListEvents::showEvent(const QString& id, std::optional<double> start, std::optional<double> end,
                           const QRect& rect)
{
    if (!backend_->calendarGranted())
        return false;
    auto store = backend_->eventStore();
    const auto event = backend_->findEvent(id, start, end);
    if (!store || !event)
        return false;
    auto* editor = new EventEdit::EventEditor(store);
    editor->open(*event);
    // Same editor as in editEvent, but opened as a view: cancelling it can then put the event on
    // the recent list.
    openEditor(editor, rect, true);
    return true;
}

void ListEvents::showReminder(const QString& id, const QRect& rect)
{
    auto store = backend_->reminderStore();
    if (!store)
        return;
    auto* dlg = new Reminders::ReminderDlg(store, this);
    // The dialog is not yet in a popover when the reminder cannot be loaded, so it is deleted here
    // directly.
    if (!dlg->initWithReminderID(id, false)) {
        delete dlg;
        return;
    }
    QPointer<Reminders::ReminderDlg> guard(dlg);
    // Asked when the popover wants to close by itself. It is more than a question: letting a
    // viewed reminder close also records it on the recent list, as unedited. If the dialog is
    // already gone, nothing holds the popover open.
    present(dlg, rect, int(Popover::Arrow::Down), [this, guard] {
        if (!guard)
            return true;
        Reminders::ReminderEditState& s = guard->state();
        switch (EventPopoverRules::reminderPopover(s.isModified(), s.isSaveRecentNote(), s.isNew())) {
        case EventPopoverRules::Dismiss::Keep:
            return false;
        case EventPopoverRules::Dismiss::Close:
            return true;
        case EventPopoverRules::Dismiss::CloseAndRecordViewed:
            backend_->addRecentReminder(s.reminder().title, s.reminder().calendarItemIdentifier, false);
            return true;
        }
        return true;
    });
}

void ListEvents::openEditor(EventEdit::EventEditor* editor, const QRect& rect, bool viewOnly)
{
    QPointer<EventEdit::EventEditor> guard(editor);
    // The editor is told at opening whether it only shows the event, and the callback carries that
    // to eventEditorDone, which needs it for a cancel.
    editor->finished = [this, viewOnly](EventEdit::Action a, const EventItem& e) { eventEditorDone(a, e, viewOnly); };
    editor->failed = [this](const QString& text) { errorAlert(host_->eventsPanel(), text); };
    // The editor never closes by a tap outside.
    present(editor, rect, int(Popover::Arrow::None), [] { return false; });
}

// Undoes the wrapping done by present(): the popover's content is a navigation controller and the
// editor is its root. Null when nothing is open or the root is another screen, such as the
// reminder dialog.
EventEdit::EventEditor* ListEvents::openEventEditor() const
{
    if (!popover_)
        return nullptr;
    auto* nav = qobject_cast<NavController*>(popover_->content());
    return nav ? qobject_cast<EventEdit::EventEditor*>(nav->root()) : nullptr;
}

// Ends every editor session. A delete only drops the event from the recent list and leaves the
// list's reload to the store's notice; a save also reloads the list itself. All three answers
// close the popover, which a tap outside cannot do for this editor.
void ListEvents::eventEditorDone(EventEdit::Action action, const EventItem& event, bool viewOnly)
{
    switch (action) {
    case EventEdit::Action::Deleted:
        CalendarReloadFlags::setBoth();
        backend_->removeRecent(event.eventIdentifier);
        break;
    case EventEdit::Action::Saved:
        CalendarReloadFlags::setBoth();
        if (!event.calendarIdentifier.isEmpty())
            backend_->showCalendarInFolder(event.calendarIdentifier);
        // The new identifier is handed over before the reload, so that the reloaded list can find
        // the row to flash.
        host_->setLatestAdded(-1, event.eventIdentifier);
        host_->setNoteDataChanged();
        host_->reloadList(false, false);
        backend_->addRecentEvent(event.title, event.eventIdentifier, true, event.startDate);
        break;
    case EventEdit::Action::Cancelled:
        // A view that changed nothing counts as recent only when the recent list also takes items
        // that were not edited.
        if (viewOnly && !backend_->recentOnlyEdited())
            backend_->addRecentEvent(event.title, event.eventIdentifier, false, event.startDate);
        break;
    }
    dismissPopover();
}

// Shows one screen at a time: whatever was open is closed first. The screen becomes the root of a
// new navigation controller, and rect, in the panel's coordinates, is what the popover points at.
void ListEvents::present(QWidget* screen, const QRect& rect, int arrow, std::function<bool()> veto)
{
    dismissPopover();
    QWidget* panel = host_->eventsPanel();
    auto* navScreen = qobject_cast<NavScreen*>(screen);
    auto* nav = new NavController(navScreen);
    popover_ = presentInPopover(nav, panel->window(), toWindow(panel, rect), Popover::Arrow(arrow));
    QPointer<NavController> navGuard(nav);
    popover_->setShouldDismiss([navGuard, veto] {
        // The controller's own refusal counts only when no veto was given; a veto, where there is
        // one, decides alone. An event editor's veto answers false each time, so it closes only
        // through dismissPopover().
        if (navGuard && !navGuard->allowsDismiss() && !veto)
            return false;
        return veto ? veto() : true;
    });
    connect(popover_, &Popover::dismissed, this, [this] { host_->addButtonHighlight(false); });
}

void ListEvents::dismissPopover()
{
    if (Popover* p = popover_) {
        // Cleared before dismiss(), so that code called back while the popover closes finds none
        // open and a nested dismissPopover() does nothing.
        popover_ = nullptr;
        p->dismiss();
        p->deleteLater();
    }
}

// ---- Read-only ------------------------------------------------------------------------

bool ListEvents::canModificationCalendar(bool allowsContentModifications)
{
    if (allowsContentModifications)
        return true;
    AlertQuestion q;
    q.title = LocalizedString(QStringLiteral("108_12")).replace(QStringLiteral("%@"), backend_->folderTitle());
    q.message = LocalizedString(QStringLiteral("108_13"));
    q.buttons = {LocalizedString(QStringLiteral("31_05"))};
    q.cancelIndex = 0;
    showAlert(host_->eventsPanel(), q);
    return false;
}

void ListEvents::alertReadOnly()
{
    AlertQuestion q;
    q.message = LocalizedString(QStringLiteral("108_13"));
    q.buttons = {LocalizedString(QStringLiteral("31_05"))};
    q.cancelIndex = 0;
    showAlert(host_->eventsPanel(), q);
}

// ---- Store changes ----------------------------------------------------------------------

bool ListEvents::observesStores(int folderIdx, qint64 filter, int folderType, double version)
{
    if (version < 5.0 || folderIdx == -1)
        return false;
    if ((filter & 0x10000) || folderType == -3)
        return true;
    return version >= 6.0 && ((filter & 0x1000000) || folderType == -4);
}

void ListEvents::setObserving(bool on)
{
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    // Removed first in both cases, so that switching on twice still leaves one observer and one
    // call for each notice.
    nc.removeObserver(static_cast<QObject*>(this), QString::fromLatin1(EventStore::kChangedNotification));
    observing_ = on;
    if (on)
        nc.addObserver(static_cast<QObject*>(this), QString::fromLatin1(EventStore::kChangedNotification),
                       [this](const Notification&) { calendarChanged(); });
    else {
        // Both are cleared: the debounce forgets the burst, and the timer cannot fire for a list
        // that no longer observes.
        debounce_.cancel();
        timer_.stop();
    }
}

void ListEvents::calendarChanged()
{
    // A notice during edit mode is dropped here; it neither reloads nor starts the delay.
    if (host_->eventsEditMode())
        return;
    const CalReloadDebounce::Step s = debounce_.noticeChanged(Clock::now());
    if (s.reloadNow) {
        timer_.stop();
        reloadNow();
    }
    // Notices at 0, 3, 6 and 9 seconds give fire times of 4, 7, 10 and 10, the last two held by
    // the ten-second bound; each start() replaces the earlier wait. A fire time already past
    // becomes 0, so the timer fires on the next turn of the event loop.
    if (s.fireAt)
        timer_.start(int(qMax(0.0, *s.fireAt - Clock::now()) * 1000));
}

void ListEvents::fireReloadTimer()
{
    timer_.stop();
    // Without a pending burst a firing does nothing, which also covers direct calls after a
    // cancel. With one, the debounce may still answer no when skip-one was set.
    if (!debounce_.isPending())
        return;
    if (debounce_.timerFired(Clock::now()).reloadNow)
        reloadNow();
}

void ListEvents::reloadNow()
{
    ++reloads_;
    host_->reloadCalendar();
    host_->reloadList(false, true);
}

// ---- Moving to a day ----------------------------------------------------------------------

bool ListEvents::changeDateEvent(const QString& id, double day, std::optional<double> start,
                                 std::optional<double> end)
{
    auto store = backend_->eventStore();
    // By the identifier alone a repeating event answers its first occurrence.
    std::optional<EventItem> e = store ? backend_->findEvent(id, start, end) : std::nullopt;
    if (!e)
        return false;
    const auto cal = store->calendarWithIdentifier(e->calendarIdentifier);
    // A calendar that cannot be found counts as read-only here, while canChangeItem lets such an
    // item through.
    if (!cal || !cal->allowsContentModifications) {
        alertReadOnly();
        return false;
    }
    const EventDates::Span s = EventDates::movedToDay(e->startDate, e->endDate, e->isAllDay, day, *dates_);
    e->startDate = s.start;
    e->endDate = s.end;
    // As in addQuickEvent, the flags are set ahead of the save, once the read-only check has
    // passed.
    CalendarReloadFlags::setBoth();
    QString error;
    if (!store->saveEvent(*e, Span::ThisEvent, &error)) {
        errorAlert(host_->eventsPanel(), error);
        return false;
    }
    return true;
}

// A due time of 14:30 dropped on 5 May becomes 5 May 14:30 for both alarm and due date. A due day
// without a time gets only the new day as its due date and its alarm at 00:00.
bool ListEvents::changeDateReminder(const QString& id, double day)
{
    auto store = backend_->reminderStore();
    std::optional<ReminderItem> r = backend_->findReminder(id);
    if (!store || !r)
        return false;
    const auto list = store->calendarWithIdentifier(r->calendarIdentifier);
    if (!list || !list->allowsContentModifications) {
        alertReadOnly();
        return false;
    }
    const double at = EventDates::reminderOnDay(r->dueDateComponents, day, *dates_);
    if (r->hasDueDate() && r->dueDateComponents.hasTime())
        return setReminderDate(*r, at);
    // A due day without a time stays a day, the day dropped on in every zone;
    // only its alarm is an instant, the start of that day.
    const DateParts p = dates_->getDateComponents(day);
    DateComponents dropDay;
    dropDay.year = p.year;
    dropDay.month = p.month;
    dropDay.day = p.day;
    return setReminderDate(*r, at, dropDay);
}

// Works on its own copy, so the caller's reminder stays unchanged. Only the first alarm moves and
// any others keep their times; a reminder without alarms gains one.
bool ListEvents::setReminderDate(ReminderItem reminder, std::optional<double> date,
                                 std::optional<DateComponents> due)
{
    if (!date)
        return false;
    if (!reminder.alarms.isEmpty()) {
        reminder.alarms.first().absoluteDate = *date;
        // Cleared so that an offset kept from a relative alarm does not remain beside the absolute
        // date.
        reminder.alarms.first().relativeOffset = 0;
    } else {
        Alarm a;
        a.absoluteDate = *date;
        reminder.alarms.append(a);
    }
    reminder.dueDateComponents = due ? *due : DateComponents::fromSeconds(*date, true);
    // Giving a reminder a new date also reopens it: a completed one becomes open again and loses
    // its completion date.
    reminder.completed = false;
    reminder.completionDate = kNoDate;
    return saveReminder(reminder, true);
}

// Answers true whenever the store, the item or its calendar cannot be found; only a calendar known
// to be read-only gives false. Any kind other than 2 is looked up as a reminder. No alert is
// shown.
bool ListEvents::canChangeItem(const Data_Note& item)
{
    auto store = item.notetype() == 2 ? backend_->eventStore() : backend_->reminderStore();
    if (!store)
        return true;
    QString calendarId;
    if (item.notetype() == 2) {
        // The identifier alone is enough here, as only the event's calendar is wanted and not a
        // particular occurrence.
        const auto e = store->eventWithIdentifier(item.extratext3());
        if (!e)
            return true;
        calendarId = e->calendarIdentifier;
    } else {
        const auto r = backend_->findReminder(item.extratext3());
        if (!r)
            return true;
        calendarId = r->calendarIdentifier;
    }
    const auto cal = store->calendarWithIdentifier(calendarId);
    return !cal || cal->allowsContentModifications;
}

// ---- ReminderEditHost ----------------------------------------------------------------------

void ListEvents::responseReminderDlg(int code, const QString& extra)
{
    // Code 1 brings the identifier of the item to flash and leaves the popover open; every other
    // code closes it.
    if (code == 1)
        host_->setLatestAdded(-1, extra);
    else
        dismissPopover();
}

void ListEvents::setReloadFlags() { CalendarReloadFlags::setBoth(); }
void ListEvents::setListRefresh() { host_->setNoteDataChanged(); }
bool ListEvents::recentListOnlyEdited() const { return backend_->recentOnlyEdited(); }

void ListEvents::addRecentReminder(const QString& title, const QString& id, bool isEdited, bool)
{
    backend_->addRecentReminder(title, id, isEdited);
}

void ListEvents::removeRecentReminder(const QString& id) { backend_->removeRecent(id); }
void ListEvents::showError(const QString& text) { errorAlert(host_->eventsPanel(), text); }
