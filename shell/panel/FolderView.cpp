/*
 * Builds the folder panel, keeps its tiles in step with the store, and turns taps into code and
 * info pairs for its delegate. A full refresh is loadFolderList, which reloads the store, then
 * loadFolderItems, which lays out the pages and makes or re-uses tiles. Until the first frame is
 * drawn some tiles may still be waiting; makeAllTiles catches up, and lookups that need a certain
 * tile call it first. selectedItemIdx_ holds the chosen folder across rebuilds: 0 stands for a
 * list without a tile, -1 for nothing chosen. folderItemArray_ mirrors the tiles made so far, in
 * panel order.
 */
#include "shell/panel/FolderView.h"

#include "calendar/month/MonthDatePicker.h"
#include "platform/calendarstore/EventStore.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderPanelRules.h"
#include "shell/panel/PageDots.h"
#include "shell/panel/TilePager.h"
#include "shell/panel/TodayButton.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/appearance/ImageTools.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/SegmentControl.h"

#include <QPointer>
#include <QLabel>
#include <QTimer>

namespace {

using namespace FolderPanelRules;

DrawnButton* imageButton(const QString& image, QWidget* parent)
{
    auto* b = new DrawnButton(parent);
    b->setImage(ImageCatalog::image(image), DrawnButton::Normal);
    return b;
}

QLabel* imageLabel(const QString& image, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap::fromImage(ImageCatalog::image(image)));
    l->setScaledContents(true);
    return l;
}

// Background pictures without built-in art: a dark translucent plate, so the
// white texts on them stay readable.
QImage plate(const QString& name, const QSize& size)
{
    if (ImageCatalog::hasArt(name))
        return ImageCatalog::image(name);
    return ImageTools::plate(size);
}

// A panel never drawn (hidden or minimized) still makes all its tiles after this.
constexpr int kTilesFallbackMs = 1000;

bool authorized(CalendarStore::EntityType t)
{
    return CalendarStore::EventStore::authorizationStatus(t) ==
           CalendarStore::EventStore::AuthorizationStatus::Authorized;
}

} // namespace

FolderView::FolderView(bool isVertical, QWidget* parent) : QWidget(parent), isVertical_(isVertical)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Asked again at each use, so a permission granted while the panel is open counts the next
    // time the add menu opens. setDeviceAccess replaces both.
    remindersGranted_ = [] { return authorized(CalendarStore::EntityType::Reminder); };
    calendarGranted_ = [] { return authorized(CalendarStore::EntityType::Event); };
    initMainView();
}

FolderView::~FolderView()
{
    // Deleted on a later turn of the event loop, so a popover whose own code is still running is
    // not destroyed under it.
    if (popoverController_)
        popoverController_->deleteLater();
}

void FolderView::setDeviceAccess(std::function<bool()> reminders, std::function<bool()> calendar)
{
    remindersGranted_ = std::move(reminders);
    calendarGranted_ = std::move(calendar);
}

