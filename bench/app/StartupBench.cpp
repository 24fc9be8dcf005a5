// Start-up to the first painted main screen on a store of 100,000 notes,
// beside its floor: an empty window of the same size shown and painted, plus
// the same database opened. Both are whole programs started afresh for each
// run (a start-up is a new process: loading, the toolkit's own start, fonts
// and the first window all count), timed from the start of the process to the
// line it logs at its first paint. Neither times its end.
//
// The app is the real program with its real screens, on a data home that has
// been started once before (the first start's set-up is not a start-up).

#include "platform/core/DataHome.h"
#include "platform/core/MemoryTuning.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include "bench/support/BenchNotes.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using BenchNotes::kNotes;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    // VQ_BENCH_KEEP=1 keeps the data home for starting the program by hand.
    if (qEnvironmentVariableIsSet("VQ_BENCH_KEEP"))
        dir.setAutoRemove(false);
    return dir;
}

QString homeDir()
{
    return workDir().filePath(QStringLiteral("home"));
}

// The offscreen platform with a desktop-sized screen: its default screen is
// smaller than the window, which would time the scaled-down drawing path
// instead of the one a desktop takes.
QString offscreenPlatform()
{
    const QString config = workDir().filePath(QStringLiteral("screen.json"));
    if (!QFile::exists(config)) {
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    return QStringLiteral("offscreen:configfile=") + config;
}

// The platform the timed programs run on: the one given to the bench, else
// the desktop-sized offscreen screen. Set in main() before the bench's own
// application sets its platform.
QString& childPlatform()
{
    static QString platform;
    return platform;
}

// Starts the program, waits for its first-paint line and returns the time
// from the start to that line (negative when it never came); then ends the
// program the way the desktop does (SIGTERM) and waits for it, untimed.
double timeToFirstPaint(const QString& program, const QStringList& args, QString* log)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vq.startup.info=true"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), childPlatform());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double ms = -1;
    QByteArray seen;
    while (ms < 0 && p.waitForReadyRead(30000)) {
        seen += p.readAll();
        if (seen.contains("first paint"))
            ms = double(t.nsecsElapsed()) / 1e6;
    }
    p.terminate();
    if (!p.waitForFinished(30000))
        p.kill();
    seen += p.readAll();
    if (log)
        *log = QString::fromLocal8Bit(seen);
    return ms;
}

struct Program {
    QString path;
    QStringList args;
};

Program app()
{
    return {QStringLiteral(VQ_APP_PROGRAM), {QStringLiteral("--home"), homeDir()}};
}

Program floorProgram()
{
    return {QStringLiteral(VQ_FLOOR_PROGRAM), {DBAccess::databasePath()}};
}

// Times `timed` once per iteration. With `paired`, each iteration first
// starts that one too (untimed by the framework): the counter x_paired is the
// timed program's mean over the paired one's, from starts made side by side.
// This machine's speed drifts between blocks of runs; a ratio of two blocks
// timed apart drifts with it.
void runStartups(benchmark::State& state, const Program& timed, const Program* paired = nullptr)
{
    double timedSum = 0, pairedSum = 0;
    for (auto _ : state) {
        QString log;
        double other = 0;
        if (paired && (other = timeToFirstPaint(paired->path, paired->args, &log)) < 0) {
            state.SkipWithError(qPrintable(QStringLiteral("no first paint: ") + log.right(400)));
            return;
        }
        const double ms = timeToFirstPaint(timed.path, timed.args, &log);
        if (ms < 0) {
            state.SkipWithError(qPrintable(QStringLiteral("no first paint: ") + log.right(400)));
            return;
        }
        state.SetIterationTime(ms / 1000);
        timedSum += ms;
        pairedSum += other;
        // VQ_BENCH_SHOW=1: the program's own step times, for finding where a start goes.
        if (qEnvironmentVariableIsSet("VQ_BENCH_SHOW")) {
            for (const QString& line : log.split(QLatin1Char('\n')))
                if (line.startsWith(QLatin1String("vq.startup")))
                    std::fprintf(stderr, "%s\n", qPrintable(line));
            std::fprintf(stderr, "seen by the bench at %.1f ms\n", ms);
        }
    }
    state.counters["notes"] = kNotes;
    if (paired && pairedSum > 0)
        state.counters["x_paired"] = timedSum / pairedSum;
}

void BM_StartupToFirstPaint(benchmark::State& state)
{
    const Program floor = floorProgram();
    runStartups(state, app(), &floor);
}
BENCHMARK(BM_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_Floor_StartupToFirstPaint(benchmark::State& state)
{
    runStartups(state, floorProgram());
}
BENCHMARK(BM_Floor_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    MemoryTuning::tuneAllocatorForLargeLists();
    childPlatform() = qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qEnvironmentVariable("QT_QPA_PLATFORM")
                                                                   : offscreenPlatform();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DataHome::init(homeDir());
    QDir().mkpath(DataHome::quiloFolder());
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    QString error;
    if (!createSharedStore(&error) || !DBUpdate(&error)) {
        std::fprintf(stderr, "store: %s\n", qPrintable(error));
        return 1;
    }
    BenchNotes::fill(gDBAccess->handle(), double(QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch()));
    destroySharedStore();
    // The first start sets the home up; the timed ones are ordinary starts.
    QString log;
    if (timeToFirstPaint(QStringLiteral(VQ_APP_PROGRAM), {QStringLiteral("--home"), homeDir()}, &log) < 0) {
        std::fprintf(stderr, "the app did not start:\n%s\n", qPrintable(log));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
