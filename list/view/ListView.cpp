// Creation, folder switch, the load and its completion.

#include "list/view/ListView.h"

#include "list/model/ListLayout.h"
#include "list/model/TodoTabs.h"
#include "list/view/DrawnRowPainter.h"
#include "list/view/ListHost.h"
#include "list/view/NoteTable.h"
#include "list/view/ListTopBar.h"
#include "list/view/QuickEntry.h"
#include "list/quick/QuickNoteView.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/ActivityIndicator.h"
#include "platform/ui/ViewAnimation.h"
#include "toolkit/controls/UIButtonWithLongTap.h"

#include <QLabel>
#include <QPainter>
#include <qdrawutil.h>

#include <utility>

namespace {

// Loads its image at once, unlike PictureOnShow. Scaled contents let the picture fill whatever
// size the label is given later.
QLabel* picture(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap::fromImage(ImageCatalog::image(name)));
    l->setScaledContents(true);
    return l;
}

// A picture shown only now and then (the drag's trash): drawn when it is
// first shown, not with the list, which opens without it.
class PictureOnShow : public QLabel {
public:
    PictureOnShow(QWidget* parent, QString name) : QLabel(parent), name_(std::move(name)) { setScaledContents(true); }

protected:
    void showEvent(QShowEvent* e) override
    {
        // The exchange takes the name and leaves it empty, so the image is looked up at the first
        // show and later shows skip this step.
        if (!name_.isEmpty())
            setPixmap(QPixmap::fromImage(ImageCatalog::image(std::exchange(name_, QString()))));
        QLabel::showEvent(e);
    }

private:
    // Empty once the picture was loaded.
    QString name_;
};

DrawnButton* imageButton(QWidget* parent, const QString& name)
{
    auto* b = new DrawnButton(parent);
    b->setImage(ImageCatalog::image(name), DrawnButton::Normal);
    return b;
}

// The key is looked up among the localized strings; it is not the caption itself.
DrawnButton* textButton(QWidget* parent, const QString& key)
{
    auto* b = new DrawnButton(parent);
    b->setText(LocalizedString(key));
    QFont f = b->titleFont();
    f.setPixelSize(14);
    b->setTitleFont(f);
    b->setContentLeftAligned(false);
    b->setTitleInsets(QMarginsF(10, 0, 0, 0));
    return b;
}

// The body backdrop: a patterned view.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QImage tile = ImageCatalog::image(QStringLiteral("bg_list_middle.png"));
        // Without the tile the body is filled white, so the area is painted either way.
        if (tile.isNull())
            p.fillRect(rect(), Qt::white);
        else
            p.drawTiledPixmap(rect(), QPixmap::fromImage(tile));
    }
};

} // namespace

// The loader's signal is connected before anything can ask for a list, and build makes the top bar
// and the widgets before the notification handlers that use them are registered. Loads come back
// through completeRequestNoteList.
ListView::ListView(const QRect& frame, QWidget* mainScroll, ListHost* host, QWidget* parent)
    : QWidget(parent), host_(host), mainView_(mainScroll)
{
    setGeometry(frame);
    host_->setNoteDataChanged(false);
    loader_ = new NoteListLoader(this);
    connect(loader_, &NoteListLoader::loaded, this, &ListView::completeRequestNoteList);
    build();
    resetTheme();
    registerNotifications();
    setUpDragAndEvents();
}

ListView::~ListView()
{
    // The top bar holds a reference to this list. Released in the destructor's body, it goes while
    // the list's other members still exist, whatever their order of declaration.
    topBar_.reset();
}