// Makes the fixed controls, registers the observers and places everything. The page area isn't
// made here: scrollView_ stays null until loadFolderItems, which is why rotateScreen and setPage
// test it.
void FolderView::initMainView()
{
    viewSmallCalendar_ = new MonthDatePicker(0, Clock::now(), std::nullopt, false, QRect(), this);
    connect(viewSmallCalendar_, &QAbstractButton::clicked, this, [this] { OnCalendar(); });

    btnToday_ = new TodayButton(this);
    connect(btnToday_, &QAbstractButton::clicked, this, [this] { OnToday(); });

    bgButtonGroup_ = new QLabel(this);
    bgButtonGroup_->setPixmap(QPixmap::fromImage(plate(QStringLiteral("m_icon_bg.png"), QSize(134, 139))));
    bgButtonGroup_->setScaledContents(true);
    addCameraBtn_ = imageButton(QStringLiteral("m_add_camera.png"), bgButtonGroup_);
    addCameraBtn_->setTag(2);
    addCameraBtn_->setGeometry(2, 2, 54, 47);
    addCameraBtn_->setEnabled(gSettings.cameraAvailable);
    probeCamera();
    searchBtn_ = imageButton(QStringLiteral("m_add_search.png"), bgButtonGroup_);
    searchBtn_->setGeometry(2, 50, 54, 47);
    addBtn_ = new UIButtonWithLongTap(bgButtonGroup_);
    addBtn_->setImage(ImageCatalog::image(QStringLiteral("m_add.png")), DrawnButton::Normal);
    addBtn_->setTag(1);
    addBtn_->setGeometry(50, 0, 84, 95);
    addBtn_->setDelegate(this);
    addBtn_->setAccessibleDescription(LocalizedString(QStringLiteral("100_03")));
    stickyBtn_ = new DrawnButton(bgButtonGroup_);
    stickyBtn_->setText(QStringLiteral("%1 %2").arg(LocalizedString(QStringLiteral("05_01_1")),
                                                     LocalizedString(QStringLiteral("05_01_2"))));
    stickyBtn_->setTitleFont(FunctionAppearance::defaultFontWithSize(14));
    stickyBtn_->setTitleColor(Qt::white, DrawnButton::Normal);
    stickyBtn_->setTitleColor(QColor(170, 170, 170), DrawnButton::Highlighted);
    stickyBtn_->setGeometry(0, 95, 134, 44);
    connect(stickyBtn_, &QAbstractButton::clicked, this, [this] { OnStickyNote(); });
    connect(addBtn_, &QAbstractButton::clicked, this, [this] { OnAddNote(); });
    connect(searchBtn_, &QAbstractButton::clicked, this, [this] { OnSearch(); });
    connect(addCameraBtn_, &QAbstractButton::clicked, this, [this] { OnAddCamera(); });

    btnAllNote_ = new DrawnButton(this);
    btnAllNote_->setBackgroundImage(plate(QStringLiteral("main_folder_bg.png"), QSize(304, 65)), DrawnButton::Normal);
    connect(btnAllNote_, &QAbstractButton::clicked, this, [this] { OnAllNote(); });
    allNoteTitle_ = new QLabel(QStringLiteral("%1 %2").arg(LocalizedString(QStringLiteral("05_02_1")),
                                                            LocalizedString(QStringLiteral("05_02_2"))),
                               btnAllNote_);
    allNoteTitle_->setGeometry(26, 18, 150, 28);
    allNoteTitle_->setFont(FunctionAppearance::defaultBoldFontWithSize(17));
    setLabelTextColour(allNoteTitle_, Qt::white);
    // A click on the title falls through to the button under it and opens the same list.
    allNoteTitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Segment 0 carries the number of all notes and segment 1 that of notes without a folder;
    // resetAllNoteCount replaces the zeros.
    segmentAllNoteAndNoCategory_ = new SegmentControl({QStringLiteral("0"), QStringLiteral("0")}, 13,
                                                      QColor(0, 0, 0, 26), btnAllNote_);
    segmentAllNoteAndNoCategory_->setGeometry(166, 18, 120, 28);
    segmentAllNoteAndNoCategory_->setFontColor(Qt::white);
    segmentAllNoteAndNoCategory_->setSelectedSegmentIndex(-1);
    segmentAllNoteAndNoCategory_->setCanSelectItem(false);
    connect(segmentAllNoteAndNoCategory_, &SegmentControl::valueChanged, this,
            [this] { segmentAction(segmentAllNoteAndNoCategory_->selectedSegmentIndex()); });

    pageControl_ = new PageDots(this);
    pageControl_->valueChanged = [this] { changePage(); };

    syncBtn_ = imageButton(QStringLiteral("icon_sync.png"), this);
    syncBtn_->setAccessibleDescription(LocalizedString(QStringLiteral("100_04")));
    syncLabel_ = new QLabel(this);
    syncLabel_->setFont(FunctionAppearance::defaultFontWithSize(10));
    syncLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setLabelTextColour(syncLabel_, QColor(255, 255, 255, 178));
    setupBtn_ = imageButton(QStringLiteral("icon_setup.png"), this);
    setupBtn_->setAccessibleDescription(LocalizedString(QStringLiteral("07_01")));
    editfolderBtn_ = imageButton(QStringLiteral("icon_edit.png"), this);
    editfolderBtn_->setAccessibleDescription(LocalizedString(QStringLiteral("21_04")));
    connect(syncBtn_, &QAbstractButton::clicked, this, [this] { OnSync(); });
    connect(setupBtn_, &QAbstractButton::clicked, this, [this] { OnSetup(); });
    connect(editfolderBtn_, &QAbstractButton::clicked, this, [this] { OnEditFolderList(); });

    allNoteDragBg_ = imageLabel(QStringLiteral("todo_tab_drag.png"), this);
    allNoteDragBg_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ViewAnimation::setAlpha(allNoteDragBg_, 0);
    imgDivTop_ = imageLabel(QStringLiteral("divider_up.png"), this);
    imgDivBottom_ = imageLabel(QStringLiteral("divider_down.png"), this);
    for (QLabel* d : {imgDivTop_, imgDivBottom_}) {
        d->setAttribute(Qt::WA_TransparentForMouseEvents);
        ViewAnimation::setAlpha(d, 0);
    }

    // Count notices may come from store workers: they arrive queued on this
    // panel's thread, so no worker ever waits for the screen.
    auto& nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, QStringLiteral("NOTI_FOLDERCOUNTCHANGEALLNOTE"),
                   [this](const Notification&) { resetAllNoteCount(); });
    // A reminder list's late count: only the tile it names (one observer for all tiles).
    nc.addObserver(this, QStringLiteral("NOTI_FOLDERCOUNTCHANGE"), [this](const Notification& n) {
        // A notice that names no folder is dropped: toInt would turn it into folder 0.
        if (!n.object.isValid() || n.object.isNull())
            return;
        // madeItemForFolder rather than itemForFolder, which would make all waiting tiles and undo
        // the saving before the first frame.
        if (FolderItem* item = madeItemForFolder(n.object.toInt()))   // one made later reads its count then
            item->refreshNoteCount();
    });
    nc.addObserver(this, QStringLiteral("NOTI_CHANGE_TODAYCOUNT"), [this](const Notification& n) {
        // The object tells which count changed; 1 is the one updateFolderInfo asks for with
        // requestNoteCountWithStatus(1).
        if (n.object.toInt() == 1 && gDBAccess)
            btnToday_->setTodayCount(gDBAccess->getTodayCount(1));
    });
    nc.addObserver(this, QStringLiteral("NOTI_CHANGEDATE"), [this](const Notification&) { resetTodayInfo(); });
    resetTodayInfo();
    // Needs the controls made above, as it sets their geometry without checking them.
    rotateScreen(isVertical_);
    setSyncButton();
    FirstFrame::watch(this, FirstFrame::When::AfterPaint, [this] {
        // The flag serves later rebuilds, which then make all their tiles at once; makeAllTiles
        // completes the present layout. If this runs before the first loadFolderItems, there is
        // nothing to complete and the flag alone does the work.
        firstFrameDrawn_ = true;
        makeAllTiles();
    }, kTilesFallbackMs);
}

