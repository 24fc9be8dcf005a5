// The upload half and the shared parts of EvernoteNoteTransfer.

#include "evernote/bodies/EvernoteNoteTransfer.h"

#include "evernote/client/RateLimitWait.h"
#include "evernote/client/ServiceLimits.h"

#include "store/ports/NoteServiceStore.h"
#include "store/SyncBits.h"
#include "sync/NoteUploadMark.h"
#include "toolkit/text/FunctionText.h"

#include <algorithm>
#include <set>

namespace {

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

int64_t createdMs(const Data_Note& note)
{
    const double seconds = note.createdate().value_or(note.regdate().value_or(0));
    return int64_t(seconds * 1000);
}

// The time of the note's last change here, which the service keeps as sent:
// the row then records that time too, and the next comparison counts both
// sides' moves from it. A note without one leaves it to the service.
void setUpdated(edam::Note& note, const Data_Note& local)
{
    if (const std::optional<double> regdate = local.regdate()) {
        note.__set_updated(int64_t(*regdate * 1000));
    } else {
        note.updated = 0;
        note.__isset.updated = false;
    }
}

std::vector<std::string> tagNamesOf(const NoteServiceStore& store, int noteIdx)
{
    std::vector<std::string> out;
    // In the form createServerTag sends, so that both name the same tag.
    for (const QString& name : store.getTagsFromNote(noteIdx)) {
        const QString sent = ServiceLimits::tagName(name);
        if (!sent.isEmpty())
            out.push_back(sent.toStdString());
    }
    return out;
}

NoteUpload::PictureSource columnsOf(const NoteServiceStore& store, int noteIdx, NoteUpload::PictureSource folders)
{
    folders.image = store.getNoteAttachImage(noteIdx);
    folders.draw = store.getNoteAttachDraw(noteIdx);
    folders.map = store.getNoteAttachMap(noteIdx);
    folders.attachinfo = store.getNoteAttachInfo(noteIdx);
    return folders;
}

} // namespace

EvernoteNoteTransfer::EvernoteNoteTransfer(const NoteServiceStore& store, Sync& engine, NoteServiceClient& client,
                                           const FunctionText& text, const FunctionDates& dates, Hooks hooks)
    : store_(store), engine_(engine), client_(client), text_(text), dates_(dates), hooks_(std::move(hooks)),
      folders_(NoteUpload::pictureFolders()), accountLimits_(client, abortTest())
{
}

std::function<bool()> EvernoteNoteTransfer::abortTest()
{
    return [this] { return engine_.checkAbort(); };
}

void EvernoteNoteTransfer::holdUpdateCount()
{
    updateCountHeld_ = true;
    if (hooks_.holdUpdateCount)
        hooks_.holdUpdateCount();
}

EvernoteNoteTransfer::Built EvernoteNoteTransfer::build(const Data_Note& note, const QString& text,
                                                         const std::vector<edam::Resource>& service) const
{
    Built b;
    b.title = NoteUpload::uploadTitle(note.title(), text);
    b.withPictures = note.html() != 0 && note.html() != NoteUpload::CheckboxBit;
    QList<NoteUpload::ServiceResource> serviceResources;
    for (const edam::Resource& r : service)
        if (const QString hash = NoteUpload::resourceHash(r); !hash.isEmpty())
            serviceResources.append(
                NoteUpload::ServiceResource{hash, r.__isset.mime ? QString::fromStdString(r.mime) : QString()});
    const NoteUpload::UploadBody body = NoteUpload::buildBody(
        text, note.html(), b.withPictures ? columnsOf(store_, note.idx(), folders_) : folders_, serviceResources);
    b.content = NoteUpload::buildContent(body.markup, text_.getNoteInfoStr(note, 1));
    for (const NoteUpload::UploadPicture& p : body.pictures) {
        if (!p.kept) {
            b.resources.push_back(NoteUpload::toResource(p));
            continue;
        }
        // The service's own resource, named without its data: it keeps the
        // bytes it has.
        for (const edam::Resource& r : service) {
            if (NoteUpload::resourceHash(r).compare(p.md5, Qt::CaseInsensitive) == 0) {
                edam::Resource kept = r;
                kept.data.body.clear();
                kept.data.__isset.body = false;
                b.resources.push_back(std::move(kept));
                break;
            }
        }
    }
    return b;
}

bool EvernoteNoteTransfer::checkModifiedResource(int noteIdx, const std::vector<edam::Resource>* resources)
{
    return NoteUpload::picturesDiffer(columnsOf(store_, noteIdx, folders_), resources);
}

