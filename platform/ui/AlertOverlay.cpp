/*
 * Paints one question over a whole window and turns mouse and keyboard input into a single answer.
 * The constructor copies the question, makes the text fields and lays out the box; showOverlay
 * then puts it on screen, and may run again after a hide. Text, fields and buttons are stacked by
 * arithmetic repeated in layout, painting and hit testing, so a change to a height or a gap must
 * be made in all of them. A press or key that answers ends in choose, while withdraw ends the
 * question without an answer; done_ lets only the first of the two take effect.
 */
#include "platform/ui/AlertOverlay.h"

#include "platform/ui/AlertLeaving.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kPad = 16;
constexpr int kFieldHeight = 30;

QFont titleFont()
{
    QFont f;
    f.setPixelSize(17);
    f.setBold(true);
    return f;
}

QFont bodyFont()
{
    QFont f;
    f.setPixelSize(13);
    return f;
}

QFont buttonFont(bool bold)
{
    QFont f;
    f.setPixelSize(17);
    f.setBold(bold);
    return f;
}

constexpr int kButtonPad = 8;   // free space either side of a button's title
} // namespace

int AlertOverlay::defaultButton(const AlertQuestion& q)
{
    const int n = int(q.buttons.size());
    const bool hasCancel = q.cancelIndex >= 0 && q.cancelIndex < n;
    // With buttons {Cancel, OK} and cancelIndex 0 this gives 1. When the cancel button is the only
    // one, the loop finds nothing and the cancel button is returned below.
    if (q.style == AlertQuestion::Style::Alert && !q.textFields.isEmpty()) {
        for (int i = 0; i < n; ++i)
            if (i != q.cancelIndex)
                return i;
    }
    if (hasCancel)
        return q.cancelIndex;
    return n == 1 ? 0 : -1;
}

bool AlertOverlay::buttonsSideBySide() const
{
    if (question_.style != AlertQuestion::Style::Alert || question_.buttons.size() != 2 || !fields_.isEmpty())
        return false;
    // 270 / 2 - 2 * 8 leaves 119 pixels for each title. Both are measured in bold, since either
    // may turn out to be the default that is drawn so.
    const int half = kAlertWidth / 2 - 2 * kButtonPad;
    for (int i = 0; i < 2; ++i) {
        if (QFontMetrics(buttonFont(true)).horizontalAdvance(question_.buttons.at(i)) > half)
            return false;
    }
    return true;
}

AlertOverlay::AlertOverlay(QWidget* window, const AlertQuestion& question)
    : QWidget(window), question_(question)
{
    // choose and withdraw end in close(), and this is what makes that delete the overlay; a plain
    // hide() keeps it for another show.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    // A child widget does not follow its parent's size by itself: eventFilter watches the window
    // for that.
    window->installEventFilter(this);
    for (int i = 0; i < question_.textFields.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setPlaceholderText(question_.textFields.at(i));
        // fieldTexts may be shorter than textFields; the fields beyond it start empty.
        if (i < question_.fieldTexts.size())
            edit->setText(question_.fieldTexts.at(i));
        if (question_.secureText)
            edit->setEchoMode(QLineEdit::Password);
        fields_.append(edit);
    }
    // Only after the fields exist: their number goes into the height of an alert's box.
    layoutBox();
}

int AlertOverlay::textHeight() const
{
    // The wrap width must equal the one in paintEvent, or the text breaks into other lines than
    // were measured: 270 - 32 = 238 for an alert, 304 - 32 = 272 for a sheet.
    const int width = (question_.style == AlertQuestion::Style::Alert ? kAlertWidth : kSheetWidth) - 2 * kPad;
    int h = 0;
    if (!question_.title.isEmpty())
        h += QFontMetrics(titleFont()).boundingRect(0, 0, width, 1000, Qt::TextWordWrap, question_.title).height() + 4;
    if (!question_.message.isEmpty())
        h += QFontMetrics(bodyFont()).boundingRect(0, 0, width, 1000, Qt::TextWordWrap, question_.message).height();
    // Without title and message there is no padding either, so the first row starts at the top
    // edge of the box.
    return h > 0 ? h + 2 * kPad : 0;
}

