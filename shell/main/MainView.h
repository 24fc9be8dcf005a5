#pragma once
// The main screen: the folder panel, the recent list and the note list side
// by side in one horizontally paging scroll view, the editor added while a
// note is open, and the dashboard, passcode keypad, drawing dialog and sheets
// on top. It routes what the children report (MainRouter) and keeps the
// page, scrolling, rotation and keyboard rules (MainLayout).

#include "platform/ui/Orientation.h"
#include "platform/ui/PagingScrollView.h"
#include "shell/main/MainChildren.h"
#include "shell/main/MainRouter.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class DimmingLayer;
class QTimer;

// Process-wide counts read by the folder panel, and the last keyboard size.
extern int gNoFolderNoteCount;
extern double gKeyboardHeight;
extern double gKeyboardWidth;

class MainView : public QWidget, public MainActions, public ScrollViewDelegate {
    Q_OBJECT
public:
    MainView(MainChildFactory factory, InterfaceOrientation orientation, QWidget* parent = nullptr);
    ~MainView() override;

    MainRouter& router() { return router_; }

    // ---- operations of the main screen
    void showFolder(int folderIdx) override;
    void showNote(int noteIdx, bool fromRecent) { loadNote(noteIdx, false, fromRecent); }
    void loadNote(int noteIdx, bool showOptionFirst, bool fromRecent) override;
    void showPasscode();
    void OnInitFolderItem();
    void OnReload();
    void OnClose();
    // The last write of text or strokes still unsaved was refused (the note
    // shown's, Quick Memo's, the drawing dialog's): OnClose would try once
    // more, and quitting would drop them.
    bool holdsRefusedWork() const;
    // Handed-over pictures are this view's until their notes are stored:
    // waiting, being placed, or in a new note the store has not answered for.
    // keepOne(path handed over as, bytes, photo file of its unstored note or
    // empty) writes one for the next start: the kept file, empty when it
    // could not be kept. Each picture not kept yet is offered, oldest first;
    // the paths of those that could not be kept are returned.
    // A picture the user took out of the note shown, which the editor has not
    // answered for yet, is no longer offered: that answer ends its keeping.
    using KeepOne = std::function<QString(const QString& path, const QByteArray& bytes, const QString& placedAs)>;
    [[nodiscard]] QStringList keepWaitingPictures(const KeepOne& keepOne);
    // A picture the run held in a note when it ended: the photo file it was
    // put in as, its kept file (empty: none), and whether the user had taken
    // it out of the note shown (the end's own save of that note answers).
    struct EndedPicture {
        QString photo;
        QString keptAs;
        bool takenOut = false;
    };
    // The run ends: no picture is placed any more. The pictures in notes the
    // editor had not answered for, for the end's last look once the store
    // took the end's own saves.
    [[nodiscard]] std::vector<EndedPicture> endPictures();
    // A kept picture's placement noted (kept file, its note's photo file),
    // and its note stored (kept file): the hooks of the kept files.
    void setKeptPictureHooks(std::function<void(const QString& kept, const QString& photo)> placed,
                             std::function<void(const QString& kept)> stored);
    bool isCurrentFolderIsLock() const;
    // A picture file handed over becomes a new note; false when it is no picture.
    // Pictures handed over together become notes one after the other.
    bool createNoteWithImageUrl(const QUrl& url);
    // A picture kept by an earlier run likewise; its file goes once its note
    // is stored (the stored hook).
    bool createNoteWithKeptPicture(const QString& keptFile);
    // A save of the editor's answered: the pictures whose notes it stored
    // are let go.
    void editorStored() override;
    // The editor answered for the note shown as `note`: the pictures put in
    // it are the user's now, whether that note kept them or not.
    void editorAnswered(quint64 note) override;
    void rotateScreen(InterfaceOrientation o);
    void changeToAllNoteFolderWhenDeleteCurrentFolder() override;
    void OnRequestAllNoteCount();
    // Appearing: the launch-folder rule.
    void viewDidAppear();

