#include "editor/content/NoteEditSession.h"

#include "editor/content/SharedNoteFlags.h"
#include "editor/content/TitleHint.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/StoreAlarmQueries.h"
#include "store/NoteAttachColumns.h"
#include "store/NoteAttachFiles.h"
#include "store/StoreError.h"
#include "store/StoreWriter.h"
#include "toolkit/Function.h"
#include "toolkit/dates/DoneOccurrence.h"
#include "model/Data_Note.h"

#include <atomic>
#include <utility>

using NoteContent::Body;

namespace {

template <class Get, class Set>
void takeChanged(Data_Note& out, const Data_Note& base, const Data_Note& mine, Get get, Set set)
{
    if ((mine.*get)() != (base.*get)())
        (out.*set)((mine.*get)());
}

// The repeat rule, the alarm and the date: each field `mine` changed since
// `base` is set on `out`.
void takeScheduleChanges(Data_Note& out, const Data_Note& base, const Data_Note& mine)
{
    takeChanged(out, base, mine, &Data_Note::duedate, &Data_Note::setDuedate);
    takeChanged(out, base, mine, &Data_Note::nodate, &Data_Note::setNodate);
    takeChanged(out, base, mine, &Data_Note::extraint1, &Data_Note::setExtraint1);
    takeChanged(out, base, mine, &Data_Note::repeatmode, &Data_Note::setRepeatmode);
    for (int day = 0; day < 7; ++day)
        if (mine.repeatdayofweek(day) != base.repeatdayofweek(day))
            out.setRepeatdayofweek(day, mine.repeatdayofweek(day));
    takeChanged(out, base, mine, &Data_Note::repeatunit, &Data_Note::setRepeatunit);
    takeChanged(out, base, mine, &Data_Note::repeatcount, &Data_Note::setRepeatcount);
    takeChanged(out, base, mine, &Data_Note::alarm, &Data_Note::setAlarm);
    takeChanged(out, base, mine, &Data_Note::alarmvalunit, &Data_Note::setAlarmvalunit);
    takeChanged(out, base, mine, &Data_Note::alarmvalcount, &Data_Note::setAlarmvalcount);
    takeChanged(out, base, mine, &Data_Note::alarmeveryday, &Data_Note::setAlarmeveryday);
    takeChanged(out, base, mine, &Data_Note::extraint3, &Data_Note::setExtraint3);
}

// The row a save stores over `current`: each field the editor's copy changed
// since `base` comes from `mine`, every other keeps what the store holds now.
// A title made from the body goes with the body when the body is written.
// Tags are compared by the tag field (their stored and typed forms differ).
Data_Note mergedOver(const Data_Note& base, const Data_Note& mine, const Data_Note& current, bool bodyWritten,
                     bool tagsChanged)
{
    Data_Note out = current;
    out.setIdx(mine.idx());
    out.setRegdate(mine.regdate());
    if (mine.title() != base.title() || mine.settitle() != base.settitle() || (bodyWritten && mine.settitle() == 0)) {
        out.setTitle(mine.title());
        out.setSettitle(mine.settitle());
    }
    if (bodyWritten)
        out.setHtml(mine.html());
    if (tagsChanged)
        out.setTags(mine.tags());
    takeChanged(out, base, mine, &Data_Note::folderidx, &Data_Note::setFolderidx);
    takeChanged(out, base, mine, &Data_Note::fontidx, &Data_Note::setFontidx);
    takeChanged(out, base, mine, &Data_Note::fontsize, &Data_Note::setFontsize);
    takeChanged(out, base, mine, &Data_Note::bgidx, &Data_Note::setBgidx);
    takeChanged(out, base, mine, &Data_Note::createdate, &Data_Note::setCreatedate);
    takeChanged(out, base, mine, &Data_Note::notetype, &Data_Note::setNotetypeOnly);
    takeChanged(out, base, mine, &Data_Note::priority, &Data_Note::setPriority);
    takeChanged(out, base, mine, &Data_Note::checked, &Data_Note::setChecked);
    takeChanged(out, base, mine, &Data_Note::status, &Data_Note::setStatus);
    takeChanged(out, base, mine, &Data_Note::editlock, &Data_Note::setEditlock);
    takeScheduleChanges(out, base, mine);
    takeChanged(out, base, mine, &Data_Note::extraint2, &Data_Note::setExtraint2);
    takeChanged(out, base, mine, &Data_Note::extratext3, &Data_Note::setExtratext3);
    return out;
}

// A done to-do keeps the day of the occurrence it completes.
bool rollsRepeat(const Data_Note& note)
{
    return DoneOccurrence::movesForwardOnSave(note);
}

} // namespace

