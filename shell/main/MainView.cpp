/*
 * Builds the main screen from the panels its factory makes, sets them side by side in one paging
 * scroll view, and lays them out again on rotation and while scrolling. Frames and page offsets
 * come from MainLayout; this code applies them and keeps the current page in viewScrollPos_. A
 * note opens through loadNote, showNoteNow and initEditor, and closes through closeEditor,
 * finishCloseEditor and releaseEditor, with the editor's save answered between the first two.
 * Saves and animations end later, so their callbacks check that the view still lives and compare
 * editorGeneration_ before they touch an editor.
 */
#include "shell/main/MainView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/DimmingLayer.h"
#include "platform/ui/KeyboardModel.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/main/MainLayout.h"
#include "shell/main/ReleaseLater.h"
#include "store/FolderListChange.h"

#include <QTimer>

#include <cmath>
#include <utility>

int gNoFolderNoteCount = 0;
// Both sizes stay 0 until a keyboard notice brings an end frame that yields a size; hiding the
// keyboard leaves the last values in place.
double gKeyboardHeight = 0;
double gKeyboardWidth = 0;

using namespace MainLayout;

// The order of creation matters: the list panel is given the folder panel, and the sync control
// holds raw pointers to both, so the folder panel comes first and the sync control last.
MainView::MainView(MainChildFactory factory, InterfaceOrientation orientation, QWidget* parent)
    : QWidget(parent), factory_(std::move(factory)), router_(*this), orientation_(orientation)
{
    setObjectName(QStringLiteral("MainView"));
    isVertical_ = Orientation::isPortrait(orientation);
    resize(Orientation::interfaceSize(orientation));

    scroll_ = new PagingScrollView(this);
    // A placeholder size, like the list's below; rotateScreen at the end of the constructor gives
    // the real frames.
    scroll_->setGeometry(0, 0, 10, 10);
    scroll_->setBounces(true);
    scroll_->setDelegate(this);

    folder_ = factory_.folderPanel(isVertical_);
    scroll_->addSubview(folder_->view());
    recent_ = factory_.recentPanel();
    scroll_->addSubview(recent_->view(), QRect(0, 0, 246, 1004));
    list_ = factory_.listPanel(folder_.get());
    scroll_->addSubview(list_->view(), QRect(0, 0, 430, 10));
    fade_ = new DimmingLayer;
    scroll_->addSubview(fade_);
    fade_->hide();
    connect(fade_, &QAbstractButton::clicked, this, [this] {
        if (editor_)
            editor_->OnClose();
    });
    folder_->setDelegate(&router_);
    recent_->setDelegate(&router_);
    list_->setDelegate(&router_);
    SyncControlContext syncContext;
    syncContext.folderPanel = folder_.get();
    syncContext.over = this;
    syncContext.listPanel = list_.get();
    syncContext.changeToAllNoteFolder = [this] { changeToAllNoteFolderWhenDeleteCurrentFolder(); };
    syncContext.isPortrait = [this] { return isVertical_; };
    sync_ = factory_.syncControl(syncContext);
    pictureWait_ = new QTimer(this);
    pictureWait_->setSingleShot(true);
    pictureWait_->setInterval(100);
    connect(pictureWait_, &QTimer::timeout, this, [this] { placeNextPicture(); });

    // The hook runs with the panels and the sync control in place but nothing laid out. Notices
    // are observed last, so none reaches a half-built screen.
    if (factory_.beforeFirstLayout)
        factory_.beforeFirstLayout();
    rotateScreen(orientation);
    observeNotices();
}

MainView::~MainView()
{
    // The observers capture this view and use folder_, recent_ and sync_ directly, so they go
    // before any child does.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The scroll view is a child widget, deleted by the QWidget base after the members here are
    // gone; without this it could still call back into them.
    scroll_->setDelegate(nullptr);
    // The sync control works on the folder panel: it goes first.
    sync_.reset();
    // The children go before the widgets that hold their views.
    editor_.reset();
    draw_.reset();
    dashboard_.reset();
    fading_.clear();
    passcode_.reset();
    setup_.reset();
    list_.reset();
    recent_.reset();
    folder_.reset();
}