void AlertOverlay::layoutBox()
{
    const int fieldsH = int(fields_.size()) * (kFieldHeight + 8);
    const int n = int(question_.buttons.size());
    if (question_.style == AlertQuestion::Style::Alert) {
        const bool sideBySide = buttonsSideBySide();
        const int buttonsH = sideBySide ? kButtonHeight : n * kButtonHeight;
        const int h = textHeight() + fieldsH + buttonsH;
        box_ = QRect((width() - kAlertWidth) / 2, (height() - h) / 2, kAlertWidth, h);
    } else {
        const int h = textHeight() + n * kButtonHeight;
        QRect r(0, 0, kSheetWidth, h);
        if (question_.anchor.isValid()) {
            // Centred 8 pixels below the anchor, or above it when the bottom would come closer
            // than 8 pixels to the window's edge.
            r.moveTopLeft(QPoint(question_.anchor.center().x() - kSheetWidth / 2, question_.anchor.bottom() + 8));
            if (r.bottom() > height() - 8)
                r.moveBottom(question_.anchor.top() - 8);
        } else {
            r.moveCenter(rect().center());
        }
        // std::clamp needs an upper bound no lower than the lower one. In a window 300 wide, 300 -
        // 304 - 8 is -12; std::max lifts it to 8 and the sheet stays at the left margin.
        r.moveLeft(std::clamp(r.left(), 8, std::max(8, width() - kSheetWidth - 8)));
        r.moveTop(std::clamp(r.top(), 8, std::max(8, height() - h - 8)));
        box_ = r;
    }
    int y = box_.top() + textHeight();
    for (QLineEdit* edit : fields_) {
        edit->setGeometry(box_.left() + kPad, y, box_.width() - 2 * kPad, kFieldHeight);
        y += kFieldHeight + 8;
    }
}

QRect AlertOverlay::buttonRect(int index) const
{
    const int n = int(question_.buttons.size());
    // The empty rectangle contains no point, so a wrong index can't be hit.
    if (index < 0 || index >= n)
        return {};
    const int top = box_.top() + textHeight() + int(fields_.size()) * (kFieldHeight + 8);
    if (buttonsSideBySide()) {
        const int half = box_.width() / 2;
        return QRect(box_.left() + index * half, top, index == 0 ? half : box_.width() - half, kButtonHeight);
    }
    return QRect(box_.left(), top + index * kButtonHeight, box_.width(), kButtonHeight);
}

void AlertOverlay::showOverlay()
{
    if (done_)
        return;   // answered or withdrawn: on its way out
    // Taken at the first show only. If that widget has been destroyed since, shownOnce_ keeps a
    // later show from putting another in its place.
    if (!previousFocus_ && !shownOnce_)
        previousFocus_ = window() ? window()->focusWidget() : nullptr;
    shownOnce_ = true;
    raise();
    show();
    if (!fields_.isEmpty())
        fields_.first()->setFocus();
    else
        setFocus();
}

void AlertOverlay::choose(int index)
{
    if (done_)
        return;
    // Set before anything else runs: a receiver of answered may destroy the question's subject,
    // and the withdraw that follows must find the overlay done.
    done_ = true;
    QStringList texts;
    for (QLineEdit* edit : fields_)
        texts.append(edit->text());
    hide();
    // Before the answer, which may move the keyboard on itself.
    if (previousFocus_ && previousFocus_ != this && previousFocus_->isVisible())
        previousFocus_->setFocus(Qt::OtherFocusReason);
    emit answered(index, texts);
    close();
}

