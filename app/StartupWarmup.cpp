#include "app/StartupWarmup.h"

#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/dates/FunctionDates.h"

#include <QThreadPool>

namespace StartupWarmup {

void start()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->start([] { FunctionAppearance::warmUpDrawing(); });
    pool->start([] { FunctionDates::warmUpCaches(); });
}

} // namespace StartupWarmup