NoteEditSession::NoteEditSession(NoteEditFields& fields)
    : fields_(fields)
{
    // No alarm renewal of its own: the store's commit of the saved row plans
    // its alarm (StoreAlarmPlans.h), once, on the writer's thread.
    services_.rollRepeat = [](Data_Note& note) {
        if (!gFunction)
            return;
        gFunction->resetDuedateForRepeat(note);
    };
}

QString NoteEditSession::placeholderTitle() { return LocalizedString(QStringLiteral("05_03")); }

void NoteEditSession::setFolderIdx(int idx)
{
    folder_ = gDBAccess ? gDBAccess->getFolderWithIdx(idx) : nullptr;
    if (!folder_ && gDBAccess)
        folder_ = gDBAccess->getRootFolder(0);
    if (!folder_) {
        folder_ = std::make_shared<Data_Folder>();
        folder_->setIdx(0);
    }
}

// ---- Load -------------------------------------------------------------------

namespace {
// Numbers of the notes shown, counted over every editor of the run: a number
// names one note shown whichever editor showed it.
std::atomic<quint64> gLastShownNote{0};
}

void NoteEditSession::loadNoteData(const Data_Note& note)
{
    shownNote_ = ++gLastShownNote;
    memo_ = note;
    base_ = note;
    baseColumns_.reset();
    tagsChanged_ = keepBody_ = false;
    unshown_ = {};
    own_ = {};
    noteDataChanged = false;
    modifiedNoteForSync = false;
    clearModified();
    isSetTitle = note.settitle() != 0;
    fields_.setTitleFieldText(note.title());
}

void NoteEditSession::startNewNote(const Data_Note& note)
{
    shownNote_ = ++gLastShownNote;
    memo_ = note;
    base_.reset();
    baseColumns_.reset();
    tagsChanged_ = keepBody_ = false;
    unshown_ = {};
    own_ = {};
    isEditMode = false;
    noteDataChanged = false;
    modifiedNoteForSync = false;
    clearModified();
    isSetTitle = false;
    fields_.setBodyContent(Body{});
    fields_.setTitleFieldText(note.title());
}

void NoteEditSession::showNote()
{
    if (!memo_ || !gDBAccess)
        return;
    const int idx = memo_->idx();
    const int html = memo_->html();
    const QString text = gDBAccess->getNoteTextByIdx(idx);
    // Every name of the columns, whatever the bits: the body shows what the
    // bits and pairs give, the saves keep naming the rest.
    const QString image = gDBAccess->getNoteAttachImage(idx);
    const QString draw = gDBAccess->getNoteAttachDraw(idx);
    const QString map = gDBAccess->getNoteAttachMap(idx);
    const QString info = html == 0 ? QString() : gDBAccess->getNoteAttachInfo(idx);
    const Body body = NoteContent::loadBody(text, info, image, draw, map, html);
    unshown_ = NoteContent::unshownPictures(body, image, draw, map, html);
    own_ = {};
    own_.add(NoteAttachColumns::fileNames(image), NoteAttachColumns::fileNames(draw), map);
    fields_.setBodyContent(body);
    // What a save of the body as shown would write: a save whose columns
    // are these leaves the stored body (a sync's newer one) alone.
    baseColumns_ = NoteContent::buildColumns(fields_.bodyContent(), html);
    NoteContent::keepUnshown(*baseColumns_, unshown_);
}

void NoteEditSession::PictureNames::add(const QStringList& images, const QStringList& draws, const QString& mapColumn)
{
    image.unite(QSet<QString>(images.begin(), images.end()));
    draw.unite(QSet<QString>(draws.begin(), draws.end()));
    const QString mapFile = NoteAttachColumns::mapInfo(mapColumn).fileName;
    if (!mapFile.isEmpty())
        map.insert(mapFile);
}

