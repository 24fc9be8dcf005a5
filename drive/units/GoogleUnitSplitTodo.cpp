// Split repeating to-dos: the check of a new document that may be one (16)
// and the search for the document of a split to-do (28).

#include "drive/units/GoogleUnitProcess.h"

#include "drive/queries/GoogleUnitQueries.h"
#include "drive/rules/DriveTimeRule.h"
#include "drive/units/DriveExportReader.h"
#include "drive/units/SyncRowBookkeeping.h"

#include "store/SyncBits.h"
#include "sync/LiveSyncNote.h"
#include "toolkit/text/FunctionText.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

// Decides whether a Drive document and a split to-do held here are the same item, and joins them
// when they are. Type 16 starts from one document and looks for a matching row; type 28 starts
// from its own row and works through listed documents until one fits. Both read the document's
// export in downloadDoc4divide and then let compareNoteTime choose the side that stands. The steps
// are chained callbacks sharing itsSyncnotedb, servNoteList, link and retryDownload, so one must
// end before the next begins.
constexpr int kMaxRetries = 3;

// A row marked deleted may still carry RollCopy, so both bits are tested; otherwise a to-do on its
// way out could be tied to a document.
bool isSplitTodoRow(const Data_SyncNote& row)
{
    return (row.beLUpdated() & SyncBits::RollCopy) && !(row.beLUpdated() & SyncBits::Deleted);
}

// Due dates are kept to the second.
bool sameDueDate(std::optional<double> a, std::optional<double> b)
{
    // Two missing dates count as equal, while a missing one never equals a set one.
    if (!a || !b)
        return !a && !b;
    // Each side is rounded before comparing: 999.6 and 1000.4 both give 1000 and match, while
    // 1000.4 and 1000.6 give 1000 and 1001 and do not.
    return std::llround(*a) == std::llround(*b);
}

} // namespace

std::optional<Data_SyncNote> GoogleUnitProcess::findDivideCreatedLocalNote(DriveStore& store,
                                                                           const Data_SyncUser& account)
{
    // Only the row's bits are tested here; whether its note still exists is left to
    // isSameSyncNoteDb.
    for (const Data_SyncNote& row : store.getNoteListSyncDB(account))
        if (isSplitTodoRow(row))
            return row;
    return std::nullopt;
}

bool GoogleUnitProcess::isDivideCreatedLocalNoteCompare(DriveStore& store, const Data_SyncNote& row,
                                                        std::optional<double> dueDate, const QString& title)
{
    const std::optional<Data_Note> note = store.getNoteWithIdx(row.localnoteid());
    // A row whose note is gone matches nothing, not even an empty title without a date.
    return note && note->title().compare(title, Qt::CaseInsensitive) == 0 && sameDueDate(note->duedate(), dueDate);
}

std::optional<Data_Note> GoogleUnitProcess::isSameSyncNoteDb(const Data_SyncNote& row) const
{
    return liveNoteOfSyncRow(SyncStore(store_), row, syncuserinfo);
}

// Matches by due date alone. The title is the caller's part: checkSplitTodo tests it afterwards,
// roopDownloadNote4divide before it downloads. With ownRowOnly false a match also replaces
// itsSyncnotedb, which the caller then reads; with true the row is left as it is.
bool GoogleUnitProcess::downloadDoc4divide(const QByteArray& exportData, bool ownRowOnly)
{
    FunctionText text;
    const std::optional<OdtReadResult> read =
        DriveExport::readExport(text, DriveExport::ExportPackage(exportData), nullptr);
    // An unreadable export, one without note data or one that does not repeat is a plain mismatch,
    // not an error, so a search can go on to its next candidate.
    if (!read || !read->noteInfo || read->noteInfo->repeatmode() == 0)
        return false;
    const std::optional<double> due = read->noteInfo->duedate();
    if (ownRowOnly) {
        // Only the to-do searched for: another split to-do with the same due
        // date is not this document's.
        if (!itsSyncnotedb || !isSplitTodoRow(*itsSyncnotedb))
            return false;
        const std::optional<Data_Note> note = isSameSyncNoteDb(*itsSyncnotedb);
        return note && sameDueDate(note->duedate(), due);
    }
    for (const Data_SyncNote& row : store_.getNoteListSyncDB(syncuserinfo)) {
        if (!isSplitTodoRow(row))
            continue;
        const std::optional<Data_Note> note = isSameSyncNoteDb(row);
        if (note && sameDueDate(note->duedate(), due)) {
            itsSyncnotedb = row;
            return true;
        }
    }
    return false;
}

