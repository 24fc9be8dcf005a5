// The settings file as the user defaults open it, then every key it holds
// read in each typed form. Anything that makes the settings reader decode an
// encoded value shows as an out-of-memory report, or, when the value decodes
// without harm, as a crash here: the reader must find text forms alone.

#include "FuzzSupport.h"

#include "platform/core/SettingsFormat.h"
#include "platform/defaults/UserDefaults.h"

#include <QSettings>

#include <cstdlib>

namespace {

// True for a value only Qt's decoding of "@Variant(...)" or "@DateTime(...)" gives.
bool decodedByQt(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::QRect:
    case QMetaType::QSize:
    case QMetaType::QPoint:
        return false;
    case QMetaType::QVariantList:
        for (const QVariant& e : v.toList())
            if (decodedByQt(e))
                return true;
        return false;
    default:
        return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::init();
    const QString path = fuzz::scratchFile(data, size, QStringLiteral("velvet-quilo.ini"));
    UserDefaults defaults;
    defaults.open(path);
    QStringList keys;
    {
        QSettings raw(path, SettingsFormat::format());
        keys = raw.allKeys();
        for (const QString& key : keys)
            if (decodedByQt(raw.value(key)))
                std::abort();
    }
    for (const QString& key : keys) {
        (void)defaults.integerForKey(key);
        (void)defaults.boolForKey(key);
        (void)defaults.doubleForKey(key);
        (void)defaults.stringForKey(key);
    }
    return 0;
}
