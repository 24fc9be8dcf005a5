#pragma once
// The children of the main screen, as the main screen sees them. Each real
// screen (folder panel, recent list, note list, editor, dashboard, passcode
// keypad, drawing dialog, settings hub) implements its interface here and
// reports to its MainViewDelegate; MainChildFactory says which class builds
// each one (the app's assembly fills it with the real screens).
//
// Codes of the Response_ calls are the main screen's routing tables (MainRouter).

#include "platform/ui/Orientation.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Data_Note;
class QImage;
class QUrl;
class QWidget;

// Where the children report. Not owned by them.
class MainViewDelegate {
public:
    virtual ~MainViewDelegate() = default;
    virtual void Response_FolderView(int code, int info) = 0;
    virtual void Response_ListView(int code, int info, double info2, double info3) = 0;
    // x, y in the list's coordinates; the answer is whether the drop was taken.
    virtual bool Response_ListViewDragInfo(int noteIdx, int folderIdx, int info, float x, float y) = 0;
    // Codes 6 and 7 answer a note idx (-1 none, -2 the list does not hold the
    // note asked about); the others answer 0.
    virtual int Response_TextEditor(int code, int info) = 0;
    virtual void Response_ShowHandWriting(int type, const QString& info, int currentIdx, bool overlayMode) = 0;
    virtual void Response_DrawDlg(int result, const QString& info, int currentIdx) = 0;
    virtual void Response_PhotoViewer(const QStringList& images, int currentIdx) = 0;
    virtual void Response_DashBoard(int code, int info) = 0;
    virtual void Response_PasscodeView(int result, int extraInfo, const QString& passcode) = 0;
    virtual void Response_SetupDlg(int code) = 0;
    virtual void Response_RecentView(int code, const Data_Note& note, const QRect& posRect) = 0;
    // The editor answered for the note it showed as `note` (NoteEditor::shownNote).
    virtual void Response_NoteAnswered(quint64 note) { (void)note; }
};

// Common to every child: its widget and its delegate.
class MainChild {
public:
    virtual ~MainChild() = default;
    virtual QWidget* view() = 0;
    virtual void setDelegate(MainViewDelegate* delegate) = 0;
};

// The folder panel (FolderView).
class FolderPanel : public MainChild {
public:
    virtual void loadFolderList() = 0;
    virtual void loadFolderItems(bool reload) = 0;
    virtual void setSelectFolderItem(int folderIdx) = 0;
    virtual void refreshAllFoldeInfo() = 0;
    virtual void refreshFoldeInfo(int folderIdx) = 0;
    virtual void resetSelected() = 0;
    virtual void rotateScreen(bool isVertical) = 0;
    virtual void resetFolderInfoForDragNote(int folderIdx) = 0;
    virtual bool setDrag(int noteIdx, int folderIdx, int info, float x, float y) = 0;
    virtual void setSyncButton() = 0;
    virtual bool isSyncAnimating() const = 0;
    virtual void stopSyncAni() = 0;
    virtual void showSyncAni(bool show, bool withNetwork) = 0;
    // The button's error mark (its selected state).
    virtual void setSyncButtonStatus(bool error) = 0;
    virtual bool getSyncButtonStatus() const = 0;
    // The status line beside the button; null text changes nothing.
    virtual void setSyncLabel(const QString& text) = 0;
    // The pictures of site 1 (drive) or 2 (note service) for its automatic-sync state.
    virtual void setSyncButtonImage(int site) = 0;
    // Asks whether to stop the running sync; confirming reports code 16.
    virtual void canStopSync() = 0;
};

// The recent list (RecentView).
class RecentPanel : public MainChild {
public:
    virtual void OnReload() = 0;
};