void NoteEditSession::overruleStoredCopy()
{
    if (!memo_ || !isEditMode || !gDBAccess)
        return;
    const int idx = memo_->idx();
    own_.add(NoteAttachColumns::fileNames(gDBAccess->getNoteAttachImage(idx)),
             NoteAttachColumns::fileNames(gDBAccess->getNoteAttachDraw(idx)), gDBAccess->getNoteAttachMap(idx));
    keepBody_ = true;
}

// ---- Save -------------------------------------------------------------------

void NoteEditSession::rollRepeatIfNeeded(bool infoPanelShown)
{
    if (!infoPanelShown || !memo_)
        return;
    if (rollsRepeat(*memo_) && services_.rollRepeat)
        services_.rollRepeat(*memo_);
}

bool NoteEditSession::takeFieldChanges()
{
    if (!memo_)
        return false;
    if (fields_.storeChangedTags())
        modifiedNote = tagsChanged_ = true;
    if (!modifiedNote)
        modifiedNote = fields_.bodyIsModified();
    if (fields_.titleFieldText() != memo_->title() || (memo_->settitle() != 0) != isSetTitle)
        modifiedNote = true;
    return anyModified();
}

std::optional<NoteEditSession::PreparedSave> NoteEditSession::prepareSave(bool infoPanelShown)
{
    if (!memo_)
        return std::nullopt;
    if (!isEditMode)
        return prepareNewNoteSave(infoPanelShown);
    if (!takeFieldChanges()) {
        if (!isSaveRecentNote && !gSettings.OPT_RECENTLISTMODE) {
            const Data_Note viewed = *memo_;
            StoreWriter::shared().submit<bool>(nullptr, [viewed](DBAccess& db) {
                if (!db.addRecentNote(viewed, false, false))
                    qCWarning(lcStore) << "the viewed note did not enter the recent list";
                return true;
            });
            isSaveRecentNote = true;
        }
        return std::nullopt;
    }
    if (modifiedNote)
        makeNote();
    PreparedSave s = buildSave(true);
    // Rolled on the row as written: a rule the store no longer holds (a
    // roll-forward handed it to the next occurrence) moves nothing.
    if (infoPanelShown)
        s.rollRepeat = services_.rollRepeat;
    return s;
}

QStringList NoteEditSession::forgetUnstored()
{
    if (!memo_ || isEditMode)
        return {};
    QStringList images, draws, maps;
    for (const NoteContent::Attachment& a : fields_.bodyContent().attachments) {
        if (a.isCheckbox())
            continue;
        (a.kind() == NoteContent::KindDrawing ? draws : a.kind() == NoteContent::KindMap ? maps : images) << a.fileName;
    }
    fields_.setBodyContent({});
    fields_.setTitleFieldText(placeholderTitle());
    isSetTitle = false;
    clearModified();
    return NoteAttachFiles::paths(images, draws, maps);
}

std::optional<NoteEditSession::PreparedSave> NoteEditSession::prepareNewNoteSave(bool infoPanelShown)
{
    const QString title = fields_.titleFieldText();
    if (!anyModified() && !fields_.bodyHasText() && (title.isEmpty() || title == placeholderTitle())) {
        fields_.setTitleFieldText(placeholderTitle());
        return std::nullopt;
    }
    makeNote();
    rollRepeatIfNeeded(infoPanelShown);
    fields_.storeChangedTags();
    // A new note is written even when only its kind or date was set.
    modifiedNote = true;
    return buildSave(false);
}

