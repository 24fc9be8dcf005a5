// The download half of EvernoteNoteTransfer.

#include "evernote/bodies/EvernoteNoteTransfer.h"

#include "platform/core/Clock.h"
#include "store/ports/NoteServiceStore.h"
#include "store/StoreChange.h"
#include "toolkit/text/FunctionText.h"


namespace {

using NoteDownload::StoredPicture;

// The old pictures' columns emptied, for a rewrite whose new pictures do not
// name them again.
bool clearPictureColumns(NoteServiceStore& store, int idx, int html)
{
    // A kind whose bit is set in html is skipped, because store2Note writes the columns of the new
    // pictures right after this. With html 0x1 (photos only) the drawing and map columns are
    // emptied and the photo column is left alone. The first refused update returns false, which
    // fails the whole change.
    if (!(html & NoteDownload::PhotoBit) && !store.updateNoteAttachWithImageArray({}, idx, true))
        return false;
    if (!(html & NoteDownload::DrawingBit) && !store.updateNoteAttachWithDrawArray({}, idx, true))
        return false;
    return (html & NoteDownload::MapBit) || store.updateNoteAttachWithMapInfo(QString(), idx, true);
}

} // namespace

EvernoteNoteTransfer::Fetched EvernoteNoteTransfer::fetchPictures(const edam::Note& note, const QStringList& hashes,
                                                                   const QString& label)
{
    // A named local, so it lives until the function returns and the whole fetch below runs while
    // it exists. An unnamed temporary would be gone before the call.
    const NoteServiceClient::OneNoteCalls oneNote;
    return NoteDownload::fetchPictures(client_, text_, note.guid, hashes, label, abortTest());
}

std::optional<Data_Note> EvernoteNoteTransfer::downloadNote(const edam::Note& note, int folderIdx,
                                                            const std::function<bool(const Data_Note&)>& inside,
                                                            NoteReadAhead::Ready* ahead)
{
    // Comes before any service call or store write here, because a call left running by
    // beginUpload still has its row to save.
    settleUpload();
    const QString title = QString::fromStdString(note.title);
    MarkupReadResult parsed;
    Fetched fetched;
    // A read-ahead that brought only the note, without read content and pictures, has prepared
    // false and takes the other branch, as does one for a different guid.
    if (ahead && ahead->prepared && ahead->note.guid == note.guid) {
        parsed = std::move(ahead->parsed);
        fetched = std::move(ahead->fetched);
        // Ready's destructor removes the files it still lists, so it has to let go of them once
        // their paths have moved to this download.
        ahead->keepFiles();
    } else {
        parsed = NoteDownload::readNoteContent(text_, QString::fromStdString(note.content));
        if (!parsed.ok) {
            fileError(SyncErrorCategory::NoteNotCreated, -1, 103, QStringLiteral("unreadable note content"), title);
            return std::nullopt;
        }
        fetched = fetchPictures(note, parsed.hashes, QStringLiteral("downloadNote"));
        // No store change is open yet, so there is no row to undo. Unreadable content above files
        // an error only, while a failed fetch also holds the update count.
        if (fetched.failed) {
            fileError(SyncErrorCategory::NoteNotCreated, -1, fetched.error.errorCode, fetched.error.describe(), title);
            holdUpdateCount();
            return std::nullopt;
        }
    }

    Data_Note local;
    NoteDownload::applyNoteFields(local, note, parsed, true, dates_, Clock::now());
    local.setFolderidx(folderIdx);
    // applyNoteFields leaves html to its caller. A note with a checkbox and fetched.html 0x1 gets
    // 0x10000 | 0x1 = 0x10001.
    local.setHtml((parsed.hasTodo ? NoteDownload::CheckboxBit : 0) | fetched.html);

    std::optional<Data_Note> stored;
    {
        // The block ends the change, and with it any rollback, before the files are removed and
        // the error is filed below. A change that did not start leaves stored empty and takes the
        // same error path.
        StoreChange change = store_.change("download_note");
        if (change.started())
            stored = store_.insertNoteWithNoteDataForSync(local, parsed.text, parsed.text);
        bool ok = stored.has_value();
        // The insert has to come first, since the picture columns are addressed by the index it
        // gave the note.
        if (ok && fetched.html) {
            const auto columns = NoteDownload::columnsFor(fetched.stored, NoteDownload::mediaPositions(parsed.attachInfo),
                                                          int(parsed.text.size()));
            ok = NoteDownload::writeAttachColumns(store_, stored->idx(), fetched.html, columns, true);
        }
        if (ok && inside)
            ok = inside(*stored);
        // Not committed, the change rolls back as it goes.
        if (!ok || !change.commit())
            stored.reset();
    }
    // The picture files were written outside the store change, so its rollback does not touch them
    // and they are removed here. The error carries index -1 because no local note exists.
    if (!stored) {
        NoteDownload::removeFiles(fetched.paths);
        fileError(SyncErrorCategory::NoteNotCreated, -1, 103, QStringLiteral("the note could not be stored"), title);
        return std::nullopt;
    }
    // The stored note is read again only when the picture columns or the
    // tags were written after it.
    if (fetched.html || !note.tagGuids.empty())
        return store_.getNoteWithIdx(stored->idx());
    return stored;
}