// The note list (ListView).
class NoteListPanel : public MainChild {
public:
    virtual void changeFolder(int folderIdx) = 0;
    // The folder shown; false when there is none.
    virtual bool hasCurrentFolder() const = 0;
    virtual int currentFolderIdx() const = 0;
    virtual bool isCurrentFolderLocked() const = 0;
    virtual void OnReloadList(bool keepPosition, bool needRefreshNoteCount) = 0;
    virtual void OnReloadFolderInfo(bool reload) = 0;
    virtual void refreshCalendar() = 0;
    virtual void reloadCalendar() = 0;
    virtual void resetTheme() = 0;
    virtual void closeKeyboard() = 0;
    virtual void showCalendar(bool show) = 0;
    virtual void OnAddNote() = 0;
    virtual void performAddByLongBtn(int type) = 0;
    virtual void OnSearch() = 0;
    virtual void cancelQuicknote() = 0;
    virtual void enableQuickNote(bool on) = 0;
    virtual void selectNoteWithIdx(int noteIdx) = 0;
    virtual int getPrevNoteIdxWithNoteIdx(int noteIdx) = 0;
    virtual int getNextNoteIdxWithNoteIdx(int noteIdx) = 0;
    virtual void resetSelectNote() = 0;
    virtual void deselect(bool animated) = 0;
    virtual void addEventFromNote() = 0;
    virtual void addReminderFromNote() = 0;
    // occurrenceStart: which occurrence of a repeating event (none: the event's first).
    virtual void showEvent(const QString& eventId, std::optional<double> occurrenceStart, const QRect& posRect) = 0;
    virtual void showReminder(const QString& reminderId, const QRect& posRect) = 0;
    virtual void setScrollsToTop(bool on) = 0;
    // A tap on the status bar: the list scrolls to its top (or today's row)
    // unless the editor has the status bar (setScrollsToTop false).
    virtual void statusBarTapped() {}
    virtual void rotateScreen(bool isVertical) = 0;
    virtual void OnClose() = 0;
    // Whether the folder shown still exists (answered later, on the main
    // thread). Without a store to ask it is taken to exist.
    virtual void checkCurrentLoadedFolderIsValid(std::function<void(bool)> answer) { answer(true); }
};

// The editor (TextEditor). Exists only while a note is open.
class NoteEditor : public MainChild {
public:
    virtual void loadNote(int noteIdx, int folderIdx, bool showOptionFirst, bool fromRecent) = 0;
    // createDate: seconds since 1970, 0 for none; type: the note kind.
    virtual void newNote(int folderIdx, const Data_Note* fromNote, double createDate, bool beginEdit, int type) = 0;
    // The picture stored in the photo folder and put into the note shown:
    // the photo file's name, empty when it was not stored (the user was told).
    virtual QString savePasteImage(const QImage& image) = 0;
    // A new note of the folder: the note shown is saved first. done(true)
    // once the new note is shown (the caller puts its picture in), done(false)
    // when the store refused the note shown: the editor keeps it and has said
    // so, and no new note was made.
    virtual void newNoteForPicture(int folderIdx, std::function<void(bool started)> done)
    {
        newNote(folderIdx, nullptr, 0, true, 0);
        if (done)
            done(true);
    }
    // Saves; may close the editor through Response_TextEditor code 4.
    virtual void OnClose() = 0;
    // Saves as OnClose does, then done(true) once the store took the note (at
    // once when nothing changed), or done(false) when the store refused it:
    // the editor then keeps its text and has said so. Default: OnClose, then
    // done(true).
    virtual void closeAfterSave(std::function<void(bool saved)> done)
    {
        OnClose();
        if (done)
            done(true);
    }
    virtual bool getEditingState() const = 0;
    // The store refused the last save of the note shown, and its text is
    // still unsaved: quitting now would drop it.
    virtual bool holdsRefusedText() const { return false; }
    // The note shown: idx (-1 none or not yet saved) and its folder.
    virtual int noteIdx() const = 0;
    // The note shown's number, each note shown or started in the run its own
    // (0: none): Response_NoteAnswered names the note answered by it.
    virtual quint64 shownNote() const { return 0; }
    // The note shown holds the photo file `photo` (a picture of its body).
    virtual bool showsPhoto(const QString& photo) const
    {
        (void)photo;
        return false;
    }
    virtual int noteFolderIdx() const = 0;
    virtual bool holdsNote() const = 0;
    // The list shows its rows afresh: Previous and Next ask it again.
    virtual void listShown() = 0;
    virtual void rotateScreen(bool isVertical) = 0;
    virtual void rotateScreenAfter() = 0;
    virtual void addAttachDraw(const QString& fileName) = 0;
    virtual void reloadDrawAttach(int index) = 0;
    // The note shown is locked against editing: what opens over it (the
    // drawing dialog) shows it without changing it.
    virtual bool noteLocked() const { return false; }
    // A dialog, popover, sheet or question of the note shown is open, or
    // its answer is still being carried out: what would move the editor to
    // another note waits (its answer belongs to this note).
    virtual bool isAsking() const { return false; }
};

