/*
 * Shows a bubble beside a drag that either pictures the note going to a tab, as title, arrow and
 * tab name, or gives a refusal text. All children are built transparent, and showPopup chooses
 * which of them to reveal. isShowPopup_ and lastHint_ link showing and hiding: they stop repeated
 * calls from restarting the work and keep a late hide from closing a bubble that is shown again.
 */
#include "list/drag/DragPopup.h"

#include "platform/core/Strings.h"
#include "platform/ui/ViewAnimation.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

QLabel* textLabel(QWidget* parent, const QRect& frame, Qt::Alignment align, bool wrap)
{
    auto* l = new QLabel(parent);
    l->setGeometry(frame);
    l->setFont(FunctionAppearance::defaultBoldFontWithSize(14));
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    l->setAlignment(align);
    l->setWordWrap(wrap);
    ViewAnimation::setAlpha(l, 0);
    return l;
}

// The picture is stretched to the frame, so its proportions are kept only when the frame has the
// same ones.
QLabel* picture(QWidget* parent, const QString& name, const QRect& frame)
{
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap::fromImage(ImageCatalog::image(name).scaled(frame.size(), Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation)));
    l->setGeometry(frame);
    ViewAnimation::setAlpha(l, 0);
    return l;
}

// Keeps the centre fixed whatever the picture's shape: a 40 x 20 picture becomes 20 x 10 and,
// centred on (60, 26), sits at (50, 21).
void setIcon(QLabel* l, const QString& name, const QPointF& centre)
{
    const QImage img = ImageCatalog::image(name).scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    l->setPixmap(QPixmap::fromImage(img));
    l->setGeometry(int(centre.x() - img.width() / 2.0), int(centre.y() - img.height() / 2.0), img.width(),
                   img.height());
}

// The bubble's background: the picture when there is art for it, else a dark
// rounded panel, so the white texts always stand out.
QLabel* bubble(QWidget* parent)
{
    const QString name = QStringLiteral("todo_drag_info.png");
    if (ImageCatalog::hasArt(name))
        return picture(parent, name, QRect(0, 0, DragPopup::kWidth, DragPopup::kHeight));
    QImage img(DragPopup::kWidth, DragPopup::kHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    // The half-point inset keeps the smoothed edge inside the image.
    p.drawRoundedRect(QRectF(0.5, 0.5, DragPopup::kWidth - 1, DragPopup::kHeight - 1), 14, 14);
    // Painting has to be finished before the image is copied into the pixmap below.
    p.end();
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap::fromImage(img));
    l->setGeometry(0, 0, DragPopup::kWidth, DragPopup::kHeight);
    ViewAnimation::setAlpha(l, 0);
    return l;
}

} // namespace

