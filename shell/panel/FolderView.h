#pragma once
// The left column of the main screen: Today button and small calendar, the
// four buttons (quick memo, add, search, camera), the all-notes bar with its
// two counts, the folder tiles on vertical pages, and the setup / sync /
// edit-folders row. Every user action goes to the main screen as
// Response_FolderView(code, info).

#include "platform/core/AtomicValue.h"
#include "shell/main/MainChildren.h"
#include "shell/panel/DeferredTiles.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/TilePool.h"
#include "toolkit/controls/PopupMenuCtrl.h"
#include "toolkit/controls/UIButtonWithLongTap.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class DrawnButton;
class MonthDatePicker;
class PageDots;
#include "platform/popover/Popover.h"
#include <QLabel>
class SegmentControl;
class TilePager;
class TodayButton;

class FolderView : public QWidget,
                   public FolderPanel,
                   public FolderItemDelegate,
                   public UIButtonWithLongTapDelegate,
                   public PopupMenuCtrlDelegate {
    Q_OBJECT
public:
    explicit FolderView(bool isVertical, QWidget* parent = nullptr);
    ~FolderView() override;

    // FolderPanel
    QWidget* view() override { return this; }
    void setDelegate(MainViewDelegate* d) override { delegate_ = d; }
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
    bool isSyncAnimating() const override { return showingSyncAnimation_; }
    void stopSyncAni() override;
    void showSyncAni(bool show, bool withNetwork) override;
    void setSyncButtonStatus(bool error) override;
    bool getSyncButtonStatus() const override;
    void setSyncLabel(const QString& text) override;
    void setSyncButtonImage(int site) override;
    void canStopSync() override;
    // The animation's parts while it runs (null otherwise), for the tests.
    QWidget* syncSpinner() const { return syncSpinner_; }
    QLabel* syncOnImage() const { return syncOnImage_; }
    int syncSiteShown() const { return syncSiteShown_; }

    void updateFolderInfo(int folderIdx);
    // Note drops (FolderViewDrop.cpp): moves a note into a folder (0: out of
    // its folder); refuses the list's device items. The store's writer moves
    // it; once stored both tiles are updated, refused: an alert.
    void dropNoteIdx(int noteIdx, int destFolder);
    void resetFolderItem(int folderIdx, int destFolder);
    void dropAni();
    // The folder the note list shows (its filter decides the add menu's kinds).
    void setCurrentFolderSource(std::function<int()> source) { currentFolder_ = std::move(source); }
    // Device access for the add menu's reminders and events.
    void setDeviceAccess(std::function<bool()> reminders, std::function<bool()> calendar);

    // FolderItemDelegate
    void Response_FolderItem(int code, int folderIdx, int pageIdx) override;
    // UIButtonWithLongTapDelegate
    void buttonDidLongTap(int tag) override;
    // PopupMenuCtrlDelegate
    void Response_PopupMenuCtrl(int menuType, int buttonIdx) override;
    // The folder list editor's answers.
    void Response_EditFolderList(int code, int info);
    // Makes the folder list editor as a popover's content; it answers
    // answer(code, info). A stand-in that says so until one is set.
    using FolderListEditorMaker = std::function<QWidget*(std::function<void(int code, int info)> answer)>;
    static void setFolderListEditorMaker(FolderListEditorMaker maker);
    // Finds whether a camera is there; it runs on a worker when a panel is
    // built and the camera button follows its answer. None set: the button
    // follows the settings block as it is.
    static void setCameraProbe(std::function<bool()> probe);

    void resetAllNoteCount();
    void resetTodayInfo();
    void setPage(int page, bool animated);
    void changePage();

    // Parts, for the tests and the main screen.
    bool isVertical() const { return isVertical_; }
    int selectedItemIdx() const { return selectedItemIdx_; }
    int numberOfPages() const { return numberOfPages_; }
    int currentPage() const { return oldCurrentPage_; }
    // Every tile, in layout order (the ones still to make are made first).
    const QList<FolderItem*>& folderItems();
    FolderItem* itemForFolder(int folderIdx);
    TodayButton* todayButton() const { return btnToday_; }
    MonthDatePicker* smallCalendar() const { return viewSmallCalendar_; }
    SegmentControl* counts() const { return segmentAllNoteAndNoCategory_; }
    TilePager* pager() const { return scrollView_; }
    PageDots* pageControl() const { return pageControl_; }
    QWidget* buttonGroup() const { return bgButtonGroup_; }
    DrawnButton* quickMemoButton() const { return stickyBtn_; }
    UIButtonWithLongTap* addButton() const { return addBtn_; }
    DrawnButton* searchButton() const { return searchBtn_; }
    DrawnButton* cameraButton() const { return addCameraBtn_; }
    DrawnButton* allNoteBar() const { return btnAllNote_; }
    DrawnButton* setupButton() const { return setupBtn_; }
    DrawnButton* syncButton() const { return syncBtn_; }
    DrawnButton* editFoldersButton() const { return editfolderBtn_; }
    QLabel* syncLabel() const { return syncLabel_; }
    QWidget* dividerTop() const { return imgDivTop_; }
    QWidget* dividerBottom() const { return imgDivBottom_; }
    Popover* popover() const { return popoverController_; }

    // The tap handlers (the tests call them as the buttons do).
    void OnToday();
    void OnCalendar();
    void OnAllNote();
    void segmentAction(int index);
    void OnStickyNote();
    void OnAddNote();
    void OnSearch();
    void OnAddCamera();
    void OnSetup();
    void OnSync();
    void OnEditFolderList();
    void OnLongPressAddBtn();

private:
    // Before the panel's first frame only the shown page's tiles are made
    // (DeferredTiles); a tile is a kept one re-pointed where there is one (TilePool).
    FolderItem* makeTile(const FolderPanelRules::TilePlace& place);
    void makeAllTiles();
    // Tiles the layout has not taken: hidden while some of its tiles wait, deleted once none does.
    void putAwaySpareTiles();
    FolderItem* madeItemForFolder(int folderIdx) const;

    void initMainView();
    void probeCamera();
    void send(int code, int info);
    void scrollViewDidScroll();
    void dismissPopover(bool animated);
    void showPopover(QWidget* content, QWidget* anchor, int arrow);
    void startSyncAni(bool withNetwork);
    void performSyncAnimation(bool on, double x, double y);
    void placeSyncAnimation();

    MainViewDelegate* delegate_ = nullptr;
    bool isVertical_;
    int selectedItemIdx_ = -1;
    MonthDatePicker* viewSmallCalendar_ = nullptr;
    TodayButton* btnToday_ = nullptr;
    QLabel* bgButtonGroup_ = nullptr;
    DrawnButton* stickyBtn_ = nullptr;
    UIButtonWithLongTap* addBtn_ = nullptr;
    DrawnButton* searchBtn_ = nullptr;
    DrawnButton* addCameraBtn_ = nullptr;
    DrawnButton* btnAllNote_ = nullptr;
    QLabel* allNoteTitle_ = nullptr;
    SegmentControl* segmentAllNoteAndNoCategory_ = nullptr;
    QLabel* allNoteDragBg_ = nullptr;
    TilePager* scrollView_ = nullptr;
    PageDots* pageControl_ = nullptr;
    QList<FolderItem*> folderItemArray_;
    int numberOfPages_ = 1;
    int oldCurrentPage_ = 0;
    DeferredTiles<FolderItem> tiles_;
    TilePool<FolderItem> tilePool_;
    QHash<int, std::shared_ptr<Data_Folder>> tileFolders_;
    bool firstFrameDrawn_ = false;
    QLabel* imgDivTop_ = nullptr;
    QLabel* imgDivBottom_ = nullptr;
    DrawnButton* setupBtn_ = nullptr;
    DrawnButton* editfolderBtn_ = nullptr;
    DrawnButton* syncBtn_ = nullptr;
    QLabel* syncLabel_ = nullptr;
    AtomicValue<bool> showingSyncAnimation_ = false;
    QWidget* syncSpinner_ = nullptr;
    QLabel* syncOnImage_ = nullptr;
    int syncSiteShown_ = -1;   // the site whose pictures the button shows
    QPointer<Popover> popoverController_;
    std::function<int()> currentFolder_;
    std::function<bool()> remindersGranted_;
    std::function<bool()> calendarGranted_;
};