// Siblings made later lie above earlier ones, so the order of creation is also the stacking order:
// the backdrop comes before the table and the buttons after it. Moving a line can hide a widget
// behind another until something raises it.
void ListView::build()
{
    topBar_ = std::make_unique<ListTopBar>(*this);
    shadow_ = new QLabel(this);
    shadow_->setObjectName(QStringLiteral("list_shadow"));
    imgTrash_ = new PictureOnShow(this, QStringLiteral("drag_delete.png"));
    imgTrashOpen_ = new PictureOnShow(this, QStringLiteral("drag_delete_on.png"));
    imgTrash_->hide();   // alpha 0 until a drag
    imgTrashOpen_->hide();
    bgListTop_ = picture(this, QStringLiteral("bg_list_menu.png"));
    bgListMiddle_ = new Backdrop(this);

    table_ = new NoteTable(this);
    // Kept as a member as well, because setRowPainter falls back to it when given null.
    drawnRows_ = std::make_shared<DrawnRowPainter>();
    table_->setRowPainter(drawnRows_);
    connect(table_, &NoteTable::rowTapped, this, &ListView::rowTapped);
    connect(table_, &NoteTable::tileTapped, this, &ListView::tileTapped);
    connect(table_, &NoteTable::checkBoxClicked, this, &ListView::responseClickNoteCheckBox);
    connect(table_, &NoteTable::selectionChanged, this, &ListView::responseSelectMultipleNote);
    connect(table_, &NoteTable::userBeganDragging, this, &ListView::closeKeyboard);
    checkTimer_.setSingleShot(true);
    connect(&checkTimer_, &QTimer::timeout, this, &ListView::checkTimerExceeded);
    monotonic_.start();

    addBtn_ = new UIButtonWithLongTap(this);
    addBtn_->setImage(ImageCatalog::image(QStringLiteral("list_btn_add.png")), DrawnButton::Normal);
    addBtn_->setTag(113);
    connect(addBtn_, &QAbstractButton::clicked, this, &ListView::onAddNote);
    connect(addBtn_, &UIButtonWithLongTap::longTapped, this, [this](int) {
        // The hold's menu opens on the next turn, after the button let go.
        addBtn_->setDown(false);
        QTimer::singleShot(0, this, [this] { topBar_->OnAddDownNote(); });
    });

    btnSetting_ = imageButton(this, QStringLiteral("list_btn_editfolder.png"));
    // folderIdx_ is read at the click, not when the button is made, so the settings open for the
    // folder chosen at that moment.
    connect(btnSetting_, &QAbstractButton::clicked, this, [this] { host_->openFolderSettings(folderIdx_); });
    btnCalendar_ = imageButton(this, QStringLiteral("list_btn_calendar.png"));
    btnCalendar_->setBackgroundImage(ImageCatalog::image(QStringLiteral("list_btn_calendar_on.png")),
                                     DrawnButton::Selected);
    btnView_ = textButton(this, QStringLiteral("23_26"));
    btnSort_ = textButton(this, QStringLiteral("23_15"));
    btnEdit_ = imageButton(this, QStringLiteral("list_btn_editlist.png"));
    connect(btnEdit_, &QAbstractButton::clicked, this, [this] { topBar_->OnEditList(); });
    connect(btnSort_, &QAbstractButton::clicked, this, [this] { topBar_->OnSort(); });
    connect(btnView_, &QAbstractButton::clicked, this, [this] { topBar_->OnView(); });
    connect(btnCalendar_, &QAbstractButton::clicked, this, [this] { topBar_->OnCalendar(); });

    selectDeleteBtn_ = textButton(this, QStringLiteral("list_edit_delete"));
    selectMoveBtn_ = textButton(this, QStringLiteral("list_edit_move"));
    deleteCompletedBtn_ = textButton(this, QStringLiteral("21_14"));
    selectCancelBtn_ = textButton(this, QStringLiteral("list_edit_cancel"));
    for (DrawnButton* b : {selectDeleteBtn_, selectMoveBtn_, deleteCompletedBtn_, selectCancelBtn_})
        b->hide();
    connect(selectCancelBtn_, &QAbstractButton::clicked, this, [this] { topBar_->editNoteList(false); });
    connect(selectDeleteBtn_, &QAbstractButton::clicked, this, [this] { topBar_->OnSelectDelete(); });
    connect(selectMoveBtn_, &QAbstractButton::clicked, this, [this] { topBar_->OnSelectMove(); });
    connect(deleteCompletedBtn_, &QAbstractButton::clicked, this,
            [this] { topBar_->OnDeleteCompletedTask(deleteCompletedBtn_); });

    // showIndi centres the backdrop and the indicator with these same sizes, 60 and 36, written
    // out there again; change them together.
    progressBg_ = picture(this, QStringLiteral("popup_msg2.png"));
    progressBg_->resize(60, 60);
    progressBg_->hide();
    progressInd_ = new ActivityIndicator(this, Qt::white);
    progressInd_->resize(36, 36);
    progressInd_->hide();

    line15_ = new QWidget(this);
    line15_->setObjectName(QStringLiteral("line15"));
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // grey set below would not show.
    line15_->setAutoFillBackground(true);
    QPalette lp = line15_->palette();
    lp.setColor(QPalette::Window, QColor(200, 200, 200));
    line15_->setPalette(lp);

    // The list starts without a quick entry. changeFolder makes one when it finds none, so an
    // entry set before that is kept.
    setQuickEntry(nullptr);
    quickNoteView_.reset();
}