// The dashboard (DashBoard) over the main screen.
class DashboardPanel : public MainChild {
public:
    virtual void OnClose() = 0;
    // Quick Memo's text was refused by the store and is still unsaved.
    virtual bool holdsRefusedText() const { return false; }
    virtual void showKeyboard(bool shown) = 0;
    virtual void rotateScreen(InterfaceOrientation o) = 0;
};

// The passcode keypad (PasscodeView).
class PasscodePanel : public MainChild {
public:
    virtual void showPasscode() = 0;
};

// The full-screen drawing dialog (DrawDlg).
class DrawDialog : public MainChild {
public:
    virtual void OnClose() = 0;
    virtual void rotateScreen(InterfaceOrientation o) = 0;
    // Shows the drawing of a locked note: no stroke, Done keeps the file.
    virtual void setViewOnly(bool) {}
    // Done's save of the strokes was refused and they are still unsaved.
    virtual bool holdsRefusedStrokes() const { return false; }
};

// The settings hub (SetupDlg), shown as a sheet over the main screen.
class SetupHub : public MainChild {};

// The sync control of the main screen (its automatic sync and engines).
class SyncControl {
public:
    virtual ~SyncControl() = default;
    virtual void OnSync() = 0;
    virtual void syncStop() = 0;
    virtual void OnPerformAutoSyncEvent() = 0;
    virtual bool evernoteSyncNow() const = 0;
    virtual bool googleSyncNow() const = 0;
    virtual bool getSyncButtonState() const = 0;
    virtual void terminateSync() = 0;
    // The automatic sync of the chosen service (session set up and signed in).
    virtual void performSync() = 0;
    // Puts a pending first full note-service sync to the user first.
    virtual void answerFirstSync() = 0;
};

// What the sync control works on: the folder panel's button and label, the
// screen its alerts and sheets show over, and the main screen's answer to a
// sync that removed the folder the list shows.
struct SyncControlContext {
    FolderPanel* folderPanel = nullptr;
    QWidget* over = nullptr;
    NoteListPanel* listPanel = nullptr;
    std::function<void()> changeToAllNoteFolder;
    std::function<bool()> isPortrait;
};

// Which class builds each child. The main screen needs every entry set.
struct MainChildFactory {
    std::function<std::unique_ptr<FolderPanel>(bool isVertical)> folderPanel;
    std::function<std::unique_ptr<RecentPanel>()> recentPanel;
    std::function<std::unique_ptr<NoteListPanel>(FolderPanel* folderPanel)> listPanel;
    std::function<std::unique_ptr<NoteEditor>()> editor;
    std::function<std::unique_ptr<DashboardPanel>()> dashboard;
    // mode 0 checks the passcode; extraInfo comes back in the answer.
    std::function<std::unique_ptr<PasscodePanel>(int mode, bool canCancel, int extraInfo, bool hideBackground)> passcode;
    // drawing to edit (or empty), overlay picture (or empty), overlay flag, attachment index.
    std::function<std::unique_ptr<DrawDialog>(const QString& preDraw, const QString& overlay, bool overlayMode, int currentIdx)> drawDialog;
    std::function<std::unique_ptr<SetupHub>()> setupHub;
    std::function<QWidget*(const QStringList& images, int centerIdx)> photoViewer;
    std::function<QWidget*(const QUrl& page)> guidePage;
    std::function<std::unique_ptr<SyncControl>(const SyncControlContext& context)> syncControl;
    // Runs once as the main screen is made: after its panels, before its
    // first layout measures any text. Empty: nothing. The start waits here
    // for the font library another thread is loading.
    std::function<void()> beforeFirstLayout;
    // Runs once the main screen's first frame is drawn, with the window its
    // messages show over: what the last run left to tell (a restore its
    // closing stopped). Empty: nothing.
    std::function<void(QWidget* over)> afterFirstFrame;
};