// Places the fixed parts for one orientation. Tile frames and the number of pages depend on the
// orientation too, but loadFolderItems computes those from isVertical_, so a real turn needs that
// call as well.
void FolderView::rotateScreen(bool isVertical)
{
    isVertical_ = isVertical;
    const Frames f = frames(isVertical);
    btnToday_->setGeometry(f.todayButton);
    viewSmallCalendar_->setGeometry(f.smallCalendar);
    bgButtonGroup_->setGeometry(f.buttonGroup);
    btnAllNote_->setGeometry(f.allNoteBar);
    allNoteDragBg_->setGeometry(f.allNoteBar);
    if (scrollView_) {
        scrollView_->setGeometry(f.pageArea);
        scrollView_->setPageHeight(pageHeight(isVertical));
        scrollView_->setPageCount(numberOfPages_);
    }
    pageControl_->setGeometry(f.pageControl);
    imgDivTop_->setGeometry(f.dividerTop);
    imgDivBottom_->setGeometry(f.dividerBottom);
    setupBtn_->setGeometry(f.setupButton);
    syncBtn_->setGeometry(f.syncButton);
    syncLabel_->setGeometry(f.syncLabel);
    editfolderBtn_->setGeometry(f.editFoldersButton);
    if (syncSpinner_)
        placeSyncAnimation();
}