void AlertOverlay::withdraw()
{
    if (done_)
        return;
    done_ = true;
    // Asked before hide(), which makes isVisible() false and takes the focus away. An overlay
    // already hidden by the lock counts as not having the keyboard, so withdrawing it leaves the
    // focus with the keypad.
    const bool hadKeyboard = isVisible() && (hasFocus() || isAncestorOf(QApplication::focusWidget()));
    hide();
    if (hadKeyboard && previousFocus_ && previousFocus_ != this && previousFocus_->isVisible())
        previousFocus_->setFocus(Qt::OtherFocusReason);
    close();
}

void AlertOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 80));
    QPainterPath path;
    path.addRoundedRect(box_, 12, 12);
    p.fillPath(path, QColor(248, 248, 248));
    const int width = box_.width() - 2 * kPad;
    int y = box_.top() + kPad;
    p.setPen(Qt::black);
    if (!question_.title.isEmpty()) {
        p.setFont(titleFont());
        // Measured with the same font, width and flags as in textHeight, which set the room kept
        // for it.
        const QRect r = p.fontMetrics().boundingRect(0, 0, width, 1000, Qt::TextWordWrap, question_.title);
        p.drawText(QRect(box_.left() + kPad, y, width, r.height()), Qt::AlignHCenter | Qt::TextWordWrap, question_.title);
        y += r.height() + 4;
    }
    if (!question_.message.isEmpty()) {
        p.setFont(bodyFont());
        const QRect r = p.fontMetrics().boundingRect(0, 0, width, 1000, Qt::TextWordWrap, question_.message);
        p.drawText(QRect(box_.left() + kPad, y, width, r.height()), Qt::AlignHCenter | Qt::TextWordWrap, question_.message);
    }
    for (int i = 0; i < question_.buttons.size(); ++i) {
        const QRect r = buttonRect(i);
        p.setPen(QColor(200, 200, 200));
        p.drawLine(r.topLeft(), r.topRight());
        // Only the right one of two buttons sharing a row starts inside the box; it gets the
        // dividing line.
        if (r.left() > box_.left())
            p.drawLine(r.topLeft(), r.bottomLeft());
        // A sheet's default still answers Return but is not drawn bold.
        QFont bf = buttonFont(i == defaultButton(question_) && question_.style == AlertQuestion::Style::Alert);
        // A title longer than a whole row shrinks to fit rather than lose letters.
        const int room = r.width() - 2 * kButtonPad;
        while (bf.pixelSize() > 11 && QFontMetrics(bf).horizontalAdvance(question_.buttons.at(i)) > room)
            bf.setPixelSize(bf.pixelSize() - 1);
        p.setFont(bf);
        p.setPen(i == question_.destructiveIndex ? QColor(255, 59, 48) : QColor(0, 122, 255));
        // Shortens the title only if it is still too wide at 11 pixels, where the shrinking stops;
        // one that fits comes back unchanged.
        const QString text = QFontMetrics(bf).elidedText(question_.buttons.at(i), Qt::ElideMiddle, room);
        p.drawText(r.adjusted(kButtonPad, 0, -kButtonPad, 0), Qt::AlignCenter, text);
    }
}

void AlertOverlay::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    for (int i = 0; i < question_.buttons.size(); ++i) {
        if (buttonRect(i).contains(pos)) {
            choose(i);
            return;
        }
    }
    // A press on the text or between the fields is swallowed: it is neither an answer nor a click
    // outside.
    if (box_.contains(pos))
        return;
    if (const std::optional<int> answer = AlertLeaving::byClickOutside(question_))
        choose(*answer);
}

void AlertOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (const std::optional<int> answer = AlertLeaving::byEscape(question_))
            choose(*answer);
        // Swallowed even when the question stays, so that Escape doesn't go on to the window
        // underneath.
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const int index = defaultButton(question_);
        // -1 stands for several buttons with none to prefer; Return is then swallowed without an
        // answer.
        if (index >= 0)
            choose(index);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AlertOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the window still handles its own resize. The box is laid out after the new
    // geometry, as its position comes from the overlay's size.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        layoutBox();
    }
    return QWidget::eventFilter(watched, event);
}
