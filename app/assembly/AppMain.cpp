#include "app/assembly/AppMain.h"

#include "app/AppOptions.h"
#include "app/DisplayLoss.h"
#include "app/QuiloHDAppDelegate.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/StartupLoad.h"
#include "app/StartupWarmup.h"
#include "platform/core/DataHome.h"
#include "platform/core/MemoryTuning.h"
#include "platform/crash/CrashReporter.h"
#include "platform/ui/InterfaceStyle.h"
#include "platform/ui/InterfaceWindow.h"
#include "app/DesktopPictures.h"
#include "app/assembly/AppAssembly.h"
#include "settings/options/OptionHooks.h"
#include "shell/main/MainChildren.h"

#include <QApplication>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// How long a start waits for the last run on its data home to end (its
// jobs are stopped within seconds; the store's last writes may take longer).
constexpr int kLastRunEndWaitMs = 30000;

// Qt aborts when it finds no display; say how to run instead.
bool displayAvailable()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

int AppMain::run(int argc, char** argv, const std::function<void(QuiloHDAppDelegate&)>& launched)
{
    // A write on a connection the peer broke (a TLS write through OpenSSL
    // among them) raises SIGPIPE, whose default ends the process: no network
    // fault may end the app. Set before any thread begins, so that no write
    // ever meets the default.
    std::signal(SIGPIPE, SIG_IGN);
    MemoryTuning::tuneAllocatorForLargeLists();
    MemoryTuning::adviseHugePagesForHeap();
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

    // Qt takes the first thread that asks for its own state for the main
    // thread: this one asks before any other thread is begun, so that a start
    // whose early threads slipped never gets a window that takes no input.
    // Those threads themselves make no QObject (no QFile, no QTimeZone either).
    (void)QThread::currentThread();
    // The toolkit object and the store are made beside the window; the
    // toolkit object once the application object exists.
    StartupLoad load;
    // The string table needs no application object: read ahead while it is made.
    StartupWarmup::Early early(prepareFirstFrameDrawings);
    // The crash reporter writes the version into its reports.
    QApplication::setApplicationName(QStringLiteral("velvet-quilo"));
    QApplication::setApplicationVersion(QStringLiteral(VQ_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("velvet-quilo"));
    const QString home = DataHome::init(options.home);

    // One instance per data home: a later start hands its pictures over and
    // ends. Settled before the application object, together with the crash
    // gate, so that the store opens while that object is made. A run still
    // ending (its window closed, its jobs and store not yet) is waited for:
    // this start opens once it has ended.
    SingleInstance instance(SingleInstance::serverNameFor(home));
    const SingleInstance::Entry entry = instance.enter(options.files, kLastRunEndWaitMs, [] {
        std::fputs("velvet-quilo: the last run on this data home is still ending; starting once it has ended\n", stderr);
    });
    if (entry == SingleInstance::Entry::HandedOver)
        return 0;
    if (entry == SingleInstance::Entry::StillHeld) {
        std::fputs("velvet-quilo: the last run on this data home has not ended; start again once it has\n", stderr);
        return 1;
    }
    auto crash = std::make_unique<CrashReporter>(DataHome::caches() + QStringLiteral("/CrashReports"));
    crash->start();
    if (!QuiloHDAppDelegate::crashGateHolds(*crash))
        load.storeMayOpen();

    QApplication app(argc, argv);
    load.applicationMade();
    // Its drawing ends before the application object goes.
    const auto joinEarly = qScopeGuard([&early] { early.join(); });
    // So does the start's work; an early end (a hand-over) never opened the store.
    const auto endLoad = qScopeGuard([&load] { load.end(); });
    // The raster engine spreads every tall fill over the shared pool, which
    // makes a thread per core on first need, from the painting thread: four
    // serve the fills and our few background jobs without that cost.
    QThreadPool::globalInstance()->setMaxThreadCount(std::min(4, QThreadPool::globalInstance()->maxThreadCount()));
    StartupWarmup::start([&load] { load.waitForFonts(); });
    early.applicationReady();
    InterfaceStyle::install();
    instance.listen();
    // From the end of the run on, later starts wait for this process to end.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stop);

    QuiloHDAppDelegate delegate(std::move(crash), assembleMainChildren());
    delegate.setStartupLoad(&load);
    OptionHooks::current().resetBackground = [&delegate] { delegate.resetBG(true); };
    OptionHooks::current().backgroundThumb = [](int n, QSize size) { return DesktopPictures::picture(n, size); };
    QObject::connect(&instance, &SingleInstance::filesReceived, &delegate, [&delegate](const QStringList& files) {
        for (const QString& f : files)
            delegate.openURL(QUrl::fromLocalFile(f));
    });
    QuitSignals quitSignals([&delegate](int) {
        if (delegate.mainWindow())
            delegate.mainWindow()->close();
        else
            delegate.quitRequested();
    });
    // The display gone under the app: what a close keeps is kept before Qt ends the process.
    DisplayLoss::install([&delegate] { delegate.displayLost(); });
    const auto displayWatched = qScopeGuard([] { DisplayLoss::uninstall(); });
    for (const QString& f : options.files)
        delegate.openURL(QUrl::fromLocalFile(f));
    if (!delegate.initApp() && delegate.startError().isEmpty())
        return 1;
    if (launched)
        launched(delegate);
    return app.exec();
}
