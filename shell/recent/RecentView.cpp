/*
 * Shows the recent notes as a scrolling list with a clear button and a filter button. OnReload
 * reads the notes into recentNoteList_ and has the table measure its rows; the table reads that
 * same list through its owner when painting, so list and heights must be renewed together. A press
 * and release on one row goes from the table through didSelectRow to delegate_. Clearing runs
 * through StoreWriter and reloads when the answer comes; the filter button and the
 * RELOAD_RECENTLIST_EVENT notification reload directly.
 */
#include "shell/recent/RecentView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
#include "shell/recent/RecentRules.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreWriter.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/DrawnButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

#include <cmath>

namespace {

// The panel's backdrop: its picture, or without art a dark rounded plate, so
// the white texts stay readable.
class Backdrop : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (!pixmap().isNull()) {
            QLabel::paintEvent(e);
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

// The table: every row drawn in one pass; one row highlighted while pressed.
class RecentTable : public QWidget {
public:
    // The owner is kept for its list and is not the Qt parent; the scroll area takes ownership of
    // the table in setWidget.
    explicit RecentTable(RecentView* owner) : QWidget(), owner_(owner) { setAttribute(Qt::WA_TranslucentBackground); }

    // heights_ matches the owner's list by index and depends on the current width, so this has to
    // run after a change of either. It also drops the highlight, whose row number may now mean
    // another note.
    void reload()
    {
        heights_.clear();
        for (const Data_Note& n : owner_->recentNoteList())
            heights_ << RecentRules::rowHeight(n.title(), width());
        int total = 0;
        for (int h : heights_)
            total += h;
        setFixedHeight(std::max(total, 1));
        highlighted_ = -1;
        update();
    }
    QList<int> heights() const { return heights_; }
    // The top is the sum of the heights before the row: with heights 34, 51 and 74, row 2 starts
    // at 85. A row past the end gets a height of 44.
    QRect rowRect(int row) const
    {
        int y = 0;
        for (int i = 0; i < row && i < heights_.size(); ++i)
            y += heights_[i];
        return QRect(0, y, width(), row < heights_.size() ? heights_[row] : 44);
    }
    // A row owns its top edge but not its bottom one: with heights 34 and 51, y 33 is row 0, y 34
    // is row 1 and y 85 gives -1.
    int rowAt(int y) const
    {
        int top = 0;
        for (int i = 0; i < heights_.size(); ++i) {
            if (y >= top && y < top + heights_[i])
                return i;
            top += heights_[i];
        }
        return -1;
    }
    void setHighlighted(int row)
    {
        highlighted_ = row;
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // reload sets the height, which can bring another resize event. Storing the width before
        // the call lets that event find nothing new and stops the recursion.
        if (!heights_.isEmpty() && lastWidth_ != width()) {
            lastWidth_ = width();
            reload();
        }
    }
    void mousePressEvent(QMouseEvent* e) override { setHighlighted(rowAt(int(e->position().y()))); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const int row = rowAt(int(e->position().y()));
        // A release on another row than the press selects nothing. The check for row >= 0 is
        // needed because a press and release below the last row would otherwise match as -1 and
        // -1.
        if (row >= 0 && row == highlighted_) {
            owner_->didSelectRow(row);
            // The highlight lingers for a quarter of a second so that a quick tap can be seen;
            // with this as context, the timer does nothing once the table is gone.
            QTimer::singleShot(250, this, [this] { setHighlighted(-1); });
        } else {
            setHighlighted(-1);
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QImage bg = ImageCatalog::hasArt(QStringLiteral("recent_cell.png"))
                              ? ImageCatalog::image(QStringLiteral("recent_cell.png"))
                              : QImage();
        const auto& list = owner_->recentNoteList();
        // Both bounds are checked, so a list and heights of different lengths do not lead to a
        // read past the end.
        for (int i = 0; i < list.size() && i < heights_.size(); ++i) {
            const QRect r = rowRect(i);
            const double w = r.width();
            const double h = r.height();
            p.save();
            p.translate(r.topLeft());
            if (!bg.isNull())
                p.drawImage(QRectF(0, 0, w, h), bg);
            else
                p.fillRect(QRectF(0, h - 1, w, 1), QColor(255, 255, 255, 30));
            if (i == highlighted_)
                p.fillRect(QRectF(0, 0, w, h - 0.5), QColor(255, 255, 255, 8));
            p.drawImage(QPointF(4, 9), ImageCatalog::image(RecentRules::typeImage(list[i].notetype())));
            const double tw = RecentRules::titleWidth(w);
            // The same width and height rules as in rowHeight, so text and row agree. With a line
            // spacing of 17, a long title is limited to 40, of which two whole lines fit: t is 34,
            // the date starts at 46 and the row is 68 high.
            const double t = RecentRules::titleHeight(list[i].title(), tw);
            p.setPen(Qt::white);
            p.setFont(FunctionAppearance::defaultFontWithSize(14));
            // The text is laid out in the full 40 but clipped to t, which hides a third line that
            // would be cut in half.
            p.setClipRect(QRectF(32, 10, tw, t));
            p.drawText(QRectF(32, 10, tw, 40), Qt::TextWordWrap, list[i].title());
            p.setClipping(false);
            p.setPen(QColor(255, 255, 255, 128));
            p.setFont(FunctionAppearance::defaultFontWithSize(10));
            const QString date = gFunction ? gFunction->getDateStr(list[i].regdate(), false, 1) : QString();
            p.drawText(QRectF(32, t + 12, w - 22, 12), Qt::AlignLeft | Qt::AlignVCenter, date);
            p.restore();
        }
    }

private:
    RecentView* owner_;
    QList<int> heights_;
    int highlighted_ = -1;
    int lastWidth_ = -1;
};

// The controls are made before resize and OnReload, because resizeEvent places all of them and
// OnReload needs the table.
RecentView::RecentView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    background_ = new Backdrop(this);
    if (ImageCatalog::hasArt(QStringLiteral("recent_bg.png")))
        background_->setPixmap(QPixmap::fromImage(ImageCatalog::image(QStringLiteral("recent_bg.png"))));
    background_->setScaledContents(true);
    title_ = new QLabel(LocalizedString(QStringLiteral("115_01")), this);
    title_->setFont(FunctionAppearance::defaultBoldFontWithSize(14));
    setLabelTextColour(title_, QColor(255, 255, 255, 179));

