/*
 * Shows the two pads over a dimmed backdrop and turns taps, Escape and the pads' reports into
 * Response_DashBoard calls. Mouse release and Escape both end in OnClose, which saves the drawing,
 * then the text; code 0 goes out only from the text pad's callback. With no delegate set, reports
 * are dropped.
 */
#include "shell/dashboard/DashBoard.h"

#include "shell/main/MainView.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/dashboard/DashboardRules.h"
#include "model/settingsblock/SettingsBlock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

DashBoard::DashBoard(QuickPadFactory pads, InterfaceOrientation o, QWidget* parent) : QWidget(parent)
{
    backgroundView_ = new QWidget(this);
    backgroundView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    backgroundView_->setStyleSheet(QStringLiteral("background: rgba(0,0,0,128);"));
    backgroundView_->setAttribute(Qt::WA_StyledBackground);
    drawView_ = pads.drawPad();
    textView_ = pads.textPad();
    for (QWidget* pad : {drawView_->view(), textView_->view()}) {
        pad->setParent(this);
        pad->setGeometry(0, 0, 10, 10);
    }
    drawView_->setDelegate(this);
    textView_->setDelegate(this);
    setFocusPolicy(Qt::StrongFocus);
    // Comes last because it dereferences the backdrop and both pads; it also replaces the pads' 10
    // by 10 starting size.
    rotateScreen(o);
}

// This body runs before the unique_ptr members are destroyed, and they go before the QWidget base
// deletes its remaining children.
DashBoard::~DashBoard()
{
    // The pads are owned here; their widgets must not be deleted twice.
    if (drawView_)
        drawView_->view()->setParent(nullptr);
    if (textView_)
        textView_->view()->setParent(nullptr);
}

// Sets the keyboard-hidden frames without animation, so a pad raised by showKeyboard returns to
// its resting place.
void DashBoard::rotateScreen(InterfaceOrientation o)
{
    isVertical_ = DashboardRules::isVertical(o);
    const auto f = DashboardRules::frames(isVertical_);
    setGeometry(f.dashboard);
    backgroundView_->setGeometry(f.dashboard);
    textView_->view()->setGeometry(f.textPad);
    drawView_->view()->setGeometry(f.drawPad);
    textView_->textView()->setGeometry(23, 23, 414, 374);
}

void DashBoard::showKeyboard(bool shown)
{
    if (isVertical_)
        return;
    // With height 352 and version 7, y is 768 - 352 - 460 - 5 + 20 = -29; the text view starts at
    // 29 + 8 = 37 inside the pad, which is 8 on screen.
    const auto f = DashboardRules::landscapeTextPad(shown ? int(gKeyboardHeight) : 0,
                                                    gSettings.systemVersion);
    ViewAnimation::animateGeometry(textView_->view(), f.pad, 250);
    ViewAnimation::animateGeometry(textView_->textView(), f.textView, 250);
}

void DashBoard::touchesEnded(const QPoint& pos, int touchCount)
{
    if (touchCount > 1)
        return;
    if (drawView_->view()->geometry().contains(pos) || textView_->view()->geometry().contains(pos))
        return;
    OnClose();
}

void DashBoard::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        touchesEnded(e->position().toPoint(), 1);
}

void DashBoard::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        OnClose();
        return;
    }
    QWidget::keyPressEvent(e);
}

void DashBoard::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Keys reach the overlay, not the list or note under it.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
}

void DashBoard::OnClose()
{
    drawView_->OnClose();
    // The overlay goes once the text is stored; a refused write leaves it
    // open with the text (the pad says why).
    QPointer<DashBoard> self(this);
    // The answer can come after the overlay is gone; self is then null and nothing is reported.
    textView_->OnClose([self](bool saved) {
        if (self && saved && self->delegate_)
            self->delegate_->Response_DashBoard(0, 0);
    });
}

// The pad's 0 must go out as 1, since 0 from the dashboard means close.
void DashBoard::Response_QuickDrawView(int code, int)
{
    if (code == 0 && delegate_)
        delegate_->Response_DashBoard(1, 0);
}

void DashBoard::Response_QuickTextView(int code, int)
{
    if (code == 0 && delegate_)
        delegate_->Response_DashBoard(1, 0);
}
