#include "shell/main/MainRouter.h"

#include "model/Data_Note.h"

#include <cmath>

void MainRouter::Response_FolderView(int code, int info)
{
    FolderPanel* folder = m_.folderPanel();
    NoteListPanel* list = m_.listPanel();
    switch (code) {
    case 0:
        m_.closeEditor(0);
        m_.showFolder(info);
        break;
    case 1:
        m_.closeEditor(0);
        m_.showLockedFolderPasscode(info);
        break;
    case 3:
        list->resetTheme();
        list->OnReloadFolderInfo(false);
        [[fallthrough]];
    case 7:
        folder->refreshAllFoldeInfo();
        // The list reads its folder again with its notes: a title saved in
        // Edit Folders reaches the header with the save, however Edit
        // Folders is closed afterwards. The kinds it shows may have changed
        // too: an open month calendar marks them afresh.
        list->OnReloadList(false, false);
        list->refreshCalendar();
        break;
    case 4:
        list->closeKeyboard();
        m_.quickMemo();
        break;
    case 8: {
        list->closeKeyboard();
        NoteEditor* editor = m_.editor();
        if (editor && editor->holdsNote() && editor->noteFolderIdx() == info)
            m_.closeEditor(0);
        folder->refreshAllFoldeInfo();
        if (list->hasCurrentFolder() && list->currentFolderIdx() == info) {
            m_.showFolder(0);
        } else {
            // All notes, No folder and Today listed the folder's notes, now
            // gone or without a folder: an open month calendar marks afresh.
            list->OnReloadList(false, false);
            list->refreshCalendar();
        }
        break;
    }
    case 11:
        // A note dropped on a tile moved folders; the panel counted its tiles.
        // The list counts its Today tabs again too: behind a passcode they
        // leave out the notes of locked folders.
        list->OnReloadList(false, true);
        break;
    case 13: m_.showSetup(); break;
    case 14: list->showCalendar(info != 0); break;
    case 15: m_.syncControl()->OnSync(); break;
    case 16: m_.syncControl()->syncStop(); break;
    case 17: list->OnAddNote(); break;
    case 18: m_.onAddNoteWithCamera(); break;
    case 19: list->performAddByLongBtn(info); break;
    case 20: list->OnSearch(); break;
    default: break;
    }
}

void MainRouter::Response_ListView(int code, int info, double info2, double info3)
{
    FolderPanel* folder = m_.folderPanel();
    NoteListPanel* list = m_.listPanel();
    switch (code) {
    case 0:
        m_.loadNote(info, int(info2) != 0, false);
        break;
    case 2:
        if (m_.editor() && !m_.isEditorHidden())
            m_.goBack(2);
        break;
    case 3:
        folder->refreshFoldeInfo(0);
        list->OnReloadFolderInfo(true);
        list->OnReloadList(false, false);
        list->refreshCalendar();
        m_.postNotice(kAutoSyncNotice);
        break;
    case 4: {
        m_.initEditor();
        int kind = int(info3);
        // Events and reminders need a folder; without one the note is plain.
        if (info == -1 && (kind == 7 || kind == 2))
            kind = 0;
        m_.editor()->newNote(info, nullptr, info2, true, kind);
        break;
    }
    case 5: {
        folder->refreshFoldeInfo(info);
        NoteEditor* editor = m_.editor();
        if (editor && editor->holdsNote() && editor->noteIdx() == int(info2))
            m_.closeEditor(0);
        m_.postNotice(kAutoSyncNotice);
        break;
    }
    case 6: m_.closeEditor(0); break;
    case 7:
        m_.changeToAllNoteFolderWhenDeleteCurrentFolder();
        m_.postNotice(kAutoSyncNotice);
        break;
    case 8:
        if (NoteEditor* editor = m_.editor(); editor && editor->holdsNote())
            list->selectNoteWithIdx(editor->noteIdx());
        break;
    case 9: m_.setScrollEnabled(info == 0); break;
    case 11: folder->refreshFoldeInfo(info); break;
    case 12:
        // The rows the open note's Previous and Next walk were read afresh.
        if (NoteEditor* editor = m_.editor(); editor && editor->holdsNote())
            editor->listShown();
        break;
    default: break;
    }
}

bool MainRouter::Response_ListViewDragInfo(int noteIdx, int folderIdx, int info, float x, float y)
{
    if (info == 3) {
        m_.folderPanel()->resetFolderInfoForDragNote(folderIdx);
        return true;
    }
    return m_.folderPanel()->setDrag(noteIdx, folderIdx, info, x, y);
}

void MainRouter::Response_NoteAnswered(quint64 note) { m_.editorAnswered(note); }

