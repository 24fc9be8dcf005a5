/*
 * Builds the panel shared by the one-way screens: a list of rows, a bar below it with a text, a
 * start button and a sort button, and a progress overlay across both. The panel decides nothing
 * about the notes; it emits rowTapped, startTapped and sortTapped, and the owner answers with
 * setRows, setStartEnabled or setSortImage. While a job runs, showOverlay applies its state and
 * setProgress moves the bar. An ending appears either on the overlay or, through showEnded, in the
 * bar's text.
 */
#include "sync/onewayscreens/OneWayListPanel.h"

#include "platform/popover/Popover.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/LineView.h"
#include "toolkit/controls/PopupMenuCtrl.h"
#include "toolkit/controls/ProgressView.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

const QColor kDarkText(63, 63, 63);
// Item data roles: setRows fills them and RowDelegate::paint reads them back. The title travels in
// the ordinary DisplayRole.
constexpr int kPicture = Qt::UserRole + 1;
constexpr int kDetail = Qt::UserRole + 2;
constexpr int kTicked = Qt::UserRole + 3;

// A row: the picture, the title over the detail, the check mark of a ticked
// row, a separator below.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // As wide as the list leaves room for: a row never reaches under the
    // scroll bar, and the list never scrolls sideways.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {1, OneWayListPanel::kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(r, (option.state & QStyle::State_MouseOver) ? QColor(244, 244, 246) : Qt::white);
        const QImage icon = ImageCatalog::image(index.data(kPicture).toString());
        // Fits the picture into 30 by 30 without distorting it: 60 by 40 becomes 30 by 20. The
        // next line centres that height in the row.
        const QSize is = icon.size().scaled(30, 30, Qt::KeepAspectRatio);
        p->drawImage(QRect(r.x() + 15, r.y() + (r.height() - is.height()) / 2, is.width(), is.height()), icon);
        const bool ticked = index.data(kTicked).toBool();
        const int left = r.x() + 60;
        // A ticked row gives up more width on the right. The check mark spans 31 to 17 pixels from
        // the edge, so text ending at 44 stays clear of it.
        const int right = r.right() - (ticked ? 44 : 15);
        p->setPen(Qt::black);
        p->setFont(FunctionAppearance::defaultBoldFontWithSize(17));
        p->drawText(QRect(left, r.y() + 7, right - left, 22), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, right - left));
        p->setPen(QColor(128, 128, 128));
        p->setFont(FunctionAppearance::defaultFontWithSize(12));
        // simplified() folds line breaks and runs of spaces into single spaces, so a detail taken
        // from several lines still fits this one line.
        p->drawText(QRect(left, r.y() + 30, right - left, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(kDetail).toString().simplified(), Qt::ElideRight,
                                                right - left));
        if (ticked) {
            p->setPen(QPen(QColor(0, 122, 255), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF c(r.right() - 24, r.center().y());
            p->drawPolyline(QPolygonF({c + QPointF(-7, 0), c + QPointF(-2, 5), c + QPointF(7, -6)}));
        }
        p->setPen(QPen(QColor(200, 199, 204), 0.5));
        // QRect::bottom() is the last pixel row inside the row, so adding 0.5 puts the thin line
        // in the middle of that pixel row rather than on its edge.
        p->drawLine(QPointF(left, r.bottom() + 0.5), QPointF(r.right(), r.bottom() + 0.5));
        p->restore();
    }
};

} // namespace

OneWayListPanel::OneWayListPanel(const QString& barText, const QString& buttonText, QWidget* parent)
    : QWidget(parent)
{
    resize(kWidth, kHeight);
    const int listHeight = kHeight - kBarHeight;
    list_ = new QListWidget(this);
    list_->setGeometry(0, 0, kWidth, listHeight);
    list_->setFrameShape(QFrame::NoFrame);
    // The list does not take ownership of a delegate, so the delegate is made its child in order
    // to go with it.
    list_->setItemDelegate(new RowDelegate(list_));
    list_->setMouseTracking(true);
    // Qt's own selection stays off because ticks are kept by the owner and arrive through setRows.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { emit rowTapped(list_->row(item)); });
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { emit rowTapped(list_->row(item)); });

    bar_ = new LineView(QRect(0, listHeight, kWidth, kBarHeight), 1, QColor::fromRgbF(0.97, 0.97, 0.97), 0.5, false,
                        this);
    label_ = new QLabel(bar_);
    // The label covers 10 to 50 and the button starts at 50, so a wrapped bar text has 40 pixels
    // of height before it is cut off.
    label_->setGeometry(20, 10, 500, 40);
    label_->setFont(FunctionAppearance::defaultFontWithSize(16));
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->setWordWrap(true);
    label_->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, kDarkText);
    label_->setPalette(pal);
    label_->setText(barText);
    // Kept because showEnded overwrites the label; showOverlay puts this text back when the next
    // visible state comes.
    barText_ = barText;

    start_ = new DrawnButton(bar_);
    start_->setGeometry(20, 50, 170, 44);
    start_->setText(buttonText);
    start_->setContentLeftAligned(true);
    start_->setTitleFont(FunctionAppearance::defaultFontWithSize(18));
    start_->setAdjustsFontSizeToFitWidth(true);
    start_->setTitleColor(QColor(0, 122, 255), DrawnButton::Normal);
    start_->setTitleColor(QColor(170, 170, 170), DrawnButton::Disabled);
    // Starts disabled until the owner calls setStartEnabled(true).
    start_->setEnabled(false);
    connect(start_, &QAbstractButton::clicked, this, &OneWayListPanel::startTapped);

    sort_ = new DrawnButton(bar_);
    sort_->setGeometry(469, 56, 56, 27);
    sort_->setImageInsets(QMarginsF(0, 0, 3, 0));
    connect(sort_, &QAbstractButton::clicked, this, &OneWayListPanel::sortTapped);

    // Spans the list and the bar, so the overlay covers the buttons too.
    progress_ = new ProgressView(QRect(0, 0, kWidth, kHeight), 0.86, this);
    progress_->showProgressInd(true);
    progress_->show(false);
}