    clearBtn_ = new DrawnButton(this);
    clearBtn_->setText(LocalizedString(QStringLiteral("06_04")));
    clearBtn_->setTitleFont(FunctionAppearance::defaultBoldFontWithSize(14));
    clearBtn_->setTitleColor(Qt::white, DrawnButton::Normal);
    clearBtn_->setTitleColor(QColor(255, 255, 255, 120), DrawnButton::Highlighted);
    clearBtn_->setAdjustsFontSizeToFitWidth(true);
    connect(clearBtn_, &QAbstractButton::clicked, this, [this] { OnClear(); });

    filterBtn_ = new DrawnButton(this);
    filterBtn_->setText(LocalizedString(QStringLiteral("115_02")));
    filterBtn_->setTitleFont(FunctionAppearance::defaultFontWithSize(14));
    filterBtn_->setTitleColor(QColor(255, 255, 255, 77), DrawnButton::Normal);
    // Both states share one title colour, so the check picture alone shows whether the filter is
    // on.
    filterBtn_->setTitleColor(QColor(255, 255, 255, 77), DrawnButton::Selected);
    filterBtn_->setImage(ImageCatalog::image(QStringLiteral("recent_check_normal.png")), DrawnButton::Normal);
    filterBtn_->setImage(ImageCatalog::image(QStringLiteral("recent_check_done.png")), DrawnButton::Selected);
    filterBtn_->setContentLeftAligned(true);
    filterBtn_->setTitleInsets(QMarginsF(6, 0, 0, 0));
    filterBtn_->setAdjustsFontSizeToFitWidth(true);
    filterBtn_->setSelected(gSettings.OPT_RECENTLISTMODE);
    connect(filterBtn_, &QAbstractButton::clicked, this, [this] { OnShowType(); });

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    table_ = new RecentTable(this);
    scroll_->setWidget(table_);
    // setWidget turns the table's background filling on, which marks it
    // opaque while its translucency keeps that fill from ever being drawn:
    // a scroll then moved it by copying and left earlier rows on screen.
    table_->setAutoFillBackground(false);

    resize(246, 1004);
    OnReload();
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("RELOAD_RECENTLIST_EVENT"),
                                                    [this](const Notification&) { OnReload(); });
}

// Hands out the scroll area, not the RecentTable inside it.
QWidget* RecentView::table() const { return scroll_; }

void RecentView::resizeEvent(QResizeEvent*)
{
    const RecentRules::Frames f = RecentRules::frames(width(), height());
    background_->setGeometry(f.background);
    title_->setGeometry(f.title);
    clearBtn_->setGeometry(f.clearButton);
    filterBtn_->setGeometry(f.filterButton);
    scroll_->setGeometry(f.table);
    // The width goes first, since reload wraps the titles at the table's current width. In a view
    // of 246 by 1004 the table is 224 wide, which leaves 182 for a title.
    table_->setFixedWidth(f.table.width());
    table_->reload();
}

QList<int> RecentView::rowHeights() const { return table_->heights(); }

// Without a store the list becomes empty rather than keeping old rows.
void RecentView::OnReload()
{
    recentNoteList_ = gDBAccess ? gDBAccess->getRecentNoteList(gSettings.OPT_RECENTLISTMODE) : QList<Data_Note>();
    table_->reload();
}

void RecentView::OnShowType()
{
    // The setting is flipped before the reload, which passes it to the query.
    gSettings.OPT_RECENTLISTMODE = !gSettings.OPT_RECENTLISTMODE;
    filterBtn_->setSelected(gSettings.OPT_RECENTLISTMODE);
    OnReload();
}

void RecentView::OnClear()
{
    if (!gDBAccess) {
        OnReload();
        return;
    }
    // Counts the clears whose answer is still to come; the callback lowers it again.
    ++writesPending_;
    // The rows stay until the store has cleared them.
    StoreWriter::shared().submit<bool>(
        this, [](DBAccess& db) { return StoreWriter::inTransaction(db, [&] { return db.deleteAllRecentNote(); }); },
        [this](bool ok) {
            --writesPending_;
            // Reloads after a failure too, so the rows shown are those the store really holds, and
            // then reports the failure.
            OnReload();
            if (!ok)
                showMessage(this, {}, LocalizedString(QStringLiteral("store_write_failed")),
                            LocalizedString(QStringLiteral("31_05")));
        });
}

// Ignores a row outside the list, and any row while no delegate is set.
void RecentView::didSelectRow(int row)
{
    if (row < 0 || row >= recentNoteList_.size() || !delegate_)
        return;
    // A cell at (0, 85) in a view at (700, 20) is passed on at x 0 + 700 - 310 = 390 and y 85 + 20
    // + 100 = 205, with its size unchanged.
    const QRect cell = table_->rowRect(row);
    delegate_->Response_RecentView(1, recentNoteList_[row], RecentRules::posRect(cell, pos()));
}
