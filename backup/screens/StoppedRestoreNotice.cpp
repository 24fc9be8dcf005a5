/*
 * Takes the stopped restore's record in the background, then words it through RestoreMessages and
 * shows it.
 */
#include "backup/screens/StoppedRestoreNotice.h"

#include "backup/StoppedRestore.h"
#include "backup/screens/BackupScreenParts.h"
#include "backup/screens/RestoreMessages.h"
#include "platform/core/Background.h"
#include "platform/ui/Alerts.h"

#include <QWidget>

#include <optional>

namespace StoppedRestoreNotice {

void showLeftByLastRun(QWidget* over)
{
    Background::run<std::optional<StoppedRestore>>(
        over, [] { return StoppedRestore::take(); },
        [over](std::optional<StoppedRestore> record) {
            // The message is opened here and not in the task above, as widgets may be used on the
            // UI thread only.
            if (record)
                showMessage(over, {}, RestoreMessages::stoppedByClosing(*record), BackupScreenParts::text("31_07"));
        });
}

} // namespace StoppedRestoreNotice
