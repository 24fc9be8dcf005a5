/*
 * Writes the three lock values from gSettings to the user defaults and, if the write fails, loads
 * them back from the file. keep stages on the calling thread, synchronizes in the background and
 * ends in a callback that may call revertToFile.
 */
#include "settings/passcode/LockKeys.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/Background.h"
#include "platform/defaults/UserDefaults.h"

#include <QCoreApplication>
#include <QStringList>

namespace LockKeys {

namespace {

const QString kPasscode = QStringLiteral("OPT_PASSCODELOCK");
const QString kStartup = QStringLiteral("OPT_LOCKSTARTUP");
const QString kTransfer = QStringLiteral("OPT_LOCKTRANSFER");

} // namespace

void stage(UserDefaults& defaults)
{
    defaults.setString(kPasscode, gSettings.OPT_PASSCODELOCK);
    defaults.setBool(kStartup, gSettings.OPT_LOCKSTARTUP);
    defaults.setBool(kTransfer, gSettings.OPT_LOCKTRANSFER);
}

void revertToFile(UserDefaults& defaults)
{
    defaults.revertToFile({kPasscode, kStartup, kTransfer});
    // The defaults must be reverted first, or these reads would return the refused values.
    gSettings.OPT_PASSCODELOCK = defaults.stringForKey(kPasscode);
    gSettings.OPT_LOCKSTARTUP = defaults.boolForKey(kStartup);
    gSettings.OPT_LOCKTRANSFER = defaults.boolForKey(kTransfer);
}

void keep(std::function<void(bool kept)> done)
{
    stage(UserDefaults::standard());
    Background::run<bool>(
        QCoreApplication::instance(), [] { return UserDefaults::standard().synchronize(); },
        [done = std::move(done)](bool kept) {
            // Reverting comes before done, so done already sees the restored gSettings.
            if (!kept)
                revertToFile(UserDefaults::standard());
            if (done)
                done(kept);
        });
}

} // namespace LockKeys