// Rebuilds the list from scratch. The items hold copies of the row data, so a tick changed in the
// owner's data shows only once it is handed over again; keepScroll is meant for such a refresh,
// where the list should not jump to the top.
void OneWayListPanel::setRows(const QList<OneWayRow>& rows, bool keepScroll)
{
    // Read before clear(), which empties the list and loses the position.
    const int scroll = list_->verticalScrollBar()->value();
    list_->clear();
    for (const OneWayRow& row : rows) {
        auto* item = new QListWidgetItem(row.title, list_);
        item->setData(kPicture, row.picture);
        item->setData(kDetail, row.detail);
        item->setData(kTicked, row.ticked);
    }
    if (keepScroll)
        list_->verticalScrollBar()->setValue(scroll);
    else
        list_->scrollToTop();
}

void OneWayListPanel::setStartEnabled(bool enabled)
{
    start_->setEnabled(enabled);
}

void OneWayListPanel::setSortImage(const QString& picture)
{
    // An empty name leaves the current picture in place.
    if (!picture.isEmpty())
        sort_->setImage(ImageCatalog::image(picture), DrawnButton::Normal);
}

// Applies one state to the overlay. Hiding returns early and leaves the label alone, so an ending
// written there by showEnded stays readable until the next visible state.
void OneWayListPanel::showOverlay(const OneWayOverlayState& state)
{
    if (!state.visible) {
        progress_->setProgressBar(false, 0, true);
        progress_->show(false);
        return;
    }
    progress_->raise();
    label_->setText(barText_);
    // The bar begins at 0 with each visible state; setProgress moves it from there.
    progress_->setProgressBar(state.bar, 0, true);
    progress_->setInfo(state.info);
    progress_->showProgressInd(state.indicator);
    // The closing layout comes last, after the text and the indicator have been set.
    if (state.finalLayout)
        progress_->onComplete();
}

// Shows the ending in the bar instead of on the overlay, so the list is uncovered again. Only
// state.info is used; the other fields are ignored.
void OneWayListPanel::showEnded(const OneWayOverlayState& state)
{
    showOverlay(OneWayOverlay::hidden());
    label_->setText(state.info);
}

// Passes true for the bar, so a call also turns the bar on, whatever state was applied before. It
// belongs to the running state only.
void OneWayListPanel::setProgress(double fraction)
{
    progress_->setProgressBar(true, fraction, true);
}

// For a sign-in that fails before any job has run. Going through ended() gives the same text and
// fallback as a job that ends this way.
void OneWayListPanel::showSignInFailed(const OneWayTexts& texts)
{
    OneWayResult r;
    r.ending = OneWayEnding::SignInFailed;
    showOverlay(OneWayOverlay::ended(r, texts));
}

Popover* OneWayListPanel::presentSortMenu(PopupMenuCtrl* menu)
{
    // The popover is placed on the whole window, so it is not clipped to the panel; the button's
    // rectangle is therefore mapped to window coordinates below.
    QWidget* over = window();
    auto* pop = new Popover(menu, over);
    pop->setTitle(menu->title());
    pop->setContentSize(menu->contentSize());
    // The popover deletes itself after it is dismissed, so the caller must not use the returned
    // pointer beyond that.
    connect(pop, &Popover::dismissed, pop, &QObject::deleteLater);
    pop->presentFromRect(QRect(sort_->mapTo(over, QPoint()), sort_->size()), Popover::Arrow::Down);
    return pop;
}
