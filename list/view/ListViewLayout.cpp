// Layout in both orientations, the keyboard, the table's background and the
// month calendar's place.

#include "list/view/ListView.h"

#include "calendar/month/CalendarView.h"
#include "list/model/ListLayout.h"
#include "list/model/ListScreenRules.h"
#include "list/view/ListCalendarAnswers.h"
#include "list/view/NoteTable.h"
#include "list/view/QuickEntry.h"
#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/ActivityIndicator.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/UIButtonWithLongTap.h"

#include <QLabel>
#include <QPainter>
#include <qdrawutil.h>

namespace {

// Turns the panel's state into places: rotateScreen collects height, orientation, calendar,
// keyboard and title widths, lets ListLayout::compute work out the rectangles and hands them to
// the widgets. The keyboard methods keep keyboardCY_, which the layout reads, and move only the
// quick-entry bar through reposQuicknote. setMonthCalendar swaps the calendar and then lays
// everything out again. setResetNoteListBackground stands apart: it asks ListScreenRules for a
// plan and dresses the table by it. The fixed widgets, such as table_ and btnView_, are used
// without a null test and must exist before the first layout.
int titleWidth(const DrawnButton* b)
{
    return QFontMetrics(b->titleFont()).horizontalAdvance(b->text());
}

// A block over the stretched to-do picture.
class StretchedBlock : public QWidget {
public:
    StretchedBlock(QWidget* parent, bool white) : QWidget(parent), white_(white) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Laid under the picture, so its transparent parts show white and not what lies behind the
        // block.
        if (white_)
            p.fillRect(rect(), Qt::white);
        // Without art for the to-do paper, a plain paper tone.
        const QPixmap pic = ImageCatalog::hasArt(QStringLiteral("list_cell_todo.png"))
                                ? QPixmap::fromImage(ImageCatalog::image(QStringLiteral("list_cell_todo.png")))
                                : QPixmap();
        // The picture's left and right ends keep their width and only the middle stretches. A
        // picture 400 wide keeps 150 at each end and stretches 100; one 200 wide is held to 100 at
        // each end, so the margins never overlap.
        if (pic.isNull())
            p.fillRect(rect(), QColor(252, 250, 245));
        else
            qDrawBorderPixmap(&p, rect(), QMargins(std::min(150, pic.width() / 2), 0, std::min(150, pic.width() / 2), 0), pic);
    }

private:
    bool white_;
};

// Makes a text at a fixed place in parent, which owns it. Long text wraps inside r, but the label
// does not grow with it.
QLabel* blockLabel(QWidget* parent, const QRect& r, int px, const QColor& c, Qt::Alignment a)
{
    auto* l = new QLabel(parent);
    l->setGeometry(r);
    QFont f = l->font();
    f.setPixelSize(px);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
    l->setAlignment(a);
    l->setWordWrap(true);
    return l;
}

} // namespace