int MainRouter::Response_TextEditor(int code, int info)
{
    FolderPanel* folder = m_.folderPanel();
    NoteListPanel* list = m_.listPanel();
    // Saved, deleted, or an edit finished: the notes of handed pictures may be stored.
    if (code == 3 || code == 5 || code == 12)
        m_.editorStored();
    switch (code) {
    case 0:
        m_.setScrollEnabled(true);
        if (!m_.isPortrait())
            m_.showNoteView(2, true);
        list->enableQuickNote(true);
        m_.fadeIn(false);
        break;
    case 1:
        m_.showNoteView(3, true);
        m_.fadeIn(true);
        list->enableQuickNote(false);
        m_.setScrollEnabled(false);
        break;
    case 3:
    case 5: recountAfterEditorChange(info); break;
    case 4: m_.closeEditor(info); break;
    case 6: return list->getPrevNoteIdxWithNoteIdx(info);
    case 7: return list->getNextNoteIdxWithNoteIdx(info);
    case 8: list->selectNoteWithIdx(info); break;
    case 9: m_.goBack(1); break;
    case 10: list->resetSelectNote(); break;
    case 12:
        m_.setScrollEnabled(true);
        list->enableQuickNote(true);
        m_.fadeIn(false);
        break;
    case 13:
        m_.closeEditor(0);
        list->addEventFromNote();
        break;
    case 14:
        m_.closeEditor(0);
        list->addReminderFromNote();
        break;
    case 15: folder->refreshFoldeInfo(info); break;
    default: break;
    }
    return 0;
}

void MainRouter::recountAfterEditorChange(int folderIdx)
{
    // A note saved or deleted in the editor may have changed its date, its
    // done mark or its folder, or be gone: everything that counts it counts
    // again, as after the list's own changes. The list reloads with its
    // Today tabs, All notes, No folder and TODAY recount, and so does the
    // note's folder tile; an open month calendar marks afresh.
    NoteListPanel* list = m_.listPanel();
    list->reloadCalendar();
    list->OnReloadList(false, true);
    m_.postNotice(kAllNoteCountNotice);
    if (folderIdx != 0 && folderIdx != -1)
        m_.folderPanel()->refreshFoldeInfo(folderIdx);
}

void MainRouter::Response_ShowHandWriting(int type, const QString& info, int currentIdx, bool overlayMode)
{
    if (type == 1) {
        if (overlayMode) {
            m_.openDrawDialog(QString(), info, true, currentIdx);
        } else {
            m_.openDrawDialog(info, QString(), false, currentIdx);
            // A drawing of a locked note is looked at, never rewritten.
            NoteEditor* editor = m_.editor();
            DrawDialog* dialog = m_.drawDialog();
            if (editor && dialog && editor->noteLocked())
                dialog->setViewOnly(true);
        }
    } else if (type == 0) {
        m_.openDrawDialog(QString(), info, false, currentIdx);
    }
}

void MainRouter::Response_DrawDlg(int result, const QString& info, int currentIdx)
{
    if (result != 0 && result != 1)
        return;
    if (result == 1) {
        if (NoteEditor* editor = m_.editor()) {
            if (currentIdx == -1)
                editor->addAttachDraw(info);
            else
                editor->reloadDrawAttach(currentIdx);
        }
    }
    m_.closeDrawDialog();
}

void MainRouter::Response_PhotoViewer(const QStringList& images, int currentIdx)
{
    m_.showPhotoViewer(images, currentIdx);
}

void MainRouter::Response_DashBoard(int code, int info)
{
    if (code == 1) {
        m_.folderPanel()->refreshFoldeInfo(info);
        m_.listPanel()->OnReloadList(false, false);
        m_.postNotice(kAutoSyncNotice);
    } else if (code == 0) {
        m_.closeDashboard();
    }
}

void MainRouter::Response_PasscodeView(int result, int extraInfo, const QString&)
{
    if (result == 1) {
        if (extraInfo != -1 && extraInfo != -2)
            m_.showFolder(extraInfo);
    } else {
        m_.folderPanel()->resetSelected();
    }
    m_.removePasscode();
}

void MainRouter::Response_SetupDlg(int code)
{
    switch (code) {
    case 0:
        m_.dismissSetup(true);
        m_.folderPanel()->refreshAllFoldeInfo();
        m_.folderPanel()->setSyncButton();
        break;
    case 1:
    case 3:
        m_.dismissSetup(false);
        m_.openGuidePage(code);
        break;
    case 4:
        // The hub goes once a mail program has the mail; otherwise it stays
        // under the message that says where the mail was saved.
        if (m_.sendMailToContact())
            m_.dismissSetup(false);
        break;
    case 5: m_.sendMailToFriend(); break;
    default: break;
    }
}

void MainRouter::Response_RecentView(int code, const Data_Note& note, const QRect& posRect)
{
    if (code != 1)
        return;
    if (note.notetype() == 2) {
        if (m_.eventExists(note.extratext3()))
            m_.listPanel()->showEvent(note.extratext3(), note.duedate(), posRect);
    } else if (note.notetype() == 7) {
        m_.listPanel()->showReminder(note.extratext3(), posRect);
    } else if (m_.noteIsLocked(note.idx())) {
        m_.recentPanel()->OnReload();   // the entry goes from the list
    } else {
        m_.loadNote(note.idx(), false, true);
    }
}
