#include "platform/popover/Popover.h"

#include "platform/popover/NavController.h"
#include "platform/ui/AlertGate.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <utility>

Popover::Popover(QWidget* content, QWidget* window)
    : QWidget(window)
    , content_(content)
    , window_(window)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    if (content_)
        content_->setParent(this);
    if (window_)
        window_->installEventFilter(this);
    hide();
}

bool Popover::isTextInput(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (auto* line = qobject_cast<const QLineEdit*>(w))
            return !line->isReadOnly();
        if (auto* text = qobject_cast<const QTextEdit*>(w))
            return !text->isReadOnly();
        if (auto* plain = qobject_cast<const QPlainTextEdit*>(w))
            return !plain->isReadOnly();
        if (w->isWindow())
            break;
    }
    return false;
}

void Popover::setContentSize(const QSize& size)
{
    contentSize_ = size;
    if (isVisible())
        place();
}

QSize Popover::contentSize() const
{
    if (contentSize_.isValid())
        return contentSize_;
    return content_ ? content_->sizeHint().expandedTo(QSize(1, 1)) : QSize(1, 1);
}

void Popover::setTitle(const QString& title)
{
    title_ = title;
    if (isVisible())
        place();
}

void Popover::presentFromRect(const QRect& anchor, Arrow preferred)
{
    anchor_ = anchor;
    preferred_ = preferred;
    open_ = true;
    appeared_ = false;
    // Never over the passcode keypad: held while it locks the app, and shown
    // again, where its anchor is then, once it is unlocked.
    QPointer<Popover> self(this);
    showOverlayWhenUnlocked(this, [self] {
        if (self)
            self->appear();
    });
}

void Popover::appear()
{
    if (std::exchange(appeared_, true) && anchorSource_) {
        const Anchor a = anchorSource_();
        anchor_ = a.rect;
        preferred_ = a.preferred;
    }
    place();
    show();
    raise();
    // A text being typed keeps the keyboard (a menu over the body must not
    // end its editing); Escape then reaches the popover through the window.
    // Nor does a click on the popover's buttons take it then.
    // The window's own focus widget: QApplication's is the view that draws
    // a scaled-down window.
    QWidget* focused = window_ ? window_->focusWidget() : QApplication::focusWidget();
    const bool typing = focused && focused->hasFocus() && isTextInput(focused);
    setFocusPolicy(typing ? Qt::NoFocus : Qt::StrongFocus);
    if (!typing)
        setFocus();
}

void Popover::setAnchorSource(std::function<Anchor()> source, QWidget* movesWith)
{
    anchorSource_ = std::move(source);
    for (QWidget* w = movesWith; w && w != window_; w = w->parentWidget())
        w->installEventFilter(this);
}

void Popover::followWidget(QWidget* anchor, Arrow preferred, const QRect& local)
{
    QPointer<QWidget> guard(anchor);
    setAnchorSource(
        [this, guard, preferred, local]() -> Anchor {
            // While a turn moves the anchor between parents it may be out of
            // the window for a moment: the old place stands until it is back.
            if (!guard || !window_ || !window_->isAncestorOf(guard))
                return {anchor_, preferred_};
            const QRect part = local.isEmpty() ? guard->rect() : local;
            return {QRect(guard->mapTo(window_, part.topLeft()), part.size()), preferred};
        },
        anchor);
}

void Popover::followAnchor()
{
    followQueued_ = false;
    if (!anchorSource_ || !isVisible())
        return;
    const Anchor a = anchorSource_();
    anchor_ = a.rect;
    preferred_ = a.preferred;
    place();
}

void Popover::place()
{
    const QRect area = window_ ? window_->rect() : QRect(0, 0, 1024, 768);
    setGeometry(area);
    const int header = title_.isEmpty() ? 0 : kTitleHeight;
    const QSize panelSize = contentSize() + QSize(2 * kMargin, 2 * kMargin + header);
    auto fits = [&](Arrow a) {
        switch (a) {
        case Arrow::Up: return anchor_.bottom() + kArrowSize + panelSize.height() <= area.bottom();
        case Arrow::Down: return anchor_.top() - kArrowSize - panelSize.height() >= area.top();
        case Arrow::Left: return anchor_.right() + kArrowSize + panelSize.width() <= area.right();
        case Arrow::Right: return anchor_.left() - kArrowSize - panelSize.width() >= area.left();
        case Arrow::None: return true;
        }
        return true;
    };
    arrow_ = Arrow::None;
    if (preferred_ != Arrow::None) {
        for (Arrow a : {preferred_, Arrow::Up, Arrow::Down, Arrow::Left, Arrow::Right}) {
            if (fits(a)) {
                arrow_ = a;
                break;
            }
        }
    }
    QPoint topLeft;
    const QPoint c = anchor_.center();
    switch (arrow_) {
    case Arrow::Up: topLeft = QPoint(c.x() - panelSize.width() / 2, anchor_.bottom() + 1 + kArrowSize); break;
    case Arrow::Down: topLeft = QPoint(c.x() - panelSize.width() / 2, anchor_.top() - kArrowSize - panelSize.height()); break;
    case Arrow::Left: topLeft = QPoint(anchor_.right() + 1 + kArrowSize, c.y() - panelSize.height() / 2); break;
    case Arrow::Right: topLeft = QPoint(anchor_.left() - kArrowSize - panelSize.width(), c.y() - panelSize.height() / 2); break;
    case Arrow::None: topLeft = area.center() - QPoint(panelSize.width() / 2, panelSize.height() / 2); break;
    }
    // Keep the panel inside the window; the arrow still points at the anchor.
    topLeft.setX(qBound(area.left() + 4, topLeft.x(), qMax(area.left() + 4, area.right() - panelSize.width() - 4)));
    topLeft.setY(qBound(area.top() + 4, topLeft.y(), qMax(area.top() + 4, area.bottom() - panelSize.height() - 4)));
    panel_ = QRect(topLeft, panelSize);
    if (content_)
        content_->setGeometry(panel_.adjusted(kMargin, kMargin + header, -kMargin, -kMargin));
    update();
}

