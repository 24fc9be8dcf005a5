/*
 * Builds a card from a note once, keeping the two pictures, the title and the kind, and paints
 * from those, so later edits to the note do not show on it. It starts fully transparent, so its
 * creator has to raise the alpha before it can be seen.
 */
#include "list/drag/DragItem.h"

#include "list/drag/DragGeometry.h"
#include "platform/ui/ViewAnimation.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QFontMetrics>
#include <QPainter>

DragItem::DragItem(const QRect& frame, const Data_Note& note, QWidget* parent)
    : QWidget(parent)
    , bgImage_(ImageCatalog::image(QStringLiteral("todo_drag_cell.png")))
    , iconImage_(ImageCatalog::image(iconName(note)))
    , labelTitle_(note.title())
    , noteType_(note.notetype())
{
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    ViewAnimation::setAlpha(this, 0);
}

QString DragItem::iconName(const Data_Note& note)
{
    switch (note.notetype()) {
    case 1:
        return note.checked() ? QStringLiteral("list_todo_done.png") : QStringLiteral("list_todo_normal.png");
    case 7:
        return note.checked() ? QStringLiteral("list_reminder_done.png") : QStringLiteral("list_reminder_normal.png");
    default:
        return QStringLiteral("list.png");
    }
}

void DragItem::moveDragItemView(const QPointF& p)
{
    // Halving as a double and rounding once keeps odd sizes centred: a 91 wide card at x 200 gives
    // 154.5, so its left edge is 155.
    move(int(std::lround(p.x() - width() / 2.0)), int(std::lround(p.y() - height() / 2.0)));
}

void DragItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // From here all coordinates are in the full 118 x 66 space, so a 59 wide frame draws
    // everything at half width.
    p.scale(width() / DragGeometry::kItemWidth, height() / DragGeometry::kItemHeight);
    p.drawImage(QRectF(0, -3, DragGeometry::kItemWidth, DragGeometry::kItemHeight), bgImage_);
    // Fits the icon in 22 x 22 without distortion: a 44 x 22 picture becomes 22 x 11.
    const QSizeF icon = iconImage_.size().scaled(22, 22, Qt::KeepAspectRatio);
    p.drawImage(QRectF(QPointF(16, 14), icon), iconImage_);
    const QFont f = FunctionAppearance::defaultBoldFontWithSize(12);
    p.setFont(f);
    p.setPen(Qt::black);
    const QRectF text(42, 17, 60, 20);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(labelTitle_, Qt::ElideRight, int(text.width())));
}
