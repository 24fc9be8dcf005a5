#pragma once
// The rules of the folder list editor and the folder chooser over the store's
// cached folder list: the rows, adding a separator, moving, the steps of a
// delete (passcode, confirmation, one transaction and a compaction), ticking a
// folder and the answers to the owner. No widgets: the screen shows the
// questions this class asks for and feeds the answers back.
//
// Its writes run on the store's writer, one transaction each, in the order
// they were asked for; the UI thread never waits for them. Each result comes
// back on the UI thread: the rows are read again from the store (a failed
// write leaves what is stored, so a failed move puts the row back) and the
// listener hears of it. Rows keep showing what the user did meanwhile: a move
// is shown at once, and a later action names its folders by idx, so actions
// queued behind one another never act on a stale order. An editor closed
// while its writes are on their way still has the owner answered (4, 3) for
// each that is stored, so the owner's folders follow the store.

#include "settings/folderlist/FolderListRows.h"
#include "store/DBAccess.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;

class FolderListEditor {
public:
    using Mode = FolderListRows::Mode;
    using FolderRef = DBAccess::FolderRef;
    // Response_EditFolderList(code, info) to the owner.
    using Respond = std::function<void(int code, int info)>;
    // What the screen hears when a write has finished (UI thread), after the
    // rows were read again and the owner was answered.
    struct Listener {
        // The rows changed; scrollToRow >= 0: the row to bring into view.
        std::function<void(int scrollToRow)> rowsChanged;
        // The write failed (the rows show what is stored): the alert's text key.
        std::function<void(const QString& textKey)> writeFailed;
    };

    // The editor with the store's folder list; repairOrder() follows once the
    // editor is in place.
    static FolderListEditor makeEditor(Respond respond, std::function<void()> setListRefresh);
    // The chooser with this folder ticked (-1 none).
    static FolderListEditor makeChooser(int selIdx, Respond respond);
    ~FolderListEditor();
    FolderListEditor(FolderListEditor&&) noexcept;
    FolderListEditor& operator=(FolderListEditor&&) = delete;

    void setListener(Listener listener) { listener_ = std::move(listener); }
    // Writes asked for and not finished yet.
    int writesPending() const { return writesPending_; }

    // Editor: gives folders that share an order number fresh ones (on the
    // writer); when anything was repaired, calls setListRefresh and reloads.
    void repairOrder();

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
    // Asks for a separator at the end. Once stored: reloads, counts the list
    // as changed when the sheet had no third button (fromTwoButtonSheet),
    // sends 4 and has the new last row shown. Failed: reloads and alerts.
    void addSeparator(bool fromTwoButtonSheet);

    // ---- Moving (editor) ----
    // Shows the row at its new place at once and asks for the move. Once
    // stored: reloads, counts the list as changed and sends 4. Failed:
    // reloads (the row goes back) and alerts. False when the rows cannot move.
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
    // Asks for the pending folder's delete (with its notes or alone), one
    // transaction followed by a compaction at close. Once stored: counts the
    // list as changed, reloads and sends 3 with its idx. Failed or the folder
    // gone: nothing deleted, nothing sent; reloads and alerts. False when no
    // delete was pending.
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
    // Sends the answer (code, info). While writes are on their way it goes
    // once the last has come back, so the owner reads a store that has them;
    // a write failing meanwhile drops it (the user sees why, and stays).
    void done();

    // Re-reads the store's folder list.
    void reload();

private:
    enum class Write { Repair, Move, Separator, Delete };
    struct Outcome {
        bool ok = false;        // committed
        bool changed = false;   // Repair: something was repaired
    };
    // What follows a committed write, on the UI thread.
    using Stored = std::function<void(FolderListEditor&, const Outcome&)>;
    // What the owner hears of a committed write once the editor is gone.
    using Orphaned = std::function<void(const Outcome&)>;

    FolderListEditor(Mode mode, int selIdx, Respond respond);
    void submit(Write write, std::function<Outcome(DBAccess&)> work, Stored stored, Orphaned orphaned);
    Orphaned answerOwner(int code, int info) const;
    void settled(Write write, const Outcome& outcome, const Stored& stored);
    void rowsChanged(int scrollToRow);
    void answerDone();

    // Results come back through this while the editor lives; it follows the
    // editor when the editor is moved.
    struct Context;
    std::unique_ptr<Context> context_;
    Listener listener_;
    std::function<void()> setListRefresh_;
    int writesPending_ = 0;
    bool doneAsked_ = false;

    Mode mode_;
    int selIdx_ = 0;
    int preSelIdx_ = -1;
    bool changeFolderList_ = false;
    int willDeleteRow_ = -1;
    int willDeleteFolderIdx_ = -1;
    QList<FolderRef> list_;
    Respond respond_;
};
