/*
 * Draws a row of tinted segments and turns mouse presses over them into a selection. Each segment
 * is covered by a child SegmentButton, which passes presses, drags out and releases to overBtn(),
 * cancelBtn() and clickBtn(); these change the shared indexes and ask for a repaint.
 * layoutSegments() derives the vertical position from the height and the badge list, and both the
 * buttons and the painting take their frames from segmentRect(). paintEvent() draws outlines and
 * titles first, then a second pass puts the drop outline and the badges on top.
 */
#include "toolkit/controls/SegmentControl.h"

#include "toolkit/Function.h"
#include "toolkit/controls/UIRoundedButton.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

// A transparent button over one segment: it takes the touches, the control draws.
class SegmentButton : public QWidget {
public:
    SegmentButton(SegmentControl* owner, int index)
        : QWidget(owner)
        , owner_(owner)
        , index_(index)
    {
        setObjectName(QStringLiteral("segment%1").arg(100 + index));
        setProperty("tag", 100 + index);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        inside_ = true;
        owner_->overBtn(index_);
    }
    // Qt keeps sending moves to the pressed widget while the button is held, so positions outside
    // rect() do arrive here. inside_ drops at the first of them, so cancelBtn() runs once and not
    // for every further move.
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Dragging out of the segment ends the highlight; the touch is lost for this press.
        if (inside_ && !rect().contains(e->position().toPoint())) {
            inside_ = false;
            owner_->cancelBtn();
        }
    }
    // Only the release point decides: a drag that left the segment and came back to it still ends
    // in clickBtn().
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        if (rect().contains(e->position().toPoint()))
            owner_->clickBtn(index_);
        else
            owner_->cancelBtn();
        inside_ = false;
    }

private:
    SegmentControl* owner_;
    int index_;
    bool inside_ = false;
};

SegmentControl::SegmentControl(const QStringList& items, double fontSize, QWidget* parent)
    : SegmentControl(items, fontSize, gFunction ? gFunction->defaultTintColor : QColor(255, 170, 0), parent)
{
}

SegmentControl::SegmentControl(const QStringList& items, double fontSize, const QColor& tintColor, QWidget* parent)
    : QWidget(parent)
    , arrayTitle_(items)
    , itemCount_(int(items.size()))
    , fontSize_(fontSize)
    , uiTintColor_(tintColor)
    , uiFontColor_(tintColor)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The buttons are made only here; resetItems() adds and removes none, which is why the number
    // of titles must stay the same.
    for (int i = 0; i < itemCount_; ++i)
        buttons_ << new SegmentButton(this, i);
    setGeometry(0, 0, 0, 0);
}

void SegmentControl::setSelectedSegmentIndex(int index)
{
    selectedSegmentIndex_ = index;
    // Clearing the selection also drops the highlight, which clickBtn() leaves set when items can
    // be selected.
    if (index == -1)
        highlightIdx_ = -1;
    update();
}

void SegmentControl::setFontColor(const QColor& color)
{
    uiFontColor_ = color;
    update();
}

void SegmentControl::resetItems(const QStringList& items)
{
    arrayTitle_ = items;
    itemCount_ = int(items.size());
    update();
}

void SegmentControl::setBadge(const std::optional<QVariantList>& badges)
{
    // An empty list still reserves the badge band; only nullopt gives the height back.
    arrayBadge_ = badges;
    layoutSegments();
}

void SegmentControl::setOver(int index)
{
    overIdx_ = index;
    update();
}

void SegmentControl::setEnabledAnimated(bool enabled)
{
    // A fade stopped half-way does not emit finished(), so its enabled state is not applied. The
    // new fade starts from the opacity reached, for example 0.7, and so does not jump.
    if (fade_)
        fade_->stop();
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(250);
    fade_->setEasingCurve(QEasingCurve::OutQuad);
    fade_->setStartValue(alpha_);
    fade_->setEndValue(enabled ? 1.0 : 0.5);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        alpha_ = v.toDouble();
        update();
    });
    QVariantAnimation* anim = fade_;
    // The enabled state changes only when the fade is over, so a control being disabled still
    // takes presses for 250 ms. fade_ is cleared only while it points at this animation, so that a
    // newer one is not forgotten.
    connect(anim, &QVariantAnimation::finished, this, [this, anim, enabled] {
        QWidget::setEnabled(enabled);
        if (fade_ == anim)
            fade_ = nullptr;
        anim->deleteLater();
    });
    fade_->start();
}

void SegmentControl::setOrientation(bool horizontal)
{
    horizontal_ = horizontal;
    layoutSegments();
}

double SegmentControl::segmentWidth() const
{
    // With 3 segments in a width of 300 each is 98 wide, and segmentRect() starts them at 1, 99
    // and 197. Neighbours share an edge, so their outlines fall on one line.
    return itemCount_ > 0 ? width() / double(itemCount_) - 2 : 0;
}

QRectF SegmentControl::segmentRect(int i) const
{
    const double w = segmentWidth();
    return QRectF(w * i + 1, controlPosY_ + 1, w, controlHeight_);
}

QWidget* SegmentControl::segmentButton(int i) const
{
    return buttons_.value(i);
}