NoteEditSession::PreparedSave NoteEditSession::buildSave(bool update)
{
    PreparedSave s;
    s.update = update;
    s.body = fields_.bodyContent();
    s.columns = NoteContent::buildColumns(s.body, memo_->html());
    NoteContent::keepUnshown(s.columns, unshown_);
    // What the editor had and this save no longer names goes with it; the
    // stored row may name more (a sync's pictures), which stay.
    PictureNames saved;
    saved.add(s.columns.image, s.columns.draw, s.columns.map);
    s.dropFiles = NoteAttachFiles::paths((own_.image - saved.image).values(), (own_.draw - saved.draw).values(),
                                         (own_.map - saved.map).values());
    own_.image += saved.image;
    own_.draw += saved.draw;
    own_.map += saved.map;
    s.note = *memo_;
    s.note.setHtml(s.columns.html);
    s.note.setRegdate(Clock::now());
    if (s.note.notetype() == 0 || s.note.notetype() == 4)
        s.note.setNodate(1);
    s.summary = NoteContent::summarySource(s.body);
    s.recentListMode = gSettings.OPT_RECENTLISTMODE;
    if (folder_ && folder_->themetype() == 0) {
        const int idx = folder_->idx();
        if (idx == 0 || idx == -1 || idx == -2) {
            s.builtInLook = idx;
        } else {
            s.folderLook = std::make_shared<Data_Folder>(*folder_);
            s.folderLook->setFontidx(s.note.fontidx());
            s.folderLook->setBgidx(s.note.bgidx());
            s.folderLook->setFontsize(s.note.fontsize());
        }
    }
    s.modifiedNote = modifiedNote;
    s.modifiedImage = modifiedImage;
    s.modifiedDraw = modifiedDraw;
    s.modifiedMap = modifiedMap;
    s.shownNote = shownNote_;
    if (update) {
        s.base = base_;
        s.baseColumns = baseColumns_;
    }
    s.tagsChanged = std::exchange(tagsChanged_, false);
    s.keepBody = std::exchange(keepBody_, false);
    clearModified();
    return s;
}

bool NoteEditSession::writeSave(DBAccess& db, PreparedSave& s)
{
    const NoteContent::Columns& c = s.columns;
    Data_Note note = s.note;
    bool bodyWritten = true;
    // The row and its attachment columns go in one transaction: a failure
    // anywhere leaves the stored note exactly as it was.
    const bool ok = StoreWriter::inTransaction(db, [&] {
        note = s.note;
        bodyWritten = true;
        if (s.update && s.base) {
            // The row as stored now, read under this write: what another path
            // stored while the note was open stays where the user changed nothing.
            if (const std::optional<Data_Note> current = db.getNoteWithIdx(note.idx())) {
                bodyWritten = s.keepBody || !s.baseColumns || c != *s.baseColumns;
                note = mergedOver(*s.base, s.note, *current, bodyWritten, s.tagsChanged);
            }
        }
        if (s.rollRepeat && rollsRepeat(note))
            s.rollRepeat(note);
        if (s.update && !bodyWritten)
            return db.updateNoteWithNoteData(note, false);
        // Files of pictures the editor had and this save does not name
        // (pictures taken out, a sync's copy the user overruled) go after the
        // commit, when no note names them.
        db.removeFilesAfterCommit(s.dropFiles);
        if (s.update) {
            if (!db.updateNoteWithNoteDataAndText(note, c.text, s.summary, false))
                return false;
        } else {
            const std::optional<Data_Note> stored = db.insertNoteWithNoteData(note, c.text, s.summary);
            if (!stored)
                return false;
            note = *stored;
        }
        const int idx = note.idx();
        return db.updateNoteAttachWithMapInfo(c.map.isEmpty() ? QString() : c.map, idx, false)
               && db.updateNoteAttachWithImageArray(c.image, idx, false)
               && db.updateNoteAttachWithDrawArray(c.draw, idx, false)
               && (c.attachinfo.isEmpty() || db.updateNoteAttachInfo(c.attachinfo, idx, false));
    });
    if (!ok)
        return false;
    s.note = note;
    s.bodyWritten = bodyWritten;
    // Follow-ups of a stored note; the note itself is safe whatever they give.
    if (s.folderLook && !s.folderLook->updateFolderData())
        qCWarning(lcStore) << "the folder's look did not follow the saved note";
    if (!db.addRecentNote(note, true, s.recentListMode))
        qCWarning(lcStore) << "the saved note did not enter the recent list";
    return true;
}

