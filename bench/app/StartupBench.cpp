// Start-up to the first painted main screen on a store of 100,000 notes,
// beside its floor: an empty window of the same size shown and painted
// through the window system, plus opening the same database. Both are timed
// to that first paint (not a grab) and neither times its teardown.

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
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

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

// Notes the first paint of a widget that reaches the window (the backing
// store's paint after the window is exposed, not a grab), once `ready` holds.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* w, std::function<bool()> ready) : ready_(std::move(ready)) { w->installEventFilter(this); }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !painted_ && ready_())
            painted_ = true;
        return false;
    }

private:
    std::function<bool()> ready_;
    bool painted_ = false;
};

bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Timed from the start to the first paint of the visible main screen; the
// teardown is not timed.
void BM_StartupToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        gSettings.clear();
        QElapsedTimer t;
        t.start();
        auto delegate = std::make_unique<QuiloHDAppDelegate>();
        delegate->setQuiet(true);
        delegate->setQuitAction([] {});
        if (!delegate->initApp() || !delegate->desktopView()) {
            state.SkipWithError("start failed");
            return;
        }
        MainView* main = delegate->desktopView();
        PaintWatch watch(main, [main] { return ViewAnimation::alpha(main) == 1.0 && main->isVisible(); });
        if (!spinUntil([&] { return watch.painted(); })) {
            state.SkipWithError("the main screen was never painted");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        delegate.reset();
    }
    state.counters["notes"] = kNotes;
}
BENCHMARK(BM_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The floor: a window of the same size shown and painted through the window
// system, and the same database opened.
void BM_Floor_StartupToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        PaintWatch watch(window.get(), [] { return true; });
        window->show();
        QString error;
        if (!createSharedStore(&error)) {
            state.SkipWithError("open failed");
            return;
        }
        if (!spinUntil([&] { return watch.painted(); })) {
            state.SkipWithError("the window was never painted");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        window.reset();
        destroySharedStore();
    }
    state.counters["notes"] = kNotes;
}
BENCHMARK(BM_Floor_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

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