DragPopup::DragPopup(QWidget* parent)
    : QWidget(parent)
{
    resize(kWidth, kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The background is created first because later siblings stack above earlier ones.
    bgImage_ = bubble(this);
    arrowImage_ = picture(this, QStringLiteral("todo_drag_arrow.png"), QRect(92, 46, 31, 31));
    messageText_ = textLabel(this, QRect(20, 36, 174, 40), Qt::AlignCenter, true);
    messageText1_ = textLabel(this, QRect(50, 16, 174, 20), Qt::AlignLeft | Qt::AlignVCenter, false);
    messageText2_ = textLabel(this, QRect(50, 86, 174, 20), Qt::AlignLeft | Qt::AlignVCenter, false);
}

// Kinds 2, 3 and 4 are refused on every tab, and tabs outside 1 to 3 are refused for every kind.
bool DragPopup::offersDrop(const Data_Note& note, int tab)
{
    const int k = note.notetype();
    return tab >= 1 && tab <= 3 && k != 2 && k != 3 && k != 4;
}

void DragPopup::showPopup(const QPointF& point, const Data_Note& note, int tab)
{
    // Calls for the tab already shown change nothing, so the bubble stays where it first appeared
    // even if point differs.
    if (isShowPopup_ && tab == lastHint_)
        return;
    lastHint_ = tab;
    const bool offer = offersDrop(note, tab);
    if (offer) {
        if (!iconImage1_) {
            iconImage1_ = new QLabel(this);
            iconImage2_ = new QLabel(this);
        }
        const QFontMetrics fm(FunctionAppearance::defaultFontWithSize(14));
        const QString t1 = fm.elidedText(note.title(), Qt::ElideRight, 154);
        const QString t2 = LocalizedString(tab == 1 ? QStringLiteral("05_04") : QStringLiteral("23_09"));
        // Text and icon are centred as a pair. A 100 wide title starts at 117 - 50 = 67, and its
        // icon is centred at 107 - 50 - 10 = 47, so a 20 wide icon ends at 57, 10 short of the
        // text. At the 154 limit the text starts at 40 and the icon at 10.
        const int w1 = qMin(154, fm.horizontalAdvance(t1));
        const int w2 = qMin(154, fm.horizontalAdvance(t2));
        messageText1_->setText(t1);
        messageText2_->setText(t2);
        messageText1_->setGeometry(117 - w1 / 2, 16, w1 + 10, 20);
        messageText2_->setGeometry(117 - w2 / 2, 86, w2 + 10, 20);
        const QString icon1 = note.notetype() == 1
            ? (note.checked() ? QStringLiteral("list_todo_done.png") : QStringLiteral("list_todo_normal.png"))
            : QStringLiteral("list.png");
        setIcon(iconImage1_, icon1, QPointF(107 - w1 / 2.0 - 10, 26));
        setIcon(iconImage2_, tab == 1 ? QStringLiteral("todo_tab_icon_today.png")
                                      : QStringLiteral("todo_tab_icon_next.png"),
                QPointF(107 - w2 / 2.0 - 10, 96));
    } else {
        messageText_->setText(LocalizedString(QStringLiteral("37_24")));
    }
    move(int(point.x() - kWidth / 2.0), int(point.y() - kHeight / 2.0));
    // Clears what the previous hint revealed, since the refusal text and the offer's widgets
    // occupy the same area.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        ViewAnimation::setAlpha(w, 0);
    show();
    raise();
    // Read before the flag is set below: a first appearance fades in over 300 ms, while a change
    // of tab on a visible bubble switches at once.
    const bool animate = !isShowPopup_;
    const int ms = animate ? 300 : 0;
    const auto fade = [ms](QWidget* w, double a) {
        if (ms)
            ViewAnimation::animateAlpha(w, a, ms, {}, QEasingCurve::OutQuad);
        else
            ViewAnimation::setAlpha(w, a);
    };
    fade(bgImage_, 0.9);
    if (offer) {
        for (QWidget* w : {static_cast<QWidget*>(arrowImage_), static_cast<QWidget*>(messageText1_),
                           static_cast<QWidget*>(messageText2_), static_cast<QWidget*>(iconImage1_),
                           static_cast<QWidget*>(iconImage2_)})
            fade(w, 1);
    } else {
        fade(messageText_, 0.9);
    }
    isShowPopup_ = true;
}

void DragPopup::hidePopup()
{
    if (!isShowPopup_)
        return;
    // Cleared at the start of the fade, not its end, so a showPopup during the fade counts as a
    // new appearance, and resetting the hint lets the same tab be shown again.
    isShowPopup_ = false;
    lastHint_ = -1;
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        ViewAnimation::animateAlpha(w, 0, 300, {}, QEasingCurve::InQuad);
    QPointer<DragPopup> self(this);
    // The widget stays shown until the fade has run. If showPopup comes 100 ms into it, the flag
    // is true again when this fires and the bubble stays.
    QTimer::singleShot(300, this, [self] {
        if (self && !self->isShowPopup_)
            self->hide();
    });
}