void ListView::registerNotifications()
{
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, QStringLiteral("NOTI_FOLDERCOUNTCHANGEALLNOTE"), [this](const Notification&) {
        resetAllNoteCount();
    });
    nc.addObserver(this, QStringLiteral("NOTI_RESET_THEME"), [this](const Notification&) {
        // The reload draws the rows already loaded once more, now with the new theme; nothing is
        // read from the store for it.
        resetTheme();
        reloadData();
    });
    nc.addObserver(this, QStringLiteral("NOTI_CHANGEDATE"), [this](const Notification&) { resetTodayInfo(); });
}

// Runs fn on the loader's worker with no function to follow on the UI thread, so fn must not touch
// widgets and has to report its result in its own way.
void ListView::runOnStore(std::function<void()> fn) { loader_->runOnWorker(std::move(fn)); }

// Without a folder, as while a stored one is still being read, the mode is 1.
int ListView::viewMode() const { return folderData_ ? folderData_->listviewmode() : 1; }

// Stays true while the indicator fades out, since it is hidden only at the end of the fade. It is
// also false whenever the list itself is not on screen, so it tells what is seen rather than
// whether a load is pending.
bool ListView::isLoading() const { return progressInd_->isVisible(); }

QWidget* ListView::viewButton() const { return btnView_; }
QWidget* ListView::editButton() const { return btnEdit_; }
QWidget* ListView::settingButton() const { return btnSetting_; }
QWidget* ListView::addButton() const { return addBtn_; }
QWidget* ListView::calendarButton() const { return btnCalendar_; }
QWidget* ListView::titleButton() const { return btnTop_; }

// Takes ownership; the former entry is released, and null leaves the list without one. Qt hides a
// widget when its parent changes, so show has to come after setParent. An entry that arrives
// before the folder is read gets it later, from the load's completion.
void ListView::setQuickEntry(std::unique_ptr<QuickEntry> bar)
{
    quickNoteView_ = std::move(bar);
    if (quickNoteView_) {
        quickNoteView_->widget()->setParent(this);
        quickNoteView_->widget()->show();
        if (folderData_)
            quickNoteView_->changeFolder(folderData_);
        rotateScreen(isVertical_);
    }
}

void ListView::setRowPainter(std::shared_ptr<ListRowPainter> painter)
{
    // A null painter brings back the list's own drawn rows.
    table_->setRowPainter(painter ? std::move(painter) : drawnRows_);
}

// ---- Folder switch ---------------------------------------------------------------------

