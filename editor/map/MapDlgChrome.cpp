/*
 * Draws and places the map dialog's small widgets by hand, with fixed pixel geometry, flat colours
 * and icons painted in code. No layout manager is involved, so whatever changes a text or shows a
 * button has to run the placing code again itself. User actions leave through the exposed buttons
 * or, for the search bar, through searchRequested and cancelled. The search bar's opacity and
 * visibility change together in setAlpha, which fadeTo calls for each animation step.
 */
#include "editor/map/MapDlgChrome.h"

#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/ActivityIndicator.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

// Runs draw on a transparent 44 x 44 canvas, so callers give coordinates in that square. The tool
// bar shows the result at 32 x 32, which makes a pen 2 wide look about 1.5 wide.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(44, 44);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pm);
}

QPushButton* barButton(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setFlat(true);
    b->setFont(FunctionAppearance::defaultFontWithSize(17));
    // The disabled colour has its own rule because a style sheet colour takes the place of the
    // palette's greying.
    b->setStyleSheet(QStringLiteral("QPushButton { color: rgb(0,122,255); border: none; padding: 0 8px; }"
                                    "QPushButton:disabled { color: rgb(170,170,170); }"));
    return b;
}

// Paints the whole row without calling the base class, so selection, separator, text and mark
// exist only as far as paint draws them.
class ResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The override does not read the item's own size hint, so a new row height must be set here as
    // well as in setAddresses.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {690, 54}; }
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        // The view hands the same painter to row after row; save and restore keep this row's font,
        // pens and antialiasing from leaking into the next.
        p->save();
        p->fillRect(opt.rect, opt.state & QStyle::State_Selected ? QColor(217, 217, 217) : Qt::white);
        p->setPen(QColor(224, 224, 224));
        p->drawLine(opt.rect.bottomLeft() + QPoint(15, 0), opt.rect.bottomRight());
        p->setFont(FunctionAppearance::defaultBoldFontWithSize(16));
        p->setPen(Qt::black);
        // The 40 pixels on the right keep the text clear of the disclosure mark. A row 690 wide
        // leaves 690 - 15 - 40 = 635 for the address.
        const QRect text = opt.rect.adjusted(15, 0, -40, 0);
        // Joins a multi-line address into one line, "A\nB" becoming "A, B", so that it can be
        // elided by width.
        const QString line = index.data().toString().replace(QLatin1Char('\n'), QLatin1String(", "));
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, p->fontMetrics().elidedText(line, Qt::ElideRight, text.width()));
        // Disclosure mark.
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(QColor(199, 199, 204), 2));
        // c is the tip of the mark. In a row 690 wide starting at 0, right() is 689, so the tip
        // stands at 669 and the arms start at 665.
        const QPoint c(opt.rect.right() - 20, opt.rect.center().y());
        p->drawPolyline(QPolygon({c + QPoint(-4, -7), c, c + QPoint(-4, 7)}));
        p->restore();
    }
};

} // namespace

// --- Navigation bar ----------------------------------------------------------

MapNavBar::MapNavBar(QWidget* parent) : QWidget(parent)
{
    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(FunctionAppearance::defaultBoldFontWithSize(17));
    left_ = barButton(this);
    right_ = barButton(this);
}

void MapNavBar::set(const QString& title, const QString& left, const QString& right)
{
    title_->setText(title);
    left_->setText(left);
    right_->setText(right);
    // New texts change the button widths but send the bar no resize event, so the placing is run
    // directly. The handler ignores its argument, which is why null will do.
    resizeEvent(nullptr);
}

QString MapNavBar::title() const { return title_->text(); }

void MapNavBar::resizeEvent(QResizeEvent*)
{
    // Equal margins of 150 keep the title centred whatever the buttons' widths. A button starts 8
    // from the edge, so one wider than 142 reaches into the title.
    title_->setGeometry(150, 0, width() - 300, height());
    left_->adjustSize();
    right_->adjustSize();
    // Takes the width the text needs but at least 60, which also holds for an empty text.
    left_->setGeometry(8, 0, std::max(60, left_->sizeHint().width()), height());
    const int rw = std::max(60, right_->sizeHint().width());
    right_->setGeometry(width() - rw - 8, 0, rw, height());
}

void MapNavBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(247, 247, 247));
    p.setPen(QColor(178, 178, 178));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

// --- Search bar --------------------------------------------------------------

MapSearchBar::MapSearchBar(QWidget* parent) : QWidget(parent)
{
    field_ = new QLineEdit(this);
    field_->setClearButtonEnabled(true);
    field_->setFont(FunctionAppearance::defaultFontWithSize(15));
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid rgb(200,200,200);"
                                         " border-radius: 6px; padding: 0 8px; }"));
    // Lets the bar see the field's focus changes, which decide whether Cancel shows, without
    // subclassing QLineEdit.
    field_->installEventFilter(this);
    cancel_ = barButton(this);
    cancel_->hide();
    connect(field_, &QLineEdit::returnPressed, this, [this] { emit searchRequested(field_->text()); });
    // clearFocus already hides Cancel through eventFilter when the field has focus. Without focus
    // there is no FocusOut, so hiding and placing are repeated here. The signal goes out last,
    // when the bar has its final layout.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        field_->clearFocus();
        cancel_->hide();
        layoutParts();
        emit cancelled();
    });
}

bool MapSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        cancel_->setVisible(event->type() == QEvent::FocusIn);
        layoutParts();
    }
    // The base filter returns false, so the field still handles its own focus event after the bar
    // has reacted.
    return QWidget::eventFilter(watched, event);
}

