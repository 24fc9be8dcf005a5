#include "app/StartupWarmup.h"

#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDBusConnection>
#include <QThreadPool>

namespace StartupWarmup {

void start()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->start([] { FunctionAppearance::warmUpDrawing(); });
    pool->start([] { FunctionDates::warmUpCaches(); });
    // The alarms' desktop notifier asks for it early in the start.
    pool->start([] { QDBusConnection::sessionBus(); });
}

} // namespace StartupWarmup