EvernoteNoteTransfer::Rewrite::Rewrite(Rewrite&& other) noexcept
    : noteIdx(other.noteIdx), note(std::move(other.note)), parsed(std::move(other.parsed)), anew(other.anew),
      fetched(std::move(other.fetched)), oldFiles(std::move(other.oldFiles)), written(other.written),
      settled(other.settled)
{
    // The moved-from rewrite is still destroyed, unsettled, and would delete the files that now
    // belong to the new object if it kept their paths.
    other.fetched.paths.clear();
    other.oldFiles.clear();
}

EvernoteNoteTransfer::Rewrite::~Rewrite()
{
    // Being written is not enough to keep the new files, since a change around store2Note may
    // still roll back. When the local pictures were kept, fetched.paths is empty and nothing is
    // removed.
    if (!settled)
        NoteDownload::removeFiles(fetched.paths);
}

bool EvernoteNoteTransfer::needsNewPictures(int noteIdx, const edam::Note& note, const MarkupReadResult& parsed)
{
    // Content naming no media keeps the local pictures and the bits that
    // show them.
    if (parsed.hashes.isEmpty())
        return false;
    // A note that came without a resource list is compared with an empty one. The content names at
    // least one picture here, so the counts differ and the answer is true.
    const std::vector<edam::Resource> noResources;
    const std::vector<edam::Resource>& resources = note.__isset.resources ? note.resources : noResources;
    if (qsizetype(resources.size()) != parsed.hashes.size() || checkModifiedResource(noteIdx, &resources))
        return true;
    // The pictures match, but the row has no attachinfo while the text has media. Keeping the
    // pictures would leave the column empty, because rebuildAttachInfo has no kinds to pair with
    // the positions, so they are fetched anew.
    return store_.getNoteAttachInfo(noteIdx).isEmpty() && !parsed.attachInfo.isEmpty();
}

std::optional<Data_Note> EvernoteNoteTransfer::download2Note(int noteIdx, const edam::Note& note)
{
    std::optional<Rewrite> rewrite = prepare2Note(noteIdx, note);
    if (!rewrite)
        return std::nullopt;
    std::optional<Data_Note> stored = store2Note(*rewrite);
    // When the store part failed, the rewrite goes out of scope unsettled and its destructor
    // removes the fetched files.
    if (stored)
        settle2Note(*rewrite);
    return stored;
}

void EvernoteNoteTransfer::settle2Note(Rewrite& r)
{
    if (!r.written || r.settled)
        return;
    // From here on the destructor leaves the new files alone.
    r.settled = true;
    // A path in both lists is a picture the note now uses, so it must not be removed. When the
    // local pictures were kept, oldFiles is empty.
    QStringList old;
    for (const QString& path : r.oldFiles)
        if (!r.fetched.paths.contains(path))
            old << path;
    store_.removeFilesAfterCommit(old);
}

std::optional<EvernoteNoteTransfer::Rewrite> EvernoteNoteTransfer::prepare2Note(int noteIdx, const edam::Note& note)
{
    settleUpload();
    const QString title = QString::fromStdString(note.title);
    std::optional<Rewrite> r(std::in_place);
    r->noteIdx = noteIdx;
    r->note = note;
    r->parsed = NoteDownload::readNoteContent(text_, QString::fromStdString(note.content));
    if (!r->parsed.ok) {
        fileError(SyncErrorCategory::NoteNotChanged, noteIdx, 104, QStringLiteral("unreadable note content"), title);
        return std::nullopt;
    }
    // When no new pictures are needed, no picture call is made, fetched stays empty and store2Note
    // carries over the picture bits of the local note.
    r->anew = needsNewPictures(noteIdx, note, r->parsed);
    if (r->anew) {
        r->fetched = fetchPictures(note, r->parsed.hashes, QStringLiteral("download2Note"));
        if (r->fetched.failed) {
            fileError(SyncErrorCategory::NoteNotChanged, noteIdx, r->fetched.error.errorCode, r->fetched.error.describe(), title);
            holdUpdateCount();
            return std::nullopt;
        }
    }
    return r;
}