void MainView::observeNotices()
{
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, QStringLiteral("NOTI_RELOAD_EVENT"), [this](const Notification&) { OnReload(); });
    nc.addObserver(this, QStringLiteral("NOTI_RELOADFROMSYNC_EVENT"), [this](const Notification&) { OnReload(); });
    nc.addObserver(this, FolderListChange::kNotice, [this](const Notification&) { folder_->refreshAllFoldeInfo(); });
    nc.addObserver(this, QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT"),
                   [this](const Notification&) { if (sync_) sync_->OnPerformAutoSyncEvent(); });
    nc.addObserver(this, QStringLiteral("NOTI_REQALLNOTECOUNT_EVENT"),
                   [this](const Notification&) { OnRequestAllNoteCount(); });
    nc.addObserver(this, QStringLiteral("NOTI_REFRESHRECENTLIST_EVENT"),
                   [this](const Notification&) { recent_->OnReload(); });
    nc.addObserver(this, KeyboardModel::kWillShow,
                   [this](const Notification& n) { keyboardWillShow(n.object.toRect()); });
    nc.addObserver(this, KeyboardModel::kWillHide, [this](const Notification&) { keyboardWillHide(); });
}

void MainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (sheet_)
        sheet_->setGeometry(rect());
}

// ---------------------------------------------------------------- layout

void MainView::rotateScreen(InterfaceOrientation o)
{
    // The orientation is stored before anything is laid out, because the steps below read it. The
    // scroll offset ends at 0, so a caller that wants to stay on a page must go back to it, as
    // willRotate does.
    orientation_ = o;
    isVertical_ = Orientation::isPortrait(o);
    resize(Orientation::interfaceSize(o));
    resetScrollView(o);
    folder_->rotateScreen(isVertical_);
    list_->rotateScreen(isVertical_);
    if (editor_)
        editor_->rotateScreen(isVertical_);
    if (passcode_)
        passcode_->view()->setGeometry(QRect(QPoint(0, 0), Orientation::interfaceSize(o)));
    if (draw_)
        draw_->rotateScreen(o);
    if (dashboard_)
        dashboard_->rotateScreen(o);
    // Qt puts off the resize event of a hidden widget until it is shown, so the sheet is not left
    // to resizeEvent alone.
    if (sheet_)
        sheet_->setGeometry(rect());
}

void MainView::resetScrollView(InterfaceOrientation o)
{
    const bool portrait = Orientation::isPortrait(o);
    scroll_->setContentOffset(QPointF(0, 0));
    // An editor on its way out still exists but has isShowTextView_ false, so the frames are asked
    // for as if no note were open.
    const bool open = editor_ && isShowTextView_;
    const Frames f = MainLayout::resetScrollView(portrait, open);
    scroll_->setGeometry(f.scroll);
    scroll_->setContentSize(f.content);
    scroll_->setSubviewFrame(list_->view(), f.list);
    if (f.editor && editor_)
        scroll_->setSubviewFrame(editor_->view(), *f.editor);
    if (f.fade)
        scroll_->setSubviewFrame(fade_, *f.fade);
    isVertical_ = portrait;
    lockPosFolderView();
}

// The folder panel, recent list and dimming layer lie inside the scrolled content, and their
// frames are worked out from the current offset. They must be set again after each change of
// offset, or they would drift with the content.
void MainView::lockPosFolderView()
{
    const Pinned p = lockPos(isVertical_, scroll_->contentOffset().x());
    scroll_->setSubviewFrame(folder_->view(), p.folder);
    scroll_->setSubviewFrame(recent_->view(), p.recent);
    scroll_->setSubviewFrame(fade_, p.fade);
}