void FolderView::loadFolderList()
{
    if (gDBAccess) {
        // The overdue counts are set on the folders just reloaded, so the order matters.
        gDBAccess->reloadFolderList();
        gDBAccess->setOverdueCountOfFolderArray();
    }
    rotateScreen(isVertical_);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_REQALLNOTECOUNT_EVENT"));
}

// Rebuilds the pages from the store's present folder list without reloading it. The steps depend
// on each other: the layout gives the page count, that limits the page to show, and that page
// decides which tiles are made before the first frame.
void FolderView::loadFolderItems(bool)
{
    QList<DBAccess::FolderRef> list;
    if (gDBAccess)
        list = gDBAccess->getFolderList();
    QList<PageFolder> folders;
    QHash<int, DBAccess::FolderRef> byIdx;
    // Entry 0 is the root folder, which gets no tile.
    for (int i = 1; i < list.size(); ++i) {
        if (!list[i])
            continue;
        folders.append({list[i]->idx(), list[i]->type()});
        byIdx.insert(list[i]->idx(), list[i]);
    }
    const PageLayout layout = layoutPages(folders, isVertical_);
    numberOfPages_ = layout.numberOfPages;

    // The page area, the page control and the tiles are kept from one rebuild
    // to the next (making and deleting them was most of a rebuild's time), each
    // set back to what a new one shows, and stacked where a new one would be.
    if (!scrollView_) {
        scrollView_ = new TilePager(this);
        scrollView_->didScroll = [this] {
            makeAllTiles();   // another page comes into sight
            scrollViewDidScroll();
        };
    }
    scrollView_->restart();
    scrollView_->stackUnder(imgDivTop_);
    pageControl_->setNumberOfPages(numberOfPages_);
    // With fewer pages than before, the page last shown may be gone; the panel then goes back to
    // the first.
    if (oldCurrentPage_ >= numberOfPages_)
        oldCurrentPage_ = 0;
    pageControl_->setCurrentPage(oldCurrentPage_);
    pageControl_->dropClick();
    pageControl_->raise();   // over the bottom buttons' top edge
    rotateScreen(isVertical_);

    // makeTile looks folders up here, so the map must be in place before tiles_.reset calls it.
    // The pool is restarted first as well, so that the tiles of the last layout can be taken
    // again.
    tileFolders_ = byIdx;
    tilePool_.restart();
    // The page passed here is the one setPage scrolls to below; if they differed, the first frame
    // would show a page without tiles.
    tiles_.reset(layout.tiles, firstFrameDrawn_, oldCurrentPage_, [this](const TilePlace& p) { return makeTile(p); });
    folderItemArray_ = tiles_.made();
    putAwaySpareTiles();
    scrollView_->show();
    pageControl_->show();
    for (FolderItem* item : folderItemArray_)
        item->show();
    // On page 0 no scrolling is asked for, so the dots and the divider fades are brought up to
    // date directly.
    if (oldCurrentPage_ != 0)
        setPage(oldCurrentPage_, false);
    else
        scrollViewDidScroll();
}

// The pool answers with a kept tile or calls for a new one. Only a new one gets its delegate and
// is watched by the pager, while a kept one is reset to the new place and folder. Showing the tile
// is left to the callers.
FolderItem* FolderView::makeTile(const TilePlace& place)
{
    FolderItem* item = tilePool_.take(
        place,
        [this](const TilePlace& p) {
            auto* made = new FolderItem(p.frame, p.page, tileFolders_.value(p.folderIdx), p.isFirstOfPage,
                                        scrollView_->content());
            made->setDelegate(this);
            scrollView_->watch(made);   // once: the pager is kept as long as the tile
            return made;
        },
        [this](FolderItem* kept, const TilePlace& p) {
            kept->reset(p.frame, p.page, tileFolders_.value(p.folderIdx), p.isFirstOfPage);
        });
    // reset removes the highlight, and a tile may be made long after its folder was chosen, so the
    // selection is applied here for both cases.
    if (place.folderIdx == selectedItemIdx_)
        item->UpdateItemSelect(true);
    return item;
}

