#include "app/StartupWarmup.h"

#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDBusConnection>
#include <QThreadPool>

namespace StartupWarmup {

void start()
{
    // One thread is started from here and starts the others itself: making a
    // thread costs the main thread a good part of a millisecond.
    QThreadPool::globalInstance()->start([] {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->start([] { FunctionDates::warmUpCaches(); });
        // The alarms' desktop notifier asks for it early in the start.
        pool->start([] { QDBusConnection::sessionBus(); });
        FunctionAppearance::warmUpDrawing();
    });
}

} // namespace StartupWarmup
