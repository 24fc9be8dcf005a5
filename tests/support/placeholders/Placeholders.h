/*
 * Pairs a common painted widget with the interfaces through which the main screen talks to its
 * children. The panels, the editor and the dialogs inherit PlaceholderView for their looks and one
 * child interface for their calls, and view() hands back the object itself, so widget and
 * interface share one lifetime. The inline getters answer straight from public fields, which lets
 * a test choose an answer before it drives the main screen. setDelegate keeps its pointer in a
 * public field too, so a test can call back as a real child would. PlaceholderSyncControl is no
 * widget and gives fixed answers to its state questions.
 */
#pragma once
// Stand-ins for the children of the main screen, for tests that drive the
// main screen's routing without the real screens (the app never links them).
// Each is a plain widget that says what it
// stands for and records every call it receives in PlaceholderLog (the tests
// read the log to see that a routed event reached its target).

#include "shell/main/MainChildren.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace PlaceholderLog {
QStringList& calls();
void add(const QString& call);
// The log belongs to no widget, so a test that counts or compares calls should start from here;
// earlier tests in the same process may have written entries.
void clear();
}

// Holds the widget half only. It implements no child interface, which is why the classes below add
// one as a second base.
class PlaceholderView : public QWidget {
    Q_OBJECT
public:
    PlaceholderView(const QString& title, const QColor& color, QWidget* parent = nullptr);
    QString title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QColor color_;
};

// PlaceholderView has to stay first in the base list: moc expects the QObject side of a multiple
// inheritance there. The same order holds for the other widget classes below.
class PlaceholderFolderPanel : public PlaceholderView, public FolderPanel {
    Q_OBJECT
public:
    explicit PlaceholderFolderPanel(bool isVertical);
    QWidget* view() override { return this; }
    void setDelegate(MainViewDelegate* d) override { delegate = d; }
    void loadFolderList() override;
    void loadFolderItems(bool reload) override;
    void setSelectFolderItem(int folderIdx) override;
    void refreshAllFoldeInfo() override;
    void refreshFoldeInfo(int folderIdx) override;
    void resetSelected() override;
    void rotateScreen(bool isVertical) override;
    void resetFolderInfoForDragNote(int folderIdx) override;
    bool setDrag(int noteIdx, int folderIdx, int info, float x, float y) override;
    void setSyncButton() override;
    // Answers from the field and adds nothing to the log, so the main screen may ask as often as
    // it likes without disturbing the recorded calls.
    bool isSyncAnimating() const override { return syncAnimating; }
    void stopSyncAni() override;
    void showSyncAni(bool show, bool withNetwork) override;
    void setSyncButtonStatus(bool error) override;
    bool getSyncButtonStatus() const override { return syncError; }
    void setSyncLabel(const QString& text) override;
    void setSyncButtonImage(int site) override;
    void canStopSync() override;

    // A plain pointer that no class here deletes. It is null until setDelegate, and its target
    // must still exist when a test calls through it.
    MainViewDelegate* delegate = nullptr;
    bool syncAnimating = false;
    bool syncError = false;
    QString syncLabel;
    bool dragAnswer = false;
};

class PlaceholderRecentPanel : public PlaceholderView, public RecentPanel {
    Q_OBJECT
public:
    PlaceholderRecentPanel();
    QWidget* view() override { return this; }
    void setDelegate(MainViewDelegate* d) override { delegate = d; }
    void OnReload() override;
    MainViewDelegate* delegate = nullptr;
};

class PlaceholderNoteList : public PlaceholderView, public NoteListPanel {
    Q_OBJECT
public:
    PlaceholderNoteList();
    QWidget* view() override { return this; }
    void setDelegate(MainViewDelegate* d) override { delegate = d; }
    // The parameter hides the field of the same name, so the body reaches the field only as
    // this->folderIdx.
    void changeFolder(int folderIdx) override;
    // Only values above -100 count as a folder: -1 gives true, the starting -100 gives false. The
    // limit and the field's initial value must change together.
    bool hasCurrentFolder() const override { return folderIdx > -100; }
    int currentFolderIdx() const override { return folderIdx; }
    bool isCurrentFolderLocked() const override { return folderLocked; }
    void OnReloadList(bool keepPosition, bool needRefreshNoteCount) override;
    void OnReloadFolderInfo(bool reload) override;
    void refreshCalendar() override;
    void reloadCalendar() override;
    void resetTheme() override;
    void closeKeyboard() override;
    void showCalendar(bool show) override;
    void OnAddNote() override;
    void performAddByLongBtn(int type) override;
    void OnSearch() override;
    void cancelQuicknote() override;
    void enableQuickNote(bool on) override;
    void selectNoteWithIdx(int noteIdx) override;
    int getPrevNoteIdxWithNoteIdx(int noteIdx) override;
    int getNextNoteIdxWithNoteIdx(int noteIdx) override;
    void resetSelectNote() override;
    void deselect(bool animated) override;
    void addEventFromNote() override;
    void addReminderFromNote() override;
    // QWidget has an event handler of the same name. These parameters differ, so this overrides
    // the panel's method and not the handler, though it hides the handler's name within this
    // class.
    void showEvent(const QString& eventId, std::optional<double> occurrenceStart, const QRect& posRect) override;
    void showReminder(const QString& reminderId, const QRect& posRect) override;
    void setScrollsToTop(bool on) override;
    void rotateScreen(bool isVertical) override;
    void OnClose() override;