// Makes the tiles still waiting; once all exist it changes nothing, so it can be called at each
// scroll step and before a lookup.
void FolderView::makeAllTiles()
{
    const bool made = tiles_.makeRest([this](const TilePlace& p) {
        FolderItem* item = makeTile(p);
        // The panel may already be on screen, where a new child stays hidden until shown; a
        // re-used tile may have been hidden by putAwaySpareTiles.
        item->show();
        return item;
    });
    if (made) {
        // Read again as a whole, not appended to: the new tiles may belong before those already
        // made, and Response_FolderItem finds the tile above by its place in this list.
        folderItemArray_ = tiles_.made();
        putAwaySpareTiles();
    }
}

// While places still wait for a tile, a spare one can serve them and is just hidden, or it would
// remain in sight with its old folder. Once the layout is complete, the spares have no further use
// and are deleted.
void FolderView::putAwaySpareTiles()
{
    if (tiles_.allMade()) {
        qDeleteAll(tilePool_.dropSpare());
        return;
    }
    for (FolderItem* item : tilePool_.spare())
        item->hide();
}

const QList<FolderItem*>& FolderView::folderItems()
{
    // Callers get the whole layout, even before the first frame. The list behind the reference
    // changes with the next rebuild.
    makeAllTiles();
    return folderItemArray_;
}

void FolderView::scrollViewDidScroll()
{
    // Before the pager has a height, the orientation's page height stands in; currentPage would
    // answer 0 for any offset otherwise.
    const double h = scrollView_->height() > 0 ? scrollView_->height() : pageHeight(isVertical_);
    const double y = scrollView_->contentOffset();
    // Pulling past an end gives a page outside the range: with h 640, offset -400 comes out as -1
    // and is held at 0.
    const int page = std::clamp(FolderPanelRules::currentPage(y, h), 0, numberOfPages_ - 1);
    pageControl_->setCurrentPage(page);
    // Remembered for the next rebuild, which comes back to this page.
    oldCurrentPage_ = page;
    const DividerAlphas a = dividerAlphas(y, page, numberOfPages_, isVertical_);
    ViewAnimation::setAlpha(imgDivTop_, a.top);
    ViewAnimation::setAlpha(imgDivBottom_, a.bottom);
}

void FolderView::changePage()
{
    // The dots have already moved to the clicked page; here the pager follows them.
    oldCurrentPage_ = pageControl_->currentPage();
    scrollView_->scrollToPage(oldCurrentPage_, true);
}

void FolderView::setPage(int page, bool animated)
{
    if (!scrollView_)
        return;
    scrollView_->scrollToPage(page, animated && gSettings.animateTransitions);
    pageControl_->setCurrentPage(page);
}

// Finds any folder of the layout, at the price of making the waiting tiles. Use madeItemForFolder
// where a tile not made yet can be passed over.
FolderItem* FolderView::itemForFolder(int folderIdx)
{
    makeAllTiles();
    return madeItemForFolder(folderIdx);
}

FolderItem* FolderView::madeItemForFolder(int folderIdx) const
{
    for (FolderItem* item : folderItemArray_)
        if (item->folderData().idx() == folderIdx)
            return item;
    return nullptr;
}

void FolderView::refreshAllFoldeInfo()
{
    // The list comes first, since loadFolderItems lays out what the store holds at that moment.
    loadFolderList();
    loadFolderItems(true);
}

void FolderView::refreshFoldeInfo(int folderIdx)
{
    // Indexes below 1, such as 0, -1 or -2, stand for lists without a tile of their own, so there
    // is no single tile to update and all is reloaded.
    if (folderIdx < 1)
        refreshAllFoldeInfo();
    else
        updateFolderInfo(folderIdx);
}

