// The header of the folder's kind: All notes / No category buttons with their
// counts, the Today title and date with the tab bar, a stored folder's title.

#include "list/view/ListView.h"

#include "list/model/ListLayout.h"
#include "list/model/TodoTabs.h"
#include "list/view/ListHost.h"
#include "list/view/ListTopBar.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "list/view/SegmentHalves.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/UIButtonWithLongTap.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>

namespace {

// Fits the header to the open folder by its index: 0 and -1 get the two segment buttons, -2 the
// Today texts and tabs, a positive index its title. Widgets are made on first need and afterwards
// only hidden, except the tab bar, which is deleted outside Today. onReloadFolderInfo leads the
// work: initTodayTop picks and places the widgets, changeFolderTheme draws the picture behind
// them, showFolderTitle fills in the name. All of them read folderIdx_ and folderData_, so both
// must already describe the new folder.
const QColor kBrown(86, 60, 21);

// The label is a child of parent, which deletes it. It has no geometry yet, so the caller or
// layoutHeader must place it.
QLabel* label(QWidget* parent, int px, const QColor& color, bool bold = false)
{
    auto* l = new QLabel(parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    setLabelTextColour(l, color);
    l->setAlignment(Qt::AlignCenter);
    // Header texts only show: a tap on the title belongs to the button under it.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// One half of the pair, left or right. The "_on" picture serves both Selected and Highlighted, so
// a pressed half already looks chosen. The title is a child label and not the button's own text,
// which leaves room for the count below it.
DrawnButton* segmentButton(QWidget* parent, const QString& title, const QString& base, bool left)
{
    auto* b = new DrawnButton(parent);
    b->setBackgroundImage(SegmentHalves::picture(base + QStringLiteral(".png"), false, left), DrawnButton::Normal);
    b->setBackgroundImage(SegmentHalves::picture(base + QStringLiteral("_on.png"), true, left), DrawnButton::Selected);
    b->setBackgroundImage(SegmentHalves::picture(base + QStringLiteral("_on.png"), true, left), DrawnButton::Highlighted);
    // The title sits 12 points above the centre, over the count.
    QLabel* t = label(b, 13, kBrown);
    // setAllNoteButton finds the label by this name to recolour it; with another name findChild
    // would return nothing.
    t->setObjectName(QStringLiteral("title"));
    t->setText(title);
    // Covers y 6 to 22; layoutHeader puts the count at y 22, directly below.
    t->setGeometry(0, 6, 140, 16);
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    return b;
}

} // namespace

// With reread the folder is set up again before anything is drawn; without it the header is
// redrawn from the data already held.
void ListView::onReloadFolderInfo(bool reread)
{
    if (reread)
        resetFolderAndInitList(folderIdx_);
    // Goes before showFolderTitle, which returns at once while labelTitle_ has not been made.
    initTodayTop(folderIdx_);
    changeFolderTheme();
    showFolderTitle();
}

// Acts for stored folders only (index above 0). The text is cut to the label's present width, so
// it must be set again whenever that width changes, as layoutHeader does.
void ListView::showFolderTitle()
{
    if (!labelTitle_ || folderIdx_ <= 0 || !folderData_)
        return;
    // A title longer than its place ends in an ellipsis (a centred label
    // would cut both of its ends off).
    labelTitle_->setText(labelTitle_->fontMetrics().elidedText(folderData_->title(), Qt::ElideRight,
                                                               labelTitle_->width()));
}

// Hides the whole header first and then shows what idx needs, so a change between any two kinds of
// folder leaves nothing behind. Pass the current folder's index: resetTodayInfo, called at the
// end, looks at folderIdx_ and not at idx.
void ListView::initTodayTop(int idx)
{
    // Entries are null until their kind of folder has been opened once.
    for (QWidget* w : std::initializer_list<QWidget*>{labelTodayDate_, labelTodayTitle_, labelSubtitle_, labelTitle_,
                                                      btnAllNote_, btnNoCategory_, labelAllNoteCount_,
                                                      labelNoCategoryCount_, btnTop_}) {
        if (w)
            w->hide();
    }
    if (idx == 0 || idx == -1) {
        if (!btnAllNote_) {
            btnAllNote_ = segmentButton(this, LocalizedString(QStringLiteral("05_02")),
                                        QStringLiteral("list_allnotes_btn_left"), true);
            btnAllNote_->setSelected(true);
            connect(btnAllNote_, &QAbstractButton::clicked, this, [this] { onAllNoteOn(true); });
            labelAllNoteCount_ = label(btnAllNote_, 10, Qt::white);
        }
        if (!btnNoCategory_) {
            const QString more = LocalizedString(QStringLiteral("05_07"));
            // The second text is joined on only when it is neither empty nor the key "05_07"
            // itself, so a bare key does not show up in the title.
            QString title = LocalizedString(QStringLiteral("05_06"));
            if (!more.isEmpty() && more != QStringLiteral("05_07"))
                title += QLatin1Char(' ') + more;
            btnNoCategory_ = segmentButton(this, title, QStringLiteral("list_allnotes_btn_right"), false);
            connect(btnNoCategory_, &QAbstractButton::clicked, this, [this] { onAllNoteOn(false); });
            labelNoCategoryCount_ = label(btnNoCategory_, 10, kBrown);
        }
        btnAllNote_->show();
        btnNoCategory_->show();
        // The counts were hidden by name above, and Qt keeps such children hidden when their
        // parent is shown, so they need their own show().
        labelAllNoteCount_->show();
        labelNoCategoryCount_->show();
        setAllNoteButton(idx == 0);
    } else if (idx == -2) {
        if (!labelTodayTitle_) {
            labelTodayTitle_ = label(this, 18, Qt::white);
            labelTodayTitle_->setText(LocalizedString(QStringLiteral("162_03")));
        }
        if (!labelTodayDate_) {
            labelTodayDate_ = label(this, 13, QColor(255, 255, 255, 153));
            labelTodayDate_->setObjectName(QStringLiteral("todayDate"));
        }
        labelTodayTitle_->show();
        labelTodayDate_->show();
    }
    if (idx != 0 && idx != -1) {
        if (!btnTop_) {
            btnTop_ = new DrawnButton(this);
            // The index is read at the click and not when the button is made, so one button serves
            // whichever folder is open then, Today included.
            connect(btnTop_, &QAbstractButton::clicked, this, [this] { host_->openFolderSettings(folderIdx_); });
        }
        btnTop_->show();
    }
    if (idx > 0) {
        if (!labelTitle_) {
            labelTitle_ = label(this, 18, Qt::white, true);
            auto* shadow = new QGraphicsDropShadowEffect(labelTitle_);
            // Alpha 26 of 255 is about a tenth black; with no blur this is a sharp copy half a
            // pixel down and to the right.
            shadow->setColor(QColor(0, 0, 0, 26));
            shadow->setOffset(0.5, 0.5);
            shadow->setBlurRadius(0);
            labelTitle_->setGraphicsEffect(shadow);
        }
        labelTitle_->show();
        const int type = folderData_ ? folderData_->type() : 0;
        // These two types have a second line under the title; layoutHeader moves the title up for
        // them. A folder without data counts as type 0 and has none.
        if (type == -3 || type == -4) {
            if (!labelSubtitle_)
                labelSubtitle_ = label(this, 12, QColor(255, 255, 255, 153));
            labelSubtitle_->setText(LocalizedString(type == -3 ? QStringLiteral("103_03") : QStringLiteral("108_01")));
            labelSubtitle_->show();
        }
    }
    if (idx == -2) {
        if (!todoMenuView_) {
            todoMenuView_ = new TodoMenuView(QRect(0, 0, 430, 50), TodoTabs::currentTab(), this);
            todoMenuView_->setDelegate(this);
            todoMenuView_->setStoreRunner([this](std::function<void()> fn) { runOnStore(std::move(fn)); });
        }
        todoMenuView_->setVisible(!isCalendarOpen());
    } else if (todoMenuView_) {
        delete todoMenuView_;
        // Other methods take a non-null pointer as a sign that the tabs exist, so it must not
        // outlive the widget.
        todoMenuView_ = nullptr;
    }
    resetTodayInfo();
    // Comes last because widgets made above have no geometry until now.
    layoutHeader();
}

// Chooses the header picture: a fixed one for the indexes 0, -1 and -2, one made from the folder's
// look for the others. Without folder data the image stays null and the label is left empty.
void ListView::changeFolderTheme()
{
    QImage top;
    if (folderIdx_ == 0 || folderIdx_ == -1)
        top = ImageCatalog::render(QStringLiteral("folder_allnote.png"));
    else if (folderIdx_ == -2)
        top = ImageCatalog::render(QStringLiteral("folder_today.png"));
    else if (gFunction && folderData_) {
        FolderLook look;
        look.idx = folderData_->idx();
        look.themeidx = folderData_->themeidx();
        look.type = folderData_->type();
        look.defaultCalendar = folderData_->defaultCalendar();
        look.defaultReminderList = folderData_->defaultReminderList();
        top = gFunction->getFolderImageWithFolderData(look, true);
    }
    if (!bgTop_) {
        bgTop_ = new QLabel(this);
        bgTop_->setScaledContents(true);
        bgTop_->stackUnder(bgListTop_);
    }
    bgTop_->setPixmap(QPixmap::fromImage(top));
    bgTop_->lower();
    // Each lower() sends its widget to the very bottom, so with this order shadow_ ends up beneath
    // bgTop_.
    shadow_->lower();
    if (folderIdx_ == 0 || folderIdx_ == -1)
        setAllNoteButton(folderIdx_ == 0);
}

void ListView::resetTheme() { changeFolderTheme(); }

// Keeps exactly one half chosen. With allNotes false, No category is selected with white texts and
// All notes goes back to brown ones. Does nothing until both buttons exist.
void ListView::setAllNoteButton(bool allNotes)
{
    if (!btnAllNote_ || !btnNoCategory_)
        return;
    btnAllNote_->setSelected(allNotes);
    // The chosen half stops taking the mouse, so only the other one can be clicked.
    btnAllNote_->setAttribute(Qt::WA_TransparentForMouseEvents, allNotes);
    btnNoCategory_->setSelected(!allNotes);
    btnNoCategory_->setAttribute(Qt::WA_TransparentForMouseEvents, !allNotes);
    setLabelTextColour(btnAllNote_->findChild<QLabel*>(QStringLiteral("title")), allNotes ? Qt::white : kBrown);
    setLabelTextColour(btnNoCategory_->findChild<QLabel*>(QStringLiteral("title")), allNotes ? kBrown : Qt::white);
    setLabelTextColour(labelAllNoteCount_, allNotes ? Qt::white : kBrown);
    setLabelTextColour(labelNoCategoryCount_, allNotes ? kBrown : Qt::white);
}

// Switches between the indexes 0 and -1; choosing the one already open changes nothing.
void ListView::onAllNoteOn(bool allNotes)
{
    const int target = allNotes ? 0 : -1;
    if (folderIdx_ == target)
        return;
    // Done before the reset below, while folderData_ still belongs to the folder being left.
    if (folderData_)
        folderData_->updateFolderData();
    resetFolderAndInitList(target);
    // As with any other folder: the open calendar follows, no day picked.
    selectedCalendarDate_.reset();
    topBar_->refreshCalendar();
    onReloadList(true, false);
    setAllNoteButton(allNotes);
}

// The labels are created without text and get their numbers here. One count comes from the
// settings, the other is asked of the host; outside the two folders the call does nothing.
void ListView::resetAllNoteCount()
{
    if ((folderIdx_ != 0 && folderIdx_ != -1) || !labelAllNoteCount_)
        return;
    labelAllNoteCount_->setText(QString::number(gSettings.allNoteCount));
    labelNoCategoryCount_->setText(QString::number(host_->noFolderNoteCount()));
}

// Writes the date of the moment of the call; it does not move on by itself.
void ListView::resetTodayInfo()
{
    if (folderIdx_ != -2 || !labelTodayDate_ || !gFunction)
        return;
    labelTodayDate_->setText(gFunction->getDateStrFromDate(Clock::now(), true));
}

// Places whatever header widgets exist, hidden ones included, and then settles their stacking. It
// can run at any time after the fixed widgets are made, as rotateScreen does on each layout.
void ListView::layoutHeader()
{
    const ListLayout l = ListLayout::compute({height(), isVertical_, isCalendarOpen(), isTodayFolder(), 0, 0});
    // One test is enough for all four, since initTodayTop makes both buttons and both counts in
    // the same branch.
    if (btnAllNote_) {
        btnAllNote_->setGeometry(l.allNotesButton);
        btnNoCategory_->setGeometry(l.noCategoryButton);
        labelAllNoteCount_->setGeometry(0, 22, 140, 14);
        labelNoCategoryCount_->setGeometry(0, 22, 140, 14);
    }
    if (labelTodayTitle_) {
        labelTodayTitle_->setGeometry(l.todayTitle);
        labelTodayDate_->setGeometry(l.todayDate);
    }
    if (btnTop_)
        btnTop_->setGeometry(l.topButton);
    const int type = folderData_ ? folderData_->type() : 0;
    if (labelTitle_) {
        QRect r = l.titleLabel;
        // Top 14 leaves room for the subtitle, 20 is for a title alone; the size stays the same.
        r.moveTop(type == -3 || type == -4 ? 14 : 20);
        labelTitle_->setGeometry(r);
        // The width may just have changed, so the ellipsis is worked out again.
        showFolderTitle();
    }
    if (labelSubtitle_)
        labelSubtitle_->setGeometry(l.subtitleLabel);
    if (todoMenuView_) {
        // The open month calendar takes the tabs' place, its header included.
        todoMenuView_->setGeometry(l.todayTabs);
        todoMenuView_->setVisible(!isCalendarOpen());
        todoMenuView_->raise();
    }
    line15_->setGeometry(8, 62, 430, 1);
    // Each raise() goes above the one before, so addBtn_ and btnCalendar_ end over the titles and
    // segments.
    for (QWidget* w : std::initializer_list<QWidget*>{btnTop_, labelTitle_, labelSubtitle_, btnAllNote_,
                                                      btnNoCategory_, labelTodayTitle_, labelTodayDate_,
                                                      static_cast<QWidget*>(addBtn_), btnCalendar_}) {
        if (w)
            w->raise();
    }
    // The title's button takes the taps over the whole title, whatever is drawn there.
    if (btnTop_ && !btnTop_->isHidden())
        btnTop_->raise();
}
