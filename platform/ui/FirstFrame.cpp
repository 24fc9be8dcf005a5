/*
 * Waits for a widget's first visible paint with an event filter that the widget owns, then runs
 * the callback once and deletes itself. The paint and the optional fallback timer both end in
 * fire(), where the first to arrive wins.
 */
#include "platform/ui/FirstFrame.h"

#include "platform/ui/ViewAnimation.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class Watch : public QObject {
public:
    Watch(QWidget* w, FirstFrame::When when, std::function<void()> done, int fallbackMs)
        : QObject(w), when_(when), done_(std::move(done))
    {
        w->installEventFilter(this);
        if (fallbackMs >= 0)
            QTimer::singleShot(fallbackMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* w = static_cast<QWidget*>(watched);
        if (e->type() == QEvent::Paint && w->isVisible() && ViewAnimation::alpha(w) > 0) {
            w->removeEventFilter(this);
            if (when_ == FirstFrame::When::AsItPaints)
                fire();
            else
                QTimer::singleShot(0, this, [this] { fire(); });
        }
        // The paint event goes on to the widget, which still draws this frame.
        return false;
    }

private:
    void fire()
    {
        if (!done_)
            return;
        // Taken out before the call: a second fire() finds done_ empty, and the callback may
        // destroy the widget, and this object with it, while it runs from the local copy.
        auto done = std::move(done_);
        done_ = {};
        deleteLater();
        done();
    }

    FirstFrame::When when_;
    std::function<void()> done_;
};

} // namespace

namespace FirstFrame {

void watch(QWidget* w, When when, std::function<void()> done, int fallbackMs)
{
    if (w && done)
        new Watch(w, when, std::move(done), fallbackMs);
}

} // namespace FirstFrame