// Refreshes one tile and its counts without a new layout. A change to the folder's place or number
// of pages needs refreshAllFoldeInfo instead.
void FolderView::updateFolderInfo(int folderIdx)
{
    FolderItem* item = folderIdx >= 1 ? itemForFolder(folderIdx) : nullptr;
    if (!item || !gDBAccess)
        return;
    if (auto fresh = gDBAccess->getFolderWithIdx(folderIdx))
        item->setFolderData(fresh);
    item->setFolderInfo();
    auto folder = item->folderRef();
    if (folder->type() == -4) {
        // -1 blanks the count until the answer arrives. The request is given the same folder
        // object the tile holds, because the NOTI_FOLDERCOUNTCHANGE observer just has the tile
        // read its folder again and passes no count on.
        folder->setItemcount(-1);
        item->refreshNoteCount();
        gDBAccess->requestReminderNoteCount(folder);
    } else {
        // setFolderInfo above drew the badge before this count was known, so the texts are done
        // once more.
        folder->setOverdueCount(gDBAccess->getOverdueCountWithFoldeIdx(folderIdx));
        item->refreshNoteCount();
        // Tiles made again later (a turn, another page) read the store's
        // cached folder: it takes the fresh counts too.
        if (auto cached = gDBAccess->getFolderFromDic(folderIdx); cached && cached != folder) {
            cached->setItemcount(folder->itemcount());
            cached->setOverdueCount(folder->overdueCount());
        }
    }
    // A change in one folder may date an item today or take one away: the
    // Today button's count follows ("NOTI_CHANGE_TODAYCOUNT").
    gDBAccess->requestNoteCountWithStatus(1);
}

void FolderView::setSelectFolderItem(int folderIdx)
{
    // The panel follows the folder the list shows: the tile chosen before
    // loses its highlight (else a tap on it would count as no change), and a
    // list of no tile (all notes, Today) leaves none selected.
    if (folderIdx != selectedItemIdx_)
        resetSelected();
    if (folderIdx < 1) {
        selectedItemIdx_ = 0;
        return;
    }
    if (FolderItem* item = madeItemForFolder(folderIdx)) {
        item->UpdateItemSelect(true);
        selectedItemIdx_ = folderIdx;
        return;
    }
    // A folder without any place in the layout is not recorded as chosen.
    if (tiles_.isWaiting(folderIdx))
        selectedItemIdx_ = folderIdx;   // made selected when its turn comes
}

// A waiting tile has no highlight to take off, so clearing the index is enough for it: makeTile
// compares with that index later. Callers that go on to a list without a tile set 0 afterwards.
void FolderView::resetSelected()
{
    if (FolderItem* item = madeItemForFolder(selectedItemIdx_))
        item->UpdateItemSelect(false);
    selectedItemIdx_ = -1;
}

// Note drops on the panel: FolderViewDrop.cpp.

// The sync button and its label: FolderViewSync.cpp.

void FolderView::send(int code, int info)
{
    if (delegate_)
        delegate_->Response_FolderView(code, info);
}

void FolderView::Response_FolderItem(int code, int folderIdx, int)
{
    if (code == 2) {
        const int i = folderItemArray_.indexOf(itemForFolder(folderIdx));
        // 0 is the first tile, with none above it, and -1 a folder that has no tile.
        if (i < 1)
            return;
        FolderItem* above = folderItemArray_[i - 1];
        // The tapped tile highlighted nothing for code 2, so the one above is lit here, and the
        // rest goes on as if it had been tapped itself. Spacers have no tile and are passed over.
        above->UpdateItemSelect(true);
        folderIdx = above->folderData().idx();
    }
    // The store is asked first for the folder's present lock; the tile's own copy serves when
    // there is no store or it has no such folder.
    DBAccess::FolderRef folder = gDBAccess ? gDBAccess->getFolderWithIdx(folderIdx) : nullptr;
    if (!folder) {
        if (FolderItem* item = itemForFolder(folderIdx))
            folder = item->folderRef();
        else
            return;
    }
    // A tap on the folder already chosen sends nothing.
    if (folder->idx() == selectedItemIdx_)
        return;
    const bool locked = showsKey(folder->lock(), gSettings.OPT_PASSCODELOCK);
    // The old tile is cleared before the index changes, as resetSelected finds it by that index.
    // The delegate is told last, so if it calls back into the panel, it meets the new selection.
    resetSelected();
    selectedItemIdx_ = folder->idx();
    if (FolderItem* item = itemForFolder(selectedItemIdx_))
        item->UpdateItemSelect(true);
    // A folder that shows its key goes out with code 1 instead of 0, so the receiver can tell it
    // from an open one.
    send(locked ? 1 : 0, folder->idx());
}

