/*
 * Keeps a stack of screens under a bar and turns clicks and keys into pushes, pops and item
 * actions. A push or pop first finishes a running slide, then changes the stack, rebuilds the bar,
 * announces the wanted size and only then slides, so the slide starts from settled positions and
 * the new width. Bar content is read from the top screen whenever that screen reports a change;
 * resizeEvent() does the layout for both real resizes and bar changes. Popped screens wait in
 * leaving_ until the slide's finish step deletes them.
 */
#include "platform/popover/NavController.h"

#include "platform/popover/NavBarLayout.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QPushButton>

NavController::NavController(NavScreen* root, QWidget* parent)
    : QWidget(parent)
{
    // Screens are children of the stage, not of the controller, so a sliding screen is clipped to
    // the area below the bar.
    stage_ = new QWidget(this);
    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    QFont f = title_->font();
    f.setPixelSize(17);
    f.setBold(true);
    title_->setFont(f);
    title_->setStyleSheet(QStringLiteral("color: rgb(40,40,40);"));
    left_ = new QPushButton(this);
    right_ = new QPushButton(this);
    for (QPushButton* b : {left_, right_}) {
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(left_, &QPushButton::clicked, this, [this] {
        NavScreen* s = top();
        if (!s)
            return;
        // The screen's own item wins, even one without an action, which then does nothing; Back
        // applies only when there is no item.
        if (!s->leftItem().isNone()) {
            if (s->leftItem().action)
                s->leftItem().action();
        } else if (depth() > 1 && s->isBackEnabled()) {
            pop(true);
        }
    });
    connect(right_, &QPushButton::clicked, this, [this] {
        NavScreen* s = top();
        if (s && !s->rightItem().isNone() && s->rightItem().action)
            s->rightItem().action();
    });
    if (root) {
        adopt(root);
        stack_.append(root);
        root->show();
    }
    refreshBar();
    resize(preferredSize());
}

NavController::~NavController()
{
    // Runs the pending finish step while the members it uses still exist.
    finishAnimation();
}

void NavController::adopt(NavScreen* screen)
{
    screen->nav_ = this;
    screen->setParent(stage_);
    screen->setGeometry(QRect(QPoint(0, 0), stage_->size()));
    // A change in a covered screen is ignored here; push() and pop() rebuild the bar when the top
    // changes.
    connect(screen, &NavScreen::barChanged, this, [this, screen] {
        if (screen == top()) {
            refreshBar();
            emit preferredSizeChanged(preferredSize());
        }
    });
}

void NavController::push(NavScreen* screen, bool animated)
{
    if (!screen || stack_.contains(screen))
        return;
    // slide() overwrites animation_ and assumes resting positions, so an earlier slide has to end
    // first.
    finishAnimation();
    NavScreen* below = top();
    adopt(screen);
    stack_.append(screen);
    screen->show();
    refreshBar();
    // A popover connected to this signal may resize the controller at once, so it comes before
    // slide() reads the stage's width.
    emit preferredSizeChanged(preferredSize());
    slide(screen, below, true, animated);
    emit topChanged();
}

bool NavController::pop(bool animated)
{
    if (stack_.size() < 2)
        return false;
    finishAnimation();
    NavScreen* leaving = stack_.takeLast();
    // From here on the leaving screen can no longer change the bar or the size, though it stays
    // visible during the slide.
    disconnect(leaving, nullptr, this, nullptr);
    leaving_.append(leaving);
    NavScreen* below = top();
    // The finish step of the push that covered this screen hid it.
    below->show();
    refreshBar();
    emit preferredSizeChanged(preferredSize());
    slide(below, leaving, false, animated);
    emit topChanged();
    // Emitted last, when stack and bar already show the new top. Even without animation the popped
    // screen still exists, as deleteLater() waits for the event loop.
    emit below->shownAgain();
    return true;
}

// Removes the screens between root and top without a slide, then pops the top so that it slides
// straight to the root. With root, A, B, C the loop takes B, then A, and pop() removes C. A
// running slide may still point at a removed screen; that holds because deletion is deferred and
// pop() finishes the slide first.
void NavController::popToRoot(bool animated)
{
    while (stack_.size() > 2) {
        NavScreen* s = stack_.takeAt(stack_.size() - 2);
        disconnect(s, nullptr, this, nullptr);
        s->hide();
        s->deleteLater();
    }
    pop(animated);
}

void NavController::slide(NavScreen* in, NavScreen* out, bool forward, bool animated)
{
    const int w = stage_->width();
    auto finish = [this, in, out, forward] {
        in->move(0, 0);
        if (out) {
            // A hidden screen hands the keyboard on along the window's chain,
            // which may leave the stack: the screen shown keeps it instead,
            // so Escape and Return still reach the stack.
            QWidget* focused = QApplication::focusWidget();
            // Has to be read before hide(), which moves the focus away.
            const bool hadFocus = focused && (focused == out || out->isAncestorOf(focused));
            out->hide();
            out->move(0, 0);
            if (hadFocus) {
                // The widget that last had focus inside the incoming screen gets it back if it can
                // still be seen; otherwise the screen itself takes it.
                QWidget* last = in->focusWidget();
                if (last && last->isVisible() && in->isAncestorOf(last))
                    last->setFocus(Qt::OtherFocusReason);
                else
                    in->setFocus(Qt::OtherFocusReason);
            }
        }
        // After a push the outgoing screen is still in the stack and is only hidden; after a pop
        // it is deleted.
        if (!forward) {
            for (const QPointer<NavScreen>& s : std::as_const(leaving_))
                if (s)
                    s->deleteLater();
            leaving_.clear();
        }
    };
    if (!animated || !out || w <= 0) {
        finish();
        return;
    }
    // The incoming screen slides over from one side; the outgoing one moves a
    // third of the way to the other, as the stack's own transition does.
    animation_ = new QParallelAnimationGroup(this);
    auto* a = new QPropertyAnimation(in, "pos");
    // At a width of 320 a push moves the new screen from 320 to 0 and the old one from 0 to -106;
    // a pop runs the same paths backwards.
    a->setStartValue(QPoint(forward ? w : -w / 3, 0));
    a->setEndValue(QPoint(0, 0));
    auto* b = new QPropertyAnimation(out, "pos");
    b->setStartValue(QPoint(0, 0));
    b->setEndValue(QPoint(forward ? -w / 3 : w, 0));
    for (auto* anim : {a, b}) {
        anim->setDuration(kSlideMs);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        animation_->addAnimation(anim);
    }
    // The screen that travels the full width lies on top of the other.
    if (forward)
        in->raise();
    else
        out->raise();
    connect(animation_, &QParallelAnimationGroup::finished, this, [this, finish] {
        finish();
        // Deferred, because this runs inside the animation's own signal.
        animation_->deleteLater();
        animation_ = nullptr;
    });
    animation_->start();
}

void NavController::finishAnimation()
{
    if (animation_) {
        // Jumping to the end runs the finish step through the finished signal.
        animation_->setCurrentTime(animation_->totalDuration());
        // The finished handler clears animation_, so if it is still set the signal has not come
        // and is sent by hand.
        if (animation_) {
            animation_->stop();
            emit animation_->finished();
        }
    }
}

bool NavController::handleEscape()
{
    NavScreen* s = top();
    if (!s)
        return false;
    const BarItem& left = s->leftItem();
    // A Cancel on either side (the sign-in screens keep theirs on the right).
    for (const BarItem* item : {&left, &s->rightItem()}) {
        if (item->kind == BarItem::Kind::Cancel && item->enabled && item->action) {
            item->action();
            return true;
        }
    }
    // A left item of another kind replaces Back, so Escape does not pop past it.
    if (left.isNone() && depth() > 1) {
        if (s->isBackEnabled())   // else taken, to no effect: the popover stays too
            pop(true);
        return true;
    }
    // Never a Done that keeps a choice: leaving is not keeping.
    for (const BarItem* item : {&left, &s->rightItem()}) {
        if (item->kind == BarItem::Kind::Done && item->onlyCloses && item->enabled && item->action) {
            item->action();
            return true;
        }
    }
    return false;
}

bool NavController::handleReturn()
{
    NavScreen* s = top();
    // Return is ignored during a slide, so a repeated key cannot confirm the screen that is just
    // coming in.
    if (!s || isAnimating())
        return false;
    for (const BarItem* item : {&s->rightItem(), &s->leftItem()}) {
        if (item->isProminent() && item->enabled && item->action) {
            item->action();
            return true;
        }
    }
    return false;
}

void NavController::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && handleEscape()) {
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && handleReturn()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool NavController::isAnimating() const
{
    return animation_ != nullptr;
}

// Asks the whole stack, not just the top: a modal form under a picker still holds the popover
// open.
bool NavController::allowsDismiss() const
{
    for (NavScreen* s : stack_)
        if (s->isModalInPopover() || !s->isBackEnabled())
            return false;
    return true;
}

QSize NavController::preferredSize() const
{
    // An empty stack counts as 320 x 480, giving 320 x 524 with the bar.
    const QSize content = top() ? top()->contentSize() : QSize(320, 480);
    return QSize(content.width(), content.height() + kBarHeight);
}

QAbstractButton* NavController::leftButton() const
{
    // isHidden() rather than isVisible(), which would be false for both buttons until the
    // controller itself is shown.
    return !left_->isHidden() ? left_ : nullptr;
}

QAbstractButton* NavController::rightButton() const
{
    return !right_->isHidden() ? right_ : nullptr;
}

QString NavController::barTitle() const
{
    return top() ? top()->title() : QString();
}

QRect NavController::screenRect() const
{
    return QRect(0, kBarHeight, width(), qMax(0, height() - kBarHeight));
}

void NavController::setTintColor(const QColor& color)
{
    tint_ = color;
    refreshBar();
}

// Font, padding and text all have to be set before resizeEvent() asks for the button's sizeHint().
void NavController::styleButton(QPushButton* button, const BarItem& item)
{
    QFont f = button->font();
    f.setPixelSize(item.kind == BarItem::Kind::Add ? 26 : 16);
    f.setBold(item.isProminent());
    button->setFont(f);
    const QColor c = item.enabled ? tint_ : QColor(180, 180, 180);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; "
                                         "padding: 0 10px; } QPushButton:pressed { color: %2; }")
                              .arg(c.name(), c.lighter(140).name()));
    button->setEnabled(item.enabled);
    button->setText(item.displayText());
    button->adjustSize();
}

