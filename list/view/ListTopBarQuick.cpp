// The quick entry's save path, search and the tag chooser.

#include "list/view/ListTopBar.h"
#include "platform/ui/ViewAnimation.h"

#include "list/quick/QuickNoteRules.h"
#include "list/view/ListHost.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/NewNoteFolder.h"
#include "store/StoreWriter.h"
#include "list/quick/QuickNoteView.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "toolkit/Function.h"

// Turns what the quick entry bar and the tag chooser report into changes of the list. Typed text
// either goes to the reminder or event callback or becomes a note stored on the loader's worker,
// after which a second function updates the list on the UI thread. A search only changes
// v_.searchText_ and v_.selectedTag_, so onReloadList has to follow, because the load copies them.
// tagListView_ doubles as the chooser's open flag: non-null means open.
void ListTopBar::Response_QuickNoteView(int code, const QString& text)
{
    switch (code) {
    case 1: saveQuickNote(text, false); break;
    case 2: saveQuickNote(text, true); break;
    case 5: showQuickNoteTypeMenu(); break;
    case 10:
        if (tagListView_)
            tagListAnimation(false);
        break;
    case 11:
        if (tagListView_)
            tagListAnimation(false);
        else
            tagListAnimation(true);
        break;
    case 13:
        v_.searchText_ = text;
        v_.onReloadList(true, false);
        break;
    case 15: {
        if (tagListView_)
            tagListAnimation(false);
        const bool inForce = !v_.searchText_.isEmpty() || !v_.selectedTag_.isEmpty();
        if (inForce) {
            v_.searchText_.clear();
            v_.selectedTag_.clear();
            v_.onReloadList(true, false);
        }
        closeSearch();
        break;
    }
    case 21: {
        // Read before the two clears, after which both strings are empty and the test could no
        // longer tell. Without a filter in force the rows already match, so no reload is made.
        const bool inForce = !v_.searchText_.isEmpty() || !v_.selectedTag_.isEmpty();
        v_.searchText_.clear();
        v_.selectedTag_.clear();
        if (inForce)
            v_.onReloadList(true, false);
        break;
    }
    case 30:
        if (!(v_.folderData_ && v_.folderData_->listviewmode() == 2))
            v_.rotateScreen(v_.isVertical_);
        break;
    default: break;
    }
}

// A day picked in the open calendar wins over the Today folder's due date. With the calendar open
// but no day picked, the Today folder's date still applies; other folders give no day.
std::optional<double> ListTopBar::dayForQuickItem(int kind) const
{
    (void)kind;
    if (v_.isCalendarOpen() && v_.selectedCalendarDate_)
        return v_.selectedCalendarDate_;
    if (v_.isTodayFolder() && gFunction)
        return gFunction->getDuedateForTodayMode(gSettings.OPT_TODAYMODE, kind);
    return std::nullopt;
}

