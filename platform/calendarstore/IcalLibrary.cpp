#include "platform/calendarstore/IcalLibrary.h"

#include <QtGlobal>

#include <dlfcn.h>

namespace {

struct Loaded {
    void* handle = nullptr;
    QString error;
};

const Loaded& loaded()
{
    static const Loaded once = [] {
        Loaded l;
        // Kept loaded for the rest of the run: parsed trees live in the stores.
        l.handle = dlopen(VQ_LIBICAL_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!l.handle)
            l.error = QStringLiteral("The calendar library (%1) could not be loaded: %2")
                          .arg(QStringLiteral(VQ_LIBICAL_SONAME), QString::fromLocal8Bit(dlerror()));
        return l;
    }();
    return once;
}

} // namespace

namespace IcalLibrary {

bool load(QString* error)
{
    const Loaded& l = loaded();
    if (!l.handle && error)
        *error = l.error;
    return l.handle != nullptr;
}

void* symbol(const char* name)
{
    const Loaded& l = loaded();
    if (!l.handle)
        qFatal("%s", qPrintable(l.error));
    // Looked up in libical itself: the program's forwarders of the same name
    // are not exported, and must never be found here.
    void* f = dlsym(l.handle, name);
    if (!f)
        qFatal("The calendar library (%s) has no function %s", VQ_LIBICAL_SONAME, name);
    return f;
}

} // namespace IcalLibrary