// rotateScreen puts the offset back to 0 while viewScrollPos_ still names the page, so that page
// is shown again without animation. A visible dimming layer on the editor page means typing, which
// has its own page. The direct call to scrollViewDidScroll then fits the pinned panels and the
// list to the new offset.
void MainView::willRotate(InterfaceOrientation to)
{
    rotateScreen(to);
    folder_->loadFolderItems(true);
    if (editor_ && !isEditorHidden()) {
        int page = viewScrollPos_;
        if (page == EditorPage && !fade_->isHidden())
            page = TypingPage;
        showNoteView(page, false);
        scrollViewDidScroll(scroll_);
    }
}

void MainView::didRotate(InterfaceOrientation)
{
    if (folder_->isSyncAnimating()) {
        folder_->stopSyncAni();
        folder_->showSyncAni(true, true);
    }
    if (editor_)
        editor_->rotateScreenAfter();
}

// ---------------------------------------------------------------- scrolling

void MainView::scrollViewWillBeginDragging(PagingScrollView*)
{
    isPagingScroll_ = true;
}

void MainView::scrollViewDidScroll(PagingScrollView*)
{
    // Paging is switched on by the first movement of a drag, not by the touch itself. The flag is
    // used up here, so scrollViewDidEndDecelerating can tell whether a new drag has begun
    // meanwhile and leave paging alone if so.
    if (isPagingScroll_) {
        scroll_->setPagingEnabled(true);
        isPagingScroll_ = false;
    }
    lockPosFolderView();
    if (!editor_)
        return;
    const double offset = scroll_->contentOffset().x();
    QWidget* ev = editor_->view();
    const QRect editorFrame = scroll_->subviewFrame(ev);
    // No value means the list keeps its frame. An animated move starts from where the list is now,
    // so a slide begun in the middle of another does not jump.
    if (const auto move = listFrameWhileScrolling(isVertical_, offset, editorFrame.x())) {
        if (move->animated) {
            const QRect from = scroll_->subviewFrame(list_->view());
            QPointer<QWidget> lv = list_->view();
            ViewAnimation::animateValue(lv, "listslide", 0, 1, 250, [this, lv, from, to = move->frame](double t) {
                if (lv)
                    scroll_->setSubviewFrame(lv, ViewAnimation::interpolate(from, to, t));
            });
        } else {
            // A slide back still running would pull the list off the place the scroll gives it.
            ViewAnimation::animateValue(list_->view(), "listslide", 0, 0, 0, {}, {});
            scroll_->setSubviewFrame(list_->view(), move->frame);
        }
    }
    // In landscape, pulling past the left edge fades the editor. Once the pull has been let go as
    // a close, the fade is turned round, so a value of 0.3 gives an alpha of 0.7, and the editor's
    // x is worked out from where the release found it.
    if (!isVertical_ && offset <= 0) {
        const double g = overscrollAlpha(offset);
        ViewAnimation::setAlpha(ev, g);
        if (whileCloseEditor_) {
            ViewAnimation::setAlpha(ev, 1.0 - g);
            QRect r = scroll_->subviewFrame(ev);
            r.moveLeft(closingEditorX(offset, editorCloseBeginX_, editorCloseMainScrollBeginX_));
            scroll_->setSubviewFrame(ev, r);
        }
    }
}

// Letting go in landscape beyond -50, with the editor already partly faded, marks the pull as a
// close: -51 counts, -50 does not. The start positions are kept for closingEditorX; the close
// itself waits until the scroll has come to rest.
void MainView::scrollViewDidEndDragging(PagingScrollView*, bool)
{
    const double offset = scroll_->contentOffset().x();
    if (editor_ && ViewAnimation::alpha(editor_->view()) != 1.0 && offset < -50 && !isVertical_) {
        whileCloseEditor_ = true;
        editorCloseBeginX_ = scroll_->subviewFrame(editor_->view()).x();
        editorCloseMainScrollBeginX_ = offset;
    }
}

