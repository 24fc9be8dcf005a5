/*
 * Shows an overlay that lives by itself: the constructor builds the buttons and starts the fade
 * in, and taps do the rest. Both ways out meet in fadeOutAndAnswer, which sets closing_ so that
 * later taps are ignored, then hides, answers and deletes the menu. An owner must therefore drop
 * its pointer when the last answer, 0 or -1, arrives.
 */
#include "editor/popovers/PopupMenu.h"

#include "editor/popovers/PopoverRules.h"
#include "platform/core/Strings.h"
#include "platform/ui/ViewAnimation.h"
#include "toolkit/controls/UIRoundedButton.h"

#include <QPointer>
#include <QPushButton>

PopupMenu::PopupMenu(const QRect& frame, int menuType, const QRectF& menuRect, QWidget* parent)
    : QWidget(parent)
    , menuType_(menuType)
    , background_(new QPushButton(this))
{
    setGeometry(frame);
    background_->setGeometry(rect());
    background_->setFlat(true);
    background_->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0, 0, 0, 26); border: none; }"));
    connect(background_, &QPushButton::clicked, this, &PopupMenu::onClose);

    const QList<PopoverRules::MenuButton> items = PopoverRules::menuButtons(menuType);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new UIRoundedButton(this);
        b->setButtonStyle(0, 2);
        b->setText(LocalizedString(items[i].key));
        QFont f = b->titleFont();
        f.setPixelSize(15);
        b->setTitleFont(f);
        b->setGeometry(PopoverRules::menuButtonFrame(menuRect, i));
        // Copied for the lambda, because items is gone by the time a button is clicked.
        const int code = items[i].code;
        connect(b, &QAbstractButton::clicked, this, [this, code] { onButton(code); });
        buttons_.append(b);
    }
    // Set before showMenu, so the menu isn't seen at full strength before it fades in.
    ViewAnimation::setAlpha(this, 0);
    showMenu();
}

void PopupMenu::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The background has to cover the new size too, or a tap on the added area wouldn't close the
    // menu. The buttons stay where they were put.
    background_->setGeometry(rect());
}

void PopupMenu::showMenu()
{
    show();
    raise();
    ViewAnimation::animateAlpha(this, 1, kFadeMs, {}, QEasingCurve::OutQuad);
}

void PopupMenu::onButton(int code)
{
    if (closing_)
        return;
    // A receiver may delete the menu while it handles the code; the pointer is then null and the
    // fade is skipped.
    QPointer<PopupMenu> self(this);
    emit responsePopupMenu(code);
    if (self)
        fadeOutAndAnswer(0);
}

void PopupMenu::onClose()
{
    if (!closing_)
        fadeOutAndAnswer(-1);
}

void PopupMenu::fadeOutAndAnswer(int code)
{
    closing_ = true;
    QPointer<PopupMenu> self(this);
    ViewAnimation::animateAlpha(this, 0, kFadeMs, [self, code] {
        if (!self)
            return;
        self->hide();
        // With no parent left, the menu is freed by the deleteLater below, and the receiver no
        // longer finds it among the editor's children.
        self->setParent(nullptr);
        emit self->responsePopupMenu(code);
        self->deleteLater();
    });
}