// Serves as the full layout as well as the turn: setMonthCalendar calls it with the orientation
// unchanged.
void ListView::rotateScreen(bool portrait)
{
    // Stored first, because layoutHeader and reposQuicknote below read the member and not the
    // parameter.
    isVertical_ = portrait;
    ListLayoutInput in;
    in.height = height();
    in.portrait = portrait;
    in.calendarOpen = isCalendarOpen();
    in.isToday = isTodayFolder();
    // Measured from the buttons' present texts, so a changed text affects the layout only at the
    // next call.
    in.viewTitleWidth = titleWidth(btnView_);
    in.sortTitleWidth = titleWidth(btnSort_);
    in.keyboardCY = keyboardCY_;
    in.quickEntryEditing = quickNoteView_ && quickNoteView_->isEditing();
    const ListLayout l = ListLayout::compute(in);

    shadow_->setGeometry(rect());
    // Despite its name this widget gets the bottom bar's rectangle; the header picture is bgTop_.
    bgListTop_->setGeometry(l.bottomBar);
    bgListMiddle_->setGeometry(l.backdrop);
    if (bgTop_)
        bgTop_->setGeometry(l.header);
    addBtn_->setGeometry(l.addButton);
    btnCalendar_->setGeometry(l.calendarButton);
    if (calendarView_) {
        calendarView_->setGeometry(l.calendar);
        // Made with the first calendar and then kept, hidden while there is none.
        if (!calendarLine_) {
            calendarLine_ = new QWidget(this);
            // A plain child widget paints no background by itself; without this the line's colour
            // would not show.
            calendarLine_->setAutoFillBackground(true);
            QPalette pal = calendarLine_->palette();
            pal.setColor(QPalette::Window, QColor(220, 220, 220));
            calendarLine_->setPalette(pal);
        }
        calendarLine_->setGeometry(l.calendarLine);
        calendarLine_->show();
    } else if (calendarLine_) {
        calendarLine_->hide();
    }
    table_->setGeometry(l.table);
    if (noResult_)
        noResult_->setGeometry(l.table);
    // Both pictures share one rectangle, so showing one in place of the other moves nothing.
    imgTrash_->setGeometry(l.trash);
    imgTrashOpen_->setGeometry(l.trash);
    selectDeleteBtn_->setGeometry(l.deleteButton);
    selectMoveBtn_->setGeometry(l.moveButton);
    deleteCompletedBtn_->setGeometry(l.deleteCompletedButton);
    selectCancelBtn_->setGeometry(l.cancelButton);
    btnView_->setGeometry(l.viewButton);
    btnSort_->setGeometry(l.sortButton);
    btnSetting_->setGeometry(l.settingsButton);
    btnEdit_->setGeometry(l.editButton);
    // Centres a 60 point square and a 36 point indicator on the same middle: in a panel 430 wide
    // they start at 185 and 197, which leaves 12 points around the indicator. The numbers must
    // match the widgets' sizes.
    progressBg_->move((width() - 60) / 2, (height() - 60) / 2);
    progressInd_->move((width() - 36) / 2, (height() - 36) / 2);
    layoutHeader();
    // Last, so that a raised bar lies above the header widgets that layoutHeader has just raised.
    reposQuicknote();
}

// Works out the layout again but uses only the bar's rectangle, so the title widths can be left
// out. This lets the bar follow the keyboard without moving the rest.
void ListView::reposQuicknote()
{
    if (!quickNoteView_)
        return;
    ListLayoutInput in;
    in.height = height();
    in.portrait = isVertical_;
    in.calendarOpen = isCalendarOpen();
    in.isToday = isTodayFolder();
    in.keyboardCY = keyboardCY_;
    in.quickEntryEditing = quickNoteView_->isEditing();
    const ListLayout l = ListLayout::compute(in);
    QWidget* bar = quickNoteView_->widget();
    bar->setGeometry(l.quickEntry);
    if (l.quickEntryRaised)
        bar->raise();
}

// keyboardTop is measured from the panel's top, and what is kept is the height covered: a panel
// 900 high with the keyboard at 600 gives 300. The value is kept even if the bar does not move
// now, for the next layout.
void ListView::keyboardWillShow(int keyboardTop, int durationMs)
{
    aniDurationMs_ = durationMs;
    keyboardCY_ = height() - keyboardTop;
    if (isCalendarOpen() && quickNoteView_ && quickNoteView_->isEditing()) {
        // Remembers that the bar was moved, so that keyboardDidHide puts it back.
        needReposQuicknote_ = true;
        reposQuicknote();
    }
}

// Only clears the height; the bar stays until keyboardDidHide, whose layout then finds 0.
void ListView::keyboardWillHide() { keyboardCY_ = 0; }

void ListView::keyboardDidHide()
{
    if (isCalendarOpen() && needReposQuicknote_)
        reposQuicknote();
    // Cleared even if the calendar has closed meanwhile, so the next keyboard starts afresh.
    needReposQuicknote_ = false;
}

// Takes the calendar to show, or null to close it. An earlier one is hidden, not deleted. Closing
// also drops the picked day, while opening keeps it.
void ListView::setMonthCalendar(QWidget* calendar)
{
    if (calendarView_ && calendarView_ != calendar)
        calendarView_->hide();
    calendarView_ = calendar;
    // Another kind of widget, or null, fails the cast and simply gets no delegate.
    if (auto* month = qobject_cast<CalendarView*>(calendar))
        month->setDelegate(calendarAnswers_.get());
    btnCalendar_->setSelected(calendar != nullptr);
    if (calendar) {
        calendar->setParent(this);
        // setParent hides a widget, so it has to be shown again afterwards.
        calendar->show();
    } else {
        selectedCalendarDate_.reset();
    }
    rotateScreen(isVertical_);
}