// ---- Type 16 -----------------------------------------------------------------

void GoogleUnitProcess::checkSplitTodo(Done done)
{
    service_->filesGet(driveFile.id, this, [this, done](const DriveFile& fetched, const DriveError& error) {
        if (error)
            return finish(done, DriveFile(), error);
        downloadExport(fetched, [this, done, fetched](const QByteArray& package, const DriveError& e) {
            if (e)
                return finish(done, DriveFile(), e);
            retryDownload = 0;
            if (!downloadDoc4divide(package, false))
                return finish(done, DriveFile(), unitError(UnitError::NotFound));
            // The row was picked by date only, so a different to-do due at the same second is
            // ruled out here by its title.
            const std::optional<Data_Note> note =
                itsSyncnotedb ? store_.getNoteWithIdx(itsSyncnotedb->localnoteid()) : std::nullopt;
            if (!note || note->title().compare(fetched.title, Qt::CaseInsensitive) != 0)
                return finish(done, DriveFile(), unitError(UnitError::NotFound));
            switch (DriveTimeRule::compareNoteTime(store_, *itsSyncnotedb, fetched)) {
            case DriveSide::Local:
                itsSyncnotedb->setServnoteid(fetched.id);
                // This replaces the whole bit set, RollCopy included: the row stops counting as a
                // split to-do and is marked changed, so that the local text is sent to the
                // document it now names.
                itsSyncnotedb->setBeLUpdated(SyncBits::Changed);
                if (!itsSyncnotedb->updateToDB(syncuserinfo.syncsite()))
                    return finish(done, DriveFile(),
                                  unitLocalError(UnitLocalError::StoreWrite, QStringLiteral("row not stored")));
                return finish(done, fetched, DriveError::none());
            case DriveSide::Server:
                // updateLocalNote takes only the completion, so the document reaches it through
                // this member.
                driveFile = fetched;
                return updateLocalNote(done);
            case DriveSide::Neither:
                return finish(done, fetched, DriveError::none());
            }
        });
    });
}

// ---- Type 28 -----------------------------------------------------------------

void GoogleUnitProcess::findServerNote(Done done)
{
    // The search reads link as its sign of a match; a value left set would end it at the first
    // downloaded candidate, matching or not.
    link = false;
    if (!itsSyncnotedb || !isSameSyncNoteDb(*itsSyncnotedb))
        return finish(done, DriveFile(), unitError(UnitError::MissingLocal));
    searchSplitTodo(done);
}

void GoogleUnitProcess::searchSplitTodo(Done done)
{
    const QString parent = itsSyncfolderdb ? itsSyncfolderdb->servfolderid() : QString();
    // The query asks for the repeat footer, not for title or date, so what it returns are only
    // candidates.
    GoogleUnitQueries::findFile(
        service_, kRepeatFooterText, false, kDriveDocumentMimeType, parent, this,
        [this, done](const DriveFileList& found, const DriveError& error) {
            if (abortSync)
                return finish(done, DriveFile(), unitAbortError());
            if (error) {
                // Counting from 0, three repeats follow the first try, so a listing that keeps
                // failing is asked for four times.
                if (retryDownload < kMaxRetries) {
                    ++retryDownload;
                    return searchSplitTodo(done);
                }
                return finish(done, DriveFile(), error);
            }
            retryDownload = 0;
            if (found.items.isEmpty())
                return finish(done, DriveFile(), unitError(UnitError::NotFound));
            // From here on the list is a queue that roopDownloadNote4divide empties from the
            // front.
            servNoteList = found.items;
            roopDownloadNote4divide(done);
        });
}