void MainView::scrollViewDidEndDecelerating(PagingScrollView*)
{
    // This comes first because the portrait branch below decides by the page it stores.
    checkPosMode();
    if (!isPagingScroll_)
        scroll_->setPagingEnabled(false);
    if (isVertical_) {
        if (viewScrollPos_ == FoldersPage) {
            // Reset before the close, since finishCloseEditor reads it to choose between sliding
            // the editor out and fading it.
            notePosModeWhenNoteOpen_ = 0;
            closeEditor(0);
        }
    } else if (whileCloseEditor_) {
        // Cleared before closing, so that scroll callbacks during the close no longer move the
        // editor as part of the pull.
        whileCloseEditor_ = false;
        editorCloseBeginX_ = 0;
        editorCloseMainScrollBeginX_ = 0;
        closeEditor(1);
    }
}

void MainView::scrollViewDidEndScrollingAnimation(PagingScrollView*)
{
    checkPosMode();
}

void MainView::checkPosMode()
{
    const double offset = scroll_->contentOffset().x();
    list_->setScrollsToTop(true);
    viewScrollPos_ = MainLayout::checkPosMode(offset, isVertical_, editor_ != nullptr, viewScrollPos_);
    // An exact comparison: a portrait offset part of the way there leaves the list scrolling to
    // its top.
    if (isVertical_ && offset == 768)
        list_->setScrollsToTop(false);
}

void MainView::setScrollEnabled(bool on)
{
    scroll_->setScrollEnabled(on);
}

// ---------------------------------------------------------------- pages

void MainView::showNoteView(int page, bool animated)
{
    if (!takesPage(page, editor_ && isShowTextView_))
        return;
    const int ms = animated ? 250 : 0;
    if (page == EditorPage) {
        const QPointF target(pageOffset(EditorPage, isVertical_), 0);
        QWidget* ev = editor_ ? editor_->view() : nullptr;
        // From the list the offset jumps and only the editor fades in; from other pages the scroll
        // itself moves. Either way viewScrollPos_ changes at once, before the animation ends, so a
        // goBack in between already starts from the editor page.
        if (viewScrollPos_ == ListPage) {
            scroll_->setContentOffset(target);
            if (isVertical_)
                list_->setScrollsToTop(false);
            viewScrollPos_ = EditorPage;
            if (ev) {
                ViewAnimation::setAlpha(ev, 0);
                ViewAnimation::animateAlpha(ev, 1.0, ms);
            }
        } else {
            if (isVertical_ && ev)
                ViewAnimation::setAlpha(ev, 0);
            scroll_->animateContentOffset(target, ms);
            viewScrollPos_ = EditorPage;
            if (ev)
                ViewAnimation::animateAlpha(ev, 1.0, ms);
        }
        return;
    }
    if (page == TypingPage && isVertical_)
        setScrollEnabled(false);
    // For these pages viewScrollPos_ is updated by checkPosMode when the animation ends, which may
    // be after this view is gone.
    QPointer<MainView> self(this);
    scroll_->animateContentOffset(QPointF(pageOffset(page, isVertical_), 0), ms,
                                  [self] { if (self) self->checkPosMode(); });
}

// Does nothing while the editor is being edited. Mode 1 steps back one page at a time in portrait,
// editor to list and then list to folders, and goes straight to the folders in landscape. Other
// modes leave the editor page for the list and do nothing elsewhere.
void MainView::goBack(int mode)
{
    if (editor_ && editor_->getEditingState())
        return;
    if (mode == 1) {
        if (isVertical_)
            showNoteView(viewScrollPos_ == EditorPage ? ListPage : FoldersPage, true);
        else
            showNoteView(FoldersPage, true);
        return;
    }
    if (viewScrollPos_ == EditorPage)
        showNoteView(ListPage, true);
}

