/*
 * Shows how many digits have been typed as dots over four boxes, and moves between two such pages,
 * each with its own prompt. One set of dots serves both pages: it lies over the boxes in view,
 * leaves to the left during a slide and is back in place, hidden, when the slide ends. initMode()
 * and settle() put things in their resting places at once, while setMode() animates towards them
 * and lets settle() finish. A running slide is held in slide_, which initMode() and setMode() stop
 * before they move anything.
 */
#include "settings/passcode/PasscodeSubView.h"

#include "settings/passcode/PasscodeLook.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace {
// Shared by all displays of the process; PasscodeView::fadeTo() reads it too, so one switch stops
// both the slides and the keypad's fades.
bool g_animations = true;
constexpr int kBoxX[4] = {31, 97, 163, 229};
constexpr int kPage = 320;
constexpr int kBoxY = 70;
} // namespace

void PasscodeSubView::setAnimationsEnabled(bool on) { g_animations = on; }
bool PasscodeSubView::animationsEnabled() { return g_animations; }

PasscodeSubView::PasscodeSubView(QWidget* parent) : QWidget(parent)
{
    resize(320, 130);
    setAttribute(Qt::WA_TranslucentBackground);
    auto makePrompt = [this](int x, const QColor& color) {
        auto* label = new QLabel(this);
        label->setGeometry(x, 10, 303, 50);
        label->setFont(FunctionAppearance::defaultBoldFontWithSize(18));
        label->setAlignment(Qt::AlignCenter);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
        return label;
    };
    top1_ = makePrompt(10, PasscodeLook::darkText());
    top2_ = makePrompt(330, PasscodeLook::darkGrey());
    const QPixmap box = QPixmap::fromImage(ImageCatalog::image(QStringLiteral("pass_icon.png")));
    QPixmap dot = QPixmap::fromImage(ImageCatalog::image(QStringLiteral("pass_icon_on.png")).scaled(61, 52));
    if (!ImageCatalog::hasArt(QStringLiteral("pass_icon_on.png"))) {
        // The stand-in looks like an empty box: a filled dot makes a typed digit plain.
        dot = box.scaled(61, 52);
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        // The white patch wipes the middle of the box picture, and the dot sits at 30.5 by 26, the
        // centre of 61 by 52.
        p.fillRect(QRect(8, 8, 45, 36), Qt::white);
        p.setBrush(PasscodeLook::darkText());
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(30.5, 26), 8, 8);
    }
    for (int i = 0; i < 4; ++i) {
        boxes1_[i] = new QLabel(this);
        boxes1_[i]->setPixmap(box.scaled(61, 52));
        boxes2_[i] = new QLabel(this);
        boxes2_[i]->setPixmap(box.scaled(61, 52));
    }
    // Made after the boxes, because later siblings are stacked higher: the dots must cover the
    // boxes they lie on.
    for (int i = 0; i < 4; ++i) {
        dots_[i] = new QLabel(this);
        dots_[i]->setPixmap(dot.scaled(61, 52));
        dots_[i]->hide();
    }
    initMode(0);
}

void PasscodeSubView::setText1(const QString& text) { top1_->setText(text); }
void PasscodeSubView::setText2(const QString& text) { top2_->setText(text); }

void PasscodeSubView::setStep(int n)
{
    if (n < 0 || n > 4)
        return;
    for (int i = 0; i < 4; ++i)
        dots_[i]->setVisible(i < n);
}

int PasscodeSubView::visibleDots() const
{
    int n = 0;
    // Asks for visibility relative to this widget, so that the count is right even while the
    // keypad itself is not on screen.
    for (QLabel* d : dots_)
        n += d->isVisibleTo(this) ? 1 : 0;
    return n;
}

int PasscodeSubView::page1X() const { return boxes1_[0]->x(); }
int PasscodeSubView::page2X() const { return boxes2_[0]->x(); }

// Keeps the 66 point spacing of kBoxX from any start: a page parked at firstX 351 gets its boxes
// at 351, 417, 483 and 549.
void PasscodeSubView::placeBoxes(const std::array<QLabel*, 4>& boxes, int firstX)
{
    for (int i = 0; i < 4; ++i)
        boxes[i]->setGeometry(firstX + kBoxX[i] - kBoxX[0], kBoxY, 61, 52);
}

void PasscodeSubView::initMode(int mode)
{
    if (slide_) {
        slide_->stop();
        slide_->deleteLater();
        slide_ = nullptr;
    }
    setStep(0);
    if (mode == 1) {
        placeBoxes(boxes2_, kBoxX[0]);
        placeBoxes(boxes1_, kBoxX[0] + kPage);
        top2_->move(10, 10);
        top1_->move(330, 10);
    } else {
        placeBoxes(boxes1_, kBoxX[0]);
        placeBoxes(boxes2_, kBoxX[0] + kPage);
    }
    placeBoxes(dots_, kBoxX[0]);
}

// The end of a slide: dots hidden over the boxes in view, the other page parked.
void PasscodeSubView::settle(int mode)
{
    setStep(0);
    placeBoxes(dots_, kBoxX[0]);
    if (mode == 1) {
        placeBoxes(boxes2_, kBoxX[0]);
        placeBoxes(boxes1_, kBoxX[0] + kPage);
        top2_->move(10, 10);
        top1_->move(330, 10);
    } else {
        placeBoxes(boxes1_, kBoxX[0]);
        placeBoxes(boxes2_, kBoxX[0] + kPage);
        top1_->move(10, 10);
        top2_->move(330, 10);
    }
}

void PasscodeSubView::setMode(int mode)
{
    // A slide still under way would go on moving the same widgets against the new one, so it is
    // stopped and dropped first.
    if (slide_) {
        slide_->stop();
        slide_->deleteLater();
        slide_ = nullptr;
    }
    if (!g_animations) {
        settle(mode);
        return;
    }
    auto* group = new QParallelAnimationGroup(this);
    auto move = [group](QWidget* w, int x) {
        auto* a = new QPropertyAnimation(w, "pos", group);
        a->setDuration(400);
        a->setEasingCurve(QEasingCurve::OutCubic);
        // No start value is set, so each widget starts from where it is now, even when the last
        // slide was stopped halfway.
        a->setEndValue(QPoint(x, w->y()));
        group->addAnimation(a);
    };
    for (int i = 0; i < 4; ++i) {
        if (mode == 1) {
            move(boxes1_[i], kBoxX[i] - kPage);
            move(dots_[i], kBoxX[i] - kPage);
            move(boxes2_[i], kBoxX[i]);
        } else {
            // On the way to page one the boxes of page two leave to the left and take the dots
            // along; the prompts change places only in settle().
            move(boxes1_[i], kBoxX[i]);
            move(boxes2_[i], kBoxX[i] - kPage);
            move(dots_[i], kBoxX[i] - kPage);
        }
    }
    if (mode == 1) {
        move(top1_, -310);
        move(top2_, 10);
    }
    slide_ = group;
    connect(group, &QAbstractAnimation::finished, this, [this, group, mode] {
        // Only the slide that is still the current one may settle the display; a replaced one must
        // not undo its successor's positions.
        if (slide_ != group)
            return;
        slide_ = nullptr;
        group->deleteLater();
        settle(mode);
    });
    group->start();
}
