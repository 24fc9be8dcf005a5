#pragma once
// The routing tables of the main screen: every Response_ code a child sends,
// and what the main screen and the other children do for it. Plain logic: it
// acts only through MainActions (the main screen) and the child interfaces,
// so the tables are tested with fakes.

#include "shell/main/MainChildren.h"

#include <QString>

// What the main screen itself offers to the routing tables.
class MainActions {
public:
    virtual ~MainActions() = default;
    virtual FolderPanel* folderPanel() = 0;
    virtual NoteListPanel* listPanel() = 0;
    virtual RecentPanel* recentPanel() = 0;
    virtual NoteEditor* editor() = 0;          // null while no note is open
    virtual SyncControl* syncControl() = 0;
    virtual DrawDialog* drawDialog() = 0;

    virtual bool isPortrait() const = 0;
    virtual bool isEditorHidden() const = 0;
    virtual void initEditor() = 0;             // creates the editor when missing
    virtual void closeEditor(int scrollMode) = 0;
    virtual void showFolder(int folderIdx) = 0;
    virtual void loadNote(int noteIdx, bool showOptionFirst, bool fromRecent) = 0;
    virtual void showNoteView(int page, bool animated) = 0;
    virtual void goBack(int mode) = 0;
    virtual void fadeIn(bool on) = 0;
    virtual void setScrollEnabled(bool on) = 0;
    virtual void changeToAllNoteFolderWhenDeleteCurrentFolder() = 0;
    virtual void postNotice(const QString& name) = 0;
    // A save or a delete of the editor's was answered.
    virtual void editorStored() {}
    // The editor answered for the note shown as `note` (its number): stored,
    // deleted, or dropped as empty.
    virtual void editorAnswered(quint64 note) { (void)note; }

    // Over the main screen.
    virtual void showLockedFolderPasscode(int folderIdx) = 0;
    virtual void removePasscode() = 0;
    virtual void quickMemo() = 0;
    virtual void closeDashboard() = 0;         // fades out and releases it
    virtual void showSetup() = 0;
    virtual void dismissSetup(bool animated) = 0;
    virtual void openDrawDialog(const QString& preDraw, const QString& overlay, bool overlayMode, int currentIdx) = 0;
    virtual void closeDrawDialog() = 0;        // fades out and releases it
    virtual void showPhotoViewer(const QStringList& images, int currentIdx) = 0;
    virtual void openGuidePage(int which) = 0; // 1 how-to, 3 licence
    // True when a mail program took the mail.
    virtual bool sendMailToContact() = 0;
    virtual void sendMailToFriend() = 0;
    virtual void onAddNoteWithCamera() = 0;
    // A calendar event of the recent list: the store's event, or nothing.
    virtual bool eventExists(const QString& eventId) = 0;
    // Whether the note is now in a folder the passcode locks: a recent entry
    // shown before the note moved there must not open it.
    virtual bool noteIsLocked(int noteIdx) = 0;
};

class MainRouter : public MainViewDelegate {
public:
    explicit MainRouter(MainActions& main) : m_(main) {}

    void Response_FolderView(int code, int info) override;
    void Response_ListView(int code, int info, double info2, double info3) override;
    bool Response_ListViewDragInfo(int noteIdx, int folderIdx, int info, float x, float y) override;
    int Response_TextEditor(int code, int info) override;
    void Response_NoteAnswered(quint64 note) override;
    void Response_ShowHandWriting(int type, const QString& info, int currentIdx, bool overlayMode) override;
    void Response_DrawDlg(int result, const QString& info, int currentIdx) override;
    void Response_PhotoViewer(const QStringList& images, int currentIdx) override;
    void Response_DashBoard(int code, int info) override;
    void Response_PasscodeView(int result, int extraInfo, const QString& passcode) override;
    void Response_SetupDlg(int code) override;
    void Response_RecentView(int code, const Data_Note& note, const QRect& posRect) override;

    static inline const QString kAutoSyncNotice = QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT");
    static inline const QString kAllNoteCountNotice = QStringLiteral("NOTI_REQALLNOTECOUNT_EVENT");

private:
    // Editor codes 3 (saved) and 5 (deleted), info the note's folder.
    void recountAfterEditorChange(int folderIdx);

    MainActions& m_;
};