bool MainView::isEditorHidden() const
{
    return !editor_ || editor_->view()->isHidden();
}

// ---------------------------------------------------------------- the editor

void MainView::loadNote(int noteIdx, bool showOptionFirst, bool fromRecent)
{
    // The request is stored and shown on a later turn of the event loop, so the caller, often a
    // child panel, can return first. With loadNote(3) and loadNote(7) in one turn, both runs of
    // showNoteNow read 7.
    willLoadNoteIdx_ = noteIdx;
    willLoadShowOption_ = showOptionFirst;
    willLoadFromRecent_ = fromRecent;
    list_->cancelQuicknote();
    QTimer::singleShot(0, this, [this] { showNoteNow(); });
}

void MainView::initEditor()
{
    if (editor_)
        return;
    editor_ = factory_.editor();
    scroll_->addSubview(editor_->view(), QRect(0, 0, 10, 10));
    editor_->setDelegate(&router_);
    // Must be set before rotateScreen, which otherwise lays the screen out as if no note were
    // open. The new generation number makes callbacks left from an earlier editor's close do
    // nothing to this one.
    isShowTextView_ = true;
    ++editorGeneration_;
    rotateScreen(orientation_);
}

void MainView::showNoteNow()
{
    if (editor_ && ViewAnimation::alpha(editor_->view()) != 1.0)
        return;   // still fading in or out
    initEditor();
    // Taken before showNoteView changes viewScrollPos_. The page is shown without animation in
    // portrait from the list because the slide below brings the editor in.
    const int fromPage = viewScrollPos_;
    notePosModeWhenNoteOpen_ = fromPage;
    showNoteView(EditorPage, !(isVertical_ && fromPage == ListPage));
    if (!list_->hasCurrentFolder())
        return;
    editor_->loadNote(willLoadNoteIdx_, list_->currentFolderIdx(), willLoadShowOption_, willLoadFromRecent_);
    // The editor is checked again because loading can call back into this screen. The slide moves
    // it from kEditorSlideFromX to kEditorSlideToX, with its alpha following the progress: half
    // way it is 0.5.
    if (isVertical_ && fromPage == ListPage && editor_) {
        QWidget* ev = editor_->view();
        const QRect to = scroll_->subviewFrame(ev).translated(0, 0);
        QRect from = to;
        from.moveLeft(kEditorSlideFromX);
        QRect end = to;
        end.moveLeft(kEditorSlideToX);
        ViewAnimation::setAlpha(ev, 0);
        scroll_->setSubviewFrame(ev, from);
        QPointer<QWidget> guard(ev);
        ViewAnimation::animateValue(ev, "slide", 0, 1, 300, [this, guard, from, end](double t) {
            if (!guard)
                return;
            scroll_->setSubviewFrame(guard, ViewAnimation::interpolate(from, end, t));
            ViewAnimation::setAlpha(guard, t);
        });
    }
}

void MainView::releaseEditor()
{
    if (!editor_)
        return;
    // Deleted on a later turn: the editor may be the caller of this close.
    editor_->view()->hide();
    // Taken out of the scroll view so that the view's only owner until the later deletion is the
    // editor.
    editor_->view()->setParent(nullptr);
    releaseLater(std::move(editor_));
    list_->deselect(false);
    if (std::exchange(closingEditor_, false) && !handedPictures_.empty()) {
        // Pictures that came while it closed: a new editor, once this close
        // has laid the screen out.
        QTimer::singleShot(0, this, [this] { placeNextPicture(); });
    }
}

void MainView::closeEditor(int scrollMode)
{
    if (!editor_ || !isShowTextView_)
        return;
    // The save may be answered after this editor was replaced: a close begun at generation 4 must
    // not shut the editor of generation 5.
    const int generation = editorGeneration_;
    closingEditor_ = true;
    // The editor goes once the store took its note; a refused save keeps it
    // open with the text (it says so itself).
    QPointer<MainView> guard(this);
    editor_->closeAfterSave([guard, generation, scrollMode](bool saved) {
        if (!guard)
            return;
        if (saved) {
            guard->finishCloseEditor(scrollMode, generation);
            return;
        }
        guard->closingEditor_ = false;
        guard->placeNextPicture();
    });
}