    // Rotation callbacks of the window.
    void willRotate(InterfaceOrientation to);
    void didRotate(InterfaceOrientation from);

    // ---- pages and the editor
    void showNoteView(int page, bool animated) override;
    void goBack(int mode) override;
    void initEditor() override;
    void closeEditor(int scrollMode) override;
    void fadeIn(bool on) override;
    void checkPosMode();
    void resetScrollView(InterfaceOrientation o);
    void lockPosFolderView();

    // ---- state, read by tests and the application object
    PagingScrollView* scrollView() const { return scroll_; }
    DimmingLayer* fadeView() const { return fade_; }
    int viewScrollPos() const { return viewScrollPos_; }
    bool isShowTextView() const { return isShowTextView_; }
    bool isVertical() const { return isVertical_; }
    int notePosModeWhenNoteOpen() const { return notePosModeWhenNoteOpen_; }
    bool whileCloseEditor() const { return whileCloseEditor_; }
    PasscodePanel* passcodePanel() const { return passcode_.get(); }
    DashboardPanel* dashboardPanel() const { return dashboard_.get(); }
    QWidget* presentedSheet() const { return sheet_; }
    // Mails open through this (tests replace it); default: the desktop's mail
    // program. It answers false at once when nothing takes the link; after
    // true, failed() may still come, whenever the program ends in a failure.
    using UrlOpener = std::function<bool(const QUrl& url, std::function<void()> failed)>;
    static void setUrlOpener(UrlOpener opener);

    // ---- MainActions
    FolderPanel* folderPanel() override { return folder_.get(); }
    NoteListPanel* listPanel() override { return list_.get(); }
    RecentPanel* recentPanel() override { return recent_.get(); }
    NoteEditor* editor() override { return editor_.get(); }
    SyncControl* syncControl() override { return sync_.get(); }
    DrawDialog* drawDialog() override { return draw_.get(); }
    bool isPortrait() const override { return isVertical_; }
    bool isEditorHidden() const override;
    void setScrollEnabled(bool on) override;
    void postNotice(const QString& name) override;
    void showLockedFolderPasscode(int folderIdx) override;
    void removePasscode() override;
    void quickMemo() override;
    void closeDashboard() override;
    void showSetup() override;
    void dismissSetup(bool animated) override;
    void openDrawDialog(const QString& preDraw, const QString& overlay, bool overlayMode, int currentIdx) override;
    void closeDrawDialog() override;
    void showPhotoViewer(const QStringList& images, int currentIdx) override;
    void openGuidePage(int which) override;
    bool sendMailToContact() override;
    void sendMailToFriend() override;
    void onAddNoteWithCamera() override;
    bool eventExists(const QString& eventId) override;
    bool noteIsLocked(int noteIdx) override;

    // ---- ScrollViewDelegate
    void scrollViewDidScroll(PagingScrollView*) override;
    void scrollViewWillBeginDragging(PagingScrollView*) override;
    void scrollViewDidEndDragging(PagingScrollView*, bool) override;
    void scrollViewDidEndDecelerating(PagingScrollView*) override;
    void scrollViewDidEndScrollingAnimation(PagingScrollView*) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showNoteNow();
    void releaseEditor();
    void finishCloseEditor(int scrollMode, int generation);
    void keyboardWillShow(const QRect& endFrame);
    void keyboardWillHide();
    void observeNotices();
    void presentSheet(QWidget* content, const QSize& size);
    // The same with a size that follows the window's (asked again when it turns).
    void presentSheet(QWidget* content, std::function<QSize(QSize area)> sizeFor);
    // A child that has answered fades out and then goes. It stays owned here
    // until then: a run that ends first lets it go with the main view, once.
    void fadeOutAndRelease(std::unique_ptr<MainChild> child);
    // Hands the mail to the desktop's mail program; without one the mail is
    // saved as a message file in Documents and the user told where. True when
    // a program took it.
    bool sendMail(const QString& subject, const QString& htmlBody, const QString& to);
    // The next handed-over picture waiting becomes a note, unless one is
    // still being made, the editor is on its way out, or the note shown is
    // asking the user something (shownNoteAsks): then it waits for the answer.
    void placeNextPicture();
    // A dialog, popover, sheet or question of the note shown is open (the
    // drawing dialog, the photo viewer, a modal dialog, or the editor's own).
    bool shownNoteAsks() const;
    // The editor opened while a keypad or a sheet covered the screen (a
    // picture handed over) never had its page shown: once nothing covers
    // it, it takes its place.
    void placeUncoveredEditor();