void ListTopBar::saveQuickNote(const QString& text, bool showOptionFirst)
{
    if (!v_.folderData_)
        return;
    const int type = v_.folderData_->type();
    if ((type == -3 || type == -4) && !v_.allowsContentModifications_)
        return;
    const int kind = v_.quickNoteView_ ? v_.quickNoteView_->quickNoteType() : 0;
    Data_Folder& folder = *v_.folderData_;
    if (QuickNoteRules::checkFilterAndSet(folder, kind))
        storeFolder();
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    // Kinds 7 and 2 end in this branch: their text goes to a callback and the worker below inserts
    // no note for them.
    if (kind == 7 || kind == 2) {
        const std::optional<double> day = dayForQuickItem(kind);
        auto& add = kind == 7 ? addQuickReminder : addQuickEvent;
        if (add)
            add(day, text, showOptionFirst);
        if (kind == 7)
            v_.host_->listResponse(11, v_.folderIdx_, 0, 0);
        nc.postNotification(QStringLiteral("NOTI_REQALLNOTECOUNT_EVENT"));
        return;
    }
    QuickNoteRules::MakeNoteInput in;
    in.folderIdx = v_.folderIdx_;
    if (v_.isCalendarOpen() && v_.selectedCalendarDate_ && gFunction)
        in.selectedDay = gFunction->getDayBegin(*v_.selectedCalendarDate_);
    else if (v_.isTodayFolder() && gFunction)
        in.todayTabDue = gFunction->getDuedateForTodayMode(gSettings.OPT_TODAYMODE, kind);
    in.now = Clock::now();
    in.seed = unsigned(qint64(in.now));
    Data_Note note = QuickNoteRules::makeNote(text, kind, folder, in);
    // A title-only kind is marked on the note here and gets an empty body in the worker; for the
    // other kinds the whole text is the body.
    const bool titleOnly = QuickNoteRules::titleOnly(kind);
    if (titleOnly)
        note.setSettitle(1);
    // Carries the outcome from the worker to the UI function. An idx of -1 means nothing was
    // stored, so the worker can simply return early and the UI function takes it as a failure.
    struct Stored {
        int idx = -1;
        int folderIdx = 0;
        int goneDefault = 0;   // a default folder the store does not hold
    };
    auto stored = std::make_shared<Stored>();
    // Becomes null when the list is destroyed while the worker runs. The list owns this top bar,
    // so a live list also means that the captured this can still be used.
    QPointer<ListView> list(&v_);
    v_.loader_->runOnWorker(
        [note, text, titleOnly, stored, shown = in.folderIdx]() mutable {
            if (!gDBAccess)
                return;
            const QString body = titleOnly ? QString() : text;
            // Kept to see whether the check in the transaction moved the note. If the note names
            // folder 12 and the check gives 5, it is stored in 5 and goneDefault becomes 12, which
            // the UI function passes to folderDeleted.
            const int named = note.folderidx();
            int idx = -1;
            const bool ok = StoreWriter::inTransaction(*gDBAccess, [&] {
                // Checked in the write: the folder cannot go between the
                // check and the insert.
                note.setFolderidx(NewNoteFolder::checkedOnStore(shown, named));
                const auto n = gDBAccess->insertNoteWithNoteData(note, body, body);
                idx = n ? n->idx() : -1;
                return idx > 0;
            });
            // The idx counts only when the transaction succeeded: an insert that gave 40 is still
            // reported as -1 if ok is false.
            stored->idx = ok ? idx : -1;
            stored->folderIdx = note.folderidx();
            if (note.folderidx() != named)
                stored->goneDefault = named;
        },
        [this, list, stored, showOptionFirst, text] {
            // Settings are the UI thread's: a default naming a folder that
            // is gone goes back to none here.
            if (stored->goneDefault > 0)
                NewNoteFolder::folderDeleted(stored->goneDefault);
            // Checked only after the settings were put right, since that step does not need the
            // list and has to happen even when it was closed meanwhile.
            if (!list)
                return;
            if (stored->idx == -1) {
                // Nothing was stored: the line goes back where it was typed.
                if (QuickNoteView* b = bar())
                    b->restoreText(text);
                showMessage(&v_, LocalizedString(QStringLiteral("list_edit_failed_title")),
                            LocalizedString(QStringLiteral("list_quick_failed")),
                            LocalizedString(QStringLiteral("list_edit_ok")));
                if (onQuickSaved)
                    onQuickSaved(-1);
                return;
            }
            {
                // Either the new note's options open, or its idx is remembered. Remembering has to
                // come before onReloadList, so that the load's completion finds the idx.
                if (showOptionFirst)
                    v_.showNoteOption(stored->idx);
                else
                    v_.latestAddedNoteID_ = stored->idx;
            }
            v_.host_->setNoteDataChanged(true);
            refreshCalendar();
            v_.onReloadList(true, true);
            v_.host_->listResponse(11, stored->folderIdx, 0, 0);
            NotificationCenter& center = NotificationCenter::defaultCenter();
            center.postNotification(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT"));
            center.postNotification(QStringLiteral("NOTI_REQALLNOTECOUNT_EVENT"));
            if (onQuickSaved)
                onQuickSaved(stored->idx);
        });
}

void ListTopBar::OnSearch()
{
    QuickNoteView* b = bar();
    if (!b)
        return;
    if (b->isSearchMode())
        b->HideSearch();
    else
        b->ShowSearch();
}

void ListTopBar::Response_TagListView(int code, const QString& tag)
{
    if (code == 1) {
        if (QuickNoteView* b = bar())
            b->setTagStr(tag);
        searchByTag(tag);
    } else if (code == 0) {
        tagListAnimation(false);
    }
}

// The tag is set before the reload, which copies it into its job. The search word is left as it
// is, so both can be in force together.
void ListTopBar::searchByTag(const QString& tag)
{
    v_.selectedTag_ = tag;
    if (tagListView_)
        tagListAnimation(false);
    v_.onReloadList(true, false);
}

// Showing overwrites tagListView_ without removing an earlier chooser, so callers pass true only
// when none is open, as code 11 does.
void ListTopBar::tagListAnimation(bool show)
{
    if (!show) {
        if (tagListView_) {
            // Fades out (0.3 s, ease-in), then goes; the bar forgets it at once.
            QPointer<TagListView> leaving(tagListView_);
            // Cleared before the fade, so a tap during those 300 ms opens a new chooser instead of
            // closing the leaving one again.
            tagListView_ = nullptr;
            ViewAnimation::animateAlpha(leaving, 0.0, 300, [leaving] {
                if (leaving) {
                    leaving->hide();
                    leaving->deleteLater();
                }
            }, QEasingCurve::InQuad);
        }
        return;
    }
    auto* chooser = new TagListView(v_.folderIdx_, 0, &v_);
    tagListView_ = chooser;
    chooser->setDelegate(this);
    chooser->setBGFrame(QRect(0, 0, 1024, 1024));
    chooser->setViewPos(v_.table_->geometry().topLeft());
    chooser->hide();
    ViewAnimation::setAlpha(chooser, 0.0);
    // The folder's tags are read off the UI thread; the chooser opens with them.
    auto tags = std::make_shared<QList<std::pair<QString, int>>>();
    // Copied here so that the worker does not read the view's member, which the UI thread may
    // change meanwhile.
    const int folderIdx = v_.folderIdx_;
    QPointer<TagListView> guard(chooser);
    v_.loader_->runOnWorker(
        [tags, folderIdx] {
            if (gDBAccess)
                *tags = gDBAccess->getTagList(folderIdx);
        },
        [guard, tags, this] {
            if (!guard)
                return;
            guard->reloadData(*tags);
            // The table may have moved while the tags were read, so the position is taken again.
            guard->setViewPos(v_.table_->geometry().topLeft());
            guard->show();
            guard->raise();
            ViewAnimation::animateAlpha(guard, 1.0, 300, {}, QEasingCurve::OutQuad);
        });
}

void ListTopBar::closeSearch() { v_.rotateScreen(v_.isVertical_); }

void ListTopBar::flashNoteCell(int noteIdx, const QString& itemId)
{
    const int mode = v_.folderData_ ? v_.folderData_->listviewmode() : 1;
    if (mode == 0 || mode == 5)
        return;
    // Two kinds of id are kept apart. With an empty itemId only rows of types other than 2 and 7
    // match by idx, so noteIdx 5 skips a type 2 row whose idx happens to be 5. Otherwise only
    // types 2 and 7 match, by extratext3.
    auto matches = [&](const Data_Note& n) {
        const bool device = n.notetype() == 2 || n.notetype() == 7;
        return itemId.isEmpty() ? (!device && n.idx() == noteIdx) : (device && n.extratext3() == itemId);
    };
    std::optional<IndexPath> found;
    if (v_.mode_ != SectionMode::None) {
        for (int s = 0; s < v_.sections_.sectionCount() && !found; ++s) {
            // A section's rows are positions in noteArray_, while the table wants section and row.
            // With rows[1] holding 4 and 7, a match at noteArray_[7] gives {1, 1}; without
            // sections it would be {0, 7}.
            const QList<int>& rows = v_.sections_.rows[s];
            for (int r = 0; r < rows.size(); ++r) {
                if (matches(v_.noteArray_[rows[r]])) {
                    found = IndexPath{s, r};
                    break;
                }
            }
        }
    } else {
        for (int r = 0; r < v_.noteArray_.size(); ++r) {
            if (matches(v_.noteArray_[r])) {
                found = IndexPath{0, r};
                break;
            }
        }
    }
    if (!found)
        return;
    v_.table_->scrollToRow(*found, true);
    v_.table_->flashRow(*found);
}