void MainView::finishCloseEditor(int scrollMode, int generation)
{
    list_->selectNoteWithIdx(-1);
    if (!editor_ || generation != editorGeneration_ || !isShowTextView_)
        return;
    // From here the editor counts as closing: a second closeEditor returns at once, fadeIn(true)
    // is refused, and the layout leaves the editor out.
    isShowTextView_ = false;
    list_->enableQuickNote(true);
    fadeIn(false);

    QWidget* ev = editor_->view();
    QPointer<MainView> self(this);
    if (isVertical_ && notePosModeWhenNoteOpen_ == ListPage) {
        const QRect from = scroll_->subviewFrame(ev);
        QRect to = from;
        to.moveLeft(kEditorCloseToX);
        const double a0 = ViewAnimation::alpha(ev);
        QPointer<QWidget> guard(ev);
        ViewAnimation::animateValue(ev, "slide", 0, 1, 300, [this, guard, from, to, a0](double t) {
            if (!guard)
                return;
            scroll_->setSubviewFrame(guard, ViewAnimation::interpolate(from, to, t));
            // Fades from the current alpha to 0.4 while sliding: starting at 1, it is 0.7 half
            // way.
            ViewAnimation::setAlpha(guard, a0 + (0.4 - a0) * t);
        }, [self, generation] {
            if (!self || generation != self->editorGeneration_)
                return;
            // The editor goes first so the layout runs without it. rotateScreen leaves the offset
            // at 0, so the list page is set after it, and checkPosMode then stores the page
            // reached.
            self->releaseEditor();
            self->rotateScreen(self->orientation_);
            self->scroll_->setContentOffset(QPointF(pageOffset(ListPage, true), 0));
            self->checkPosMode();
        });
        return;
    }
    // Also zeroes the offset, so the target is applied afterwards. A mode other than 1 ends at
    // offset 0, with alpha 0.4 in portrait and 0 in landscape. Mode 1 ends on the list page with
    // 0.4 in portrait; in landscape it stays at offset 0 and keeps the alpha the pull left.
    resetScrollView(orientation_);
    double alpha = ViewAnimation::alpha(ev);
    double target = 0;
    if (scrollMode != 1) {
        alpha = isVertical_ ? 0.4 : 0.0;
    } else if (isVertical_) {
        target = pageOffset(ListPage, true);
        alpha = 0.4;
    }
    scroll_->setContentOffset(QPointF(target, 0));
    ViewAnimation::animateAlpha(ev, alpha, 300, [self, generation] {
        if (self && generation == self->editorGeneration_)
            self->releaseEditor();
    });
}

void MainView::fadeIn(bool on)
{
    // Dimming belongs to typing in an editor that is shown, not one closing.
    if (on && !(editor_ && isShowTextView_))
        return;
    if (on)
        fade_->fadeTo(0.8, 250);
    else
        fade_->fadeOut(250);
    // Keeps the editor above the dimming layer, so the panels behind are dimmed and the text is
    // not.
    if (editor_)
        editor_->view()->raise();
}

// ---------------------------------------------------------------- keyboard

void MainView::keyboardWillShow(const QRect& endFrame)
{
    // An end frame that gives no size leaves the last known one in place.
    if (const auto size = keyboardSizeFromEndFrame(endFrame)) {
        gKeyboardHeight = size->height;
        gKeyboardWidth = size->width;
    }
    if (dashboard_ && !isVertical_)
        dashboard_->showKeyboard(true);
}

void MainView::keyboardWillHide()
{
    if (dashboard_ && !isVertical_)
        dashboard_->showKeyboard(false);
}
