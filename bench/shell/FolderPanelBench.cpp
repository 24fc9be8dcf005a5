// Rebuilding every tile of the folder panel for 300 folders (the panel does
// it on every folder change and at the end of each sync), beside the floor:
// reloading and reading the store's folder cache alone. Goal: within 1.5x of the floor.

#include "platform/core/DataHome.h"
#include "shell/panel/FolderView.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreStartup.h"
#include "toolkit/Function.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

void fixture()
{
    static bool ready = [] {
        static QTemporaryDir dir;
        DataHome::init(dir.path());
        QString error;
        if (!createSharedStore(&error) || !DBUpdate(&error))
            qFatal("store: %s", qPrintable(error));
        gFunction = new Function;
        for (int i = 0; i < 300; ++i)
            if (gDBAccess->insertFolderWithTitle(QStringLiteral("Folder %1").arg(i), {}, {}, i % 20, i % 30,
                                                 i % 17 == 0, 0, 16, 0, 1, 0, 0, true, i % 25 == 0 ? -2 : 0, 0,
                                                 0x1111) < 0)
                qFatal("bench folder refused");
        gDBAccess->reloadFolderList();
        return true;
    }();
    (void)ready;
}

void BM_RebuildFolderTiles(benchmark::State& state)
{
    fixture();
    FolderView panel(false);
    panel.resize(340, 748);
    for (auto _ : state) {
        panel.loadFolderItems(true);
        benchmark::DoNotOptimize(panel.folderItems().size());
    }
}
BENCHMARK(BM_RebuildFolderTiles)->Unit(benchmark::kMillisecond);

void BM_Floor_RebuildFolderTiles(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        gDBAccess->reloadFolderList();
        int sum = 0;
        for (const auto& f : gDBAccess->getFolderList())
            sum += f ? f->idx() + f->type() : 0;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Floor_RebuildFolderTiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