// Gathers the state, lets the rules decide and only applies the answer. Without a store both
// grants count as 0, and without tabs the Today tab counts as 0.
void ListView::setResetNoteListBackground()
{
    ListScreenRules::BackgroundInput in;
    in.folderIdx = folderIdx_;
    in.folderType = folderData_ ? folderData_->type() : 0;
    in.viewMode = viewMode();
    in.calendarOpen = isCalendarOpen();
    in.todayTab = isTodayFolder() && todoMenuView_ ? todoMenuView_->currentTabIdx() : 0;
    in.searchEmpty = searchText_.isEmpty();
    in.hasSections = !sections_.isEmpty();
    in.calendarGrant = gDBAccess ? gDBAccess->calendarGrant() : 0;
    in.reminderGrant = gDBAccess ? gDBAccess->reminderGrant() : 0;
    in.platformVersion = platformVersion;
    const ListScreenRules::BackgroundPlan plan = ListScreenRules::backgroundFor(in);

    using ListScreenRules::Background;
    table_->setSeparators(plan.separators);
    switch (plan.kind) {
    case Background::TodayEmpty: {
        // Built once and reused, so its texts keep the language of the first showing.
        if (!emptyTodayBlock_) {
            emptyTodayBlock_ = new QWidget(this);
            emptyTodayBlock_->resize(320, 188);
            blockLabel(emptyTodayBlock_, QRect(20, 0, 280, 30), 15, QColor(128, 128, 128),
                       Qt::AlignCenter)->setText(LocalizedString(QStringLiteral("112_02")));
            blockLabel(emptyTodayBlock_, QRect(50, 32, 220, 40), 13, QColor(160, 160, 160),
                       Qt::AlignHCenter | Qt::AlignTop)->setText(LocalizedString(QStringLiteral("112_03")));
            auto* bear = new QLabel(emptyTodayBlock_);
            bear->setGeometry(50, 80, 220, 100);
            bear->setPixmap(QPixmap::fromImage(ImageCatalog::image(QStringLiteral("today_bear.png"))));
            bear->setScaledContents(true);
        }
        table_->setBackdrop(NoteTable::Backdrop::Stretched);
        // Minus half of the block's 320 by 188, which puts its middle on the point the offset
        // counts from.
        table_->setOverlay(emptyTodayBlock_, QPoint(-160, -94));
        break;
    }
    case Background::NoCalendarAccess:
    case Background::NoReminderAccess: {
        if (!noAccessBlock_) {
            noAccessBlock_ = new StretchedBlock(this, true);
            noAccessBlock_->resize(320, 240);
            noAccessLabel_ = blockLabel(noAccessBlock_, QRect(20, 30, 290, 100), 16, QColor(170, 170, 170),
                                        Qt::AlignCenter);
        }
        // Set each time, because one block serves both the calendar and the reminder case.
        noAccessLabel_->setText(LocalizedString(plan.kind == Background::NoCalendarAccess ? QStringLiteral("107_01")
                                                                                           : QStringLiteral("107_02")));
        table_->setBackdrop(NoteTable::Backdrop::Stretched);
        // Half the height of 240 would be -120; -140 sets the block 20 points higher.
        table_->setOverlay(noAccessBlock_, QPoint(-160, -140));
        break;
    }
    case Background::TodayStretched:
    case Background::TodoStretched:
        table_->setBackdrop(NoteTable::Backdrop::Stretched);
        // Plans without a block pass null, so one set by an earlier plan is not kept.
        table_->setOverlay(nullptr);
        break;
    case Background::Clear:
        table_->setBackdrop(NoteTable::Backdrop::Clear);
        table_->setOverlay(nullptr);
        break;
    case Background::White:
        table_->setBackdrop(NoteTable::Backdrop::White);
        table_->setOverlay(nullptr);
        break;
    }
    if (quickNoteView_)
        quickNoteView_->setEnable(plan.quickEntryEnabled);
}