NoteEditSession::SaveResult NoteEditSession::finishSave(const PreparedSave& s, bool ok)
{
    if (!ok) {
        lastError_ = LocalizedString(QStringLiteral("editor.saveFailed"));
        // The change is still unsaved: its flags come back beside any newer ones.
        modifiedNote = modifiedNote || s.modifiedNote;
        modifiedImage = modifiedImage || s.modifiedImage;
        modifiedDraw = modifiedDraw || s.modifiedDraw;
        modifiedMap = modifiedMap || s.modifiedMap;
        tagsChanged_ = tagsChanged_ || s.tagsChanged;
        keepBody_ = keepBody_ || s.keepBody;
        return SaveResult::Failed;
    }
    lastError_.clear();
    if (memo_ && s.shownNote == shownNote_) {
        if (!s.update) {
            editingNoteIdx = s.note.idx();
            isEditMode = true;
        }
        if (modifiedNote) {
            // Changed again while the store wrote (a folder, a date or a done
            // mark chosen meanwhile): those changes stay for the next save,
            // which the stored copy would undo; every field the user left
            // takes the stored value.
            if (s.base)
                memo_ = mergedOver(*s.base, *memo_, s.note, true, true);
            memo_->setIdx(s.note.idx());
            memo_->setHtml(s.note.html());
            memo_->setRegdate(s.note.regdate());
        } else {
            memo_ = s.note;
        }
        base_ = s.note;
        if (s.bodyWritten)
            baseColumns_ = s.columns;
        isSaveRecentNote = true;
    }
    modifiedNoteForSync = true;
    noteDataChanged = true;
    if (services_.renewAlarm) {
        Data_Note stored = s.note;
        services_.renewAlarm(stored);
    }
    if (s.folderLook && folder_ && folder_->idx() == s.folderLook->idx()) {
        folder_->setFontidx(s.folderLook->fontidx());
        folder_->setBgidx(s.folderLook->bgidx());
        folder_->setFontsize(s.folderLook->fontsize());
    }
    if (s.builtInLook) {
        // All notes and No folder share one look; Today has its own.
        if (*s.builtInLook == -2) {
            gSettings.OPT_TODAYDEFAULTFONTIDX = s.note.fontidx();
            gSettings.OPT_TODAYDEFAULTBGIDX = s.note.bgidx();
            gSettings.OPT_TODAYDEFAULTFONTSIZE = s.note.fontsize();
        } else {
            gSettings.OPT_DEFAULTFONTIDX = s.note.fontidx();
            gSettings.OPT_DEFAULTBGIDX = s.note.bgidx();
            gSettings.OPT_DEFAULTFONTSIZE = s.note.fontsize();
        }
        if (folder_ && folder_->idx() == *s.builtInLook) {
            folder_->setFontidx(s.note.fontidx());
            folder_->setBgidx(s.note.bgidx());
            folder_->setFontsize(s.note.fontsize());
        }
    }
    return SaveResult::Saved;
}

std::optional<NoteEditSession::ScheduleEdit> NoteEditSession::takeScheduleEdit()
{
    if (!memo_ || !base_)
        return std::nullopt;
    Data_Note unchanged = *memo_;
    takeScheduleChanges(unchanged, *memo_, *base_);
    if (unchanged == *memo_)
        return std::nullopt;
    ScheduleEdit edit{*base_, *memo_};
    memo_ = unchanged;
    return edit;
}

void NoteEditSession::applyScheduleEdit(const ScheduleEdit& edit)
{
    if (!memo_)
        return;
    takeScheduleChanges(*memo_, edit.base, edit.mine);
    modifiedNote = true;
}

void NoteEditSession::makeNote()
{
    if (!memo_)
        return;
    const QString field = fields_.titleFieldText();
    if (!TitleHint::isHint(field) && field != QLatin1String("New Note") && isSetTitle) {
        memo_->setSettitle(1);
        memo_->setTitle(NoteContent::makeTitle(field));
        fields_.setTitleFieldText(memo_->title());
        return;
    }
    memo_->setSettitle(0);
    if (fields_.bodyHasText()) {
        const QString source = NoteContent::titleSource(fields_.bodyContent());
        if (!source.isEmpty())
            memo_->setTitle(NoteContent::makeTitle(source));
    }
    if (memo_->title().isEmpty())
        memo_->setTitle(placeholderTitle());
    isSetTitle = false;
    fields_.setTitleFieldText(memo_->title());
}
