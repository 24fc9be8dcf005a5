// Start-up to the first painted main screen on a store of 100,000 notes,
// beside its floor: an empty window of the same size plus opening the same
// database, painted once.

#include "app/QuiloHDAppDelegate.h"
#include "platform/core/DataHome.h"
#include "platform/core/MemoryTuning.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "platform/ui/ViewAnimation.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int kNotes = 100000;
constexpr int kFolders = 100;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

bool fillStore()
{
    QString error;
    if (!createSharedStore(&error) || !DBUpdate(&error))
        return false;
    gDBAccess->setNoteAlarmCanceller([](int) {});
    gDBAccess->beginTransaction();
    for (int f = 1; f <= kFolders; ++f)
        gDBAccess->exec(QStringLiteral("INSERT INTO notefolder (idx, title, orderidx, itemcount, lock, sync, type) "
                                       "VALUES (%1, 'Folder %1', %1, 0, 0, 1, 0)").arg(f + 100));
    const QString text = QString(300, QLatin1Char('x'));
    for (int i = 0; i < kNotes; ++i) {
        Data_Note note;
        note.setNoteType(i % 7 == 0 ? 1 : 0);
        note.setFolderidx(101 + i % kFolders);
        note.setTitle(QStringLiteral("Note number %1").arg(i));
        note.setRegdate(1.7e9 + i);
        gDBAccess->insertNoteWithNoteData(note, text, text);
    }
    gDBAccess->endTransaction();
    destroySharedStore();
    return true;
}

void BM_StartupToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        gSettings.clear();
        QuiloHDAppDelegate delegate;
        delegate.setQuiet(true);
        delegate.setQuitAction([] {});
        if (!delegate.initApp()) {
            state.SkipWithError("start failed");
            return;
        }
        while (!delegate.steps().contains(QStringLiteral("showMainView")))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const QImage shot = delegate.window()->grab().toImage();
        benchmark::DoNotOptimize(shot.constBits());
    }
    state.counters["notes"] = kNotes;
}
BENCHMARK(BM_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Floor_StartupToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window;
        window.resize(1024, 768);
        window.show();
        QString error;
        if (!createSharedStore(&error)) {
            state.SkipWithError("open failed");
            return;
        }
        const QImage shot = window.grab().toImage();
        benchmark::DoNotOptimize(shot.constBits());
        destroySharedStore();
    }
    state.counters["notes"] = kNotes;
}
BENCHMARK(BM_Floor_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    MemoryTuning::tuneAllocatorForLargeLists();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DataHome::init(workDir().filePath(QStringLiteral("home")));
    QDir().mkpath(DataHome::quiloFolder());
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaults::standard().open();
    // The fade-in is a fixed half second; the bench measures the work before it.
    ViewAnimation::setEnabled(false);
    if (!fillStore())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
