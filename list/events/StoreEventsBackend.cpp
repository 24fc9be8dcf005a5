/*
 * Answers the list's calendar and reminder questions from gDBAccess and queues its changes on the
 * shared StoreWriter. Lookups run on the caller's thread and give null, false or an empty value
 * while no store is open; writes asked for then are dropped. The folder is asked of folder_ at the
 * time of each call, so answers follow the folder shown at that moment. The pending_ count rises
 * before a write is submitted and falls in its answer callback.
 */
#include "list/events/StoreEventsBackend.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "store/DBAccess.h"
#include "store/StoreError.h"
#include "store/StoreWriter.h"

#include <QApplication>
#include <QObject>

#include <cmath>

StoreEventsBackend::StoreEventsBackend(std::function<std::shared_ptr<Data_Folder>()> folder)
    : folder_(std::move(folder)), context_(std::make_unique<QObject>())
{
}

// Defined here, where QObject is a complete type: unique_ptr needs that to delete context_, and
// the header only declares the class.
StoreEventsBackend::~StoreEventsBackend() = default;

// Wraps one change of the recent list: the work runs in its own transaction on the writer, and the
// answer only lowers the pending count. With no store open, nothing is queued and the count stays
// as it was.
void StoreEventsBackend::writeRecent(std::function<void(DBAccess&)> work)
{
    if (!gDBAccess)
        return;
    // Raised before the submit, so the answer cannot lower the count first. The callback holds its
    // own shared_ptr to the number, so what it lowers does not depend on this object's lifetime.
    ++*pending_;
    // The recent list's writes report no result: a failed statement shows
    // here, and the whole change is undone.
    StoreWriter::shared().submit<bool>(
        context_.get(),
        [work = std::move(work)](DBAccess& db) {
            const bool ok = StoreWriter::inTransaction(db, [&] {
                // Has to be built before the work runs and asked afterwards, still inside the
                // transaction, because its answer decides whether the transaction is kept.
                const StoreErrorCheck check;
                work(db);
                return !check.failed();
            });
            if (!ok)
                qCWarning(lcStore) << "a recent list entry could not be stored";
            return ok;
        },
        [pending = pending_](bool) { --*pending; });
}

std::shared_ptr<CalendarStore::EventStore> StoreEventsBackend::eventStore()
{
    return gDBAccess ? gDBAccess->getEventStore() : nullptr;
}

std::shared_ptr<CalendarStore::EventStore> StoreEventsBackend::reminderStore()
{
    return gDBAccess ? gDBAccess->getReminderStore() : nullptr;
}

// Only a grant value of 1 counts as access; any other value is treated like a store that is not
// open.
bool StoreEventsBackend::calendarGranted() { return gDBAccess && gDBAccess->calendarGrant() == 1; }
bool StoreEventsBackend::reminderGranted() { return gDBAccess && gDBAccess->reminderGrant() == 1; }

std::optional<CalendarStore::CalendarInfo> StoreEventsBackend::defaultCalendar()
{
    return gDBAccess ? gDBAccess->getDefaultCalendar(folder_()) : std::nullopt;
}

std::optional<CalendarStore::CalendarInfo> StoreEventsBackend::defaultReminderList()
{
    return gDBAccess ? gDBAccess->getDefaultReminderList(folder_()) : std::nullopt;
}

QString StoreEventsBackend::folderTitle()
{
    // folder_ may return null, which gives an empty title.
    const auto f = folder_();
    return f ? f->title() : QString();
}

std::optional<CalendarStore::EventItem> StoreEventsBackend::findEvent(const QString& id, std::optional<double> start,
                                                                      std::optional<double> end)
{
    return gDBAccess ? gDBAccess->getEvent(id, start, end) : std::nullopt;
}

std::optional<CalendarStore::ReminderItem> StoreEventsBackend::findReminder(const QString& id)
{
    return gDBAccess ? gDBAccess->getReminder(id) : std::nullopt;
}

void StoreEventsBackend::addRecentEvent(const QString& title, const QString& id, bool edited,
                                        std::optional<double> occurrenceStart)
{
    // Read on the calling thread and copied into the job, so the entry follows the setting as it
    // was when the event was opened or saved, even if it changes before the writer gets there.
    const bool onlyEdited = gSettings.OPT_RECENTLISTMODE;
    writeRecent([=](DBAccess& db) {
        // The entry of an event item (kind 2) keeps the occurrence's start, its duedate.
        Data_Note entry;
        entry.setNoteType(2);
        entry.setTitle(title);
        entry.setExtratext3(id);
        // A start that is missing, NaN or infinite is left out, and the entry keeps the duedate of
        // a new Data_Note.
        if (occurrenceStart && std::isfinite(*occurrenceStart))
            entry.setDuedate(*occurrenceStart);
        // A false result is only logged. The work returns nothing, so whether the transaction is
        // kept rests on the check in writeRecent.
        if (!db.addRecentNote(entry, edited, onlyEdited))
            qCWarning(lcStore) << "the event did not enter the recent list";
    });
}

void StoreEventsBackend::addRecentReminder(const QString& title, const QString& id, bool edited)
{
    const bool onlyEdited = gSettings.OPT_RECENTLISTMODE;
    writeRecent([=](DBAccess& db) {
        if (!db.addRecentReminder(title, id, edited, onlyEdited))
            qCWarning(lcStore) << "the reminder did not enter the recent list";
    });
}

void StoreEventsBackend::removeRecent(const QString& id)
{
    writeRecent([id](DBAccess& db) { (void)db.removeRecentEventReminder(id); });
}

bool StoreEventsBackend::recentOnlyEdited() { return gSettings.OPT_RECENTLISTMODE; }

// The writer first looks whether the calendar is hidden at all: if not, the answer is Unchanged
// and neither a reload nor an alert follows. Only a real removal from the hide list opens a
// transaction, ending in Shown or Refused.
void StoreEventsBackend::showCalendarInFolder(const QString& calendarId)
{
    const auto f = folder_();
    if (!f || !gDBAccess)
        return;
    enum Result { Refused, Unchanged, Shown };
    ++*pending_;
    // The folder's idx is taken before the job is queued, so the change goes to the folder shown
    // at the time of the call, even if the user switches folders meanwhile.
    StoreWriter::shared().submit<int>(
        context_.get(),
        [folderIdx = f->idx(), calendarId](DBAccess& db) {
            if (!db.isExistHideCalendar(calendarId, folderIdx))
                return int(Unchanged);
            const bool ok = StoreWriter::inTransaction(db, [&] { return db.deleteCalHide(folderIdx, calendarId); });
            return int(ok ? Shown : Refused);
        },
        [pending = pending_](int result) {
            --*pending;
            if (result == Shown) {
                // The list read meanwhile may have left the calendar out.
                NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_RELOAD_EVENT"));
            } else if (result == Refused) {
                // With no active window the refusal passes without an alert.
                if (QWidget* over = QApplication::activeWindow())
                    showMessage(over, {}, LocalizedString(QStringLiteral("store_write_failed")),
                                LocalizedString(QStringLiteral("31_05")));
            }
        });
}