void ListView::changeFolder(int idx)
{
    // A switch first sets the folder, then drops everything that belonged to the last one (search,
    // tag, edit mode, chooser, picked day), and only then asks for the list. The load copies these
    // values when it is requested, so clearing one after onReloadList would still filter the new
    // folder by the old value.
    host_->setCurrentFolderIdx(idx);
    showIndi(true);
    resetFolderAndInitList(idx);
    // Made at the first switch and kept for later ones. For a stored folder folderData_ may still
    // be null here; the completion then hands it over.
    if (!quickNoteView_) {
        auto* bar = new QuickNoteView(QRect(0, 0, 430, 44), folderData_, this);
        bar->setDelegate(topBar_.get());
        setQuickEntry(std::make_unique<QuickNoteEntry>(bar));
    }
    searchText_.clear();
    selectedTag_.clear();
    // onReloadList returns at once while isEdit_ is set, so edit mode has to be left before the
    // reload at the end.
    if (isEdit_)
        topBar_->editNoteList(false);
    if (QuickNoteView* bar = quickNoteView_ ? quickNoteView_->bar() : nullptr)
        bar->setTagStr(QString());
    topBar_->tagListAnimation(false);
    onReloadFolderInfo(false);
    // An open month calendar shows the new folder's items, no day picked.
    selectedCalendarDate_.reset();
    topBar_->refreshCalendar();
    changeViewMode();
    // No recount is asked for, because the lines below reset the Today folder's counts themselves.
    onReloadList(true, false);
    if (isTodayFolder() && todoMenuView_)
        todoMenuView_->resetNoteCount(0);
}

// Called at a switch and again by the completion when the loaded folder differs from the shown
// one. After it, folderData_ may be null for a stored folder until its load ends, so callers have
// to allow for that.
void ListView::resetFolderAndInitList(int idx)
{
    folderIdx_ = idx;
    hasFolder_ = true;
    // Virtual folders live in the settings and are read here at once; a
    // stored folder is read by the load and shown with its list.
    if (idx < 1 && gDBAccess) {
        folderData_ = gDBAccess->getFolderWithIdx(idx);
        if (folderData_)
            ListRules::applyTodayView(*folderData_);
        allowsContentModifications_ = true;
    } else if (folderData_ && folderData_->idx() != idx) {
        // Going from folder 5 to 8 drops folder 5's data, so its view and order are not taken for
        // those of 8. Choosing 5 again keeps the data until the new read arrives.
        folderData_.reset();
    }
    if (quickNoteView_ && folderData_)
        quickNoteView_->changeFolder(folderData_);
    // With no folder read yet the type counts as 0, which leaves the view button enabled unless
    // idx is -2.
    const int type = folderData_ ? folderData_->type() : 0;
    btnView_->setEnabled(!(type == -3 || type == -4 || idx == -2));
    // The bottom bar shows this folder's view and order, never the last one's.
    if (folderData_) {
        topBar_->setViewBtn(folderData_->listviewmode());
        topBar_->setSortBtn(folderData_->listorder());
    }
}

void ListView::changeViewMode()
{
    const int mode = viewMode();
    // Modes 0 and 5 go without separators; flashNoteCell leaves the same two modes out.
    table_->setSeparators(!(mode == 0 || mode == 5));
    rotateScreen(isVertical_);
}

void ListView::onReloadList(bool needScroll, bool recountToday)
{
    // The request is dropped, not postponed: whoever ends one of these states has to ask for a
    // reload again.
    if (ignoreRefreshReloadlist_ || isEdit_ || !hasFolder_)
        return;
    needScroll_ = needScroll;
    loadListArray();
    if (recountToday && isTodayFolder() && todoMenuView_)
        todoMenuView_->resetNoteCount(0);
}

void ListView::recountBadges(int noteIdx, int folderIdx)
{
    host_->dragInfo(noteIdx, folderIdx, 3, 0, 0);
    if (isTodayFolder() && todoMenuView_)
        todoMenuView_->resetNoteCount(0);
}