    MainViewDelegate* delegate = nullptr;
    int folderIdx = -100;      // none until changeFolder
    bool folderLocked = false;
};

class PlaceholderEditor : public PlaceholderView, public NoteEditor {
    Q_OBJECT
public:
    PlaceholderEditor();
    QWidget* view() override { return this; }
    void setDelegate(MainViewDelegate* d) override { delegate = d; }
    void loadNote(int noteIdx, int folderIdx, bool showOptionFirst, bool fromRecent) override;
    void newNote(int folderIdx, const Data_Note* fromNote, double createDate, bool beginEdit, int type) override;
    QString savePasteImage(const QImage& image) override;
    void OnClose() override;
    bool getEditingState() const override { return editing; }
    // The field is called idx because a class can't have a method and a field that are both named
    // noteIdx.
    int noteIdx() const override { return idx; }
    int noteFolderIdx() const override { return folder; }
    bool holdsNote() const override { return holding; }
    void listShown() override;
    void rotateScreen(bool isVertical) override;
    void rotateScreenAfter() override;
    void addAttachDraw(const QString& fileName) override;
    void reloadDrawAttach(int index) override;

    MainViewDelegate* delegate = nullptr;
    bool editing = false;
    bool holding = false;
    int idx = -1;
    // Starts at 0, so noteFolderIdx() gives 0 before anything is stored. Ask holdsNote() whether
    // there is a note rather than reading it from this number.
    int folder = 0;
    // A default QSize is invalid (-1 by -1), so isValid() tells whether a size has been stored
    // yet.
    QSize pastedImageSize;
};

class PlaceholderDashboard : public PlaceholderView, public DashboardPanel {
    Q_OBJECT
public:
    PlaceholderDashboard();
    QWidget* view() override { return this; }
    void setDelegate(MainViewDelegate* d) override { delegate = d; }
    void OnClose() override;
    void showKeyboard(bool shown) override;
    // Receives the orientation itself, as the draw dialog does, while the folder panel, note list
    // and editor are told only whether the screen is vertical.
    void rotateScreen(InterfaceOrientation o) override;
    MainViewDelegate* delegate = nullptr;
};

class PlaceholderPasscode : public PlaceholderView, public PasscodePanel {
    Q_OBJECT
public:
    PlaceholderPasscode(int mode, bool canCancel, int extraInfo, bool hideBackground);
    QWidget* view() override { return this; }
    void setDelegate(MainViewDelegate* d) override { delegate = d; }
    void showPasscode() override;
    MainViewDelegate* delegate = nullptr;
    // These and the two flags below have no initial values here, so the constructor has to set all
    // four; its parameters carry the same names.
    int mode, extraInfo;
    bool canCancel, hideBackground;
};

class PlaceholderDrawDialog : public PlaceholderView, public DrawDialog {
    Q_OBJECT
public:
    PlaceholderDrawDialog(const QString& preDraw, const QString& overlay, bool overlayMode, int currentIdx);
    QWidget* view() override { return this; }
    void setDelegate(MainViewDelegate* d) override { delegate = d; }
    void OnClose() override;
    void rotateScreen(InterfaceOrientation o) override;
    MainViewDelegate* delegate = nullptr;
    QString preDraw, overlay;
    // Without an initial value, like currentIdx, so both must come from the constructor. The two
    // strings above would start empty by themselves.
    bool overlayMode;
    int currentIdx;
};

class PlaceholderSetupHub : public PlaceholderView, public SetupHub {
    Q_OBJECT
public:
    PlaceholderSetupHub();
    QWidget* view() override { return this; }
    void setDelegate(MainViewDelegate* d) override { delegate = d; }
    MainViewDelegate* delegate = nullptr;
};

// Needs no Q_OBJECT and no view(), as it derives from SyncControl alone and is never shown.
class PlaceholderSyncControl : public SyncControl {
public:
    void OnSync() override;
    void syncStop() override;
    void OnPerformAutoSyncEvent() override;
    // This and the next two answers are constants, not fields as in the panels: a test that needs
    // a running sync has to override them in a subclass.
    bool evernoteSyncNow() const override { return false; }
    bool googleSyncNow() const override { return false; }
    bool getSyncButtonState() const override { return false; }
    void terminateSync() override;
    void performSync() override;
    void answerFirstSync() override;
};

// A factory with a stand-in for every child.
MainChildFactory placeholderChildren();