void NavController::refreshBar()
{
    NavScreen* s = top();
    title_->setText(s ? s->title() : QString());
    BarItem left = s ? s->leftItem() : BarItem{};
    // This Back item exists only in the bar: the screen's leftItem() stays None, by which the
    // click handler and handleEscape() recognise Back, so no action is needed.
    if (left.isNone() && depth() > 1) {
        const QString back = stack_.at(stack_.size() - 2)->title();
        left = BarItem::custom(QStringLiteral("\u2039 ") + (back.isEmpty() ? tr("Back") : back), {});
        left.enabled = s->isBackEnabled();
    }
    const BarItem right = s ? s->rightItem() : BarItem{};
    // Set before the layout below, which counts a hidden button as zero wide.
    left_->setHidden(left.isNone());
    right_->setHidden(right.isNone());
    if (!left.isNone())
        styleButton(left_, left);
    if (!right.isNone())
        styleButton(right_, right);
    // Texts can change while the size does not, so the layout is run directly; the event's content
    // is not used.
    QResizeEvent e(size(), size());
    resizeEvent(&e);
}

void NavController::resizeEvent(QResizeEvent*)
{
    QFont f = title_->font();
    // Taken from the screen, since the label may hold a title already cut short.
    const QString full = top() ? top()->title() : QString();
    // For a 320 wide bar with items of 60 and 50, the title keeps size 17 up to a width of 206; up
    // to 196 it is centred in the bar, beyond that between the items.
    const NavBarLayout::Frames bar = NavBarLayout::frames(
        width(), kBarHeight, left_->isHidden() ? 0 : left_->sizeHint().width(),
        right_->isHidden() ? 0 : right_->sizeHint().width(), [&](int size) {
            QFont sized = f;
            sized.setPixelSize(size);
            return QFontMetricsF(sized).horizontalAdvance(full);
        });
    left_->setGeometry(bar.left);
    right_->setGeometry(bar.right);
    title_->setGeometry(bar.title);
    f.setPixelSize(bar.titleSize);
    title_->setFont(f);
    title_->setText(QFontMetricsF(f).elidedText(full, Qt::ElideRight, bar.titleRoom));
    stage_->setGeometry(screenRect());
    // Covered screens are resized too, so they fit when uncovered; resize() leaves their position
    // to a running slide.
    for (NavScreen* s : std::as_const(stack_))
        s->resize(stage_->size());
    update();
}

void NavController::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), kBarHeight), QColor(248, 248, 248));
    p.setPen(QColor(0, 0, 0, 40));
    p.drawLine(0, kBarHeight - 1, width(), kBarHeight - 1);
}

Popover* presentInPopover(NavController* nav, QWidget* window, const QRect& anchor, Popover::Arrow arrow)
{
    auto* popover = new Popover(nav, window);
    popover->setContentSize(nav->preferredSize());
    // The veto may be asked after the stack is gone; it then allows closing.
    QPointer<NavController> guard(nav);
    popover->setShouldDismiss([guard] { return !guard || guard->allowsDismiss(); });
    QObject::connect(nav, &NavController::preferredSizeChanged, popover,
                     [popover](const QSize& size) { popover->setContentSize(size); });
    popover->presentFromRect(anchor, arrow);
    return popover;
}
