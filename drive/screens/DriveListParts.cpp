/*
 * Builds and paints the widgets the Drive lists are made of. makeList gives a list whose delegate
 * draws fixed-height rows from three item roles (the display text, kDetailRole and kTickedRole),
 * which the caller fills. makeBar places its strip directly below that list, from y 476 to 576,
 * and returns plain pointers to widgets that the Qt parent tree owns. setSortImage and apply then
 * change widgets that already exist.
 */
#include "drive/screens/DriveListParts.h"

#include "platform/core/Strings.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/LineView.h"
#include "toolkit/controls/ProgressView.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

namespace DriveListParts {

namespace {

constexpr int kRowHeight = 54;

// Draws from the item's data alone, so a tick or a text changes on screen by changing the item's
// roles. The item view's own selection plays no part.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kWidth, kRowHeight}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(r, (option.state & QStyle::State_MouseOver) ? QColor(244, 244, 246) : Qt::white);
        // Fetched at the first paint and kept for the rows painted later.
        static const QImage icon = ImageCatalog::image(QStringLiteral("list.png"));
        // Fitted into a 30 by 30 box with its proportions kept; a square picture gets a top margin
        // of (54 - 30) / 2 = 12.
        const QSize is = icon.size().scaled(30, 30, Qt::KeepAspectRatio);
        p->drawImage(QRect(r.x() + 15, r.y() + (r.height() - is.height()) / 2, is.width(), is.height()), icon);
        const bool ticked = index.data(kTickedRole).toBool();
        const int left = r.x() + 60;
        // The texts give way to the check mark. In a row 540 wide at x 0 they end at 539 - 44 =
        // 495 when ticked and at 524 otherwise; the mark itself starts at 508.
        const int right = r.right() - (ticked ? 44 : 15);
        p->setPen(Qt::black);
        p->setFont(FunctionAppearance::defaultBoldFontWithSize(17));
        p->drawText(QRect(left, r.y() + 7, right - left, 22), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, right - left));
        p->setPen(QColor(128, 128, 128));
        p->setFont(FunctionAppearance::defaultFontWithSize(12));
        // simplified() turns line breaks and runs of blanks into single blanks, so a detail of
        // several lines still fits this one line.
        p->drawText(QRect(left, r.y() + 30, right - left, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data(kDetailRole).toString().simplified(), Qt::ElideRight,
                                                right - left));
        if (ticked) {
            p->setPen(QPen(QColor(0, 122, 255), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF c(r.right() - 24, r.center().y());
            p->drawPolyline(QPolygonF({c + QPointF(-7, 0), c + QPointF(-2, 5), c + QPointF(7, -6)}));
        }
        p->setPen(QPen(QColor(200, 199, 204), 0.5));
        p->drawLine(QPointF(left, r.bottom() + 0.5), QPointF(r.right(), r.bottom() + 0.5));
        // The view hands the same painter to the next row, so pen, font and hint must be put back.
        p->restore();
    }
};

} // namespace

QListWidget* makeList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setGeometry(0, 0, kWidth, kListHeight);
    list->setFrameShape(QFrame::NoFrame);
    // setItemDelegate takes no ownership; the list as parent frees the delegate.
    list->setItemDelegate(new RowDelegate(list));
    // The hover shade in paint needs pointer moves reported with no button pressed.
    list->setMouseTracking(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return list;
}

Bar makeBar(QWidget* parent, const QString& infoKey, const QString& actionKey)
{
    Bar b;
    b.bar = new LineView(QRect(0, kListHeight, kWidth, kBarHeight), 1, QColor::fromRgbF(0.97, 0.97, 0.97), 0.5, false,
                         parent);
    b.info = new QLabel(b.bar);
    b.info->setGeometry(20, 10, 500, 40);
    b.info->setFont(FunctionAppearance::defaultFontWithSize(16));
    b.info->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    b.info->setWordWrap(true);
    b.info->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = b.info->palette();
    pal.setColor(QPalette::WindowText, QColor(63, 63, 63));
    b.info->setPalette(pal);
    b.info->setText(LocalizedString(infoKey));

    b.action = new DrawnButton(b.bar);
    b.action->setGeometry(20, 50, 170, 44);
    b.action->setText(LocalizedString(actionKey));
    b.action->setContentLeftAligned(true);
    b.action->setTitleFont(FunctionAppearance::defaultFontWithSize(18));
    b.action->setAdjustsFontSizeToFitWidth(true);
    b.action->setTitleColor(QColor(0, 122, 255), DrawnButton::Normal);
    b.action->setTitleColor(QColor(170, 170, 170), DrawnButton::Disabled);
    // Starts off; the caller enables it once there is something to act on.
    b.action->setEnabled(false);

    b.sort = new DrawnButton(b.bar);
    b.sort->setGeometry(469, 56, 56, 27);
    b.sort->setImageInsets(QMarginsF(0, 0, 3, 0));
    return b;
}

// A null button or an empty name leaves the present picture alone.
void setSortImage(DrawnButton* sort, const QString& imageName)
{
    if (sort && !imageName.isEmpty())
        sort->setImage(ImageCatalog::image(imageName), DrawnButton::Normal);
}

// A hidden state returns early, so its texts are not applied. A visible one is raised last, above
// its sibling widgets.
void apply(ProgressView* progress, const OneWayOverlayState& state)
{
    if (!state.visible) {
        progress->setProgressBar(false, 0, true);
        progress->show(false);
        return;
    }
    progress->setInfo(state.info);
    progress->showProgressInd(state.indicator);
    if (!state.bar)
        progress->setProgressBar(false, 0, true);
    if (state.finalLayout)
        progress->onComplete();
    progress->raise();
}

} // namespace DriveListParts