// Gathers all that the load needs into one job on the UI thread, so the loader works from copies
// and later changes to the view do not reach a load already requested.
void ListView::loadListArray()
{
    ListJob job;
    job.folderIdx = folderIdx_;
    // Only virtual folders are put into the job. The completion relies on this: it saves a folder
    // to the settings only if the job carried one.
    if (folderIdx_ < 1 && gDBAccess)
        job.folder = gDBAccess->getFolderWithIdx(folderIdx_);
    job.input.todayTab = isTodayFolder() ? TodoTabs::currentTab() : 0;
    job.input.searchWord = searchText_;
    job.input.selectedTag = selectedTag_;
    job.calendarOpen = isCalendarOpen();
    // A picked day counts only while the calendar is open; with it closed, a date left in
    // selectedCalendarDate_ does not narrow the list.
    if (job.calendarOpen)
        job.input.chosenDay = selectedCalendarDate_;
    if (quickNoteView_)
        job.input.quickKind = quickNoteView_->quickNoteType();
    job.now = Clock::now();
    // A switch to another folder paints its first screenful before the rest.
    if (shownFolderIdx_ != folderIdx_)
        job.headRows = NoteListLoader::kFirstScreenRows;
    // shownFolderIdx_ is set when a whole list was shown, so a reload of the same folder asks for
    // no head rows and replaces the list in one go.
    loader_->request(std::move(job));
}

// ---- Completion -----------------------------------------------------------------------

void ListView::completeRequestNoteList(const ListResult& r)
{
    // Where the user left the first rows, when the whole list replaces them.
    std::optional<LoadScroll::TopRow> firstRowsPlaced, firstRowsNow;
    // A first screenful and its whole list share a generation. After a partial result of
    // generation 7, a whole one of generation 7 picks up both positions, while one of generation 8
    // leaves them empty. topAnchor has to be read here, before the rows are replaced.
    if (!r.partial && partialGeneration_ != 0 && partialGeneration_ == r.generation) {
        firstRowsPlaced = partialTop_;
        firstRowsNow = topAnchor();
    }
    partialGeneration_ = r.partial ? r.generation : 0;
    partialTop_.reset();

    if (r.folder) {
        // Virtual folders are saved to the settings here, on the UI thread,
        // with the view they had before the Today folder's fixed one.
        if (r.plan.storeFolder && r.folder->idx() < 1 && r.job.folder) {
            // A copy is changed and saved, so the folder shown below keeps the order and view it
            // was loaded with.
            Data_Folder saved = *r.folder;
            saved.setListorder(r.job.folder->listorder());
            saved.setListviewmode(r.job.folder->listviewmode());
            saved.updateFolderData();
        }
        // Compared before folderData_ is replaced. A changed view mode counts as a change too,
        // since the layout has to be set up again for it.
        const bool folderChanged = !folderData_ || folderData_->idx() != r.folder->idx() ||
                                   folderData_->type() != r.folder->type() ||
                                   folderData_->listviewmode() != r.folder->listviewmode();
        folderData_ = r.folder;
        allowsContentModifications_ = r.allowsContentModifications;
        if (quickNoteView_) {
            // A reload of the same folder keeps the kind picked for the next line.
            if (folderChanged)
                quickNoteView_->changeFolder(folderData_);
            else
                quickNoteView_->retarget(folderData_);
            // Applied after changeFolder or retarget, so the kind asked for by the load is the one
            // that stays.
            if (r.plan.newQuickKind)
                quickNoteView_->changeQuickNoteType(*r.plan.newQuickKind);
        }
        if (folderChanged) {
            resetFolderAndInitList(folderIdx_ > 0 ? r.folder->idx() : folderIdx_);
            // For a virtual folder the call above reads the settings anew and replaces
            // folderData_, so the loaded folder is put back.
            folderData_ = r.folder;
            onReloadFolderInfo(false);
            changeViewMode();
        } else {
            // The header shows the folder as read now: a title changed in its
            // settings arrives with this read, not with the settings' answer.
            showFolderTitle();
        }
    }
    // The table is given pointers to these members, not to r, so they have to stay in place while
    // it shows them. The sections hold positions in noteArray_, so the two are replaced together.
    noteArray_ = r.items;
    sections_ = r.sections;
    mode_ = r.mode;
    table_->setContent(&noteArray_, mode_ == SectionMode::None ? nullptr : &sections_, viewMode());
    updateRowContext();
    loadRowExtras();
    // The footer is set only for a to-do list that has rows and at least one completed item;
    // otherwise null takes away the one left from an earlier list.
    table_->setFooter(mode_ == SectionMode::Todo && !noteArray_.isEmpty() && sections_.completedCount != 0
                          ? completeDeleteFooter()
                          : nullptr);
    table_->reloadData();
    showReadError(r.readError);
    // Shown only when a filter is in force and the read went well. An empty folder without a
    // search stays plain, and a failed read shows its own text instead.
    showNoResult(r.readError.isEmpty() && noteArray_.isEmpty() && (!searchText_.isEmpty() || !selectedTag_.isEmpty()));
    setResetNoteListBackground();
    if (r.partial) {
        // The first rows: scrolled by the load's own rule; the counts, the
        // added note's flash and the notice wait for the whole list.
        const int added = std::exchange(latestAddedNoteID_, -1);
        // latestAddedNoteID_ is -1 during this scroll and gets its value back right after, so the
        // added note is still known when the whole list arrives.
        scrollToShow();
        latestAddedNoteID_ = added;
        // Taken after the scroll, so that comparing it later with the position at that time shows
        // whether the user has moved the rows.
        partialTop_ = topAnchor();
        return;
    }
    // Both positions are empty when no first screenful came before this list.
    scrollToShow(firstRowsPlaced, firstRowsNow);
    // Reached by whole lists only: after a partial one the indicator keeps running and the folder
    // does not count as shown yet.
    shownFolderIdx_ = r.job.folderIdx;
    shownGeneration_ = r.generation;
    showIndi(false);
    if (folderIdx_ == 0 || folderIdx_ == -1)
        resetAllNoteCount();
    // Counted before the signal, so those who listen to listShown already see this completion
    // included.
    ++completions_;
    emit listShown();
}

