#include "app/AppOptions.h"
#include "app/QuiloHDAppDelegate.h"
#include "platform/core/DataHome.h"
#include "platform/core/MemoryTuning.h"

#include <QApplication>
#include <cstdio>

namespace {

// Qt aborts when it finds no display; say how to run instead.
bool displayAvailable()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    MemoryTuning::tuneAllocatorForLargeLists();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const AppOptions options = AppOptions::parse(args);
    if (options.help || !options.error.isEmpty()) {
        if (!options.error.isEmpty())
            std::fprintf(stderr, "velvet-quilo: %s\n", qPrintable(options.error));
        std::fputs(qPrintable(AppOptions::usage()), options.help ? stdout : stderr);
        return options.help ? 0 : 2;
    }
    if (!displayAvailable()) {
        std::fputs("velvet-quilo: no display found; run it in a desktop session, "
                    "or under Xvfb: xvfb-run scripts/run\n", stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velvet-quilo"));
    DataHome::init(options.home);

    QuiloHDAppDelegate delegate;
    if (!delegate.initApp())
        return 1;
    return app.exec();
}