edam::Note EvernoteNoteTransfer::createBody(const Data_Note& local, const Built& built, const QString& parentGuid)
{
    edam::Note note;
    note.__set_created(createdMs(local));
    note.__set_title(built.title.toStdString());
    note.__set_notebookGuid(parentGuid.toStdString());
    if (built.withPictures)
        note.__set_resources(built.resources);
    setUpdated(note, local);
    note.__set_content(built.content.toStdString());
    note.__set_tagGuids({});
    note.__set_tagNames(tagNamesOf(store_, local.idx()));
    // The service's copy is known for this note's by the mark, also when
    // the answer to the create never comes.
    edam::NoteAttributes attributes;
    attributes.__set_sourceApplication(NoteUploadMark::forNote(local).toStdString());
    note.__set_attributes(attributes);
    return note;
}

std::optional<edam::Note> EvernoteNoteTransfer::uploadNote(Data_SyncNote& row, const QString& parentGuid,
                                                           bool sendChanges)
{
    settleUpload();
    const int idx = row.localnoteid();
    const std::optional<Data_Note> local = store_.getNoteWithIdx(idx);
    if (!local)
        return std::nullopt;
    const Built built = build(*local, store_.getNoteTextByIdx(idx));
    const edam::Note note = createBody(*local, built, parentGuid);

    if (!store_.noteExists(idx))
        return std::nullopt;
    if (const ServiceError tooLarge = ServiceLimits::sizeRefusal(note, accountLimits_.get()); !tooLarge.ok()) {
        fileUploadError(tooLarge, SyncErrorCategory::NoteNotCreated, idx, built.title);   // the service would refuse it
        return std::nullopt;
    }
    const NoteServiceClient::OneNoteCalls oneNote;
    const ServiceResult<edam::Note> result = callWaitingOutRateLimit(
        QStringLiteral("uploadNote 4"), abortTest(), [&] { return client_.createNote(note); });
    if (!result.ok()) {
        fileUploadError(result.error, SyncErrorCategory::NoteNotCreated, idx, built.title);
        return std::nullopt;
    }
    updateRow(row, result.value, *local, sendChanges);
    return result.value;
}

void EvernoteNoteTransfer::beginUpload(const Data_SyncNote& row, const QString& parentGuid, const Data_Note& local,
                                       bool sendChanges)
{
    const Built built = build(local, store_.getNoteTextByIdx(local.idx()));
    auto note = std::make_shared<const edam::Note>(createBody(local, built, parentGuid));
    if (const ServiceError tooLarge = ServiceLimits::sizeRefusal(*note, accountLimits_.get()); !tooLarge.ok()) {
        settleUpload();   // the entries keep the order of the rows
        fileUploadError(tooLarge, SyncErrorCategory::NoteNotCreated, local.idx(), built.title);   // the service would refuse it
        return;
    }
    if (!lane_) {
        laneClient_ = std::make_unique<NoteServiceClient>(client_);
        lane_ = std::make_unique<CallLane>();
    }
    auto next = std::make_unique<PendingUpload>();
    next->row = row;
    next->local = local;
    next->title = built.title;
    next->sendChanges = sendChanges;
    PendingUpload* p = next.get();
    auto call = [this, p, note] {
        const NoteServiceClient::OneNoteCalls oneNote;
        p->result = callWaitingOutRateLimit(QStringLiteral("uploadNote 4"), abortTest(),
                                            [&] { return laneClient_->createNote(*note); });
    };
    std::unique_ptr<PendingUpload> done = std::move(pending_);
    // The usual case is decided on the lane the moment the call before ends:
    // answered, no stop, the note still there. Anything else (or the store
    // busy elsewhere) comes back here and is handled below.
    bool started = false;
    if (done) {
        const PendingUpload* before = done.get();
        const int idx = local.idx();
        started = lane_->follow(
            [this, before, idx] {
                return before->result.ok() && !engine_.checkAbort() &&
                       store_.noteExistsIfFree(idx).value_or(false);
            },
            call);
    }
    if (!started) {
        // A refused call is settled before the next is sent: it may stop the
        // run (a full quota).
        if (done && !done->result.ok()) {
            finishUpload(*done);
            done.reset();
        }
        // What the pass would have checked before this row, had the call
        // before been answered then: a stop, and the note deleted while it
        // was built.
        if (engine_.checkAbort() || !store_.noteExists(local.idx())) {
            if (done)
                finishUpload(*done);
            return;
        }
        lane_->start(call);
    }
    pending_ = std::move(next);
    // The answered note's row is saved while this one's call runs.
    if (done)
        finishUpload(*done);
}

