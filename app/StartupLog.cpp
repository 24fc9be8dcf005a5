/*
 * Times the launch against one clock started while the program's statics are set up, and writes
 * the readings as info messages of one logging category, which by default lets only warnings and
 * worse through.
 */
#include "app/StartupLog.h"

#include "platform/ui/FirstFrame.h"

#include <QElapsedTimer>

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
// Starts the clock before main(); without it the first logged step would start it and read about 0
// ms.
[[maybe_unused]] const QElapsedTimer& g_loadClock = loadClock();

double elapsedMs()
{
    return double(loadClock().nsecsElapsed()) / 1e6;
}

} // namespace

namespace StartupLog {

void step(const QString& name)
{
    qCInfo(lcStartup, "step %s at %.1f ms", qUtf8Printable(name), elapsedMs());
}

void watchFirstPaint(QWidget* w)
{
    if (lcStartup().isInfoEnabled())
        FirstFrame::watch(w, FirstFrame::When::AsItPaints,
                          [] { qCInfo(lcStartup, "first paint of the main screen at %.1f ms", elapsedMs()); });
}

} // namespace StartupLog
