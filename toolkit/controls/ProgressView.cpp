/*
 * Covers a screen with a dark layer and shows a job's state in a label, a bar and an indicator.
 * The public calls wrap their changes in a function for onMain(), which runs it at once on the
 * main thread and queues it from any other. The functions capture their arguments by value, since
 * a queued one may run after the caller has returned. The label's place depends on whether the bar
 * is hidden, so setInfo() and setProgressBar() both lay it out again.
 */
#include "toolkit/controls/ProgressView.h"

#include "platform/core/MainThread.h"
#include "toolkit/Function.h"
#include "toolkit/controls/ActivityIndicator.h"
#include "toolkit/controls/ControlHelpers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

ProgressView::ProgressView(const QRect& frame, double alpha, QWidget* parent)
    : QWidget(parent)
    , alpha_(alpha)
{
    setGeometry(frame);
    // Modal: the overlay takes every touch meant for the screen below.
    setAttribute(Qt::WA_NoMousePropagation);
    const int W = frame.width(), H = frame.height();

    progressInd_ = new ActivityIndicator(this, Qt::white);
    progressInd_->setHidesWhenStopped(true);
    progressInd_->setGeometry(W / 2 - 20, H / 2 - 104, 40, 40);
    progressInd_->stopAnimating();

    progressBar_ = new QProgressBar(this);
    // A thousand steps let the bar move by tenths of a percent.
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(false);
    progressBar_->setGeometry(W / 2 - 110, H / 2 - 60, 220, 20);
    progressBar_->hide();

    infoLabel_ = new QLabel(this);
    infoLabel_->setGeometry(20, H / 2 - 110, W - 40, 140);
    infoLabel_->setFont(FunctionAppearance::defaultBoldFontWithSize(16));
    infoLabel_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    infoLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    infoLabel_->setWordWrap(true);
}

void ProgressView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor bg(Qt::black);
    bg.setAlphaF(float(alpha_));
    p.fillRect(rect(), bg);
}

// From a worker: queued to the view and never waited for (the worker may hold
// the store while the main thread waits on it), dropped if the view is gone.
void ProgressView::onMain(std::function<void()> fn)
{
    if (MainThread::isCurrent())
        fn();
    else
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void ProgressView::placeLabel(double top)
{
    // top is the distance above the middle: at height 480, 56 puts the label at y 184. The text is
    // read back from the label, so it must be set before this call.
    infoLabel_->setGeometry(20, int(height() / 2.0 - top), width() - 40, 180);
    setUILabelTextWithVerticalAlignTop(infoLabel_, infoLabel_->text());
}

void ProgressView::setInfo(const QString& text)
{
    onMain([this, text] {
        // The class's own show(bool) hides the base method, hence the qualified name.
        QWidget::show();
        infoLabel_->setText(text);
        placeLabel(progressBar_->isHidden() ? 56 : 26);
        infoLabel_->update();
    });
}

void ProgressView::setProgressBar(bool show, double current, bool workInThread)
{
    onMain([this, show, current] {
        const int W = width(), H = height();
        // isHidden() looks at the bar's own flag; isVisible() would also be false whenever the
        // overlay is hidden. Indicator and bar are placed only when the bar changes from hidden to
        // shown.
        if (show && progressBar_->isHidden()) {
            progressInd_->setGeometry(W / 2 - 20, H / 2 - 95, 40, 40);
            progressBar_->setGeometry(W / 2 - 110, H / 2 - 50, 220, 20);
            progressInd_->update();
            progressBar_->update();
        }
        progressBar_->setVisible(show);
        // Values outside 0..1 are clamped; 0.5 gives 500.
        progressBar_->setValue(int(qBound(0.0, current, 1.0) * 1000));
        placeLabel(show ? 36 : 56);
        progressBar_->update();
    });
    // Other handlers, including input, can run inside this call, so the caller's state must be
    // consistent before it.
    if (!workInThread && MainThread::isCurrent())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ProgressView::showProgressInd(bool on)
{
    onMain([this, on] {
        // The overlay is shown even when the indicator is switched off.
        QWidget::show();
        if (on)
            progressInd_->startAnimating();
        else
            progressInd_->stopAnimating();
    });
}

void ProgressView::show(bool on)
{
    onMain([this, on] { setVisible(on); });
}

void ProgressView::onComplete()
{
    onMain([this] {
        progressBar_->hide();
        progressInd_->stopAnimating();
        progressInd_->hide();
        // The overlay itself stays up until show(false).
        infoLabel_->setGeometry(20, int(height() / 2.0 - 206), width() - 40, 310);
        infoLabel_->update();
    });
}