// Gives the field the room that Cancel leaves: in a bar 690 wide it is 674 without the button and
// 594 with it. Must run after each change of Cancel's visibility.
void MapSearchBar::layoutParts()
{
    const int cancelW = cancel_->isVisible() ? 80 : 0;
    field_->setGeometry(8, 7, width() - 16 - cancelW, 30);
    cancel_->setGeometry(width() - cancelW, 0, cancelW, height());
}

void MapSearchBar::resizeEvent(QResizeEvent*) { layoutParts(); }

void MapSearchBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(201, 201, 206, 230));
}

void MapSearchBar::setAlpha(double alpha)
{
    // Kept as the starting value of the next fadeTo.
    alpha_ = alpha;
    // The small threshold treats a rounding remainder as 0. A hidden bar also takes no clicks,
    // which a merely transparent one still would.
    setVisible(alpha > 0.001);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    // The effect is made once and reused, as setting another would delete the one installed. The
    // widget owns it.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

void MapSearchBar::fadeTo(double target, int ms)
{
    // Fades, then stays at the target; the widget is visible while above 0.
    auto* anim = new QVariantAnimation(this);
    anim->setDuration(ms);
    anim->setStartValue(alpha_);
    anim->setEndValue(target);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setAlpha(v.toDouble()); });
    connect(anim, &QVariantAnimation::finished, this, [this, target] { setAlpha(target); });
    // Jumps straight to the target when the bar is hidden and its parent is not on screen either,
    // so the value holds at once. The animation was never started, so DeleteWhenStopped would not
    // free it and it is deleted here.
    if (!isVisibleTo(parentWidget()) && parentWidget() && !parentWidget()->isVisible()) {
        setAlpha(target);
        delete anim;
        return;
    }
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// --- Result list -------------------------------------------------------------

MapResultList::MapResultList(QWidget* parent) : QListWidget(parent)
{
    // The view does not take ownership of a delegate; the parent argument ties its lifetime to the
    // list.
    setItemDelegate(new ResultDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QListWidget { background: white; }"));
    // Lets the view measure one row for all of them, which holds only while the rows share one
    // height.
    setUniformItemSizes(true);
}

void MapResultList::setAddresses(const QStringList& addresses)
{
    // Deletes the old items, so item pointers held from before are invalid afterwards.
    clear();
    for (const QString& a : addresses) {
        // Passing the list as parent appends the item, so row n shows addresses[n].
        auto* item = new QListWidgetItem(a, this);
        item->setSizeHint(QSize(690, 54));
    }
}

// --- Fixed pin ---------------------------------------------------------------

FixedPin::FixedPin(QWidget* parent) : QWidget(parent)
{
    // The pin lies over the map; clicks and drags on it must reach the widget below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(32, 39);
}

void FixedPin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The needle's point at (8, 35) marks the map's centre when the view
    // stands at (337, 237); it leans up to a purple head.
    p.setPen(QPen(QColor(80, 80, 80), 2));
    // 337 + 8 = 345 and 237 + 35 = 272 are half of 690 and 544. Moving the tip or the view alone
    // makes the pin point beside the centre.
    p.drawLine(QPointF(8, 35), QPointF(14, 16));
    // The gradient's centre lies up and left of the head's centre (16, 11), which gives the
    // highlight. The head is drawn after the needle and covers its upper end.
    QRadialGradient head(QPointF(13, 8), 11);
    head.setColorAt(0, QColor(190, 150, 255));
    head.setColorAt(1, QColor(110, 40, 200));
    p.setPen(QPen(QColor(70, 20, 130), 1));
    p.setBrush(head);
    p.drawEllipse(QPointF(16, 11), 9.5, 9.5);
}

// --- Busy indicator ----------------------------------------------------------

MapBusyIndicator::MapBusyIndicator(QWidget* parent) : QWidget(parent)
{
    resize(60, 60);
    spinner_ = new ActivityIndicator(this, Qt::white);
    spinner_->setGeometry(19, 19, 22, 22);
    hide();
}

// Visibility is the only busy state kept, so isBusy also answers false while a parent is hidden.
void MapBusyIndicator::setBusy(bool busy)
{
    setVisible(busy);
    if (busy) {
        // Siblings created later would otherwise lie on top of the indicator.
        raise();
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
    }
}

void MapBusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Applies to the box only; the spinner is a child widget that paints itself at full strength.
    p.setOpacity(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(rect(), 10, 10);
}

// --- Tool bar ----------------------------------------------------------------

MapToolbar::MapToolbar(QWidget* parent) : QWidget(parent)
{
    pin_ = new QToolButton(this);
    pin_->setIcon(drawnIcon([](QPainter& p) {
        // Location arrow.
        QPolygonF arrow({{12, 22}, {33, 12}, {23, 33}, {22, 23}});
        p.setPen(QPen(QColor(0, 122, 255), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(arrow);
    }));
    action_ = new QToolButton(this);
    action_->setIcon(drawnIcon([](QPainter& p) {
        // Box with an arrow out of it.
        p.setPen(QPen(QColor(0, 122, 255), 2));
        p.drawRect(QRectF(13, 18, 18, 16));
        p.setBrush(Qt::white);
        p.drawLine(QPointF(22, 8), QPointF(22, 26));
        p.drawPolyline(QPolygonF({{17, 13}, {22, 8}, {27, 13}}));
    }));
    for (QToolButton* b : {pin_, action_}) {
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
    }
}

void MapToolbar::setActionShown(bool shown) { action_->setVisible(shown); }

void MapToolbar::resizeEvent(QResizeEvent*)
{
    pin_->setGeometry(8, 2, 40, 40);
    // 48 is the button's 40 plus the margin of 8, mirroring the pin button on the left.
    action_->setGeometry(width() - 48, 2, 40, 40);
}

void MapToolbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(247, 247, 247, 250));
    p.setPen(QColor(178, 178, 178));
    p.drawLine(0, 0, width(), 0);
}