    MainChildFactory factory_;
    MainRouter router_;
    PagingScrollView* scroll_ = nullptr;
    DimmingLayer* fade_ = nullptr;
    std::unique_ptr<FolderPanel> folder_;
    std::unique_ptr<RecentPanel> recent_;
    std::unique_ptr<NoteListPanel> list_;
    std::unique_ptr<NoteEditor> editor_;
    std::unique_ptr<SyncControl> sync_;
    std::unique_ptr<PasscodePanel> passcode_;
    std::unique_ptr<DashboardPanel> dashboard_;
    std::unique_ptr<DrawDialog> draw_;
    std::unique_ptr<SetupHub> setup_;
    std::vector<std::unique_ptr<MainChild>> fading_;
    QPointer<QWidget> sheet_;

    InterfaceOrientation orientation_;
    bool isVertical_ = false;
    int viewScrollPos_ = 0;
    bool isShowTextView_ = false;
    int notePosModeWhenNoteOpen_ = 0;
    int willLoadNoteIdx_ = -1;
    bool willLoadShowOption_ = false;
    bool willLoadFromRecent_ = false;
    bool isPagingScroll_ = false;
    bool whileCloseEditor_ = false;
    double editorCloseBeginX_ = 0;
    double editorCloseMainScrollBeginX_ = 0;
    int editorGeneration_ = 0;
    // Handed-over pictures until their notes are stored, read when handed
    // over (the file may go once the other program has handed it); oldest
    // first: those in new notes, the one being placed, those waiting.
    struct HandedPicture {
        quint64 id = 0;
        QString path;
        QByteArray bytes;
        QString keptAs;   // its kept file; empty while it is kept nowhere
        QString photo;    // once placed: its note's photo file
        quint64 note = 0;   // once placed: the number of the note shown it went into
        bool placing = false;
    };
    std::deque<HandedPicture> handedPictures_;
    quint64 lastPictureId_ = 0;
    QImage placingImage_;   // the picture being placed, decoded
    // Kept pictures whose photos the disk refused: named once the others are placed.
    QStringList stillKept_;
    bool picturesEnded_ = false;
    std::function<void(const QString&, const QString&)> keptPicturePlaced_;
    std::function<void(const QString&)> keptPictureStored_;
    bool readHandedPicture(const QString& path, HandedPicture& into) const;
    void placed(quint64 id, bool started);
    // The kept pictures not made notes now (the disk full), these and the
    // ones the photo folder refused, named in one message; none: nothing said.
    void tellStillKept(const QStringList& more);
    void picturesStored(const QStringList& photos);
    // Out of keeping: its kept file goes (the stored hook); the iterator after it.
    std::deque<HandedPicture>::iterator letGo(std::deque<HandedPicture>::iterator p);
    // The user took it out of the note shown, and the editor has not answered yet.
    bool takenOut(const HandedPicture& p) const;
    // Looks again, on a later turn, whether the note shown still asks.
    QTimer* pictureWait_ = nullptr;
    QPointer<QWidget> photoViewer_;
    bool placingPicture_ = false;
    bool closingEditor_ = false;
};
