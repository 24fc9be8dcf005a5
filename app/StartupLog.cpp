#include "app/StartupLog.h"

#include "platform/ui/ViewAnimation.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

Q_LOGGING_CATEGORY(lcStartup, "vq.startup", QtWarningMsg)

namespace {

// Started while the program is loaded, before main() runs.
const QElapsedTimer& loadClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}
[[maybe_unused]] const QElapsedTimer& g_loadClock = loadClock();

double elapsedMs()
{
    return double(loadClock().nsecsElapsed()) / 1e6;
}

class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(QWidget* w) : QObject(w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* w = static_cast<QWidget*>(watched);
        if (e->type() == QEvent::Paint && w->isVisible() && ViewAnimation::alpha(w) > 0) {
            qCInfo(lcStartup, "first paint of the main screen at %.1f ms", elapsedMs());
            w->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

namespace StartupLog {

void step(const QString& name)
{
    qCInfo(lcStartup, "step %s at %.1f ms", qUtf8Printable(name), elapsedMs());
}

void watchFirstPaint(QWidget* w)
{
    if (w && lcStartup().isInfoEnabled())
        new FirstPaintWatch(w);
}

} // namespace StartupLog
