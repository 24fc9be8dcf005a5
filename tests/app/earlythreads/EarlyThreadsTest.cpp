// The start's threads begun before the application object (StartupLoad,
// StartupWarmup::Early) do all their work up to that object's making, in a
// process where nothing of Qt ran yet; then the application object is made.
// Had one of them made a QObject (a QFile, say) or asked for its QThread, Qt
// would have taken that thread for the main thread: the object says so, and
// such a start takes no input. Run as many times as asked, each in a process
// of its own.

#include "app/StartupLoad.h"
#include "app/StartupWarmup.h"
#include "app/assembly/AppAssembly.h"
#include "platform/core/DataHome.h"
#include "toolkit/Function.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

QStringList g_warnings;

void record(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_warnings << text;
}

// One start, up to the application object and a little past it. 0 when the
// application object found itself on the main thread.
int child(int argc, char** argv, const char* home)
{
    StartupLoad load;
    StartupWarmup::Early early(prepareFirstFrameDrawings);
    DataHome::init(QString::fromLocal8Bit(home));
    load.storeMayOpen();
    // Everything they do before the application object, done.
    (void)load.takeFunction();
    load.waitForFonts();
    (void)load.takeStore();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the string table's read
    qInstallMessageHandler(record);
    int code = 0;
    {
        QApplication app(argc, argv);
        early.applicationReady();
        early.join();
        load.end();
        for (const QString& w : g_warnings) {
            if (w.contains(QLatin1String("main() thread"))) {
                std::fprintf(stderr, "%s\n", qPrintable(w));
                code = 1;
            }
        }
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv, argv[2]);

    QCoreApplication app(argc, argv);
    // Fewer under CI's small machines; each start is a fresh process.
    const int starts = qEnvironmentVariableIntValue("VQ_EARLY_STARTS") > 0 ? qEnvironmentVariableIntValue("VQ_EARLY_STARTS") : 12;
    int failures = 0;
    for (int i = 0; i < starts; ++i) {
        QTemporaryDir home;   // a new data home each time, as on a first start
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), home.path()});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "start %d: the application object was not made on the main thread (exit %d)\n", i,
                         p.exitCode());
            ++failures;
        }
    }
    std::printf("%d of %d starts made the application object on the main thread\n", starts - failures, starts);
    return failures == 0 ? 0 : 1;
}