// Chooses list -2, then sends code 14 with 0; OnCalendar does the same but sends 1. The selection
// is settled before the first send, for the reason given in Response_FolderItem.
void FolderView::OnToday()
{
    resetSelected();
    selectedItemIdx_ = 0;
    send(0, -2);
    send(14, 0);
}

void FolderView::OnCalendar()
{
    resetSelected();
    selectedItemIdx_ = 0;
    send(0, -2);
    send(14, 1);
}

void FolderView::OnAllNote()
{
    resetSelected();
    selectedItemIdx_ = 0;
    send(0, 0);
}

void FolderView::segmentAction(int index)
{
    resetSelected();
    selectedItemIdx_ = 0;
    // Segment 1 asks for list -1; any other index asks for list 0, the same as OnAllNote.
    send(0, index == 1 ? -1 : 0);
}

void FolderView::OnStickyNote() { send(4, 0); }
void FolderView::OnAddNote() { send(17, 0); }
void FolderView::OnSearch() { send(20, 0); }
void FolderView::OnAddCamera() { send(18, 0); }
void FolderView::OnSync() { send(15, 0); }

void FolderView::OnSetup()
{
    send(13, 0);
    dismissPopover(false);
}

void FolderView::resetAllNoteCount()
{
    segmentAllNoteAndNoCategory_->resetItems(
        {QString::number(gSettings.allNoteCount), QString::number(gNoFolderNoteCount)});
    rotateScreen(isVertical_);
}

void FolderView::resetTodayInfo() { viewSmallCalendar_->resetCalendar(Clock::now(), std::nullopt); }

void FolderView::buttonDidLongTap(int tag)
{
    // The long tap comes while the button is still pressed, so its pressed look is ended by hand.
    if (tag == 1)
        addBtn_->setDown(false);
    // The menu opens on the next turn of the event loop, after the button has finished with its
    // own event. With this as context, the call is dropped if the panel is gone by then.
    QTimer::singleShot(0, this, [this] { OnLongPressAddBtn(); });
}

void FolderView::OnLongPressAddBtn()
{
    // Used when there is no store or it has no cached folder for the current index; otherwise the
    // folder's own filter decides.
    int filter = 0x1111;
    const int current = currentFolder_ ? currentFolder_() : 0;
    if (gDBAccess)
        if (auto folder = gDBAccess->getFolderFromDic(current))
            filter = folder->filter();
    // An empty function counts as not granted, since calling one would throw.
    const int mask = addMenuMask(filter, gSettings.systemVersion, remindersGranted_ && remindersGranted_(),
                                 calendarGranted_ && calendarGranted_());
    auto* menu = new PopupMenuCtrl(11, -1, mask);
    menu->setDelegate(this);
    showPopover(menu, addBtn_, int(Popover::Arrow::Up));
    // popoverController_ is used unchecked, so this has to come after showPopover.
    popoverController_->setTitle(menu->title());
}

void FolderView::Response_PopupMenuCtrl(int menuType, int buttonIdx)
{
    addBtn_->setDown(false);
    // -1 means no choice was made: the button is released and nothing is sent.
    if (buttonIdx == -1)
        return;
    // The popover is dismissed before the choice goes out, so the receiver can open something of
    // its own.
    dismissPopover(false);
    if (menuType == 11)
        send(19, buttonIdx);
}