std::optional<Data_Note> EvernoteNoteTransfer::store2Note(Rewrite& r)
{
    settleUpload();
    const int noteIdx = r.noteIdx;
    const edam::Note& note = r.note;
    const MarkupReadResult& parsed = r.parsed;
    const Fetched& fetched = r.fetched;
    const bool anew = r.anew;
    const QString title = QString::fromStdString(note.title);
    // Stays 0 when no row pairs the service's notebook with a local folder.
    int folder = 0;
    if (const auto row = store_.getFolderFromSyncDBByServerFolderIdx(QString::fromStdString(note.notebookGuid),
                                                                         engine_.syncuserinfo))
        folder = row->localfolderid();

    bool ok = false;
    std::optional<Data_Note> existing;
    int localIdx = -1;
    {
        StoreChange change = store_.change("download2_note");
        if (change.started()) {
            // Decided again under the change: the pictures fetched (or kept)
            // must still be the right ones.
            if (needsNewPictures(noteIdx, note, parsed) != anew) {
                // This exit files no error entry. written stays false, so settle2Note does nothing
                // and the rewrite's destructor removes the fetched files.
                holdUpdateCount();
                return std::nullopt;
            }
            existing = store_.getNoteWithIdx(noteIdx);
            // The old files and the old attachinfo are read before the writes below replace the
            // picture columns.
            r.oldFiles = anew && existing ? store_.attachmentFilesOfNote(noteIdx, true) : QStringList();
            const QString oldAttachinfo = existing ? store_.getNoteAttachInfo(noteIdx) : QString();
            // Starts from the existing note, so that fields a download does not set keep their
            // local values.
            Data_Note local = existing ? *existing : Data_Note();
            const int todo = parsed.hasTodo ? NoteDownload::CheckboxBit : 0;
            // The checkbox bit comes from the new text, never from the old note. With kept
            // pictures, an old html of 0x10101 and a text without checkboxes, this gives 0x101,
            // which is also the final html.
            const int pictureBits = anew ? fetched.html : (existing ? existing->html() & ~NoteDownload::CheckboxBit : 0);
            NoteDownload::applyNoteFields(local, note, parsed, !existing, dates_, Clock::now());
            local.setFolderidx(folder);
            local.setHtml(todo | pictureBits);

            if (existing) {
                ok = store_.updateNoteWithNoteDataAndText(local, parsed.text, parsed.text, true);
            } else if (auto stored = store_.insertNoteWithNoteDataForSync(local, parsed.text, parsed.text)) {
                local.setIdx(stored->idx());
                ok = true;
            }
            // From here on local.idx() is the row to write: noteIdx, or the new index when the
            // note was gone and has been inserted again.
            const QList<int> positions = NoteDownload::mediaPositions(parsed.attachInfo);
            if (ok && anew) {
                const auto columns = NoteDownload::columnsFor(fetched.stored, positions, int(parsed.text.size()));
                // Only an existing row can hold old picture columns. They are emptied before the
                // new ones are written, and the write is skipped when the fetch stored no picture.
                ok = (!existing || clearPictureColumns(store_, local.idx(), fetched.html))
                    && (fetched.stored.isEmpty()
                        || NoteDownload::writeAttachColumns(store_, local.idx(), fetched.html, columns, true));
            } else if (ok && pictureBits && !positions.isEmpty()) {
                // The kept pictures stay as they are and only their positions in the new text are
                // written. An empty result leaves the column untouched.
                const QString info = NoteDownload::rebuildAttachInfo(oldAttachinfo, positions);
                ok = info.isEmpty() || store_.updateNoteAttachInfo(info, local.idx(), true);
            }
            localIdx = local.idx();
        }
        ok = ok && change.commit();
    }
    if (!ok) {
        fileError(SyncErrorCategory::NoteNotChanged, noteIdx, 104, QStringLiteral("the note could not be stored"), title);
        return std::nullopt;
    }
    // Set only after the commit; settle2Note refuses to act without it.
    r.written = true;
    return store_.getNoteWithIdx(localIdx);
}