// Tests the head of the queue, drops it when it does not fit and calls itself again, because each
// download answers through a callback. It ends on a match, an error, a user stop or an empty
// queue.
void GoogleUnitProcess::roopDownloadNote4divide(Done done)
{
    if (abortSync)
        return finish(done, DriveFile(), unitAbortError());
    if (servNoteList.isEmpty())
        return finish(done, DriveFile(), unitError(UnitError::NotFound));
    // Read again each round, since the note can be edited or removed while a download is under
    // way.
    const std::optional<Data_Note> note = isSameSyncNoteDb(*itsSyncnotedb);
    if (!note)
        return finish(done, DriveFile(), unitError(UnitError::MissingLocal));
    const DriveFile candidate = servNoteList.first();
    // Comparing titles first spares a download for every candidate of another name.
    if (candidate.title.compare(note->title(), Qt::CaseInsensitive) != 0) {
        servNoteList.removeFirst();
        return roopDownloadNote4divide(done);
    }
    downloadNote4divide(candidate, [this, done, candidate](const DriveFile& document, const DriveError& error) {
        if (error) {
            // The counter is shared with downloadNote4divide: when that has used up its retries,
            // this test fails too, and the search ends with the error instead of multiplying the
            // attempts.
            if (retryDownload < kMaxRetries && !abortSync) {
                ++retryDownload;
                return roopDownloadNote4divide(done);
            }
            return finish(done, DriveFile(), error);
        }
        retryDownload = 0;
        if (link)
            return finish(done, document.isNull() ? candidate : document, DriveError::none());
        if (!servNoteList.isEmpty())
            servNoteList.removeFirst();
        roopDownloadNote4divide(done);
    });
}

// Calls next without an error both for a match and for a mismatch; link tells the two apart. A
// retry starts over at the metadata, not at the export.
void GoogleUnitProcess::downloadNote4divide(const DriveFile& candidate,
                                            std::function<void(const DriveFile&, const DriveError&)> next)
{
    service_->filesGet(candidate.id, this, [this, candidate, next](const DriveFile& fetched,
                                                                             const DriveError& error) {
        if (error) {
            if (retryDownload < kMaxRetries) {
                ++retryDownload;
                return downloadNote4divide(candidate, next);
            }
            return next(DriveFile(), unitError(UnitError::NotFound));
        }
        downloadExport(fetched, [this, candidate, fetched, next](const QByteArray& package, const DriveError& e) {
            if (e) {
                if (retryDownload < kMaxRetries) {
                    ++retryDownload;
                    return downloadNote4divide(candidate, next);
                }
                return next(DriveFile(), e);
            }
            retryDownload = 0;
            if (!downloadDoc4divide(package, true))
                return next(fetched, DriveError::none());
            link = true;
            switch (DriveTimeRule::compareNoteTime(store_, *itsSyncnotedb, fetched)) {
            case DriveSide::Local:
                itsSyncnotedb->setServnoteid(fetched.id);
                itsSyncnotedb->setBeLUpdated(SyncBits::Changed);
                if (!itsSyncnotedb->updateToDB(syncuserinfo.syncsite()))
                    return next(DriveFile(), unitLocalError(UnitLocalError::StoreWrite, QStringLiteral("row not stored")));
                return next(fetched, DriveError::none());
            case DriveSide::Server:
                return replaceSplitTodo(fetched, [fetched, next](const DriveError& replaced) {
                    next(replaced ? DriveFile() : fetched, replaced);
                });
            case DriveSide::Neither:
                return next(fetched, DriveError::none());
            }
        });
    });
}

// Unlike type 16, which updates the row's note, this brings the document down through
// createLocalNote and then removes the old to-do with its row.
void GoogleUnitProcess::replaceSplitTodo(const DriveFile& document, std::function<void(const DriveError&)> next)
{
    // The newer server copy comes down first; the local to-do goes only once
    // it is stored, so a failed download loses nothing.
    const Data_SyncNote todoRow = *itsSyncnotedb;
    driveFile = document;
    itsSyncnotedb.reset();
    createLocalNote(std::make_shared<Completion>([this, todoRow, next](const DriveFile&, const DriveError& error) {
        if (error) {
            itsSyncnotedb = todoRow;
            return next(error);
        }
        // Looked up only now, as the note may have gone during the download; then just its row is
        // left to remove.
        const std::optional<Data_Note> todo = store_.getNoteWithIdx(todoRow.localnoteid());
        bool ok = true;
        if (todo)
            ok = SyncRowBookkeeping::deleteLocalNote(store_, todoRow, *todo, syncuserinfo);
        else
            ok = SyncRowBookkeeping::deleteSyncNoteDB(store_, todoRow, syncuserinfo);
        itsSyncnotedb = todoRow;
        next(ok ? DriveError::none()
                : unitLocalError(UnitLocalError::StoreWrite, QStringLiteral("split to-do not removed")));
    }));
}