void SegmentControl::layoutSegments()
{
    // At a height of 44 the segments run from 11 to 43 with badges and from 1 to 43 without. This
    // comes before the loop because segmentRect() reads both values.
    if (arrayBadge_) {
        controlPosY_ = 10;
        controlHeight_ = height() - 12;
    } else {
        controlPosY_ = 0;
        controlHeight_ = height() - 2;
    }
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setGeometry(segmentRect(i).toRect());
    update();
}

void SegmentControl::resizeEvent(QResizeEvent*)
{
    layoutSegments();
}

void SegmentControl::overBtn(int index)
{
    highlightIdx_ = index;
    update();
}

void SegmentControl::clickBtn(int index)
{
    selectedSegmentIndex_ = index;
    update();
    emit valueChanged();
    // When items cannot be selected, the highlight stays for 100 ms after the release so that a
    // quick tap is seen. The timer is tied to this control and does not fire once it is gone.
    if (!canSelectItem_)
        QTimer::singleShot(100, this, [this] { cancelBtn(); });
}

void SegmentControl::cancelBtn()
{
    highlightIdx_ = -1;
    update();
}

int SegmentControl::badgeValue(int b) const
{
    if (!arrayBadge_ || b < 0 || b >= arrayBadge_->size())
        return 0;
    return arrayBadge_->at(b).toInt();
}

// Repeats the arithmetic of the badge pass in paintEvent(), so change both together. For a number
// 20 wide the shape runs from x0 + 48 to x0 + 76.
QRectF SegmentControl::badgeRect(int b) const
{
    const int value = badgeValue(b);
    if (value == 0)
        return {};
    const QFont font = FunctionAppearance::defaultFontWithSize(11);
    const double t = qMax(12.0, QFontMetricsF(font).horizontalAdvance(QString::number(value)));
    const double x0 = segmentWidth() * b;
    if (t > 12)
        return QRectF(x0 + 58 - t / 2, 4, (x0 + 50 + t / 2 + 16) - (x0 + 58 - t / 2), 16);
    return QRectF(x0 + 60, 4, 16, 16);
}

void SegmentControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(alpha_);
    const QFont font = FunctionAppearance::defaultFontWithSize(fontSize_);
    const QFontMetricsF fm(font);
    const int n = itemCount_;

    for (int i = 0; i < n; ++i) {
        const QRectF r = segmentRect(i);
        // The first segment rounds its left corners, the last of several its right ones, and those
        // between stay square where they touch.
        int corners = 3;
        if (i == 0)
            corners = 1;
        else if (i == n - 1)
            corners = 2;
        const bool selected = i == selectedSegmentIndex_ && canSelectItem_;
        const bool highlighted = i == highlightIdx_;
        QColor fill = Qt::transparent;
        if (selected) {
            fill = uiTintColor_;
        } else if (highlighted) {
            fill = uiTintColor_;
            fill.setAlphaF(0.1f);
        }
        p.setPen(QPen(uiTintColor_, 1, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(fill);
        p.drawPath(UIRoundedButton::outline(r, corners));

        const double lineH = fm.height();
        const QRectF titleRect(r.left(), r.center().y() - lineH / 2, r.width(), lineH);
        p.save();
        p.setClipRect(titleRect);
        p.setFont(font);
        p.setPen(selected ? QColor(Qt::white) : uiFontColor_);
        p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, arrayTitle_.value(i));
        p.restore();
    }

    const QColor red = gFunction ? gFunction->redColor : QColor(218, 55, 55);
    for (int b = 0; b < n; ++b) {
        if (b == overIdx_) {
            QPen dash(red, 2, Qt::CustomDashLine, Qt::RoundCap);
            dash.setDashPattern({1.5, 1.5});  // 3 on, 3 off at width 2
            p.setPen(dash);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(segmentRect(b), 4, 4);
        }
        const int value = badgeValue(b);
        if (value == 0)
            continue;
        const QFont badgeFont = FunctionAppearance::defaultFontWithSize(11);
        const QString text = QString::number(value);
        const double t = qMax(12.0, QFontMetricsF(badgeFont).horizontalAdvance(text));
        const double x0 = segmentWidth() * b;
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        QRectF textRect;
        // Two circles joined by a rectangle between their centres: at t = 20 the circles start at
        // x0 + 48 and x0 + 60, and the rectangle spans x0 + 56 to x0 + 68.
        if (t > 12) {
            p.drawEllipse(QRectF(x0 + 58 - t / 2, 4, 16, 16));
            p.drawEllipse(QRectF(x0 + 50 + t / 2, 4, 16, 16));
            p.drawRect(QRectF(x0 + 66 - t / 2, 4, t - 8, 16));
            textRect = QRectF(x0 + 62 - t / 2, 5, t, 16);
        } else {
            p.drawEllipse(QRectF(x0 + 60, 4, 16, 16));
            textRect = QRectF(x0 + 60, 5, 16, 16);
        }
        p.save();
        p.setClipRect(textRect);
        p.setFont(badgeFont);
        p.setPen(Qt::white);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
        p.restore();
    }
}
