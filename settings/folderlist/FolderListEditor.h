#pragma once
// The rules of the folder list editor and the folder chooser over the store's
// cached folder list: the rows, adding a separator, moving, the steps of a
// delete (passcode, confirmation, one transaction and a compaction), ticking a
// folder and the answers to the owner. No widgets: the screen shows the
// questions this class asks for and feeds the answers back.

#include "settings/folderlist/FolderListRows.h"
#include "store/DBAccess.h"

#include <functional>

class FolderListEditor {
public:
    using Mode = FolderListRows::Mode;
    using FolderRef = DBAccess::FolderRef;
    // Response_EditFolderList(code, info) to the owner.
    using Respond = std::function<void(int code, int info)>;

    // The editor: repairs duplicate order numbers first (calling setListRefresh
    // when anything was repaired), then reloads the store's folder list.
    static FolderListEditor makeEditor(Respond respond, const std::function<void()>& setListRefresh);
    // The chooser with this folder ticked (-1 none).
    static FolderListEditor makeChooser(int selIdx, Respond respond);

    Mode mode() const { return mode_; }
    int selIdx() const { return selIdx_; }
    int preSelIdx() const { return preSelIdx_; }
    bool changeFolderList() const { return changeFolderList_; }
    int willDeleteFolderIdx() const { return willDeleteFolderIdx_; }
    int willDeleteRow() const { return willDeleteRow_; }

    int rowCount() const;
    // The folder a row shows (null past the end).
    FolderRef folderAtRow(int row) const;
    QString rowTitle(int row) const;
    // The chooser's tickable rows.
    bool canSelectRow(int row) const;
    // The row carrying the check mark (chooser); -1 none.
    int checkedRow() const;
    // Only the editor's rows can be deleted: the chooser numbers its rows from
    // the root, so a delete there would remove the wrong folder.
    bool canDeleteRow(int row) const { return mode_ == Mode::Editor && row >= 0 && row < rowCount(); }
    bool canMoveRow(int row) const { return mode_ == Mode::Editor && row >= 0 && row < rowCount(); }

    // ---- Adding ----
    // The Add sheet's third button exists when the device calendars or
    // reminder lists are granted; its text.
    static QString mirrorButtonText(bool remindersGranted);
    // Inserts a separator at the end, reloads and sends 4. withTwoButtons:
    // the sheet had no third button (only then does the list count as changed).
    // Returns the row to scroll to, -1 when the insert failed.
    int addSeparator(bool fromTwoButtonSheet);

    // ---- Moving (editor) ----
    bool moveRow(int from, int to);

    // ---- Deleting (editor) ----
    enum class DeleteGate { Nothing, AskPasscode, Confirm };
    // Keeps the row; says whether the passcode must be asked first.
    DeleteGate beginDelete(int row);
    // The keypad's answer: true when the delete goes on to the confirmation.
    bool passcodeAnswered(int result, int extraInfo);
    enum class Confirmation { None, AtOnce, MirrorSheet, FolderSheet };
    // What the pending folder needs (None: the folder is gone; then the
    // pending delete is forgotten). sheetTitle gets the sheet's title.
    Confirmation confirmation(QString* sheetTitle);
    // Deletes the pending folder (with its notes or alone), one transaction
    // followed by a compaction; sends 3 with its idx. False when the store
    // refused (nothing deleted, nothing sent).
    bool deletePending(bool withNotes);
    void cancelDelete();

    // ---- Answers from pushed screens ----
    // Folder settings: 1 deleted there, 2 saved; others nothing.
    void folderSettingsAnswered(int code);
    // Show/hide list of the device calendars: 1 changed.
    void mirrorListAnswered(int code);

    // ---- Choosing (chooser) ----
    // Ticks the row (the row just tapped always ends up ticked).
    bool tickRow(int row);

    // ---- Done ----
    // Sends and returns the answer: {code, info}.
    std::pair<int, int> done();

    // Re-reads the store's folder list.
    void reload();

private:
    FolderListEditor(Mode mode, int selIdx, Respond respond);

    Mode mode_;
    int selIdx_ = 0;
    int preSelIdx_ = -1;
    bool changeFolderList_ = false;
    int willDeleteRow_ = -1;
    int willDeleteFolderIdx_ = -1;
    QList<FolderRef> list_;
    Respond respond_;
};