void EvernoteNoteTransfer::settleUpload()
{
    if (!pending_)
        return;
    lane_->wait();
    const std::unique_ptr<PendingUpload> p = std::move(pending_);
    finishUpload(*p);
}

void EvernoteNoteTransfer::finishUpload(PendingUpload& p)
{
    if (!p.result.ok()) {
        fileUploadError(p.result.error, SyncErrorCategory::NoteNotCreated, p.local.idx(), p.title);
        return;
    }
    updateRow(p.row, p.result.value, p.local, p.sendChanges);
}

EvernoteNoteTransfer::~EvernoteNoteTransfer() { settleUpload(); }

std::optional<edam::Note> EvernoteNoteTransfer::upload2Note(Data_SyncNote& row, const Data_Note& local,
                                                            edam::Note& serviceNote, bool sendChanges)
{
    settleUpload();
    const std::vector<edam::Resource> noResources;
    const Built built = build(local, store_.getNoteTextByIdx(local.idx()),
                              serviceNote.__isset.resources ? serviceNote.resources : noResources);
    serviceNote.__set_title(built.title.toStdString());
    serviceNote.__set_notebookGuid(row.servparentfid().toStdString());
    if (built.withPictures) {
        // Unchanged pictures stay on the service: no resource field, and the
        // new media elements name the hashes it has.
        const bool changed = checkModifiedResource(
            row.localnoteid(), serviceNote.__isset.resources ? &serviceNote.resources : nullptr);
        if (changed) {
            serviceNote.__set_resources(built.resources);
        } else {
            serviceNote.resources.clear();
            serviceNote.__isset.resources = false;
        }
    }
    setUpdated(serviceNote, local);
    serviceNote.__set_content(built.content.toStdString());
    serviceNote.__set_created(createdMs(local));
    serviceNote.__set_tagGuids({});
    const std::vector<std::string> tags = tagNamesOf(store_, local.idx());
    if (tags.empty())
        serviceNote.__set_tagNames({});
    else if (!serviceNote.__isset.tagNames)
        serviceNote.__set_tagNames(tags);

    if (const ServiceError tooLarge = ServiceLimits::sizeRefusal(serviceNote, accountLimits_.get()); !tooLarge.ok()) {
        fileUploadError(tooLarge, SyncErrorCategory::NoteNotChanged, local.idx(), built.title);   // the service would refuse it
        return std::nullopt;
    }
    const NoteServiceClient::OneNoteCalls oneNote;
    // The update has no precondition: the account's count right before it
    // lets the answer tell whether a write from elsewhere came in between.
    const ServiceResult<edam::SyncState> state = callWaitingOutRateLimit(
        QStringLiteral("upload2Note 3"), abortTest(), [&] { return client_.getSyncState(); });
    if (!state.ok()) {
        fileUploadError(state.error, SyncErrorCategory::NoteNotChanged, local.idx(), built.title);
        return std::nullopt;
    }
    const ServiceResult<edam::Note> result = callWaitingOutRateLimit(
        QStringLiteral("upload2Note 4"), abortTest(), [&] { return client_.updateNote(serviceNote); });
    if (!result.ok()) {
        fileUploadError(result.error, SyncErrorCategory::NoteNotChanged, local.idx(), built.title);
        return std::nullopt;
    }
    if (result.value.__isset.updateSequenceNum) {
        updateRow(row, result.value, local, sendChanges);
        if (result.value.updateSequenceNum > state.value.updateCount + 1
            && writtenBetween(state.value.updateCount, result.value)) {
            // Nothing of the service's brings the version it replaced back:
            // the user is told which note, while the other device still
            // holds that version.
            fileError(SyncErrorCategory::NoteNotChanged, local.idx(), SyncErrorCategory::NoteNotChanged,
                      QStringLiteral("Changed elsewhere while this change was on its way; "
                                     "that version was replaced by this one."),
                      built.title);
        }
    }
    return result.value;
}