// A failed read is said so over the table, never shown as an empty folder.
void ListView::showReadError(const QString& text)
{
    // An empty text means that the read succeeded and hides an earlier message. The label is made
    // at the first failure and used again afterwards.
    if (text.isEmpty()) {
        if (readError_)
            readError_->hide();
        return;
    }
    if (!readError_) {
        readError_ = new QLabel(this);
        readError_->setAlignment(Qt::AlignCenter);
        readError_->setWordWrap(true);
        readError_->setContentsMargins(24, 0, 24, 0);
    }
    readError_->setText(text);
    readError_->setGeometry(table_->geometry());
    readError_->show();
    readError_->raise();
}

// A search that found nothing says so instead of leaving an empty list.
void ListView::showNoResult(bool show)
{
    if (!show) {
        if (noResult_)
            noResult_->hide();
        return;
    }
    if (!noResult_) {
        noResult_ = new QLabel(this);
        noResult_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        noResult_->setWordWrap(true);
        noResult_->setContentsMargins(24, 60, 24, 0);
        noResult_->setFont(FunctionAppearance::defaultFontWithSize(17));
        QPalette pal = noResult_->palette();
        pal.setColor(QPalette::WindowText, QColor(142, 142, 147));
        noResult_->setPalette(pal);
        // The label covers the table, so mouse events have to pass through it for the rows' area
        // to keep responding.
        noResult_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // With both a search word and a tag in force, the message names the word.
    const QString word = searchText_.isEmpty() ? selectedTag_ : searchText_;
    noResult_->setText(LocalizedString(QStringLiteral("list_search_none")).arg(word));
    noResult_->setGeometry(table_->geometry());
    noResult_->show();
    noResult_->raise();
}

QString ListView::noResultText() const
{
    // isHidden tells whether the label itself was hidden, so the text is reported even while the
    // whole list is off screen, where isVisible would be false.
    return noResult_ && !noResult_->isHidden() ? noResult_->text() : QString();
}

QString ListView::readError() const
{
    return readError_ && !readError_->isHidden() ? readError_->text() : QString();
}

QWidget* ListView::loadingIndicator() const { return progressInd_; }
QWidget* ListView::loadingBackdrop() const { return progressBg_; }

QWidget* ListView::completeDeleteFooter()
{
    // Made the first time a to-do list shows completed to-dos, not with the list.
    if (completeDeleteView_)
        return completeDeleteView_;
    completeDeleteView_ = new QWidget(this);
    completeDeleteView_->resize(430, 90);
    auto* footerBtn = new DrawnButton(completeDeleteView_);
    // Centred in the 430 by 90 footer: 95 + 240 + 95 makes 430 across and 30 + 30 + 30 makes 90
    // down. Changing one size means changing the others.
    footerBtn->setGeometry(95, 30, 240, 30);
    footerBtn->setText(LocalizedString(QStringLiteral("21_14")));
    QFont ff = footerBtn->titleFont();
    ff.setPixelSize(13);
    footerBtn->setTitleFont(ff);
    footerBtn->setAdjustsFontSizeToFitWidth(true);
    footerBtn->setTitleColor(Qt::gray, DrawnButton::Normal);
    footerBtn->setBackgroundImage(ImageCatalog::image(QStringLiteral("btn_long.png")), DrawnButton::Normal);
    connect(footerBtn, &QAbstractButton::clicked, this, [this, footerBtn] { topBar_->OnDeleteCompletedTask(footerBtn); });
    completeDeleteView_->hide();
    return completeDeleteView_;
}

void ListView::showIndi(bool show)
{
    // The indicator fades in (easing in) and out (easing out) over a quarter
    // second; a load that ends at once barely shows it.
    if (show == indiShown_)
        return;
    // Holds the state last asked for, not what is on screen; the two differ during a fade.
    indiShown_ = show;
    if (show) {
        // Both are centred on the same point. In a list 430 wide the backdrop starts at 185 and
        // the indicator at 197, which leaves 12 pixels around it.
        progressBg_->move((width() - 60) / 2, (height() - 60) / 2);
        progressInd_->move((width() - 36) / 2, (height() - 36) / 2);
        progressBg_->raise();
        progressInd_->raise();
        // Alpha is set to 0 only for a fresh start. When asked to show during a fade-out, the
        // indicator goes on from the alpha it has instead of blinking.
        if (!progressBg_->isVisible()) {
            ViewAnimation::setAlpha(progressBg_, 0.0);
            ViewAnimation::setAlpha(progressInd_, 0.0);
        }
        progressBg_->show();
        progressInd_->show();
        progressInd_->startAnimating();
        ViewAnimation::animateAlpha(progressBg_, kIndiBackdropAlpha, kIndiFadeMs, {}, QEasingCurve::InQuad);
        ViewAnimation::animateAlpha(progressInd_, 1.0, kIndiFadeMs, {}, QEasingCurve::InQuad);
    } else {
        ViewAnimation::animateAlpha(progressBg_, 0.0, kIndiFadeMs, {}, QEasingCurve::OutQuad);
        ViewAnimation::animateAlpha(progressInd_, 0.0, kIndiFadeMs, [this] {
            // If a new load began during the fade-out, the indicator is wanted again and must not
            // be hidden by the end of the older fade.
            if (indiShown_)
                return;
            progressBg_->hide();
            progressInd_->hide();
            progressInd_->stopAnimating();
        }, QEasingCurve::OutQuad);
    }
}

// Draws what noteArray_ already holds; to read the store again, use onReloadList.
void ListView::reloadData()
{
    if (table_)
        table_->reloadData();
}

// Answers later, after the worker has looked the folder up. An idx below 1 gives true without a
// lookup; a stored folder gives false when it is missing or no database is open. Neither function
// here holds on to the list, so answer has to make sure itself that whatever it uses still exists.
void ListView::checkCurrentLoadedFolderIsValid(std::function<void(bool)> answer)
{
    const int idx = folderIdx_;
    auto found = std::make_shared<bool>(true);
    loader_->runOnWorker(
        [idx, found] {
            if (idx > 0)
                *found = gDBAccess && gDBAccess->getFolderWithIdx(idx) != nullptr;
        },
        [found, answer = std::move(answer)] { answer(*found); });
}
