/*
 * Shows the chooser, passes on one choice and then removes itself. present() lays the parts out
 * and fades them in; a button or Escape goes through tap(), which answers at once and starts the
 * fade-out. The end of that fade sends the second answer, 0, so the owner hears the choice first
 * and learns later that the view is gone from the screen.
 */
#include "sync/screens/SelectDefaultSyncView.h"

#include "sync/screens/SyncArt.h"

#include "platform/core/Strings.h"
#include "platform/ui/ViewAnimation.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/DrawnButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

namespace {

// The chooser's parts around the centre of (x, y, w, h).
struct Frames {
    QRect dim, picture, title, evernote, google, cancel;
};

// Everything hangs from the frame's middle; 146 is half the picture's height of 293, rounded down.
// For 1024 by 768, cx is 512 and top is 384 - 146 = 238, so the picture starts at (353, 238) and
// Cancel at (382, 456).
Frames chooserFrames(const QRect& f)
{
    const int cx = f.x() + f.width() / 2;
    const int top = f.y() + f.height() / 2 - 146;
    return {f,
            QRect(cx - 159, top, 318, 293),
            QRect(f.x(), top + 34, f.width(), 20),
            QRect(cx - 130, top + 70, 260, 60),
            QRect(cx - 130, top + 140, 260, 60),
            QRect(cx - 130, top + 218, 260, 40)};
}

} // namespace

SelectDefaultSyncView::SelectDefaultSyncView(QWidget* parent, std::function<void(int)> answer)
    : QWidget(parent), answer_(std::move(answer))
{
    setObjectName(QStringLiteral("SelectDefaultSyncView"));
    setFocusPolicy(Qt::StrongFocus);
    bgView_ = new QWidget(this);
    bgView_->setAutoFillBackground(true);
    QPalette pal = bgView_->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0, 153));
    bgView_->setPalette(pal);
    bgImageView_ = new QLabel(this);
    bgImageView_->setScaledContents(true);
    lebelTitle_ = new QLabel(LocalizedString(QStringLiteral("17_01")), this);
    lebelTitle_->setAlignment(Qt::AlignCenter);
    lebelTitle_->setFont(FunctionAppearance::defaultBoldFontWithSize(14));
    lebelTitle_->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(SyncArt::darkButtonText().name()));
    btnEvernote_ = new DrawnButton(this);
    btnEvernote_->setImage(SyncArt::image(QStringLiteral("btn_evernote.png")), DrawnButton::Normal);
    btnEvernote_->setAccessibleName(LocalizedString(QStringLiteral("07_10_e")));
    btnGoogle_ = new DrawnButton(this);
    btnGoogle_->setImage(SyncArt::image(QStringLiteral("btn_google.png")), DrawnButton::Normal);
    btnGoogle_->setAccessibleName(LocalizedString(QStringLiteral("07_10")));
    btnCancel_ = SyncArt::makeLongButton(LocalizedString(QStringLiteral("31_06")), 14, this);
    connect(btnEvernote_, &QAbstractButton::clicked, this, [this] { tap(1); });
    connect(btnGoogle_, &QAbstractButton::clicked, this, [this] { tap(2); });
    connect(btnCancel_, &QAbstractButton::clicked, this, [this] { tap(3); });
    // Starts transparent so that the first showView(true) has something to fade from.
    ViewAnimation::setAlpha(this, 0);
}

SelectDefaultSyncView* SelectDefaultSyncView::present(QWidget* over, bool portrait, std::function<void(int)> answer)
{
    auto* v = new SelectDefaultSyncView(over, std::move(answer));
    const QRect frame = portrait ? QRect(0, 0, 768, 1024) : QRect(0, 0, 1024, 768);
    v->setGeometry(frame);
    v->resetUI(frame);
    v->show();
    v->raise();
    v->setFocus();
    v->showView(true);
    return v;
}

void SelectDefaultSyncView::resetUI(const QRect& frame)
{
    const Frames f = chooserFrames(frame);
    bgView_->setGeometry(f.dim);
    bgImageView_->setGeometry(f.picture);
    bgImageView_->setPixmap(QPixmap::fromImage(SyncArt::image(QStringLiteral("popup_sync.png"), f.picture.size())));
    lebelTitle_->setGeometry(f.title);
    btnEvernote_->setGeometry(f.evernote);
    btnGoogle_->setGeometry(f.google);
    btnCancel_->setGeometry(f.cancel);
    // The background is drawn for an exact size, so it is made again with each layout.
    btnCancel_->setBackgroundImage(SyncArt::longButton(f.cancel.size()), DrawnButton::Normal);
}

void SelectDefaultSyncView::showView(bool show)
{
    // The view may be deleted while the fade runs, so the end handler checks this pointer before
    // touching it.
    QPointer<SelectDefaultSyncView> self(this);
    ViewAnimation::animateAlpha(
        this, show ? 1.0 : 0.0, 250,
        [self, show] {
            // The end of a fade-in needs no work; what follows closes the view.
            if (!self || show)
                return;
            // A local copy keeps the callback alive whatever it does to the view.
            std::function<void(int)> answer = self->answer_;
            self->hide();
            self->deleteLater();
            if (answer)
                answer(0);
        },
        QEasingCurve::OutCubic);
}

void SelectDefaultSyncView::tap(int code)
{
    // The buttons still take clicks during the 250 ms fade-out; this flag keeps a second tap from
    // sending another choice or starting another fade.
    if (answered_)
        return;
    answered_ = true;
    if (answer_)
        answer_(code);
    showView(false);
}

void SelectDefaultSyncView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        tap(3);
        return;
    }
    QWidget::keyPressEvent(event);
}