void Popover::dismiss()
{
    open_ = false;
    if (window_)
        window_->removeEventFilter(this);
    hide();
    emit dismissed();
    deleteLater();
}

void Popover::tryDismiss()
{
    if (shouldDismiss_ && !shouldDismiss_())
        return;
    dismiss();
}

void Popover::mousePressEvent(QMouseEvent* event)
{
    if (!panel_.contains(event->position().toPoint()))
        tryDismiss();
    event->accept();
}

void Popover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // A stack inside answers first (Cancel, Back, a Done that only
        // closes); a screen without any of them, or whose Done would keep its
        // choice, lets Escape close the popover as a tap outside does.
        if (auto* nav = qobject_cast<NavController*>(content_.data()); nav && nav->handleEscape())
            return;
        tryDismiss();
        return;
    }
    // Return confirms a stack's Done or Save; elsewhere it is left alone.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* nav = qobject_cast<NavController*>(content_.data()); nav && nav->handleReturn())
            return;
    }
    QWidget::keyPressEvent(event);
}

bool Popover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize && isVisible())
        place();
    // What the popover points at moved: ask where it went once the layout
    // that moves it is over.
    if (anchorSource_ && watched != window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && isVisible() && !followQueued_) {
        followQueued_ = true;
        QMetaObject::invokeMethod(this, &Popover::followAnchor, Qt::QueuedConnection);
    }
    // Escape that the focused widget (outside the popover) left unhandled.
    // The popover shown last installed its filter last and hears it first.
    if (watched == window_ && event->type() == QEvent::KeyPress && isVisible()
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    // Return likewise confirms the stack's Done, when it has one.
    if (watched == window_ && event->type() == QEvent::KeyPress && isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto* nav = qobject_cast<NavController*>(content_.data()); nav && nav->handleReturn())
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(panel_), kRadius, kRadius);
    const QPointF c = anchor_.center();
    QPolygonF tip;
    const double a = kArrowSize;
    switch (arrow_) {
    case Arrow::Up: {
        const double x = qBound(panel_.left() + kRadius + a, c.x(), panel_.right() - kRadius - a);
        tip << QPointF(x - a, panel_.top() + 1) << QPointF(c.x(), panel_.top() - a) << QPointF(x + a, panel_.top() + 1);
        break;
    }
    case Arrow::Down: {
        const double x = qBound(panel_.left() + kRadius + a, c.x(), panel_.right() - kRadius - a);
        tip << QPointF(x - a, panel_.bottom()) << QPointF(c.x(), panel_.bottom() + a + 1) << QPointF(x + a, panel_.bottom());
        break;
    }
    case Arrow::Left: {
        const double y = qBound(panel_.top() + kRadius + a, c.y(), panel_.bottom() - kRadius - a);
        tip << QPointF(panel_.left() + 1, y - a) << QPointF(panel_.left() - a, c.y()) << QPointF(panel_.left() + 1, y + a);
        break;
    }
    case Arrow::Right: {
        const double y = qBound(panel_.top() + kRadius + a, c.y(), panel_.bottom() - kRadius - a);
        tip << QPointF(panel_.right(), y - a) << QPointF(panel_.right() + a + 1, c.y()) << QPointF(panel_.right(), y + a);
        break;
    }
    case Arrow::None: break;
    }
    if (!tip.isEmpty()) {
        QPainterPath arrowPath;
        arrowPath.addPolygon(tip);
        arrowPath.closeSubpath();
        path = path.united(arrowPath);
    }
    // A soft shadow, then the white panel with a hairline.
    p.setPen(Qt::NoPen);
    for (int i = 1; i <= 4; ++i) {
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawPath(path.translated(0, i));
    }
    p.setBrush(QColor(250, 250, 250));
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.drawPath(path);
    if (!title_.isEmpty()) {
        const QRect bar(panel_.left(), panel_.top(), panel_.width(), kTitleHeight);
        QFont f = font();
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(63, 63, 63));
        p.drawText(bar, Qt::AlignCenter, title_);
        p.setPen(QPen(QColor(0, 0, 0, 30), 1));
        p.drawLine(bar.left() + 1, bar.bottom(), bar.right() - 1, bar.bottom());
    }
}