bool EvernoteNoteTransfer::writtenBetween(int before, const edam::Note& returned)
{
    // Each number between the two was one write of one item. A number that
    // no item holds now was its item's write, replaced by a later one of the
    // same item (or by its expunge): this note's, replaced by this update,
    // or that of any other item whose last write came later. Only a number
    // that no other item can have taken is told as this note's. Read up to
    // the account's count, since an item written in the window may have
    // been written again since.
    const int after = returned.updateSequenceNum;
    edam::SyncChunkFilter filter;
    filter.__set_includeNotes(true);
    filter.__set_includeNotebooks(true);
    filter.__set_includeTags(true);
    filter.__set_includeSearches(true);
    filter.__set_includeResources(true);
    filter.__set_includeLinkedNotebooks(true);
    filter.__set_includeExpunged(true);
    std::set<int> held;
    int otherReach = before;   // the last number another item may have taken
    auto other = [&](int usn) {
        held.insert(usn);
        otherReach = std::max(otherReach, usn);
    };
    int next = before;
    bool whole = false;
    for (int chunks = 0; chunks < 16; ++chunks) {
        const ServiceResult<edam::SyncChunk> chunk = callWaitingOutRateLimit(
            QStringLiteral("upload2Note 5"), abortTest(), [&] { return client_.getFilteredSyncChunk(next, 256, filter); });
        if (!chunk.ok())
            return false;   // cannot tell: nothing is claimed
        const edam::SyncChunk& c = chunk.value;
        for (const edam::Note& n : c.notes) {
            if (n.guid == returned.guid)
                held.insert(n.updateSequenceNum);
            else
                other(n.updateSequenceNum);
        }
        for (const edam::Notebook& b : c.notebooks)
            other(b.updateSequenceNum);
        for (const edam::Tag& t : c.tags)
            other(t.updateSequenceNum);
        for (const edam::SavedSearch& s : c.searches)
            other(s.updateSequenceNum);
        for (const edam::LinkedNotebook& l : c.linkedNotebooks)
            other(l.updateSequenceNum);
        for (const edam::Resource& r : c.resources) {
            if (r.noteGuid == returned.guid)
                held.insert(r.updateSequenceNum);   // this note's pictures, this update's among them
            else
                other(r.updateSequenceNum);
        }
        if (!c.__isset.chunkHighUSN || c.chunkHighUSN <= next) {
            whole = true;
            break;
        }
        // An item expunged in this chunk took a number in it, and may have
        // taken any before.
        if (!c.expungedNotes.empty() || !c.expungedNotebooks.empty() || !c.expungedTags.empty()
            || !c.expungedSearches.empty() || !c.expungedLinkedNotebooks.empty())
            otherReach = std::max(otherReach, c.chunkHighUSN);
        next = c.chunkHighUSN;
        if (next >= c.updateCount) {
            whole = true;
            break;
        }
    }
    if (!whole)
        return false;
    for (int usn = after - 1; usn > otherReach; --usn)
        if (!held.count(usn))
            return true;
    return false;
}

void EvernoteNoteTransfer::updateRow(Data_SyncNote& row, const edam::Note& returned, const Data_Note& local,
                                     bool sendChanges)
{
    row.setServupdate(double(returned.updated / 1000));
    row.setServnoteid(fromStd(returned.guid));
    row.setServparentfid(fromStd(returned.notebookGuid));
    row.setLocalupdate(local.regdate().value_or(0));
    row.setLocalnoteid(local.idx());
    row.setLocalparentfid(local.folderidx());
    row.setBeSUpdated(0);
    row.setBeLUpdated(0);
    if (!row.updateToDB(engine_.syncuserinfo.syncsite()))
        qWarning("note sync row %d not saved", row.idx());
    if (sendChanges && hooks_.sendChangesUpdateCount)
        hooks_.sendChangesUpdateCount(returned.updateSequenceNum);
}

void EvernoteNoteTransfer::fileError(int category, int noteIdx, int code, const QString& detail,
                                     const QString& title)
{
    auto list = std::make_shared<EvernoteErrorList>();
    if (noteIdx >= 0)
        list->idx = noteIdx;
    list->addError(category, code, detail, title);
    engine_.syncErrors.append(list);
}

void EvernoteNoteTransfer::fileUploadError(const ServiceError& error, int category, int noteIdx,
                                           const QString& title)
{
    switch (error.kind) {
    case ServiceError::Kind::User:
        fileError(category, noteIdx, error.errorCode, error.parameter, title);
        if (error.errorCode == ServiceErrorCode::QuotaReached) {
            engine_.abortSync = true;
            engine_.isLimitError = true;
        }
        break;
    case ServiceError::Kind::System:
        // A rate limit here is a wait the abort cut short: the run is ending.
        if (error.isRateLimit())
            break;
        fileError(category, noteIdx, error.errorCode, error.describe(), title);
        engine_.isExceptionError = true;
        break;
    case ServiceError::Kind::NotFound:
        fileError(category, -1, category, error.describe(), title);
        break;
    case ServiceError::Kind::Other:
        // This note's call answered with no message of the service's (an
        // HTTP error status, an answer over the limit): its failure alone.
        // A lost connection or a stop ends the run, which says so itself.
        if (error.noAnswer() && !error.unreachable())
            fileError(category, noteIdx, category, error.describe(), title);
        break;
    case ServiceError::Kind::None:
        break;
    }
}
