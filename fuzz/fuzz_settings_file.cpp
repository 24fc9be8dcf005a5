// The settings file as the user defaults open it, then every key it holds
// read in each typed form. Anything that makes Qt decode an encoded value
// shows as an out-of-memory report.

#include "FuzzSupport.h"

#include "platform/defaults/UserDefaults.h"

#include <QSettings>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    const QString path = fuzz::scratchFile(data, size, QStringLiteral("velvet-quilo.ini"));
    UserDefaults defaults;
    defaults.open(path);
    QStringList keys;
    {
        QSettings raw(path, QSettings::IniFormat);
        keys = raw.allKeys();
    }
    for (const QString& key : keys) {
        (void)defaults.integerForKey(key);
        (void)defaults.boolForKey(key);
        (void)defaults.doubleForKey(key);
        (void)defaults.stringForKey(key);
    }
    return 0;
}
