#include "editor/content/NoteEditSession.h"

#include "editor/content/SharedNoteFlags.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/StoreAlarmQueries.h"
#include "toolkit/Function.h"
#include "model/Data_Note.h"

using NoteContent::Body;

NoteEditSession::NoteEditSession(NoteEditFields& fields)
    : fields_(fields)
{
    services_.renewAlarm = [](Data_Note& note) {
        if (!gFunction)
            return;
        Data_Note a = note;   // planning may turn off a bad alarm in its copy only
        gFunction->rescheduleAlarmForNote(a);
    };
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

void NoteEditSession::loadNoteData(const Data_Note& note)
{
    memo_ = note;
    noteDataChanged = false;
    modifiedNoteForSync = false;
    clearModified();
    isSetTitle = note.settitle() != 0;
    fields_.setTitleFieldText(note.title());
}

void NoteEditSession::startNewNote(const Data_Note& note)
{
    memo_ = note;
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
    if (html == 0) {
        fields_.setBodyContent(NoteContent::loadBody(text, {}, {}, {}, {}, 0));
        return;
    }
    const QString info = gDBAccess->getNoteAttachInfo(idx);
    const QString image = (html & NoteContent::kHtmlPhotos) ? gDBAccess->getNoteAttachImage(idx) : QString();
    const QString map = (html & NoteContent::kHtmlMap) ? gDBAccess->getNoteAttachMap(idx) : QString();
    const QString draw = (html & NoteContent::kHtmlDrawings) ? gDBAccess->getNoteAttachDraw(idx) : QString();
    fields_.setBodyContent(NoteContent::loadBody(text, info, image, draw, map, html));
}

// ---- Save -------------------------------------------------------------------

void NoteEditSession::rollRepeatIfNeeded(bool infoPanelShown)
{
    if (!infoPanelShown || !memo_)
        return;
    const int type = memo_->notetype();
    if ((type == 1 || type == 3) && memo_->repeatmode() != 0 && services_.rollRepeat)
        services_.rollRepeat(*memo_);
}

NoteEditSession::SaveResult NoteEditSession::saveNote(bool infoPanelShown)
{
    if (!memo_)
        return SaveResult::NotNeeded;
    if (!isEditMode)
        return saveNewNote(infoPanelShown);
    if (fields_.storeChangedTags())
        modifiedNote = true;
    if (!modifiedNote)
        modifiedNote = fields_.bodyIsModified();
    if (fields_.titleFieldText() != memo_->title() || (memo_->settitle() != 0) != isSetTitle)
        modifiedNote = true;
    if (!anyModified()) {
        if (!isSaveRecentNote && !gSettings.OPT_RECENTLISTMODE && gDBAccess) {
            gDBAccess->addRecentNote(*memo_, false, false);
            isSaveRecentNote = true;
        }
        return SaveResult::NotNeeded;
    }
    rollRepeatIfNeeded(infoPanelShown);
    if (modifiedNote)
        makeNote();
    if (!saveNoteData(true))
        return SaveResult::Failed;   // flags stay: the change is still unsaved
    noteDataChanged = true;
    clearModified();
    return SaveResult::Saved;
}

NoteEditSession::SaveResult NoteEditSession::saveNewNote(bool infoPanelShown)
{
    if (!memo_)
        return SaveResult::NotNeeded;
    const QString title = fields_.titleFieldText();
    if (!anyModified() && !fields_.bodyHasText() && (title.isEmpty() || title == placeholderTitle())) {
        fields_.setTitleFieldText(placeholderTitle());
        return SaveResult::NotNeeded;
    }
    makeNote();
    rollRepeatIfNeeded(infoPanelShown);
    fields_.storeChangedTags();
    if (!saveNoteData(false))
        return SaveResult::Failed;
    isEditMode = true;
    noteDataChanged = true;
    clearModified();
    return SaveResult::Saved;
}

void NoteEditSession::makeNote()
{
    if (!memo_)
        return;
    const QString field = fields_.titleFieldText();
    if (!field.isEmpty() && field != QLatin1String("New Note") && field != placeholderTitle() && isSetTitle) {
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

bool NoteEditSession::saveNoteData(bool update)
{
    lastError_.clear();
    if (!memo_)
        return false;
    if (!gDBAccess) {
        lastError_ = LocalizedString(QStringLiteral("editor.saveFailed"));
        return false;
    }
    const Body body = fields_.bodyContent();
    const NoteContent::Columns c = NoteContent::buildColumns(body, memo_->html());

    // Work on a copy: a refused write leaves the shown note as it was.
    Data_Note note = *memo_;
    note.setHtml(c.html);
    note.setRegdate(Clock::now());
    if (note.notetype() == 0 || note.notetype() == 4)
        note.setNodate(1);
    const QString summary = NoteContent::summarySource(body);

    // The row and its attachment columns go in one transaction: a failure
    // anywhere leaves the stored note exactly as it was.
    bool ok = false;
    {
        DBTransaction tx(*gDBAccess);
        ok = tx.ok();
        if (ok && update) {
            ok = gDBAccess->updateNoteWithNoteDataAndText(note, c.text, summary, false);
        } else if (ok) {
            const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(note, c.text, summary);
            ok = stored.has_value();
            if (ok)
                note = *stored;
        }
        const int idx = note.idx();
        ok = ok && gDBAccess->updateNoteAttachWithMapInfo(c.map.isEmpty() ? QString() : c.map, idx, false);
        ok = ok && gDBAccess->updateNoteAttachWithImageArray(c.image, idx, false);
        ok = ok && gDBAccess->updateNoteAttachWithDrawArray(c.draw, idx, false);
        ok = ok && (c.attachinfo.isEmpty() || gDBAccess->updateNoteAttachInfo(c.attachinfo, idx, false));
        ok = ok && tx.commit();
    }
    if (!ok) {
        lastError_ = LocalizedString(QStringLiteral("editor.saveFailed"));
        return false;
    }
    if (!update)
        editingNoteIdx = note.idx();
    memo_ = note;
    modifiedNoteForSync = true;

    if (services_.renewAlarm)
        services_.renewAlarm(*memo_);

    if (folder_ && folder_->themetype() == 0) {
        if (folder_->idx() != 0) {
            folder_->setFontidx(memo_->fontidx());
            folder_->setBgidx(memo_->bgidx());
            folder_->setFontsize(memo_->fontsize());
            folder_->updateFolderData();
        } else {
            gSettings.OPT_DEFAULTFONTIDX = memo_->fontidx();
            gSettings.OPT_DEFAULTBGIDX = memo_->bgidx();
            gSettings.OPT_DEFAULTFONTSIZE = memo_->fontsize();
        }
    }
    isSaveRecentNote = true;
    gDBAccess->addRecentNote(*memo_, true, gSettings.OPT_RECENTLISTMODE);
    return true;
}
